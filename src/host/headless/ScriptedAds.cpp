/*
 * Plays the part of a rewarded-video service by queuing each answer against the host's frame
 * count. The requests are recorded and their answers settled at the call, from the mode, the
 * scripted outcomes and the loaded flag, then handed to later. Each frame gives the due answers
 * first and sorts the touches after, so a show that ends in a frame no longer claims that frame's
 * new presses.
 */
#include "host/headless/ScriptedAds.h"

#include <algorithm>

namespace host {

ScriptedAds::ScriptedAds(Host& host, AdsMode mode) : host_(host), mode_(mode) {}

ScriptedAds::~ScriptedAds() {
    // Clears the host's pointer only while it still points here, so a service installed since then
    // stays in place.
    if (host_.ads == this) host_.set(&Host::ads, nullptr);
}

void ScriptedAds::frame(std::vector<Touch>& touches) {
    step();
    route(touches);
}

void ScriptedAds::route(std::vector<Touch>& touches) {
    const bool on = showing();
    std::vector<Touch> game;
    for (const Touch& t : touches) {
        const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        // A finger taken by the video stays swallowed after the show is over, until it lifts.
        // Otherwise the game would get moves or an end for a press it never saw begin.
        if (held_.count(t.fingerId)) {
            if (ends) held_.erase(t.fingerId);
            continue;
        }
        if (!on) {
            game.push_back(t);
            continue;
        }
        if (ends) {  // a finger the game held lifts as the show begins: its end is the game's
            game.push_back(t);
            continue;
        }
        held_.insert(t.fingerId);
        // A finger the game already held ends for it; a new press is the video's alone.
        if (t.phase != TouchPhase::Began) {
            Touch c = t;
            c.phase = TouchPhase::Cancelled;
            game.push_back(c);
        }
    }
    touches.swap(game);
}

int ScriptedAds::count(Call::Kind k) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [k](const Call& c) { return c.kind == k; }));
}

void ScriptedAds::record(Call::Kind k, const std::string& name) {
    calls_.push_back({k, name, host_.clock ? host_.clock->frameCount() : 0});
}

void ScriptedAds::later(int frames, std::function<void()> fn) {
    if (frames <= 0) return fn();
    uint64_t now = host_.clock ? host_.clock->frameCount() : 0;
    pending_.add(now + static_cast<uint64_t>(frames), std::move(fn));
}

void ScriptedAds::step() {
    uint64_t now = host_.clock ? host_.clock->frameCount() : 0;
    pending_.giveDue(now);
}

void ScriptedAds::initialize(const std::string& gameId, bool,
                             std::function<void(bool ok, const std::string& error)> done) {
    record(Call::Kind::Initialize, gameId);
    // The mode is read now, not when the answer arrives, so a setMode in between does not change
    // this answer.
    bool ok = mode_ != AdsMode::Off;
    later(loadFrames_, [done = std::move(done), ok] {
        if (done) done(ok, ok ? "" : "rewarded video is off");
    });
}

void ScriptedAds::load(const std::string& placement,
                       std::function<void(bool ok, const std::string& error)> done) {
    record(Call::Kind::Load, placement);
    bool ok = mode_ != AdsMode::Off;
    later(loadFrames_, [this, done = std::move(done), ok] {
        if (ok) loaded_ = true;
        if (done) done(ok, ok ? "" : "rewarded video is off");
    });
}

void ScriptedAds::show(const std::string& placement, std::function<void(AdResult)> done) {
    record(Call::Kind::Show, placement);
    AdResult r;
    if (!queue_.empty()) {
        r = queue_.front();
        queue_.pop_front();
    } else if (mode_ == AdsMode::House && loaded_) {
        r = skip_ ? AdResult::Skipped : AdResult::Completed;
    } else {
        r = AdResult::Unknown;  // off, failing, or nothing loaded
    }
    loaded_ = false;  // a show uses the loaded video up, whatever comes of it
    // Raised before later is called, because with zero frames the callback runs inside that call
    // and lowers it again.
    ++showing_;
    later(showFrames_, [this, done = std::move(done), r] {
        // The show is closed and its result stored before done runs, so a callback that asks for
        // another show finds this one finished.
        --showing_;
        results_.push_back(r);
        if (done) done(r);
    });
}

}  // namespace host
