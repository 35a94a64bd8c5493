#include "host/web/FetchHttp.h"

#include <emscripten/fetch.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace host {

namespace {

// The clients still there: an answer for one that is gone is dropped.
std::set<FetchHttp*>& live() {
    static auto* s = new std::set<FetchHttp*>();
    return *s;
}

struct Pending {
    FetchHttp* owner;
    HttpRequest request;  // keeps the body and headers alive while the browser reads them
    Http::Done done;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;
};

double retryAfter(emscripten_fetch_t* f) {
    size_t n = emscripten_fetch_get_response_headers_length(f);
    if (n == 0) return -1;
    std::string all(n + 1, '\0');
    emscripten_fetch_get_response_headers(f, all.data(), all.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = char(std::tolower(static_cast<unsigned char>(all[i])));
    auto at = all.find("retry-after:");
    return at == std::string::npos ? -1 : std::atof(all.c_str() + at + 12);
}

void finished(emscripten_fetch_t* f) {
    auto* p = static_cast<Pending*>(f->userData);
    HttpResponse r;
    r.status = f->status;
    if (f->data && f->numBytes > 0) r.body.assign(f->data, size_t(f->numBytes));
    if (r.status == 0) r.error = f->statusText[0] ? f->statusText : "no answer";
    r.retryAfter = retryAfter(f);
    emscripten_fetch_close(f);
    if (live().count(p->owner)) p->owner->answer(std::move(r), std::move(p->done));
    delete p;
}

}  // namespace

FetchHttp::FetchHttp() { live().insert(this); }
FetchHttp::~FetchHttp() { live().erase(this); }

void FetchHttp::send(HttpRequest request, Done done) {
    auto* p = new Pending{this, std::move(request), std::move(done), {}, {}};
    p->headerText = {"Accept", "application/json"};
    if (!p->request.body.empty()) {
        p->headerText.push_back("Content-Type");
        p->headerText.push_back("application/json");
    }
    if (!p->request.bearer.empty()) {
        p->headerText.push_back("Authorization");
        p->headerText.push_back("Bearer " + p->request.bearer);
    }
    for (const auto& h : p->headerText) p->headers.push_back(h.c_str());
    p->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, p->request.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = p->headers.data();
    if (!p->request.body.empty()) {
        attr.requestData = p->request.body.data();
        attr.requestDataSize = p->request.body.size();
    }
    attr.timeoutMSecs = unsigned(p->request.timeoutSeconds * 1000);
    attr.userData = p;
    attr.onsuccess = finished;
    attr.onerror = finished;
    ++inFlight_;
    emscripten_fetch(&attr, p->request.url.c_str());
}

void FetchHttp::answer(HttpResponse r, Done done) {
    --inFlight_;
    answered_.emplace_back(std::move(r), std::move(done));
}

void FetchHttp::poll() {
    std::deque<std::pair<HttpResponse, Done>> ready;
    ready.swap(answered_);
    for (auto& [r, done] : ready)
        if (done) done(r);
}

}  // namespace host
