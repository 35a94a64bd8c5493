// Pieces every backend shares: the frame's touch list, the application-event
// handlers and the per-frame step list.
#pragma once

#include <functional>
#include <vector>

#include "host/Host.h"

namespace host {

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
    FocusHandler focus;
    Handler lowMem, quit;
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
