/*
 * Drives the OpenPlayer and Ads wrappers on a headless host against two in-memory services, so a
 * test can compare what the wrapper reports with what reached the service. FakeSound logs starts,
 * stops and updates into one list shared by its players, and hands out playback ids whose status a
 * test can overwrite to end a sound. The Media fixture plugs it in before the host is installed,
 * and tests call runFrame for the work the wrapper leaves to a frame. FakeAds answers inside the
 * call, so the ad flags can be checked right after it.
 */
#include <gtest/gtest.h>

#include <map>

#include "host/headless/HeadlessHost.h"
#include "media/Ads.h"
#include "media/OpenPlayer.h"

namespace {

// A middleware stand-in that records calls; playbacks end when the test says.
struct FakeSound : host::SoundSystem {
    // player holds the category given to createPlayer, not an index. cue and pitch are the
    // player's values at the moment of the call.
    struct Call {
        int player;
        std::string what, cue;
        float pitch;
    };
    std::vector<Call> calls;
    // Keyed by playback id across all players. Writing PlayEnd here is how a test finishes a
    // sound.
    std::map<uint64_t, host::PlaybackStatus> status;
    std::map<int, float> volumes;  // each category player's last volume
    uint64_t next = 0;

    struct Player : host::SoundPlayer {
        // Set by createPlayer right after construction; everything but setCue and setPitch goes
        // through it.
        FakeSound* s;
        int cat;
        std::string cue;
        float pitch = 0, volume = 1;
        std::vector<uint64_t> mine;
        void setCue(const std::string& c) override { cue = c; }
        void setPitch(float cents) override { pitch = cents; }
        // Adds no entry to calls, so tests read volumes instead.
        void setVolume(float v) override {
            volume = v;
            s->volumes[cat] = v;
        }
        uint64_t start() override {
            uint64_t id = ++s->next;
            s->status[id] = host::PlaybackStatus::Playing;
            mine.push_back(id);
            s->calls.push_back({cat, "start", cue, pitch});
            return id;
        }
        // Logged as "stopAll" to tell it from stopPlayback's "stop"; it marks every id this player
        // ever started.
        void stop() override {
            for (auto id : mine) s->status[id] = host::PlaybackStatus::Removed;
            s->calls.push_back({cat, "stopAll", cue, pitch});
        }
        void stopPlayback(uint64_t id) override {
            s->status[id] = host::PlaybackStatus::Removed;
            s->calls.push_back({cat, "stop", cue, pitch});
        }
        // An id that was never started reads as Removed, the same as a stopped one.
        host::PlaybackStatus status(uint64_t id) const override {
            auto it = s->status.find(id);
            return it == s->status.end() ? host::PlaybackStatus::Removed : it->second;
        }
        void updateAll() override { s->calls.push_back({cat, "update", cue, pitch}); }
    };
    bool loadCueSheet(const std::string&) override { return true; }
    std::vector<host::CueInfo> cues() const override {
        return {{0, "se_select", 0}, {1, "se_hit", 1}, {9, "bgm_main", 4, true}};
    }
    std::unique_ptr<host::SoundPlayer> createPlayer(int category) override {
        auto p = std::make_unique<Player>();
        p->s = this;
        p->cat = category;
        return p;
    }
};

class Media : public ::testing::Test {
protected:
    // sound is declared above h, so it is destroyed after the host that was given its address.
    Media() : h(host::HeadlessHost::Options{}) {
        h.setSound(&sound);
        h.install();
    }
    FakeSound sound;
    host::HeadlessHost h;
};

TEST_F(Media, CallsBeforeThePlayersExistAreIgnoredThenStartUpRunsOnTheFirstFrame) {
    auto op = OpenPlayer::create();
    bool ready = false;
    op->setOnReady([&] { ready = true; });
    op->play(1);
    op->playBGM(9);
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(op->getIdOfCue("se_hit"), -1);  // no cue list yet
    h.runFrame();
    EXPECT_TRUE(ready);
    EXPECT_EQ(op->getIdOfCue("se_hit"), 1);
    EXPECT_EQ(op->getIdOfCue("nope"), -1);
    EXPECT_EQ(op->getCategoryOfCue(9), 4);
    // An unknown cue id falls back to category 0, which is also se_select's real category, while
    // an unknown name gives -1.
    EXPECT_EQ(op->getCategoryOfCue(77), 0);
}

TEST_F(Media, TwoPlaysThenStopStopsTheOlderAndAFinishedOneStopsTheCategory) {
    auto op = OpenPlayer::create();
    op->startNow();
    op->play(1, 5);
    op->play(1);
    ASSERT_EQ(op->playbacks().size(), 2u);
    EXPECT_FLOAT_EQ(sound.calls[0].pitch, 500);  // semitones to cents
    uint64_t older = op->playbacks()[0].playback;
    // Cue 1 has two playbacks here, and the one at index 0 goes first.
    op->stop(1);
    EXPECT_EQ(sound.status[older], host::PlaybackStatus::Removed);
    ASSERT_EQ(op->playbacks().size(), 1u);
    EXPECT_EQ(sound.calls.back().what, "stop");

    // With its only playback ended, stop(1) has no single sound to stop and turns to the whole
    // player of category 1, the category of se_hit.
    sound.status[op->playbacks()[0].playback] = host::PlaybackStatus::PlayEnd;
    op->stop(1);  // the recorded playback already finished
    EXPECT_EQ(sound.calls.back().what, "stopAll");
    EXPECT_EQ(sound.calls.back().player, 1);
    h.runFrame();  // finished playbacks are dropped every frame
    EXPECT_TRUE(op->playbacks().empty());
}

TEST_F(Media, MusicPitchAndVolumeOnlyWhilePlaying) {
    auto op = OpenPlayer::create();
    op->startNow();
    op->setPitchBGM(5);
    // No music has started yet, so the pitch must not reach a player; once cue 9 plays, the same
    // call logs an update at 5 * 100 = 500 cents.
    EXPECT_TRUE(sound.calls.empty());
    op->playBGM(9);
    op->setPitchBGM(5);
    EXPECT_EQ(sound.calls.back().what, "update");
    EXPECT_FLOAT_EQ(sound.calls.back().pitch, 500);
    op->stopBGM();
    size_t n = sound.calls.size();
    op->setVolumeBGM(0);
    EXPECT_EQ(sound.calls.size(), n);
}

// Passes "no fill" even when the load succeeds, and show answers with result whether or not
// anything was loaded.
struct FakeAds : host::RewardedVideo {
    bool loadOk = true;
    host::AdResult result = host::AdResult::Completed;
    void initialize(const std::string&, bool, std::function<void(bool, const std::string&)> done) override { done(true, ""); }
    void load(const std::string&, std::function<void(bool, const std::string&)> done) override { done(loadOk, "no fill"); }
    void show(const std::string&, std::function<void(host::AdResult)> done) override { done(result); }
    bool isSupported() const override { return true; }
};

TEST_F(Media, HitsDuckTheMusicWhichComesBackWithTheGameVolumeKept) {
    auto op = OpenPlayer::create();
    op->startNow();
    op->playBGM(9);
    // Category 4 is that of cue 9. A player whose volume was never set would read 0 here, so the
    // first check for 1 also proves that a volume was sent.
    auto volume = [&] { return sound.volumes[4]; };
    EXPECT_FLOAT_EQ(volume(), 1);
    op->play(0);  // a menu blip leaves the music alone
    EXPECT_FLOAT_EQ(volume(), 1);
    op->play(1);  // a hit
    EXPECT_FLOAT_EQ(volume(), OpenPlayer::kDuckGain);
    op->setVolumeBGM(0.5f);  // the game's own volume is kept under the duck
    EXPECT_FLOAT_EQ(volume(), 0.5f * OpenPlayer::kDuckGain);
    // The gain stays put for exactly this many frames after the hit; the single frame after them
    // must already raise it.
    for (int i = 0; i < OpenPlayer::kDuckHoldFrames; ++i) h.runFrame();
    EXPECT_FLOAT_EQ(volume(), 0.5f * OpenPlayer::kDuckGain) << "held";
    float before = volume();
    h.runFrame();
    EXPECT_GT(volume(), before) << "coming back";
    for (int i = 0; i < OpenPlayer::kDuckReleaseFrames; ++i) h.runFrame();
    EXPECT_FLOAT_EQ(volume(), 0.5f);
    EXPECT_FLOAT_EQ(op->musicDuck(), 1);
}

TEST_F(Media, AdsFlagsAndOutcomes) {
    FakeAds service;
    h.setAds(&service);
    auto ads = Ads::create();
    ads->Initialize();
    EXPECT_TRUE(ads->isInitialized);
    int loaded = 0;
    ads->SetDelegateOfAdsLoaded([&] { ++loaded; });
    ads->LoadRewardedAds();
    EXPECT_TRUE(ads->isReady);
    EXPECT_EQ(loaded, 1);

    std::vector<int> outcomes;
    service.result = host::AdResult::Unknown;
    ads->ShowRewardedAds([&](int o) { outcomes.push_back(o); });
    EXPECT_EQ(outcomes, std::vector<int>{Ads::UNKNOWN});  // reported once
    EXPECT_FALSE(ads->isReady);

    ads->delegateOfAdsCompleted = nullptr;
    ads->OnUnityAdsShowComplete("Rewarded_Android", Ads::COMPLETED);  // nobody waiting: nothing happens

    service.loadOk = false;
    ads->LoadRewardedAds();
    EXPECT_FALSE(ads->isReady);

    // Also detaches service, a local that is destroyed before the host. A wrapper created with no
    // service still answers a show at once, so its caller is not left waiting.
    h.setAds(nullptr);
    auto lonely = Ads::create();
    outcomes.clear();
    lonely->ShowRewardedAds([&](int o) { outcomes.push_back(o); });
    EXPECT_EQ(outcomes, std::vector<int>{Ads::UNKNOWN});
}

}  // namespace
