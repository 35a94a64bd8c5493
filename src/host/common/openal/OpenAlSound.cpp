/*
 * Plays the cues of a cue sheet through OpenAL on a fixed pool of sources. Loading a sheet decodes
 * each cue's sound file to PCM and hands it to an OpenAL buffer; starting a cue borrows a source
 * for that buffer and files a record under a new playback id. Players and the sound object share
 * one State, which owns device, sources, buffers and records. No thread or tick follows the
 * sources: a record learns that its sound has ended when somebody asks. The device has to be
 * opened before the sheet is loaded, because a sheet loaded without one keeps its cue list but
 * fills no buffers.
 */
#include "host/common/openal/OpenAlSound.h"

#ifdef JOVARIN_HAS_ALSA
#include <alsa/asoundlib.h>
#endif
#include <AL/al.h>
#include <AL/alc.h>
#ifdef JOVARIN_HAS_VORBISFILE
#include <vorbis/vorbisfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "host/common/CueSheet.h"
#include "host/common/FileAssets.h"

namespace host {

namespace {

// The caller makes sure that at + 3 lies inside b. The bytes go through uint8_t first because char
// may be signed, and a byte of 0x80 or more would otherwise spread its sign over the upper bits.
// Example: 44 AC 00 00 gives 0xAC44 = 44100.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// An upper bound: open() settles for fewer when the device gives fewer. The number obtained is how
// many playbacks can sound at once.
constexpr size_t kSources = 32;

}  // namespace

#ifdef JOVARIN_HAS_VORBISFILE
namespace {

// A read position over a string owned by the caller, so vorbisfile can treat memory as a file. The
// position stays within 0..size, which oggRead needs for its subtraction.
struct OggMemory {
    const std::string* bytes;
    size_t at = 0;
};

// Follows fread: the result counts items, not bytes, and 0 at the end of the string tells
// vorbisfile that the data is over.
size_t oggRead(void* ptr, size_t size, size_t count, void* source) {
    auto& m = *static_cast<OggMemory*>(source);
    size_t want = size * count, left = m.bytes->size() - m.at;
    size_t n = std::min(want, left);
    std::memcpy(ptr, m.bytes->data() + m.at, n);
    m.at += n;
    return size ? n / size : 0;
}

// A target outside the string is refused with -1 and leaves the position as it was. The end itself
// is allowed, since vorbisfile seeks there and asks oggTell to learn the length.
int oggSeek(void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<OggMemory*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.at)
                                                                    : static_cast<ogg_int64_t>(m.bytes->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m.bytes->size())) return -1;
    m.at = static_cast<size_t>(to);
    return 0;
}

long oggTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->at); }

}  // namespace

// Decodes the whole stream to interleaved 16-bit PCM. On failure out may already hold a format or
// part of the sound, so callers must go by the return value.
bool decodeOgg(const std::string& bytes, WavData& out, std::string& error, size_t maxBytes) {
    out = WavData{};
    OggMemory mem{&bytes};
    OggVorbis_File vf;
    // No close callback: the string belongs to the caller, and ov_clear has nothing to close.
    ov_callbacks cb{oggRead, oggSeek, nullptr, oggTell};
    // When opening fails vorbisfile has released its own state, so ov_clear is left to the exits
    // after this one.
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) {
        error = "not an Ogg Vorbis file";
        return false;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate < 1000 || vi->rate > 192000) {
        error = "an Ogg Vorbis file of neither one nor two channels or of an odd rate";
        ov_clear(&vf);
        return false;
    }
    out.channels = vi->channels;
    out.sampleRate = static_cast<int>(vi->rate);
    out.bitsPerSample = 16;
    char buf[8192];
    int section = 0;
    for (;;) {
        // Asks for little-endian (0), two-byte (2), signed (1) samples, the layout of 16-bit WAVE
        // data. A call may return far less than the buffer holds; 0 means the end and a negative
        // value an error or a gap.
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (n == 0) break;
        // An Ogg file may chain several streams, each with its own header. A change of channel
        // count midway would garble the interleaving, as the result carries a single format.
        if (n < 0 || ov_info(&vf, -1)->channels != out.channels) {
            error = "a damaged Ogg Vorbis stream";
            ov_clear(&vf);
            return false;
        }
        // Tested before the samples are added, so out never grows past maxBytes; a stream of
        // exactly maxBytes still passes.
        if (out.samples.size() + static_cast<size_t>(n) > maxBytes) {
            error = "an Ogg Vorbis stream longer than " + std::to_string(maxBytes) + " bytes of sound";
            ov_clear(&vf);
            return false;
        }
        out.samples.insert(out.samples.end(), buf, buf + n);
    }
    ov_clear(&vf);
    if (out.samples.empty()) {
        error = "an Ogg Vorbis file with no sound";
        return false;
    }
    return true;
}
#else
// The browser decodes its Ogg files into WAVE before the player loads them.
bool decodeOgg(const std::string&, WavData& out, std::string& error, size_t) {
    out = WavData{};
    error = "this build reads no Ogg Vorbis";
    return false;
}
#endif

