#include "host/headless/HeadlessHost.h"

#include <cstdio>

#include "host/common/FrameSupport.h"

namespace host {

namespace {

class FixedClock : public FrameClock {
public:
    double deltaTime() const override { return 1.0 / 30.0; }
    uint64_t frameCount() const override { return frames; }
    void setTargetFrameRate(int fps) override { target = fps; }
    int targetFrameRate() const override { return target; }
    void setVSync(bool) override {}
    uint64_t frames = 0;
    int target = 30;
};

class FixedScreen : public Screen {
public:
    int width() const override { return w; }
    int height() const override { return h; }
    std::vector<Resolution> resolutions() const override { return {{w, h}}; }
    SafeArea safeArea() const override { return {0, 0, float(w), float(h)}; }
    void setResolution(int width, int height, bool) override {
        w = width;
        h = height;
    }
    bool hasCanvasScaler() const override { return true; }
    Vec2 referenceResolution() const override { return ref; }
    void setReferenceResolution(Vec2 size) override { ref = size; }
    int w = 360, h = 640;
    Vec2 ref{360, 640};
};

// Real time is frame time too: a run reads the same clock however fast the
// machine plays it, so the same input gives the same game.
class HeadlessSystem : public System {
public:
    Language language() const override { return lang; }
    double realTimeSeconds() const override { return kEpoch + double(clock->frames) / 30.0; }
    static constexpr double kEpoch = 1.7e9;  // some fixed day in 2023
    void vibrate() override { ++vibrations; }
    void log(const std::string& line) override {
        // Long soak runs keep only the most recent lines.
        if (lines.size() >= 10000) lines.erase(lines.begin(), lines.begin() + 5000);
        lines.push_back(line);
        if (echo) std::fprintf(stderr, "%s\n", line.c_str());
    }
    Language lang = Language::English;
    bool echo = false;
    const FixedClock* clock = nullptr;
    int vibrations = 0;
    std::vector<std::string> lines;
};

}  // namespace

struct HeadlessHost::Impl {
    FixedClock clock;
    FrameTouches touches;
    FixedScreen screen;
    Events events;
    Callbacks callbacks;
    HeadlessSystem system;
    Pcg32 random;
    Pcg32 identity;
    std::unique_ptr<FileAssets> assets;
};

HeadlessHost::HeadlessHost(const Options& opt) : impl_(std::make_unique<Impl>()) {
    impl_->screen.w = opt.width;
    impl_->screen.h = opt.height;
    impl_->system.lang = opt.language;
    impl_->system.echo = opt.echoLog;
    impl_->system.clock = &impl_->clock;
    impl_->random.seed(opt.seed);
    impl_->identity.seed(identitySeed(opt.seed));
    impl_->assets = std::make_unique<FileAssets>(opt.assetRoot, &impl_->system);
    host_.clock = &impl_->clock;
    host_.touches = &impl_->touches;
    host_.screen = &impl_->screen;
    host_.events = &impl_->events;
    host_.frames = &impl_->callbacks;
    host_.draw = &draw_;
    host_.assets = impl_->assets.get();
    host_.store = &store_;
    host_.random = &impl_->random;
    host_.identity = &impl_->identity;
    host_.system = &impl_->system;
}

HeadlessHost::~HeadlessHost() {
    if (host::installed() && &host::current() == &host_) host::install(nullptr);
}

void HeadlessHost::runFrame() {
    impl_->touches.current.swap(pending_);
    pending_.clear();
    impl_->clock.frames++;
    impl_->callbacks.runAll();
    impl_->touches.current.clear();
}

uint64_t HeadlessHost::frame() const { return impl_->clock.frames; }

const std::vector<std::string>& HeadlessHost::logLines() const { return impl_->system.lines; }

void HeadlessHost::raiseFocus(bool focused) {
    if (impl_->events.focus) impl_->events.focus(focused);
}
void HeadlessHost::raiseLowMemory() {
    if (impl_->events.lowMem) impl_->events.lowMem();
}
void HeadlessHost::raiseQuitting() {
    if (impl_->events.quit) impl_->events.quit();
}

}  // namespace host
