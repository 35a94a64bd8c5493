// The platform boundary. Everything above src/host/ talks to the platform only
// through these interfaces; a backend (headless, desktop, later web) implements them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "host/DrawWorld.h"

namespace host {

// ---- frame tick -------------------------------------------------------------
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual double deltaTime() const = 0;     // seconds, of the last frame
    virtual uint64_t frameCount() const = 0;  // frames run so far
    virtual void setTargetFrameRate(int fps) = 0;
    virtual int targetFrameRate() const = 0;
    virtual void setVSync(bool on) = 0;
};

// ---- touches ----------------------------------------------------------------
enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;  // pixels from the bottom-left corner
    int tapCount = 1;
};

class TouchInput {
public:
    virtual ~TouchInput() = default;
    // The touches of the current frame, in the platform's order.
    virtual const std::vector<Touch>& touches() const = 0;
};

// ---- screen -----------------------------------------------------------------
struct Resolution {
    int width = 0, height = 0;
};
struct SafeArea {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, y from the bottom
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual int width() const = 0;   // pixels
    virtual int height() const = 0;  // pixels
    virtual std::vector<Resolution> resolutions() const = 0;
    virtual SafeArea safeArea() const = 0;
    virtual void setResolution(int width, int height, bool fullScreenWindow) = 0;
    // The canvas scaler that maps logical units to pixels.
    virtual bool hasCanvasScaler() const = 0;
    virtual Vec2 referenceResolution() const = 0;
    virtual void setReferenceResolution(Vec2 size) = 0;
};

// ---- application events -----------------------------------------------------
class AppEvents {
public:
    virtual ~AppEvents() = default;
    using FocusHandler = std::function<void(bool focused)>;
    using Handler = std::function<void()>;
    virtual void onFocusChanged(FocusHandler h) = 0;
    virtual void onLowMemory(Handler h) = 0;
    virtual void onQuitting(Handler h) = 0;
    virtual void clearHandlers() = 0;
    // True where the application keeps running while another one has the
    // focus (a desktop window), so a lost focus must pause the play itself;
    // a phone stops the application in the back.
    virtual bool runsInBackground() const { return false; }
};

// ---- per-frame callbacks ------------------------------------------------------
// Components with a per-frame step (the view's touch gathering, the frame timer)
// register here; the backend calls every registered step once per frame, in
// registration order.
class FrameCallbacks {
public:
    using Id = uint64_t;
    virtual ~FrameCallbacks() = default;
    virtual Id add(std::function<void()> step) = 0;
    virtual void remove(Id id) = 0;
};

// ---- assets -----------------------------------------------------------------
class Image {
public:
    virtual ~Image() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual const std::string& name() const = 0;
    // RGBA8, rows top to bottom; empty when the backend keeps no pixels.
    virtual const std::vector<uint8_t>& pixels() const = 0;
};
using ImageRef = std::shared_ptr<Image>;

// The most bytes a map file may hold and a tileset image: a larger one is
// refused unread, as is anything but a regular file (a FIFO, a device).
inline constexpr size_t kMaxMapFileBytes = 8u << 20;
inline constexpr size_t kMaxImageFileBytes = 16u << 20;

class Assets {
public:
    virtual ~Assets() = default;
    // Names are plain asset names ("all_texture", "scene0"); nothing outside the
    // asset root is ever reached. Missing or unreadable assets give null/nullopt.
    virtual ImageRef loadImage(const std::string& name) = 0;
    virtual std::optional<std::string> loadText(const std::string& name) = 0;  // "<name>.txt"
    virtual std::optional<std::string> loadMap(const std::string& name) = 0;   // "<name>.tmx"
    virtual void unloadUnused() = 0;
    virtual std::string root() const = 0;
    // The player's maps that replace shipped ones, by name; empty while the
    // game plays on its own maps.
    virtual std::vector<std::string> customMaps() const { return {}; }
};

// ---- key-value store --------------------------------------------------------
enum class StoreState {
    Ok,          // the values reach lasting storage (a store in memory: where they belong)
    Unwritable,  // lasting storage cannot be written for now (read-only file or folder,
                 // full disk): the values are kept in memory and the next save tries again
    ReadOnly,    // another game owns the records: they are read, never written
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    virtual int getInt(const std::string& key, int def) const = 0;
    virtual float getFloat(const std::string& key, float def) const = 0;
    virtual std::string getString(const std::string& key, const std::string& def) const = 0;
    virtual void setInt(const std::string& key, int v) = 0;
    virtual void setFloat(const std::string& key, float v) = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
    // Writes between begin and commit land together or not at all.
    virtual void beginSave() = 0;
    virtual void commitSave() = 0;
    // Outside a begin/commit pair every set is written at once.

    // Where the values stand, and the last problem as said to the player
    // ("" while there was none). A store that wraps another answers with its.
    virtual StoreState state() const = 0;
    virtual std::string lastError() const = 0;
    // The records made now will not last (the title says so).
    bool unwritable() const { return state() != StoreState::Ok; }
};

// ---- sound ------------------------------------------------------------------
struct CueInfo {
    int id = -1;
    std::string name;
    int category = 0;
    bool loop = false;
    float volume = 1.0f;
    // The gain of the cue's category (music, effects, interface), multiplied
    // with volume and the player's volume.
    float categoryGain = 1.0f;
    // Most playbacks of this cue sounding at once; starting one more stops the
    // oldest. 0: no limit.
    int limit = 0;
};

