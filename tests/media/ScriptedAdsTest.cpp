// The headless rewarded-video service through the game's wrapper: each mode's
// flags and outcomes, answers that arrive frames later, the outcome queue.
#include <gtest/gtest.h>

#include <optional>

#include "host/headless/HeadlessHost.h"
#include "host/headless/ScriptedAds.h"
#include "media/Ads.h"

using host::AdResult;
using host::AdsMode;
using host::ScriptedAds;
using Kind = ScriptedAds::Call::Kind;

namespace {

class ScriptedAdsTest : public ::testing::Test {
protected:
    // service is built from h.host(), so h must stay declared above it: members are constructed in
    // declaration order, whatever the order of this list. The wrapper is created last, once the
    // service is set and the host installed.
    ScriptedAdsTest() : h(host::HeadlessHost::Options{}), service(h.host()) {
        h.setAds(&service);
        h.install();
        ads = Ads::create();
        // Comes back as the name of the recorded Initialize call.
        ads->gameId = "5012345";
        ads->SetDelegateOfAdsLoaded([this] { ++loadedCalls; });
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) h.runFrame();
    }
    // Shows and records every outcome the wrapper reports.
    void show() {
        // The vector keeps repeats, so an outcome delivered twice fails a test instead of
        // overwriting the first.
        ads->ShowRewardedAds([this](int o) { outcomes.push_back(o); });
    }

    host::HeadlessHost h;
    ScriptedAds service;
    Ref<Ads> ads;
    int loadedCalls = 0;
    std::vector<int> outcomes;
};

TEST_F(ScriptedAdsTest, AnswersComeFramesLaterAndEveryCallIsRecorded) {
    // The show answers on its third frame: two frames leave outcomes empty and one more delivers.
    // Initialize and load keep their default, which is one frame here.
    service.setShowFrames(3);
    ads->Initialize();
    ads->LoadRewardedAds();
    EXPECT_FALSE(ads->isInitialized);
    EXPECT_FALSE(ads->isReady);
    frames(1);
    EXPECT_TRUE(ads->isInitialized);
    EXPECT_TRUE(ads->isReady);
    EXPECT_EQ(loadedCalls, 1);

    show();
    EXPECT_FALSE(ads->isReady);  // a started show is no longer ready
    EXPECT_TRUE(service.showing());
    frames(2);
    EXPECT_TRUE(outcomes.empty());
    frames(1);
    EXPECT_EQ(outcomes, std::vector<int>{Ads::COMPLETED});
    EXPECT_FALSE(service.showing());
    // Extra frames after the answer show that it is not delivered again.
    frames(5);
    EXPECT_EQ(outcomes.size(), 1u);

    ASSERT_EQ(service.calls().size(), 3u);
    EXPECT_EQ(service.calls()[0].kind, Kind::Initialize);
    EXPECT_EQ(service.calls()[0].name, "5012345");
    EXPECT_EQ(service.calls()[1].kind, Kind::Load);
    EXPECT_EQ(service.calls()[1].name, "Rewarded_Android");
    EXPECT_EQ(service.calls()[2].kind, Kind::Show);
    // One frame had run before show() was called, hence frame 1.
    EXPECT_EQ(service.calls()[2].frame, 1u);
    EXPECT_EQ(service.count(Kind::Show), 1);
    EXPECT_EQ(service.results(), std::vector<AdResult>{AdResult::Completed});
}

// initialized and ready are the flags expected before the show; outcome is what the show then
// reports.
struct ModeCase {
    const char* name;
    AdsMode mode;
    bool skip;
    bool load;  // load before the show
    bool initialized, ready;
    int outcome;
};

class ScriptedAdsModes : public ScriptedAdsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ScriptedAdsModes, FlagsAndTheOneOutcomeOfAShow) {
    const ModeCase c = GetParam();
    service.setMode(c.mode);
    service.setSkip(c.skip);
    ads->Initialize();
    if (c.load) ads->LoadRewardedAds();
    // More than the one frame a load needs, so a flag still false afterwards is an answer and not
    // a delay.
    frames(10);
    EXPECT_EQ(ads->isInitialized, c.initialized);
    EXPECT_EQ(ads->isReady, c.ready);
    // The loaded delegate runs for a successful load only, so its count follows ready.
    EXPECT_EQ(loadedCalls, c.ready ? 1 : 0);

    show();
    frames(10);
    EXPECT_EQ(outcomes, std::vector<int>{c.outcome});  // exactly once
    // Even a show that fails uses up the loaded video, both in the wrapper and in the service.
    EXPECT_FALSE(ads->isReady);
    EXPECT_FALSE(service.loaded());
}

