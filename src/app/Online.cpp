#include "app/Online.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/InputScript.h"
#include "app/ReplayLink.h"
#include "game/JV.h"
#include "records/Online.h"

#if defined(JOVARIN_HAS_WEB)
#include "host/web/FetchHttp.h"
#elif !defined(__EMSCRIPTEN__)
#include "host/common/CurlHttp.h"
#endif

namespace app {

namespace {
// The page a link opens; the server serves the browser build at its root.
std::string linkPage(const std::string& server) { return server + "/"; }
}  // namespace

struct OnlineRun::Impl {
    std::unique_ptr<host::Http> http;
    // The session's input so far, kept in a file as it is recorded, so a
    // link can be made at any frame.
    InputRecorder recorder;
    std::string recording;
    bool recordingOpen = false;
    uint64_t seed = 1;
    std::string server;
    host::FrameCallbacks::Id pump = 0, record = 0;
    host::Host* host = nullptr;

    std::string link() {
        if (!recordingOpen) return "";
        std::ifstream in(recording, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return linkPage(server) + replayFragment(seed, ss.str());
    }
};

OnlineRun::OnlineRun(const Options& o, host::Host& h, uint64_t seed, bool replaying) {
    if (o.server.empty()) return;
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    m.seed = seed;
    m.server = o.server;
    m.host = &h;
#if defined(JOVARIN_HAS_WEB)
    m.http = std::make_unique<host::FetchHttp>();
#elif !defined(__EMSCRIPTEN__)
    m.http = std::make_unique<host::CurlHttp>();
#endif
    if (!replaying) {
        std::error_code ec;
        m.recording = (std::filesystem::temp_directory_path(ec) /
                       ("jovarin-session-" + std::to_string(::getpid()) + ".txt"))
                          .string();
        m.recordingOpen = m.recorder.open(m.recording);
        if (m.recordingOpen) {
            m.recorder.note("replay with: jovarin --headless --seed " + std::to_string(seed) + " --script FILE");
            host::Host* hh = &h;
            Impl* mp = &m;
            m.record = h.frames->add([hh, mp] {
                float lw = JV::screenSize.width, lh = JV::screenSize.height;
                if (lw > 0 && lh > 0)
                    mp->recorder.setScale(float(hh->screen->width()) / lw, float(hh->screen->height()) / lh);
                uint64_t f = hh->clock->frameCount();
                mp->recorder.record(f > 0 ? f - 1 : 0, hh->touches->touches());
            });
        }
    }
    Impl* mp = &m;
    online::start(o.server, m.http.get(), [mp] { return mp->link(); });
    m.pump = h.frames->add([] { online::pump(); });
}

OnlineRun::~OnlineRun() {
    if (!impl_) return;
    online::stop();
    if (impl_->host) {
        impl_->host->frames->remove(impl_->pump);
        if (impl_->record) impl_->host->frames->remove(impl_->record);
    }
    if (impl_->recordingOpen) {
        impl_->recorder.close();
        std::error_code ec;
        std::filesystem::remove(impl_->recording, ec);
    }
}

void OnlineRun::quitting() {
#if defined(JOVARIN_HAS_WEB)
    if (impl_) online::quitting(0);  // queued in the store; the page cannot wait
#else
    if (impl_) online::quitting(3);
#endif
}

}  // namespace app
