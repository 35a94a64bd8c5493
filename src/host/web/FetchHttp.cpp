#include "host/web/FetchHttp.h"

#include <emscripten.h>

#include <map>
#include <string>

// The browser's fetch. A body of a few kB (an upload's link, mostly) goes with
// keepalive, which lets the request finish after the page is gone; browsers
// allow 64 KiB of such bodies on their way at once, so a larger one, or one
// past that budget, goes as an ordinary request. The answer's text is copied
// into buffers the game hands out, then jovarin_http_answered() takes it in.
EM_JS(void, jovarin_http_fetch, (int id, const char* method, const char* url, const char* body, const char* bearer,
                                 int timeoutMs), {
    const headers = { "Accept": "application/json" };
    const text = UTF8ToString(body);
    if (text) headers["Content-Type"] = "application/json";
    const token = UTF8ToString(bearer);
    if (token) headers["Authorization"] = "Bearer " + token;
    const size = lengthBytesUTF8(text);
    const budget = Module.jovarinKeepaliveBytes || 0;
    const keepalive = size > 0 && budget + size <= 60000;
    if (keepalive) Module.jovarinKeepaliveBytes = budget + size;
    const abort = new AbortController();
    const timer = timeoutMs > 0 ? setTimeout(() => abort.abort(), timeoutMs) : 0;
    const give = (which, s) => {
        const n = lengthBytesUTF8(s) + 1;
        stringToUTF8(s, _jovarin_http_buffer(id, which, n), n);
    };
    const done = (status, answer, retryAfter, error) => {
        clearTimeout(timer);
        if (keepalive) Module.jovarinKeepaliveBytes -= size;
        give(0, answer);
        give(1, error);
        _jovarin_http_answered(id, status, retryAfter);
    };
    fetch(UTF8ToString(url), { method: UTF8ToString(method), headers, body: text || undefined, keepalive,
                               cache: "no-store", signal: abort.signal })
        .then((r) => r.text().then((t) => {
            const after = parseFloat(r.headers.get("Retry-After"));
            done(r.status, t, isNaN(after) ? -1 : after, "");
        }))
        .catch((e) => done(0, "", -1, abort.signal.aborted ? "timed out" : String((e && e.message) || "no answer")));
});

namespace host {

namespace {

struct Pending {
    FetchHttp* owner;
    Http::Done done;
    std::string body, error;
};

std::map<int, Pending>& pending() {
    static auto* m = new std::map<int, Pending>();
    return *m;
}

std::function<void()>& leavingHook() {
    static auto* f = new std::function<void()>();
    return *f;
}

}  // namespace

FetchHttp::FetchHttp() = default;

// An answer for a client that is gone is dropped.
FetchHttp::~FetchHttp() {
    for (auto it = pending().begin(); it != pending().end();)
        it = it->second.owner == this ? pending().erase(it) : std::next(it);
}

void FetchHttp::send(HttpRequest request, Done done) {
    static int nextId = 0;
    const int id = ++nextId;
    pending()[id] = Pending{this, std::move(done), {}, {}};
    ++inFlight_;
    jovarin_http_fetch(id, request.method.c_str(), request.url.c_str(), request.body.c_str(),
                       request.bearer.c_str(), int(request.timeoutSeconds * 1000));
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

void FetchHttp::setPageLeaving(std::function<void()> f) { leavingHook() = std::move(f); }

}  // namespace host

extern "C" EMSCRIPTEN_KEEPALIVE char* jovarin_http_buffer(int id, int which, int size) {
    static std::string dropped;  // the answer of a request whose client is gone
    auto it = host::pending().find(id);
    std::string& s = it == host::pending().end() ? dropped : which ? it->second.error : it->second.body;
    s.assign(size_t(size > 0 ? size : 1), '\0');
    return s.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void jovarin_http_answered(int id, int status, double retryAfter) {
    auto it = host::pending().find(id);
    if (it == host::pending().end()) return;
    host::Pending p = std::move(it->second);
    host::pending().erase(it);
    host::HttpResponse r;
    r.status = status;
    r.body = p.body.c_str();  // the copy ends at its terminating NUL
    r.error = p.error.c_str();
    if (r.status == 0 && r.error.empty()) r.error = "no answer";
    r.retryAfter = retryAfter;
    p.owner->answer(std::move(r), std::move(p.done));
}

// The page is hidden or left (index.html calls this before it stores the saves).
extern "C" EMSCRIPTEN_KEEPALIVE void jovarin_online_leaving() {
    if (host::leavingHook()) host::leavingHook()();
}