// Fail differs from Off in what comes before the show: it initializes and loads normally and only
// then reports Unknown, while Off never sets either flag. Both still answer the show. The last
// argument names each test after its case, and GoogleTest needs those names unique and without
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Modes, ScriptedAdsModes,
    ::testing::Values(ModeCase{"HouseWatched", AdsMode::House, false, true, true, true, Ads::COMPLETED},
                      ModeCase{"HouseSkipped", AdsMode::House, true, true, true, true, Ads::SKIPPED},
                      ModeCase{"HouseNothingLoaded", AdsMode::House, false, false, true, false, Ads::UNKNOWN},
                      ModeCase{"FailLoadsButCannotShow", AdsMode::Fail, false, true, true, true,
                               Ads::UNKNOWN},
                      ModeCase{"OffNeverReady", AdsMode::Off, false, true, false, false, Ads::UNKNOWN}),
    [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST_F(ScriptedAdsTest, OffStaysUnreadyHoweverOftenItLoads) {
    service.setMode(AdsMode::Off);
    for (int i = 0; i < 5; ++i) {
        ads->LoadRewardedAds();
        frames(3);
        EXPECT_FALSE(ads->isReady);
    }
    // Off refuses the loads but still records each of them.
    EXPECT_EQ(service.count(Kind::Load), 5);
    EXPECT_EQ(loadedCalls, 0);
    EXPECT_FALSE(service.isSupported());
}

TEST_F(ScriptedAdsTest, QueuedOutcomesComeFirstThenTheModeDecides) {
    service.pushOutcome(AdResult::Skipped);
    service.pushOutcome(AdResult::Unknown);
    service.pushOutcome(AdResult::Completed);
    service.setMode(AdsMode::Fail);  // the queue overrides it, loaded or not
    // Nothing was loaded, yet each show takes one queued result, in the order they were pushed.
    for (int i = 0; i < 3; ++i) {
        show();
        frames(2);
    }
    EXPECT_EQ(outcomes, (std::vector<int>{Ads::SKIPPED, Ads::UNKNOWN, Ads::COMPLETED}));
    EXPECT_EQ(service.queuedOutcomes(), 0u);

    // The queue is empty now, so this fourth show needs a real load to prove that the Unknown
    // comes from the mode and not from a missing video.
    ads->LoadRewardedAds();
    frames(1);
    ASSERT_TRUE(ads->isReady);
    show();
    frames(2);
    EXPECT_EQ(outcomes.back(), Ads::UNKNOWN);  // failing, as the mode says
    EXPECT_EQ(outcomes.size(), 4u);
}

TEST_F(ScriptedAdsTest, AFailedShowReportsUnknownOnceAndANewLoadMakesItReadyAgain) {
    ads->LoadRewardedAds();
    frames(1);
    ASSERT_TRUE(ads->isReady);
    // The video is loaded and the mode untouched, so the queued result alone makes this show fail.
    service.pushOutcome(AdResult::Unknown);
    show();
    frames(1);
    EXPECT_EQ(outcomes, std::vector<int>{Ads::UNKNOWN});
    EXPECT_FALSE(ads->isReady);
    ads->delegateOfAdsCompleted = nullptr;  // nobody waits now
    frames(5);
    EXPECT_EQ(outcomes.size(), 1u);

    ads->LoadRewardedAds();
    frames(1);
    EXPECT_TRUE(ads->isReady);
    EXPECT_EQ(loadedCalls, 2);
}

// No frame is run in this test: with a delay of zero the delegates are called before Initialize,
// LoadRewardedAds and ShowRewardedAds return.
TEST_F(ScriptedAdsTest, ZeroFramesAnswersInsideTheCall) {
    service.setLoadFrames(0);
    service.setShowFrames(0);
    ads->Initialize();
    ads->LoadRewardedAds();
    EXPECT_TRUE(ads->isInitialized);
    EXPECT_TRUE(ads->isReady);
    show();
    EXPECT_EQ(outcomes, std::vector<int>{Ads::COMPLETED});
}

TEST_F(ScriptedAdsTest, AnAnswerMayAskForTheNextVideo) {
    // What the game does: a finished show asks for another video at once.
    service.setShowFrames(2);
    ads->LoadRewardedAds();
    frames(1);
    // The load is requested from inside the service's own answer, so the service has to accept a
    // new call while it is delivering one.
    ads->ShowRewardedAds([this](int o) {
        outcomes.push_back(o);
        ads->LoadRewardedAds();
    });
    frames(2);
    EXPECT_EQ(outcomes, std::vector<int>{Ads::COMPLETED});
    // The new load waits for its own frame and is not answered in the frame that ended the show;
    // one more frame makes it ready.
    EXPECT_FALSE(ads->isReady);
    frames(1);
    EXPECT_TRUE(ads->isReady);
    EXPECT_EQ(service.count(Kind::Load), 2);
}

// Uses no fixture, because the service has to die before the host does.
TEST(ScriptedAdsLifetime, GoingAwayUninstallsItselfAndItsStep) {
    host::HeadlessHost h(host::HeadlessHost::Options{});
    h.install();
    // Declared outside the inner scope, since the callback holds a reference to it and the frame
    // below runs after the service is gone.
    std::optional<AdResult> got;
    {
        ScriptedAds service(h.host());
        h.setAds(&service);
        // Left unanswered on purpose: the service is destroyed with this show pending, and its
        // callback must then never run.
        service.show("Rewarded_Android", [&](AdResult r) { got = r; });
    }
    EXPECT_FALSE(h.host().ads->isSupported()) << "the stand-in is back";
    h.runFrame();  // and the overlay is gone with it
    EXPECT_FALSE(got.has_value());
}

}  // namespace
