#include "host/common/CurlHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

size_t header(char* data, size_t size, size_t n, void* out) {
    std::string line(data, size * n);
    const char* name = "retry-after:";
    if (line.size() > std::strlen(name)) {
        bool match = true;
        for (size_t i = 0; i < std::strlen(name); ++i)
            if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) match = false;
        if (match) *static_cast<double*>(out) = std::atof(line.c_str() + std::strlen(name));
    }
    return size * n;
}

// Aborts a transfer once the client is going away.
int progress(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

}  // namespace

CurlHttp::CurlHttp() {
    static CurlGlobal global;
    thread_ = std::thread([this] { work(); });
}

CurlHttp::~CurlHttp() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CurlHttp::send(HttpRequest request, Done done) {
    {
        std::lock_guard<std::mutex> lock(m_);
        todo_.emplace_back(std::move(request), std::move(done));
    }
    wake_.notify_all();
}

void CurlHttp::poll() {
    std::deque<std::pair<HttpResponse, Done>> ready;
    {
        std::lock_guard<std::mutex> lock(m_);
        ready.swap(done_);
    }
    for (auto& [response, done] : ready)
        if (done) done(response);
}

void CurlHttp::drain(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    {
        std::unique_lock<std::mutex> lock(m_);
        answered_.wait_until(lock, until, [this] { return todo_.empty() && busy_ == 0; });
    }
    poll();
}

int CurlHttp::outstanding() const {
    std::lock_guard<std::mutex> lock(m_);
    return int(todo_.size() + done_.size()) + busy_;
}

void CurlHttp::work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
        if (stopping_) return;
        auto job = std::move(todo_.front());
        todo_.pop_front();
        ++busy_;
        lock.unlock();
        HttpResponse response = perform(job.first, stopping_);
        lock.lock();
        --busy_;
        done_.emplace_back(std::move(response), std::move(job.second));
        answered_.notify_all();
    }
}

HttpResponse CurlHttp::perform(const HttpRequest& r, const std::atomic<bool>& stopping) {
    HttpResponse out;
    CURL* c = curl_easy_init();
    if (!c) {
        out.error = "no HTTP client";
        return out;
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    if (!r.body.empty()) headers = curl_slist_append(headers, "Content-Type: application/json");
    std::string auth;
    if (!r.bearer.empty()) {
        auth = "Authorization: Bearer " + r.bearer;
        headers = curl_slist_append(headers, auth.c_str());
    }
    char why[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    if (!r.body.empty() || r.method == "POST" || r.method == "PATCH") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &out.retryAfter);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(r.timeoutSeconds, 5.0) * 1000));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(r.timeoutSeconds * 1000));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stopping));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, why);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        out.status = int(status);
    } else {
        out.error = why[0] ? why : curl_easy_strerror(rc);
        out.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return out;
}

}  // namespace host
