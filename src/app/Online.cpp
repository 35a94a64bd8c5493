/*
 * Connects one run to the online client for as long as the object lives: the constructor decides
 * whether there is a client at all, and the destructor undoes what it set up. A replay or an empty
 * server address gets none. Otherwise the client is started with an HTTP backend picked at build
 * time and is pumped from the host's frame callbacks. The started flag records that this happened,
 * and quitting() and the destructor go by it.
 */
#include "app/Online.h"

#include <cstdio>
#include <string>

#include "app/SessionLink.h"
#include "records/Online.h"

#if defined(JOVARIN_HAS_WEB)
#include "host/web/FetchHttp.h"
#elif !defined(__EMSCRIPTEN__)
#include "host/common/CurlHttp.h"
#endif

namespace app {

struct OnlineRun::Impl {
    std::unique_ptr<host::Http> http;
    host::FrameCallbacks::Id pump = 0;
    host::Host* host = nullptr;
    bool started = false;
};

OnlineRun::OnlineRun(const Options& o, host::Host& h) {
    impl_ = std::make_unique<Impl>();
    impl_->host = &h;
    if (o.replaying || o.server.empty()) {
        online::setBoardsOffered(o.replaying && o.boardsOffered);
        return;
    }
#if defined(JOVARIN_HAS_WEB)
    impl_->http = std::make_unique<host::FetchHttp>();
#elif !defined(__EMSCRIPTEN__)
    std::string why;
    if (!host::CurlHttp::available(&why)) {
        // The game plays on without the boards.
        std::fprintf(stderr, "jovarin: --server %s: the online boards are off: %s\n", o.server.c_str(), why.c_str());
        online::setBoardsOffered(false);
        return;
    }
    impl_->http = std::make_unique<host::CurlHttp>();
#endif
    // A build with neither backend leaves http null, so started stays false.
    if (!impl_->http) return;
    online::start(o.server, impl_->http.get(), [] { return sessionLink(); });
    impl_->started = true;
    impl_->pump = h.frames->add([] { online::pump(); });
#if defined(JOVARIN_HAS_WEB)
    host::FetchHttp::setPageLeaving([] { online::leaving(); });
#endif
}

OnlineRun::~OnlineRun() {
    if (impl_->started) {
#if defined(JOVARIN_HAS_WEB)
        host::FetchHttp::setPageLeaving(nullptr);
#endif
        // Stopped here in the body, while impl_ still owns the http object whose raw pointer
        // online::start() was given.
        online::stop();
        impl_->host->frames->remove(impl_->pump);
    }
    online::setBoardsOffered(false);
}

void OnlineRun::quitting() {
    if (!impl_->started) return;
#if defined(JOVARIN_HAS_WEB)
    online::leaving();  // the page cannot wait: sent once, and kept in the store
#else
    online::quitting(3);
#endif
}

}  // namespace app
