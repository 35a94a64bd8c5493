/*
 * Gathers a step's touches, lets the overlay take its share, and then runs the game's callbacks.
 * wire() publishes the addresses of the runner's own members to the Host, and also gives step()
 * the pointer through which it finds the overlay. Answers that an overlay owes wait in DueAnswers
 * until a giveDue call reaches their frame.
 */
#include "host/common/FrameRunner.h"

#include "host/common/TouchTracker.h"

namespace host {

void FrameRunner::wire(Host& host) {
    host_ = &host;
    host.clock = &clock;
    host.touches = &touches;
    host.events = &events;
    host.frames = &callbacks;
    host.random = &random;
    host.identity = &identity;
}

Overlay* FrameRunner::overlay() {
    // The service changes only at set-up or in a test, so the cast is redone
    // only then.
    RewardedVideo* ads = host_ ? host_->ads : nullptr;
    if (ads != seenAds_) {
        seenAds_ = ads;
        overlay_ = dynamic_cast<Overlay*>(ads);
    }
    return overlay_;
}

void DueAnswers::giveDue(uint64_t now) {
    // Taken out first: an answer may make new calls.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Answers run in the order they were added, not by due frame: with 7, 9 and 5 pending at frame
    // 7, the 7 runs, then the 5, and the 9 stays.
    for (auto& p : due) p.fn();
}

uint64_t FrameRunner::step() {
    std::vector<Touch>& now = touches.current;
    if (tracker_)
        tracker_->buildFrame(now);
    else
        now.clear();
    now.insert(now.end(), queued_.begin(), queued_.end());
    queued_.clear();
    // Raised before anything runs: in the first step the callbacks read a frameCount() of 1, while
    // onTouches and the return value say 0.
    const uint64_t f = clock.frames++;
    Overlay* o = overlay();
    if (o) o->frame(now);
    // Asked after frame(), so that a change made there reaches onOverlay before this step's
    // callbacks run.
    const bool shown = o && o->showing();
    if (shown != overlayShown_) {
        overlayShown_ = shown;
        if (onOverlay) onOverlay(shown);
    }
    if (onTouches && !now.empty()) onTouches(f, now);
    callbacks.runAll();
    now.clear();
    return f;
}

}  // namespace host
