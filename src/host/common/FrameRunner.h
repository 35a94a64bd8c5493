// The frame sequence every backend runs, and the pieces of a host every
// backend has: the step clock, the frame's touches, the application events,
// the per-frame steps and the two random streams.
//
// One step: the pointer's events (and touches a script or the bot adds)
// become the frame's touches; the overlay (the rewarded video drawn over the
// game) takes the touches it holds and, while it shows, has the game's sound
// held; then the game's steps run. Drawing is the backend's, after the steps
// its pacing lets it draw.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/Host.h"
#include "host/Pcg32.h"
#include "host/common/FrameSupport.h"

namespace host {

class TouchTracker;

// A service drawn over the game that owns the pointer while it shows. The
// installed rewarded-video service is the frame's overlay when it is one.
class Overlay {
public:
    virtual ~Overlay() = default;
    // Once a step, before the game's steps: gives the answers that are due and
    // takes out of touches every touch of a finger the overlay holds.
    virtual void frame(std::vector<Touch>& touches) = 0;
    virtual bool showing() const = 0;
};

// Answers an overlay owes, each due at a frame: a service's answers come
// frames after the call, the way a real one's come later.
class DueAnswers {
public:
    void add(uint64_t due, std::function<void()> fn) { pending_.push_back({due, std::move(fn)}); }
    // Gives every answer due by now; one may add more, due later.
    void giveDue(uint64_t now);
    void clear() { pending_.clear(); }

private:
    struct Pending {
        uint64_t due;
        std::function<void()> fn;
    };
    std::vector<Pending> pending_;
};

class FrameRunner {
public:
    explicit FrameRunner(uint64_t seed) : random(seed), identity(identitySeed(seed)) {}
    // Hands its pieces to host (clock, touches, events, frames, random,
    // identity), whose rewarded-video service it then asks for the overlay;
    // host must outlive it.
    void wire(Host& host);
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    // Where pointer events wait for their frame (none: queued touches only).
    void setPointer(TouchTracker* tracker) { tracker_ = tracker; }
    // Touches (canvas pixels from the bottom-left) added to the next step's.
    void queue(const Touch& t) { queued_.push_back(t); }
    void queue(const std::vector<Touch>& ts) { queued_.insert(queued_.end(), ts.begin(), ts.end()); }
    // Called when the overlay begins or stops showing: the game's sound is
    // held while it does.
    std::function<void(bool showing)> onOverlay;
    // Sees each step's touches that are left to the game, when there are any.
    std::function<void(uint64_t frame, const std::vector<Touch>&)> onTouches;

    // Runs one step; returns its frame number (the count before it).
    uint64_t step();
    uint64_t frame() const { return clock.frames; }
    bool overlayShowing() const { return overlayShown_; }

    StepClock clock;
    FrameTouches touches;
    Events events;
    Callbacks callbacks;
    Pcg32 random;
    Pcg32 identity;

private:
    Overlay* overlay();

    const Host* host_ = nullptr;
    TouchTracker* tracker_ = nullptr;
    std::vector<Touch> queued_;
    const RewardedVideo* seenAds_ = nullptr;
    Overlay* overlay_ = nullptr;
    bool overlayShown_ = false;
};

}  // namespace host