// Walks the RIFF chunks, skipping unknown ones, until the first data chunk, whose bytes are copied
// unconverted. fmt has to come before data. An empty data chunk is accepted and gives a sound
// without samples.
bool decodeWav(const std::string& b, WavData& out, std::string& error) {
    out = WavData{};
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFmt = false, haveData = false;
    int blockAlign = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::string id = b.substr(pos, 4);
        size_t size = le32(b, pos + 4);
        size_t body = pos + 8;
        // Compares by subtraction, which cannot wrap because the loop has checked that pos + 8
        // fits; the rest of the loop may then index the whole chunk body.
        if (size > b.size() - body) {
            error = "chunk \"" + id + "\" runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "short fmt chunk";
                return false;
            }
            uint16_t format = le16(b, body);
            // The sub-format is a 16-byte GUID at offset 24 of the chunk, and its first two bytes
            // carry the ordinary format code; hence the minimum of 26 bytes.
            if (format == 0xFFFE && size >= 26) format = le16(b, body + 24);  // extensible: its sub-format
            if (format != 1) {
                error = "not PCM (format " + std::to_string(format) + ")";
                return false;
            }
            out.channels = le16(b, body + 2);
            out.sampleRate = static_cast<int>(le32(b, body + 4));
            blockAlign = le16(b, body + 12);
            out.bitsPerSample = le16(b, body + 14);
            // The block size must agree with the other fields: two channels of 16 bits need 2 * 16
            // / 8 = 4. That also rules out a block size of zero, by which the data branch divides.
            if ((out.channels != 1 && out.channels != 2) ||
                (out.bitsPerSample != 8 && out.bitsPerSample != 16) || out.sampleRate < 1000 ||
                out.sampleRate > 384000 || blockAlign != out.channels * out.bitsPerSample / 8) {
                error = "unsupported PCM layout (" + std::to_string(out.channels) + " channels, " +
                        std::to_string(out.bitsPerSample) + " bits, " + std::to_string(out.sampleRate) +
                        " Hz)";
                return false;
            }
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) {
                error = "data before fmt";
                return false;
            }
            // Drops a partial frame at the end: 10 bytes at a block size of 4 leave 8.
            size_t usable = size - size % static_cast<size_t>(blockAlign);
            out.samples.assign(b.begin() + static_cast<std::ptrdiff_t>(body),
                               b.begin() + static_cast<std::ptrdiff_t>(body + usable));
            haveData = true;
            break;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a chunk of 5 bytes
        // takes 6. If the pad is absent at the end of the file, pos just passes the end and the
        // loop stops.
        pos = body + size + (size & 1);
    }
    if (!haveFmt || !haveData) {
        error = haveFmt ? "no data chunk" : "no fmt chunk";
        return false;
    }
    return true;
}

// 1200 cents are an octave, so 1200 gives 2, -1200 gives 0.5 and 0 gives 1. The clamp takes hold
// beyond four octaves either way (4800 cents = 16); a NaN or infinite value plays at normal pitch.
float pitchFactor(float cents) {
    if (!std::isfinite(cents)) return 1.0f;
    return std::clamp(std::exp2(cents / 1200.0f), 1.0f / 16, 16.0f);
}

