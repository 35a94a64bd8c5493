// The headless rewarded-video service: the test or the run chooses what each
// call answers. Answers arrive a set number of frames after the call (0:
// inside the call), the way a real service's come later, so the game's
// waiting paths run too. It is the frame's overlay, as the windowed hosts'
// video is: answers are given before the game's steps, and while a show is
// on the pointer is the video's (a finger the game held is cancelled for it).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/common/AdsMode.h"
#include "host/common/FrameRunner.h"

namespace host {

class ScriptedAds : public RewardedVideo, public Overlay {
public:
    struct Call {
        enum class Kind { Initialize, Load, Show };
        Kind kind = Kind::Load;
        std::string name;    // the game identifier or the placement
        uint64_t frame = 0;  // the host's frame count at the call
    };

    // Reads host's clock; the host must outlive it. Install it with
    // HeadlessHost::setAds.
    explicit ScriptedAds(Host& host, AdsMode mode = AdsMode::House);
    ~ScriptedAds() override;
    ScriptedAds(const ScriptedAds&) = delete;
    ScriptedAds& operator=(const ScriptedAds&) = delete;

    void setMode(AdsMode m) { mode_ = m; }
    AdsMode mode() const { return mode_; }
    // Frames from an initialize or a load to its answer (default 1).
    void setLoadFrames(int n) { loadFrames_ = n < 0 ? 0 : n; }
    // Frames from a show to its outcome: how long a house video plays (default 1).
    void setShowFrames(int n) { showFrames_ = n < 0 ? 0 : n; }
    // House videos are skipped rather than watched to the end.
    void setSkip(bool skip) { skip_ = skip; }

    // Outcomes of the next shows, first in first out; each decides one show
    // whatever the mode, and whether or not a video was loaded.
    void pushOutcome(AdResult r) { queue_.push_back(r); }
    size_t queuedOutcomes() const { return queue_.size(); }

    const std::vector<Call>& calls() const { return calls_; }
    int count(Call::Kind k) const;
    // The outcomes given so far, in order.
    const std::vector<AdResult>& results() const { return results_; }
    // A loaded video waits to be shown.
    bool loaded() const { return loaded_; }
    // A show has been asked for and its outcome is still to come.
    bool showing() const override { return showing_ > 0; }
    // The frame's overlay step: the answers that are due, then the touches.
    void frame(std::vector<Touch>& touches) override;

    void initialize(const std::string& gameId, bool testMode,
                    std::function<void(bool ok, const std::string& error)> done) override;
    void load(const std::string& placement,
              std::function<void(bool ok, const std::string& error)> done) override;
    void show(const std::string& placement, std::function<void(AdResult)> done) override;
    bool isSupported() const override { return mode_ != AdsMode::Off; }

private:
    void record(Call::Kind k, const std::string& name);
    void later(int frames, std::function<void()> fn);
    void step();
    void route(std::vector<Touch>& touches);

    Host& host_;
    std::set<int> held_;  // fingers down while a show is on: the video's until they lift
    AdsMode mode_;
    int loadFrames_ = 1;
    int showFrames_ = 1;
    bool skip_ = false;
    bool loaded_ = false;
    int showing_ = 0;
    std::deque<AdResult> queue_;
    DueAnswers pending_;
    std::vector<Call> calls_;
    std::vector<AdResult> results_;
};

}  // namespace host
