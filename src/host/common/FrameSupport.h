// Pieces every backend shares: the step clock, the frame's touch list, the
// application-event handlers and the per-frame step list.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/Host.h"

namespace host {

// One step of the game's time, on every backend.
inline constexpr double kStepSeconds = 1.0 / 30.0;

// The game always steps 1/30 s; real time only decides when a step runs.
class StepClock : public FrameClock {
public:
    double deltaTime() const override { return kStepSeconds; }
    uint64_t frameCount() const override { return frames; }
    void setTargetFrameRate(int fps) override { target = fps; }
    int targetFrameRate() const override { return target; }
    void setVSync(bool on) override {
        vsync = on;
        if (onVSync) onVSync(on);
    }
    uint64_t frames = 0;
    int target = 30;
    bool vsync = false;
    std::function<void(bool)> onVSync;  // a backend that paces by the display
};

class FrameTouches : public TouchInput {
public:
    const std::vector<Touch>& touches() const override { return current; }
    std::vector<Touch> current;
};

class Events : public AppEvents {
public:
    void onFocusChanged(FocusHandler h) override { focus = std::move(h); }
    void onLowMemory(Handler h) override { lowMem = std::move(h); }
    void onQuitting(Handler h) override { quit = std::move(h); }
    void clearHandlers() override {
        focus = nullptr;
        lowMem = nullptr;
        quit = nullptr;
    }
    bool runsInBackground() const override { return background; }
    void raiseFocus(bool f) const {
        if (focus) focus(f);
    }
    void raiseLowMemory() const {
        if (lowMem) lowMem();
    }
    void raiseQuitting() const {
        if (quit) quit();
    }
    FocusHandler focus;
    Handler lowMem, quit;
    bool background = false;  // see AppEvents::runsInBackground
};

class Callbacks : public FrameCallbacks {
public:
    Id add(std::function<void()> step) override {
        steps.push_back({++next, std::move(step)});
        return next;
    }
    void remove(Id id) override {
        for (auto& s : steps)
            if (s.id == id) s.fn = nullptr;
    }
    void runAll() {
        // Steps added during the run start next frame; removed ones are skipped.
        size_t n = steps.size();
        for (size_t i = 0; i < n && i < steps.size(); ++i) {
            auto fn = steps[i].fn;
            if (fn) fn();
        }
        std::erase_if(steps, [](const Step& s) { return !s.fn; });
    }
    struct Step {
        Id id;
        std::function<void()> fn;
    };
    std::vector<Step> steps;
    Id next = 0;
};

}  // namespace host
