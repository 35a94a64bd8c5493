// A sound system for tests and headless runs: plays nothing, records every
// call made on it, and keeps each playback running until the test ends it or
// the cue's instance limit makes it give way to a newer one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "host/common/CueSheet.h"

namespace host {

class RecordingSound : public SoundSystem {
public:
    enum class Call { SetCue, SetPitch, SetVolume, SetPan, Start, Stop, StopPlayback, UpdateAll };

    struct Event {
        Call call;
        int player = 0;         // the category the player was made for
        std::string_view cue;   // the player's cue at the time of the call (kept by the system)
        float pitch = 0;        // cents
        float volume = 1;       // the player's volume
        bool loop = false;      // the cue's loop setting (Start)
        uint64_t playback = 0;  // Start: the new playback; StopPlayback: the one asked for
        float pan = 0;          // the player's pan for its next start
    };

    struct Playback {
        uint64_t id = 0;
        int player = 0;
        std::string cue;
        float pitch = 0, volume = 1, pan = 0;
        float gain = 1;  // the cue's volume times its category's gain
        bool loop = false;
        PlaybackStatus status = PlaybackStatus::Playing;
    };

    // assetRoot: where "<sheet>.cues" is looked for; empty: only cues given
    // by setCues exist. With no cues at all every named cue plays (once).
    explicit RecordingSound(std::string assetRoot = {}, System* log = nullptr);
    ~RecordingSound() override;

    bool loadCueSheet(const std::string& name) override;
    std::vector<CueInfo> cues() const override;
    std::unique_ptr<SoundPlayer> createPlayer(int category) override;

    void setCues(std::vector<CueInfo> cues);
    const std::vector<std::string>& loadedSheets() const { return sheets_; }

    const std::vector<Event>& events() const;
    void clearEvents();
    // Every Start event, in order.
    std::vector<Event> starts() const;
    const Playback* playback(uint64_t id) const;
    // The ids of the playbacks still playing, oldest first.
    std::vector<uint64_t> playing() const;
    // A playing playback reaches its end (PlayEnd); false if it was not playing.
    bool finish(uint64_t id);
    // Every non-looping playback reaches its end.
    void finishOneShots();
    // Drops the records of playbacks that ended or were stopped (long runs).
    void forgetEnded();

    struct State;

private:
    std::shared_ptr<State> state_;  // shared with the players, which may outlive the system
    std::string root_;
    System* log_;
    std::vector<std::string> sheets_;
};

}  // namespace host