// Held through shared_ptr by the sound object and its players, so the device stays open until the
// last of them is gone. It refers to the jingle's player by id alone, which avoids an ownership
// cycle.
struct OpenAlSound::State {
    std::string root;
    System* log = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool tried = false;
    std::vector<CueSheetEntry> cues;
    std::map<std::string, ALuint> buffers;  // by cue name; missing: the cue plays nothing
    struct Slot {
        ALuint source = 0;
        uint64_t playback = 0;  // 0: free
    };
    // Filled once by open() and not resized afterwards, so a record can name its slot by index.
    std::vector<Slot> slots;
    // A video shows: the game's sources wait paused (these), the jingle plays.
    bool holding = false;
    // Source names rather than playback ids; a source may be handed to another playback while it
    // is listed here.
    std::vector<ALuint> held;
    int jinglePlayer = 0;  // the id of the player the jingle plays on
    struct Rec {
        int player = 0;
        // Meaningful while status is Playing. Afterwards the slot may belong to another playback.
        size_t slot = 0;
        bool loop = false;
        float cueVolume = 1;  // the cue's volume times its category's gain
        std::string cue;
        PlaybackStatus status = PlaybackStatus::Playing;
    };
    // Ids only grow, so the map's order is the order of starting; the searches for an oldest
    // playback rely on that.
    std::map<uint64_t, Rec> playbacks;
    // Raised before use, so the first id is 1 and 0 stays free to mark an unused slot.
    uint64_t nextPlayback = 0;
    int nextPlayer = 0;

    bool live() const { return context != nullptr; }

    // Sources go before buffers because OpenAL refuses to delete a buffer still attached to a
    // source. The context is made non-current before it is destroyed, and the device is closed
    // last.
    ~State() {
        if (context) {
            for (auto& s : slots) {
                alSourceStop(s.source);
                alDeleteSources(1, &s.source);
            }
            for (auto& [n, buf] : buffers) alDeleteBuffers(1, &buf);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    const CueSheetEntry* cue(const std::string& name) const {
        for (const auto& c : cues)
            if (c.info.name == name) return &c;
        return nullptr;
    }

    // Brings a playing record up to date with its source.
    PlaybackStatus refresh(uint64_t id) {
        auto it = playbacks.find(id);
        // Also the answer for a finished record that prune() has dropped, even if it had ended by
        // itself.
        if (it == playbacks.end()) return PlaybackStatus::Removed;
        Rec& r = it->second;
        if (r.status != PlaybackStatus::Playing) return r.status;
        Slot& s = slots[r.slot];
        ALint st = AL_STOPPED;
        alGetSourcei(s.source, AL_SOURCE_STATE, &st);
        // Paused counts as playing, so a sound held back by a video keeps its slot and its status.
        if (st != AL_PLAYING && st != AL_INITIAL && st != AL_PAUSED) {
            // The source ran out by itself, which is told apart from being stopped. Clearing the
            // slot makes it free for the next start.
            r.status = PlaybackStatus::PlayEnd;
            s.playback = 0;
        }
        return r.status;
    }

    // Ends a playback early with the given status. Refreshing first means that one which has
    // already run out keeps PlayEnd, and that a slot since given to another playback is not
    // touched.
    void halt(uint64_t id, PlaybackStatus as) {
        auto it = playbacks.find(id);
        if (it == playbacks.end() || refresh(id) != PlaybackStatus::Playing) return;
        Slot& s = slots[it->second.slot];
        alSourceStop(s.source);
        // Lets go of the buffer, which OpenAL would not delete while it is attached.
        alSourcei(s.source, AL_BUFFER, 0);
        s.playback = 0;
        it->second.status = as;
    }

    // A free source; when every one is busy the oldest one-shot gives way.
    std::optional<size_t> freeSlot() {
        // Asking refresh() here is what reclaims sources whose sound has ended since anyone last
        // looked.
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].playback || refresh(slots[i].playback) != PlaybackStatus::Playing) return i;
        uint64_t oldest = 0;
        for (auto& [id, r] : playbacks)
            if (r.status == PlaybackStatus::Playing && !r.loop) {
                oldest = id;
                break;
            }
        // Loops are not sacrificed: with loops on all sources the new playback gets none, and
        // start() files it as Removed.
        if (!oldest) return std::nullopt;
        size_t slot = playbacks[oldest].slot;
        halt(oldest, PlaybackStatus::Removed);
        return slot;
    }

