// The one frame sequence of every backend: touches in, the overlay's turn,
// then the game's steps; seen through the headless host and its scripted ads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/FrameRunner.h"
#include "host/common/TouchTracker.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/ScriptedAds.h"

using host::TouchPhase;

namespace {

host::Touch touch(int finger, TouchPhase phase, float x = 50, float y = 50) {
    host::Touch t;
    t.fingerId = finger;
    t.phase = phase;
    t.x = x;
    t.y = y;
    return t;
}

std::string describe(const std::vector<host::Touch>& ts) {
    static const char* names[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::string out;
    for (const auto& t : ts)
        out += (out.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + names[int(t.phase)];
    return out;
}

// A show of five frames: the answer comes before the game's step of its
// frame; while it is on, a finger the game held is cancelled for it, new
// presses are the video's, and a finger held over its end stays the video's
// until it lifts.
TEST(FrameRunner, TheScriptedAdsTakeTheTouchesWhileTheyShow) {
    host::HeadlessHost h(host::HeadlessHost::Options{});
    host::ScriptedAds ads(h.host());
    ads.setShowFrames(5);
    h.setAds(&ads);
    h.install();
    std::vector<std::string> seen;  // what the game's step saw, a frame a line
    h.host().frames->add([&] { seen.push_back(describe(h.host().touches->touches())); });

    h.queueTouch(touch(1, TouchPhase::Began));
    h.runFrame();  // 0
    ads.show("placement", [&](host::AdResult) { seen.push_back("answer"); });
    const std::vector<std::vector<host::Touch>> input = {
        {touch(1, TouchPhase::Moved)},                                    // 1: shown
        {touch(1, TouchPhase::Stationary), touch(2, TouchPhase::Began)},  // 2
        {touch(1, TouchPhase::Ended), touch(2, TouchPhase::Stationary)},  // 3
        {touch(2, TouchPhase::Stationary), touch(3, TouchPhase::Began)},  // 4
        {touch(2, TouchPhase::Stationary), touch(3, TouchPhase::Moved)},  // 5: the answer, the video gone
        {touch(2, TouchPhase::Ended), touch(4, TouchPhase::Began)},       // 6
    };
    for (const auto& frame : input) {
        for (const auto& t : frame) h.queueTouch(t);
        h.runFrame();
    }
    const std::vector<std::string> want = {"1:began", "1:cancelled", "", "", "", "answer", "", "4:began"};
    EXPECT_EQ(seen, want);
}

// The order itself, with any overlay: pointer events, then the queued
// touches, the overlay and its sound hold, the touch watcher, the steps.
TEST(FrameRunner, RunsPointerQueueOverlayThenSteps) {
    struct Video : host::RewardedVideo, host::Overlay {
        void initialize(const std::string&, bool, std::function<void(bool, const std::string&)>) override {}
        void load(const std::string&, std::function<void(bool, const std::string&)>) override {}
        void show(const std::string&, std::function<void(host::AdResult)>) override {}
        bool isSupported() const override { return true; }
        void frame(std::vector<host::Touch>& ts) override {
            log->push_back("overlay saw " + describe(ts));
            if (on) ts.clear();
        }
        bool showing() const override { return on; }
        bool on = false;
        std::vector<std::string>* log = nullptr;
    };
    std::vector<std::string> log;
    Video video;
    video.log = &log;
    host::Host host;
    host::FrameRunner runner(7);
    host::TouchTracker pointer;
    runner.wire(host);
    host.ads = &video;
    runner.setPointer(&pointer);
    runner.onOverlay = [&](bool on) { log.push_back(on ? "hold sound" : "sound back"); };
    runner.onTouches = [&](uint64_t f, const std::vector<host::Touch>& ts) {
        log.push_back("frame " + std::to_string(f) + " game gets " + describe(ts));
    };
    host.frames->add([&] { log.push_back("step sees " + describe(host.touches->touches())); });

    pointer.push({host::TouchTracker::Kind::Down, 0, 1, 1});
    runner.queue(touch(9, TouchPhase::Began));
    EXPECT_EQ(runner.step(), 0u);
    video.on = true;
    runner.step();
    video.on = false;
    host.ads = nullptr;  // no overlay any more: nothing is held
    runner.step();
    const std::vector<std::string> want = {
        "overlay saw 0:began 9:began",
        "frame 0 game gets 0:began 9:began",
        "step sees 0:began 9:began",
        "overlay saw 0:stationary",
        "hold sound",
        "step sees ",
        "sound back",
        "frame 2 game gets 0:stationary",
        "step sees 0:stationary",
    };
    EXPECT_EQ(log, want);
    EXPECT_EQ(host.touches->touches().size(), 0u) << "the frame's touches are gone after its steps";
    EXPECT_EQ(runner.frame(), 3u);
}

}  // namespace
