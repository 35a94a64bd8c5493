/*
 * Sends HTTP requests one at a time from a worker thread, using a libcurl opened at run time.
 * send() queues a job, work() takes it and runs perform() without the lock, and the answer waits
 * in a second queue until poll() runs its callback on the caller's thread. One mutex guards both
 * queues and the busy count, while an atomic flag also stops a transfer under way. A library that
 * fails to load is no crash: each request is then answered with status 0 and the reason.
 */
#include "host/common/CurlHttp.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// libcurl hands over the body in pieces, so each is appended. Returning any other count than the
// one received would abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

size_t header(char* data, size_t size, size_t n, void* out) {
    // The data is not null-terminated, so it is copied into a string before atof reads it. Header
    // names are compared without regard to case.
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
    // A nonzero result makes libcurl abort. The flag is atomic because the worker reads it here
    // without the mutex.
    return static_cast<const std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

// libcurl is opened on first use, not linked: the game without --server never
// pays the dynamic linker for it and its many dependencies at start.
struct CurlApi {
    // These pointers are set only when loading succeeds, so lib must be checked before one is
    // called.
    CURLcode (*global_init)(long);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);

    void* lib = nullptr;
    std::string error;

    CurlApi() {
        lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            error = std::string("cannot load libcurl (") + (why ? why : "libcurl.so.4") + ")";
            return;
        }
        // Stops at the first missing function, whose name bind() leaves in error.
        bool ok = bind(global_init, "curl_global_init") && bind(global_cleanup, "curl_global_cleanup") &&
                  bind(easy_init, "curl_easy_init") && bind(easy_setopt, "curl_easy_setopt") &&
                  bind(easy_perform, "curl_easy_perform") && bind(easy_getinfo, "curl_easy_getinfo") &&
                  bind(easy_strerror, "curl_easy_strerror") && bind(easy_cleanup, "curl_easy_cleanup") &&
                  bind(slist_append, "curl_slist_append") && bind(slist_free_all, "curl_slist_free_all");
        if (!ok) {
            dlclose(lib);
            lib = nullptr;
            return;
        }
        if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            error = "libcurl would not start";
            dlclose(lib);
            lib = nullptr;
        }
    }
    // The library stays mapped: its own atexit handlers may still run.
    ~CurlApi() {
        // A null lib means the global start failed or was never reached, so there is nothing to
        // undo.
        if (lib) global_cleanup();
    }

    template <typename F>
    bool bind(F& f, const char* name) {
        void* p = dlsym(lib, name);
        if (!p) {
            error = std::string("cannot load libcurl (it lacks ") + name + ")";
            return false;
        }
        f = reinterpret_cast<F>(p);
        return true;
    }
};

const CurlApi& api() {
    // A static local is built once, even when several threads arrive together, and a failed load
    // is not tried again.
    static CurlApi a;
    return a;
}

}  // namespace

bool CurlHttp::available(std::string* why) {
    const CurlApi& a = api();
    if (!a.lib && why) *why = a.error;
    return a.lib != nullptr;
}

CurlHttp::CurlHttp() {
    // Loads the library before the worker exists, so libcurl's global start does not happen on
    // that thread.
    api();
    thread_ = std::thread([this] { work(); });
}

CurlHttp::~CurlHttp() {
    {
        std::lock_guard<std::mutex> lock(m_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. Jobs still queued are dropped without their callbacks running; call drain()
        // first if they matter.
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
        // The answers are taken out in one swap and the callbacks run unlocked, so a callback may
        // call send() without deadlock. Answers that arrive meanwhile wait for the next poll.
        ready.swap(done_);
    }
    for (auto& [response, done] : ready)
        if (done) done(response);
}

void CurlHttp::drain(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    {
        std::unique_lock<std::mutex> lock(m_);
        // Both tests are needed: a job being performed has already left the queue. When time runs
        // out, the answers that did arrive are still delivered below.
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
        // Stopping wins over queued work.
        if (stopping_) return;
        auto job = std::move(todo_.front());
        todo_.pop_front();
        ++busy_;
        // A transfer may take the request's whole timeout; holding the lock would block send() and
        // poll() on the main thread for as long.
        lock.unlock();
        HttpResponse response = perform(job.first, stopping_);
        lock.lock();
        // The count falls and the answer is queued under one lock, so drain() cannot see the
        // worker idle before the answer is there to poll.
        --busy_;
        done_.emplace_back(std::move(response), std::move(job.second));
        answered_.notify_all();
    }
}

HttpResponse CurlHttp::perform(const HttpRequest& r, const std::atomic<bool>& stopping) {
    HttpResponse out;
    const CurlApi& curl = api();
    if (!curl.lib) {
        out.error = curl.error;
        return out;
    }
    CURL* c = curl.easy_init();
    if (!c) {
        out.error = "no HTTP client";
        return out;
    }
    curl_slist* headers = nullptr;
    headers = curl.slist_append(headers, "Accept: application/json");
    if (!r.body.empty()) headers = curl.slist_append(headers, "Content-Type: application/json");
    std::string auth;
    if (!r.bearer.empty()) {
        auth = "Authorization: Bearer " + r.bearer;
        headers = curl.slist_append(headers, auth.c_str());
    }
    char why[CURL_ERROR_SIZE] = {0};
    curl.easy_setopt(c, CURLOPT_URL, r.url.c_str());
    curl.easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    // POST and PATCH carry a body even when it is empty. Setting the fields alone would turn the
    // request into a POST; the custom method above keeps the name asked for.
    if (!r.body.empty() || r.method == "POST" || r.method == "PATCH") {
        // libcurl does not copy this data, so r must outlive the transfer, as it does here. The
        // explicit size lets the body hold zero bytes.
        curl.easy_setopt(c, CURLOPT_POSTFIELDS, r.body.c_str());
        curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
    }
    curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &out.body);
    curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, header);
    curl.easy_setopt(c, CURLOPT_HEADERDATA, &out.retryAfter);
    // Keeps libcurl from using signals for its timeouts, which is unsuitable with several threads.
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Connecting gets at most 5 seconds of the total: a timeout of 20 gives 5000 ms and 20000 ms,
    // one of 3 gives 3000 ms for both.
    curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(r.timeoutSeconds, 5.0) * 1000));
    curl.easy_setopt(c, CURLOPT_TIMEOUT_MS, long(r.timeoutSeconds * 1000));
    // Without this libcurl would not call progress(), and quitting would have to wait for the
    // transfer.
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stopping));
    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, why);
    curl.easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode rc = curl.easy_perform(c);
    // This means an answer came, not that the server agreed: a 404 also lands here, with its
    // status and body kept.
    if (rc == CURLE_OK) {
        long status = 0;
        curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        out.status = int(status);
    } else {
        // The buffer has the more exact message but can be empty, hence the general text. A body
        // cut off halfway is thrown away.
        out.error = why[0] ? why : curl.easy_strerror(rc);
        out.body.clear();
    }
    // The handle only points at the list, so it is freed after the transfer and not before.
    curl.slist_free_all(headers);
    curl.easy_cleanup(c);
    return out;
}

}  // namespace host
