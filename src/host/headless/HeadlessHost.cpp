/*
 * Assembles a host that needs no window or device: the constructor fills host_ with pointers to a
 * screen, a system and assets held in Impl, and to the draw world and store held by the object
 * itself. Frames, queued touches and application events are all passed on to the one FrameRunner
 * in Impl. The system reads its time from that runner's clock, so time follows the frame count.
 */
#include "host/headless/HeadlessHost.h"

#include <cstdio>

#include "host/common/FrameRunner.h"

namespace host {

namespace {

class FixedScreen : public Screen {
public:
    int width() const override { return w; }
    int height() const override { return h; }
    std::vector<Resolution> resolutions() const override { return {{w, h}}; }
    SafeArea safeArea() const override { return {0, 0, float(w), float(h)}; }
    // The new size shows at once in width, height, the single resolution listed and the safe area;
    // the reference resolution stays as it was.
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
    // Needs clock set first, which the constructor does. At frame count 45 this gives kEpoch +
    // 1.5.
    double realTimeSeconds() const override { return kEpoch + double(clock->frames) / 30.0; }
    static constexpr double kEpoch = 1.7e9;  // some fixed day in 2023
    void vibrate() override { ++vibrations; }
    // A call that finds 10000 lines drops the oldest 5000 and ends with 5001, so indexes into
    // logLines() shift then.
    void log(const std::string& line) override {
        // Long soak runs keep only the most recent lines.
        if (lines.size() >= 10000) lines.erase(lines.begin(), lines.begin() + 5000);
        lines.push_back(line);
        if (echo) std::fprintf(stderr, "%s\n", line.c_str());
    }
    Language lang = Language::English;
    bool echo = false;
    const StepClock* clock = nullptr;
    int vibrations = 0;
    std::vector<std::string> lines;
};

}  // namespace

struct HeadlessHost::Impl {
    explicit Impl(uint64_t seed) : runner(seed) {}
    FrameRunner runner;
    FixedScreen screen;
    HeadlessSystem system;
    // Declared after system, so it is destroyed first and its log pointer stays valid throughout.
    std::unique_ptr<FileAssets> assets;
};

HeadlessHost::HeadlessHost(const Options& opt) : impl_(std::make_unique<Impl>(opt.seed)) {
    impl_->screen.w = opt.width;
    impl_->screen.h = opt.height;
    impl_->system.lang = opt.language;
    impl_->system.echo = opt.echoLog;
    impl_->system.clock = &impl_->runner.clock;
    impl_->assets = std::make_unique<FileAssets>(opt.assetRoot, &impl_->system);
    impl_->runner.wire(host_);
    host_.screen = &impl_->screen;
    host_.draw = &draw_;
    host_.assets = impl_->assets.get();
    host_.store = &store_;
    host_.system = &impl_->system;
}

// Uninstalls before the members go, since host_ holds raw pointers into them.
HeadlessHost::~HeadlessHost() { uninstall(); }

void HeadlessHost::queueTouch(const Touch& t) { impl_->runner.queue(t); }

void HeadlessHost::runFrame() { impl_->runner.step(); }

uint64_t HeadlessHost::frame() const { return impl_->runner.frame(); }

const std::vector<std::string>& HeadlessHost::logLines() const { return impl_->system.lines; }

void HeadlessHost::raiseFocus(bool focused) { impl_->runner.events.raiseFocus(focused); }
void HeadlessHost::raiseLowMemory() { impl_->runner.events.raiseLowMemory(); }
void HeadlessHost::raiseQuitting() { impl_->runner.events.raiseQuitting(); }

}  // namespace host
