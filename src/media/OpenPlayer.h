// The game's one interface to sound: cues of the sheet "CueSheet_0" addressed by
// id, effects on seven players chosen by category, music on category 4.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "host/Host.h"

class OpenPlayer : public NSObject {
public:
    static constexpr int kCategoryBGM = 4;
    static constexpr int kPlayers = 7;

    struct CueRecord {
        int id = -1;
        std::string name;
        std::vector<int> categories;
    };
    struct Playback {
        int id = -1;
        uint64_t playback = 0;
    };

    // Makes the component and registers its per-frame step with the host. The
    // start-up (sheet loading, players, then onReady) runs on the first frame.
    static Ref<OpenPlayer> create();
    ~OpenPlayer() override;

    // Called once the players exist (the game fills its sound identifiers here).
    void setOnReady(std::function<void()> f) { onReady_ = std::move(f); }
    // Runs the start-up at once instead of waiting for the next frame.
    void startNow();
    bool ready() const { return !players_.empty(); }

    int getIdOfCue(const std::string& cue) const;
    int getCategoryOfCue(int id) const;
    // pan: where the effect sounds, -1 (left) to 1 (right), 0 the middle.
    void play(int id, float pitch = 0, bool loop = false, float pan = 0);
    void stop(int id);
    void playBGM(int id);
    void stopBGM();
    void setPitchBGM(float pitch);
    void setVolumeBGM(float volume);

    // The music steps back under hits, bolts and the heroine's sounds so they
    // cut through: down to kDuckGain at once, held kDuckHoldFrames, back up
    // over kDuckReleaseFrames. The game's own music volume is multiplied by it.
    static constexpr float kDuckGain = 0.5f;
    static constexpr int kDuckHoldFrames = 3, kDuckReleaseFrames = 9;
    float musicDuck() const { return duck_; }

    const std::vector<Playback>& playbacks() const { return playbacks_; }
    const std::vector<CueRecord>& cueInfoList() const { return cueInfoList_; }

    // The per-frame step: drops playbacks the middleware reports as finished.
    void update();

private:
    void startUp();
    const CueRecord* cueById(int id) const;
    bool bgmPlaying() const;
    void applyBGMVolume();

    std::vector<CueRecord> cueInfoList_;
    std::vector<std::unique_ptr<host::SoundPlayer>> players_;
    std::vector<Playback> playbacks_;
    uint64_t playbackBGM_ = 0;
    bool hasBGM_ = false;
    float bgmVolume_ = 1, duck_ = 1;
    int duckHold_ = 0;
    bool started_ = false;
    std::function<void()> onReady_;
    host::FrameCallbacks::Id frameId_ = 0;
};
