// The cue-sheet sound system on OpenAL Soft: the sheet's WAV files are decoded
// into buffers at load, one pool of sources serves every category player.
// Without an audio device it logs once and every call does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

namespace host {

// PCM decoded from a RIFF WAVE file.
struct WavData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;  // 8 or 16
    std::vector<uint8_t> samples;
};
// Reads PCM WAVE (8 or 16 bit, mono or stereo, any rate, extra chunks
// skipped); false with a reason for anything else or a truncated file.
bool decodeWav(const std::string& bytes, WavData& out, std::string& error);
// Reads Ogg Vorbis into 16-bit PCM (the installed game ships its sounds so);
// false with a reason for anything else, a damaged stream or one that would
// decode past maxBytes.
bool decodeOgg(const std::string& bytes, WavData& out, std::string& error, size_t maxBytes = 64u << 20);

// Pitch in cents as a playback-rate factor.
float pitchFactor(float cents);

class OpenAlSound : public SoundSystem {
public:
    OpenAlSound(std::string assetRoot, System* log);
    ~OpenAlSound() override;
    OpenAlSound(const OpenAlSound&) = delete;
    OpenAlSound& operator=(const OpenAlSound&) = delete;

    // Opens the default device; false (and silent from then on) without one.
    bool open();
    bool available() const;
    // Silences every playback (they keep running) or gives the sound back.
    void setMuted(bool muted);
    // While a video shows: every playback (and every one started meanwhile)
    // waits paused and the cue `jingle` plays over the video; afterwards the
    // jingle stops and the game's sounds go on where they were.
    void holdForVideo(bool hold, const std::string& jingle);
    bool jinglePlaying() const;

    bool loadCueSheet(const std::string& name) override;
    std::vector<CueInfo> cues() const override;
    std::unique_ptr<SoundPlayer> createPlayer(int category) override;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<SoundPlayer> jingle_;  // made at the first video
    uint64_t jinglePlayback_ = 0;
};

}  // namespace host