enum class PlaybackStatus { Prep, Playing, PlayEnd, Removed };

class SoundPlayer {  // one player of the cue-sheet middleware
public:
    virtual ~SoundPlayer() = default;
    virtual void setCue(const std::string& cueName) = 0;
    virtual void setPitch(float cents) = 0;
    virtual void setVolume(float volume) = 0;
    // Where the next start sounds, from -1 (left) through 0 (the middle) to 1
    // (right). A player that cannot place a sound ignores it.
    virtual void setPan(float pan) { (void)pan; }
    virtual uint64_t start() = 0;  // returns a playback id
    virtual void stop() = 0;       // every playback of this player
    virtual void stopPlayback(uint64_t playbackId) = 0;
    virtual PlaybackStatus status(uint64_t playbackId) const = 0;
    // Applies pitch and volume to the playbacks already running.
    virtual void updateAll() = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    virtual bool loadCueSheet(const std::string& name) = 0;
    virtual std::vector<CueInfo> cues() const = 0;
    virtual std::unique_ptr<SoundPlayer> createPlayer(int category) = 0;
};

// ---- rewarded video ---------------------------------------------------------
enum class AdResult { Completed, Skipped, Unknown };

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual void initialize(const std::string& gameId, bool testMode,
                            std::function<void(bool ok, const std::string& error)> done) = 0;
    virtual void load(const std::string& placement,
                      std::function<void(bool ok, const std::string& error)> done) = 0;
    virtual void show(const std::string& placement, std::function<void(AdResult)> done) = 0;
    virtual bool isSupported() const = 0;
};

// ---- achievements and leaderboards service -----------------------------------
class AchievementsService {
public:
    virtual ~AchievementsService() = default;
    virtual bool isSignedIn() const = 0;
    virtual void showLeaderboards() = 0;
    virtual void showAchievements() = 0;
    virtual void reportScore(const std::string& board, int64_t value) = 0;
    virtual void reportAchievement(const std::string& id, double percent) = 0;
};

// ---- small services ---------------------------------------------------------
class Random {
public:
    virtual ~Random() = default;
    virtual void seed(uint64_t s) = 0;
    virtual float value01() = 0;                // uniform in [0, 1]
    virtual int range(int lo, int hiExcl) = 0;  // uniform in [lo, hiExcl); lo when empty
    virtual float rangeF(float lo, float hi) = 0;
    // n uniform bytes (identity bytes): one draw a byte unless a generator does better.
    virtual void bytes(uint8_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(range(0, 256));
    }
};

enum class Language {
    Unknown,
    English,
    Japanese,
    ChineseSimplified,
    ChineseTraditional,
    Chinese,
    Spanish,
    French,
    German,
    Italian,
    Other
};

class System {
public:
    virtual ~System() = default;
    virtual Language language() const = 0;
    virtual double realTimeSeconds() const = 0;  // wall clock, seconds since the epoch
    virtual void vibrate() = 0;
    virtual void log(const std::string& line) = 0;  // the debug log
};

// ---- the host -----------------------------------------------------------------
// One host per process; the backend that owns it fills it and installs it
// before the runtime starts.
//
// Every service is always there: install() fills each one a backend did not
// hand over with a silent stand-in, once, so callers use services without
// checking for them. A service changed after install goes through set(),
// which puts the stand-in back for null.
// The stand-ins: a fixed 1/30 s frame clock, no touches, a 360 x 640 screen,
// events and frame steps that never happen, a draw world nobody shows, no
// assets, a store in memory, a sound system without cues whose players stay
// silent, a rewarded video that is never supported (set-up and loading fail
// with "no rewarded-video service", a show reports Unknown), achievements that
// are never signed in, a PCG random seeded with 1 (and an identity stream from
// the same seed), and a system in English
// whose clock stands at 0, that does not vibrate and drops its log.
struct Host {
    FrameClock* clock = nullptr;
    TouchInput* touches = nullptr;
    Screen* screen = nullptr;
    AppEvents* events = nullptr;
    FrameCallbacks* frames = nullptr;
    DrawWorld* draw = nullptr;
    Assets* assets = nullptr;
    KeyValueStore* store = nullptr;
    SoundSystem* sound = nullptr;
    RewardedVideo* ads = nullptr;
    AchievementsService* achievements = nullptr;
    Random* random = nullptr;
    System* system = nullptr;
    // The objects' identity bytes: a stream of its own, so making a node the
    // rules do not need (a banner, a longer text) leaves the game's draws alone.
    Random* identity = nullptr;

    // Swaps one service, installed or not: h.set(&Host::ads, &video). Null
    // puts the stand-in back.
    template <class T>
    void set(T* Host::*slot, std::type_identity_t<T>* service);
};

// Fills every empty slot of h with its stand-in.
void fillMissing(Host& h);

template <class T>
void Host::set(T* Host::*slot, std::type_identity_t<T>* service) {
    this->*slot = service;
    if (!service) fillMissing(*this);
}

// The installed host. Before any install (and after an uninstall) a host made
// only of stand-ins, so code run outside a launch, such as a unit test of a
// lower layer, or a handle let go after its backend is gone, still finds
// every service.
Host& current();
// Whether a backend's host is installed (rather than the stand-ins alone).
bool installed();
void install(Host* host);  // null uninstalls; fills host's missing services

}  // namespace host
