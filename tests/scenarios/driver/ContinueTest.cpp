// The bot in-process, with a rewarded-video service that always has a video:
// after a game over it takes the continue, and the play goes on.
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "app/Driver.h"
#include "app/Run.h"
#include "app/StartStage.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "host/headless/HeadlessHost.h"

namespace {

// Every callback runs inside the call itself, so an ad is loaded and completed without a frame
// passing. The shown counter lets the test tell play after the continue from play before it.
class AlwaysReadyVideo : public host::RewardedVideo {
public:
    void initialize(const std::string&, bool, std::function<void(bool, const std::string&)> done) override {
        done(true, "");
    }
    void load(const std::string&, std::function<void(bool, const std::string&)> done) override {
        done(true, "");
    }
    void show(const std::string&, std::function<void(host::AdResult)> done) override {
        ++shown;
        done(host::AdResult::Completed);
    }
    bool isSupported() const override { return true; }
    int shown = 0;
};

}  // namespace

TEST(AutoplayInProcess, TakesTheContinueAfterAGameOverAndPlaysOn) {
    host::HeadlessHost::Options ho;
    ho.assetRoot = app::defaultAssetDir();
    ho.seed = 5;
    host::HeadlessHost h(ho);
    AlwaysReadyVideo video;
    h.setAds(&video);
    h.install();

    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.startStage = 49;  // a crowd that overruns the heroine soon
    o.difficulty = "PHANTASM";
    app::launchGame(o);
    ASSERT_TRUE(app::applyStartOptions(o));
    {
        // The block ends the driver's life before the quit and the shutdown below.
        app::Driver driver(o, h.host(), {}, nullptr);
        bool offered = false, revivedAndPlaying = false;
        for (uint64_t f = 0; f < 6000 && !revivedAndPlaying; ++f) {
            // The bot's touches for a frame are queued before that frame runs, so the frame can
            // act on them.
            for (const auto& t : driver.touchesFor(f)) h.queueTouch(t);
            h.runFrame();
            FieldScene* field = FieldScene::current();
            // Pause and game over together on the field are taken as the moment the continue is
            // offered.
            if (app::shownSceneName() == "FieldScene" && field && field->state().isPause &&
                field->state().isGameOver)
                offered = true;
            // Without the check on the video, ordinary play before the game over would already
            // satisfy this.
            if (video.shown > 0 && field && field->state().isStartMove && !field->state().isGameOver)
                revivedAndPlaying = true;
            // The totals scene means the continue was missed; stopping here reports the frame
            // instead of running on to the limit.
            ASSERT_NE(app::shownSceneName(), "TotalResultScene")
                << "the run ended without the continue, frame " << f;
        }
        EXPECT_TRUE(offered);
        EXPECT_EQ(video.shown, 1);
        EXPECT_TRUE(revivedAndPlaying);
        EXPECT_TRUE(JV::isAdWatched);
        // The start option counts from 1 and stageNumber from 0, so 48 is still stage 49: the play
        // went on in the same stage.
        EXPECT_EQ(JV::stageNumber, 48);
    }
    h.raiseQuitting();
    app::shutdownGame();
}