    // Makes room for one more playback of a cue under its instance limit: the
    // oldest playbacks of that cue stop first.
    void yieldTo(const CueSheetEntry& c) {
        // Zero or a negative limit means unlimited.
        if (c.info.limit <= 0) return;
        std::vector<uint64_t> sounding;
        for (auto& [id, r] : playbacks)
            if (r.status == PlaybackStatus::Playing && r.cue == c.info.name &&
                refresh(id) == PlaybackStatus::Playing)
                sounding.push_back(id);
        // Leaves limit - 1 sounding. With a limit of 2 and three sounding, i = 0 and i = 1 pass (2
        // <= 3, 3 <= 3) and i = 2 does not, so two stop and one remains beside the new one.
        for (size_t i = 0; i + static_cast<size_t>(c.info.limit) <= sounding.size(); ++i)
            halt(sounding[i], PlaybackStatus::Removed);
    }

    void prune() {
        // Finished records are kept a while so their status can still be asked.
        while (playbacks.size() > 512) {
            // Takes the oldest finished record. Playing ones stay whatever the count, since their
            // slots still point to them.
            auto it = std::find_if(playbacks.begin(), playbacks.end(), [](const auto& kv) {
                return kv.second.status != PlaybackStatus::Playing;
            });
            if (it == playbacks.end()) break;
            playbacks.erase(it);
        }
    }
};

namespace {

// Settings plus an id; the playbacks themselves live in the shared State. Setters store values for
// the next start(), and updateAll() carries pitch and volume, but not pan, to what is already
// sounding.
class AlPlayer : public SoundPlayer {
public:
    // Players are told apart by their own id: two may share a category.
    explicit AlPlayer(std::shared_ptr<OpenAlSound::State> s) : s_(std::move(s)), id_(++s_->nextPlayer) {}
    // Stops nothing: playbacks started by this player run on in the shared State.
    ~AlPlayer() override = default;

    void setCue(const std::string& cueName) override { cue_ = cueName; }
    void setPitch(float cents) override { pitch_ = cents; }
    // The limit to -1..1 keeps the square root in start() real.
    void setPan(float pan) override { pan_ = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f; }
    void setVolume(float volume) override {
        volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 4.0f) : 1.0f;
    }

    // Returns a fresh id even when nothing can sound (no device, unknown cue, no buffer, no
    // source); the record then says Removed from the beginning, so status() has an answer.
    uint64_t start() override {
        uint64_t id = ++s_->nextPlayback;
        OpenAlSound::State::Rec rec;
        rec.player = id_;
        rec.status = PlaybackStatus::Removed;
        const CueSheetEntry* c = s_->cue(cue_);
        // Without a cue the result is end(), so passing the test below also proves that c is not
        // null.
        auto buf = c ? s_->buffers.find(cue_) : s_->buffers.end();
        if (s_->live() && buf != s_->buffers.end()) {
            // Comes before the search for a slot, so that a cue at its limit frees one of its own
            // sources before another cue's one-shot has to give way.
            s_->yieldTo(*c);
            if (auto slot = s_->freeSlot()) {
                auto& sl = s_->slots[*slot];
                // OpenAL rejects a new buffer on a source that is playing or paused.
                alSourceStop(sl.source);
                alSourcei(sl.source, AL_BUFFER, static_cast<ALint>(buf->second));
                alSourcei(sl.source, AL_LOOPING, c->info.loop ? AL_TRUE : AL_FALSE);
                alSourcef(sl.source, AL_PITCH, pitchFactor(pitch_));
                // On the unit circle in front of the listener: the mixer pans
                // a mono sound by its direction, at the same distance (gain 1).
                alSource3f(sl.source, AL_POSITION, pan_, 0, -std::sqrt(1 - pan_ * pan_));
                const float cueVolume = c->info.volume * c->info.categoryGain;
                alSourcef(sl.source, AL_GAIN, cueVolume * volume_);
                alSourcePlay(sl.source);
                // Started while a video shows: it waits with the others.
                if (s_->holding && id_ != s_->jinglePlayer) {
                    alSourcePause(sl.source);
                    s_->held.push_back(sl.source);
                }
                sl.playback = id;
                rec.slot = *slot;
                rec.loop = c->info.loop;
                rec.cueVolume = cueVolume;
                rec.cue = c->info.name;
                rec.status = PlaybackStatus::Playing;
            }
        }
        s_->playbacks[id] = rec;
        s_->prune();
        return id;
    }

    void stop() override {
        std::vector<uint64_t> mine;
        for (auto& [pid, r] : s_->playbacks)
            if (r.player == id_ && r.status == PlaybackStatus::Playing) mine.push_back(pid);
        for (uint64_t pid : mine) s_->halt(pid, PlaybackStatus::Removed);
    }

