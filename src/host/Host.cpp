#include "host/Host.h"

#include "host/MemoryStore.h"
#include "host/Pcg32.h"

namespace host {
namespace {

// ---- the silent stand-ins ------------------------------------------------------

class StandInClock : public FrameClock {
public:
    double deltaTime() const override { return 1.0 / 30.0; }
    // Stays 0 although a frame time is reported, so code that compares counts to notice a new
    // frame never sees one.
    uint64_t frameCount() const override { return 0; }
    void setTargetFrameRate(int fps) override { target_ = fps; }
    int targetFrameRate() const override { return target_; }
    void setVSync(bool) override {}

private:
    // Kept only to be read back; deltaTime() does not follow it.
    int target_ = 30;
};

class NoTouches : public TouchInput {
public:
    const std::vector<Touch>& touches() const override { return none_; }

private:
    // touches() returns a reference, so the empty list has to live as long as the object.
    std::vector<Touch> none_;
};

class DefaultScreen : public Screen {
public:
    int width() const override { return 360; }
    int height() const override { return 640; }
    std::vector<Resolution> resolutions() const override { return {{360, 640}}; }
    SafeArea safeArea() const override { return {0, 0, 360, 640}; }
    void setResolution(int, int, bool) override {}
    bool hasCanvasScaler() const override { return true; }
    Vec2 referenceResolution() const override { return ref_; }
    void setReferenceResolution(Vec2 size) override { ref_ = size; }

private:
    Vec2 ref_{360, 640};
};

// Nothing ever happens to the application, so the handlers are dropped.
class NoEvents : public AppEvents {
public:
    void onFocusChanged(FocusHandler) override {}
    void onLowMemory(Handler) override {}
    void onQuitting(Handler) override {}
    void clearHandlers() override {}
};

// Steps are accepted and never run: there are no frames.
class NoFrames : public FrameCallbacks {
public:
    // Ids start at 1 and differ from each other, so each caller still gets a handle of its own.
    Id add(std::function<void()>) override { return ++last_; }
    void remove(Id) override {}

private:
    Id last_ = 0;
};

class NoAssets : public Assets {
public:
    ImageRef loadImage(const std::string&) override { return nullptr; }
    std::optional<std::string> loadText(const std::string&) override { return std::nullopt; }
    std::optional<std::string> loadMap(const std::string&) override { return std::nullopt; }
    void unloadUnused() override {}
    std::string root() const override { return {}; }
};

class SilentPlayer : public SoundPlayer {
public:
    void setCue(const std::string&) override {}
    void setPitch(float) override {}
    void setVolume(float) override {}
    // Counted per player: two players can return the same id, which means something only to the
    // player that gave it.
    uint64_t start() override { return ++last_; }
    void stop() override {}
    void stopPlayback(uint64_t) override {}
    // Code that waits for a playback to finish finds it gone at once instead of waiting forever.
    PlaybackStatus status(uint64_t) const override { return PlaybackStatus::Removed; }
    void updateAll() override {}

private:
    uint64_t last_ = 0;
};

// A sheet without cues: every cue id stays unknown and nothing sounds.
class SilentSound : public SoundSystem {
public:
    // Reports success so that a caller checking the result carries on, with an empty cue list.
    bool loadCueSheet(const std::string&) override { return true; }
    std::vector<CueInfo> cues() const override { return {}; }
    std::unique_ptr<SoundPlayer> createPlayer(int) override { return std::make_unique<SilentPlayer>(); }
};

// No video is ever offered: set-up and loading fail, a show reports it could not be shown.
class NoAds : public RewardedVideo {
public:
    void initialize(const std::string&, bool, std::function<void(bool, const std::string&)> done) override {
        // Runs before initialize() returns, so the caller must be ready for the answer by then.
        // The test is needed because calling an empty std::function throws; load() and show() work
        // the same way.
        if (done) done(false, kNone);
    }
    void load(const std::string&, std::function<void(bool, const std::string&)> done) override {
        if (done) done(false, kNone);
    }
    void show(const std::string&, std::function<void(AdResult)> done) override {
        if (done) done(AdResult::Unknown);
    }
    bool isSupported() const override { return false; }

private:
    // Each call wraps this in a temporary string that ends with the callback, so a callback that
    // keeps the error must copy it.
    static constexpr const char* kNone = "no rewarded-video service";
};

// Never signed in; reports go nowhere.
class LocalAchievements : public AchievementsService {
public:
    bool isSignedIn() const override { return false; }
    void showLeaderboards() override {}
    void showAchievements() override {}
    void reportScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string&, double) override {}
};

// English, a clock standing at the epoch, no vibration, and a log that drops its lines.
class QuietSystem : public System {
public:
    Language language() const override { return Language::English; }
    double realTimeSeconds() const override { return 0; }
    void vibrate() override {}
    void log(const std::string&) override {}
};

struct StandIns {
    StandInClock clock;
    NoTouches touches;
    DefaultScreen screen;
    NoEvents events;
    NoFrames frames;
    DrawWorld draw;
    NoAssets assets;
    MemoryStore store;
    SilentSound sound;
    NoAds ads;
    LocalAchievements achievements;
    Pcg32 random{1};
    QuietSystem system;
    Pcg32 identity{identitySeed(1)};
    Host host;  // every service a stand-in: the host before any install
};

// Made on first use and never destroyed, so handles let go late still find it.
StandIns& standIns() {
    static StandIns* s = [] {
        auto* n = new StandIns();
        Host& h = n->host;
        // The order must follow the members of Host. The compiler would not notice random and
        // identity swapped, as both are Random pointers. A service added to Host needs an entry
        // here and in fillMissing(), or its slot stays null.
        h = {&n->clock, &n->touches, &n->screen, &n->events,       &n->frames, &n->draw,  &n->assets,
             &n->store, &n->sound,   &n->ads,    &n->achievements, &n->random, &n->system, &n->identity};
        return n;
    }();
    return *s;
}

template <class T>
void fill(T*& slot, T* standIn) {
    if (!slot) slot = standIn;
}

// Borrowed, not owned: the backend must uninstall its host before destroying it, or current()
// would return a dead object.
Host* g_host = nullptr;

}  // namespace

void fillMissing(Host& h) {
    StandIns& s = standIns();
    fill<FrameClock>(h.clock, &s.clock);
    fill<TouchInput>(h.touches, &s.touches);
    fill<Screen>(h.screen, &s.screen);
    fill<AppEvents>(h.events, &s.events);
    fill<FrameCallbacks>(h.frames, &s.frames);
    fill<DrawWorld>(h.draw, &s.draw);
    fill<Assets>(h.assets, &s.assets);
    fill<KeyValueStore>(h.store, &s.store);
    fill<SoundSystem>(h.sound, &s.sound);
    fill<RewardedVideo>(h.ads, &s.ads);
    fill<AchievementsService>(h.achievements, &s.achievements);
    fill<Random>(h.random, &s.random);
    fill<System>(h.system, &s.system);
    fill<Random>(h.identity, &s.identity);
}

// The reference names the host of this moment; one kept across an install() or uninstall goes on
// pointing at the earlier host.
Host& current() { return g_host ? *g_host : standIns().host; }

bool installed() { return g_host != nullptr; }

// Fills the caller's own struct in place. A slot later set to null by plain assignment stays null,
// since nothing is checked on use.
void install(Host* h) {
    g_host = h;
    if (h) fillMissing(*h);
}

}  // namespace host