    void stopPlayback(uint64_t playbackId) override { s_->halt(playbackId, PlaybackStatus::Removed); }

    // Const for the player, yet it may mark the shared record as ended and free its slot.
    PlaybackStatus status(uint64_t playbackId) const override { return s_->refresh(playbackId); }

    // Uses the cue volume kept in the record, so a later setCue() does not change the loudness of
    // what is sounding.
    void updateAll() override {
        for (auto& [pid, r] : s_->playbacks) {
            if (r.player != id_ || s_->refresh(pid) != PlaybackStatus::Playing) continue;
            ALuint src = s_->slots[r.slot].source;
            alSourcef(src, AL_PITCH, pitchFactor(pitch_));
            alSourcef(src, AL_GAIN, r.cueVolume * volume_);
        }
    }

private:
    std::shared_ptr<OpenAlSound::State> s_;
    int id_;
    std::string cue_;
    float pitch_ = 0, volume_ = 1, pan_ = 0;
};

}  // namespace

// Touches no device; that waits for open().
OpenAlSound::OpenAlSound(std::string assetRoot, System* log) : state_(std::make_shared<State>()) {
    state_->root = std::move(assetRoot);
    state_->log = log;
}

OpenAlSound::~OpenAlSound() = default;

bool OpenAlSound::available() const { return state_->live(); }

// Works on the listener, so sources keep their own gains and playbacks run on unheard. Without an
// open device the call has no effect.
void OpenAlSound::setMuted(bool muted) {
    if (state_->live()) alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

// Repeating the current state does nothing, so the list of held sources is not built twice. On
// entry the game's sounds are paused before the jingle starts, or it would be paused along with
// them.
void OpenAlSound::holdForVideo(bool hold, const std::string& jingle) {
    State& s = *state_;
    if (!s.live() || hold == s.holding) return;
    s.holding = hold;
    if (hold) {
        for (const State::Slot& slot : s.slots) {
            ALint st = AL_STOPPED;
            alGetSourcei(slot.source, AL_SOURCE_STATE, &st);
            if (slot.playback && st == AL_PLAYING) {
                alSourcePause(slot.source);
                s.held.push_back(slot.source);
            }
        }
        if (!jingle_) {
            // Created at the first hold and kept for later ones; start() compares against its id
            // to let the jingle through.
            jingle_ = createPlayer(0);
            s.jinglePlayer = s.nextPlayer;  // the id the player just took
        }
        jingle_->setCue(jingle);
        jinglePlayback_ = jingle_->start();
        return;
    }
    // The jingle stops before the others resume: it may have taken over a source that is in the
    // held list, and once stopped that source fails the paused test below.
    if (jingle_) jingle_->stopPlayback(jinglePlayback_);
    for (ALuint source : s.held) {
        ALint st = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &st);
        // A sound stopped during the video is not revived. A source listed twice is already
        // playing the second time, and playing it again would restart it from the beginning.
        if (st == AL_PAUSED) alSourcePlay(source);
    }
    s.held.clear();
}

// False as well when the jingle could not start or the hold has ended, since its record then reads
// Removed.
bool OpenAlSound::jinglePlaying() const {
    return jingle_ && jingle_->status(jinglePlayback_) == PlaybackStatus::Playing;
}

#ifdef JOVARIN_HAS_ALSA
namespace {
// ALSA prints its own lines to stderr when a machine has no sound card; the
// game already says so once in its log, so those lines are dropped.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace
#endif

// Tries once; later calls repeat the first outcome without touching the device, so a machine
// without sound logs its line a single time.
bool OpenAlSound::open() {
    State& s = *state_;
    if (s.tried) return s.live();
    s.tried = true;
#ifdef JOVARIN_HAS_ALSA
    // Installed before the device is opened, when ALSA would print. Setting the environment
    // variable keeps its messages.
    if (!std::getenv("JOVARIN_ALSA_ERRORS")) snd_lib_error_set_handler(quietAlsa);
#endif
    s.device = alcOpenDevice(nullptr);
    if (s.device) s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        if (s.log) s.log->log("sound: no audio device could be opened; running silent");
        if (s.context) alcDestroyContext(s.context);
        if (s.device) alcCloseDevice(s.device);
        // A null context is what live() reads as silent, and it keeps the destructor from
        // releasing these a second time.
        s.context = nullptr;
        s.device = nullptr;
        return false;
    }
    for (size_t i = 0; i < kSources; ++i) {
        State::Slot slot;
        alGenSources(1, &slot.source);
        // The first refusal ends the loop, and the sources obtained so far form the pool.
        if (alGetError() != AL_NO_ERROR) break;
        // Positions count from the listener, so a pan stays the same direction wherever the
        // listener is.
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(slot.source, AL_ROLLOFF_FACTOR, 0);  // placed by direction only, never farther
        alSource3f(slot.source, AL_POSITION, 0, 0, 0);
        s.slots.push_back(slot);
    }
    if (s.slots.empty()) {
        if (s.log) s.log->log("sound: the audio device gives no sources; running silent");
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
        return false;
    }
    return true;
}

// The new sheet is read and parsed before anything is replaced, so a failure there leaves the old
// cues working. A cue whose sound cannot be loaded is logged and stays silent, and the result is
// still true.
bool OpenAlSound::loadCueSheet(const std::string& name) {
    State& s = *state_;
    FileAssets files(s.root);
    auto text = FileAssets::safeRelative(name) ? files.readFile(name + ".cues") : std::nullopt;
    if (!text) {
        if (s.log) s.log->log("sound: cue sheet \"" + name + "\" missing");
        return false;
    }
    std::vector<CueSheetEntry> entries;
    std::string error;
    if (!parseCueSheet(*text, entries, error)) {
        if (s.log) s.log->log("sound: cue sheet \"" + name + "\": " + error);
        return false;
    }
    if (s.live()) {
        // The records remain, so ids handed out under the old sheet still get an answer.
        for (auto& [id, r] : s.playbacks) s.halt(id, PlaybackStatus::Removed);
        for (auto& [n, buf] : s.buffers) alDeleteBuffers(1, &buf);
    }
    s.buffers.clear();
    s.cues = std::move(entries);
    if (!s.live()) return true;  // silent: the cue list still serves the game's lookups
    // Sound files are named relative to the sheet: "a/b" looks in "a/", and a name without a slash
    // in the root.
    size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    for (const auto& c : s.cues) {
        auto bytes = files.readFile(dir + c.file);
        WavData wav;
        std::string why = "missing";
        // With no file, decodeWav is not called and why stays "missing".
        bool ok = bytes && decodeWav(*bytes, wav, why);
        // The installed game ships each sound as Ogg Vorbis under the cue's
        // name with .ogg for .wav.
        const std::string ogg = c.file.size() > 4 && c.file.compare(c.file.size() - 4, 4, ".wav") == 0
                                    ? c.file.substr(0, c.file.size() - 4) + ".ogg"
                                    : std::string();
        // Tried when the .wav is absent, not when it is present but cannot be decoded.
        if (!bytes && !ogg.empty()) {
            auto packed = files.readFile(dir + ogg);
            ok = packed && decodeOgg(*packed, wav, why);
            // A packed file that was found but is damaged leaves ok false, so the log line below
            // carries the decoder's reason.
            if (packed) bytes = std::move(packed);
        }
        if (!bytes || !ok) {
            if (s.log) s.log->log("sound: cue \"" + c.info.name + "\" (" + c.file + "): " + why);
            continue;
        }
        ALenum format = wav.channels == 1 ? (wav.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                          : (wav.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        ALuint buf = 0;
        alGenBuffers(1, &buf);
        // OpenAL copies the samples, so wav may go out of scope at the end of this round.
        alBufferData(buf, format, wav.samples.data(), static_cast<ALsizei>(wav.samples.size()),
                     wav.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buf);
            if (s.log) s.log->log("sound: cue \"" + c.info.name + "\" could not be given to OpenAL");
            continue;
        }
        s.buffers[c.info.name] = buf;
    }
    return true;
}

std::vector<CueInfo> OpenAlSound::cues() const {
    std::vector<CueInfo> out;
    for (const auto& c : state_->cues) out.push_back(c.info);
    return out;
}

// The argument is ignored; what tells players apart is the id drawn from the shared counter.
std::unique_ptr<SoundPlayer> OpenAlSound::createPlayer(int) { return std::make_unique<AlPlayer>(state_); }

}  // namespace host
