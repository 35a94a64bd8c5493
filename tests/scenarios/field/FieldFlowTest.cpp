// Leaving and halting the field: game over, the item of every tenth game over,
// the continue by video, the pause button and the fingers of two players.
#include "FieldFixture.h"
#include "foundation/NSObject.h"
#include "game/jvButtonSprite.h"
#include "media/Ads.h"

namespace field_test {
namespace {

class FieldFlowTest : public FieldTest {
protected:
    // A stage-one field in play, every enemy but the first parked far away.
    FieldScene* playing() {
        FieldScene* f = start(0);
        skipIntro();
        tap(CGPoint(180, 320));
        parkEnemies(f, 1);
        return f;
    }
    // An enemy on the vulnerable first player every frame until the game is over.
    void loseAll(FieldScene* f) {
        for (int n = 0; n < 100 && !f->state().isGameOver; ++n) {
            Access::player(f, 0)->mutekiEnd();
            f->enemies()[0]->setCharaPosition(f->playerChara(0)->position());
            frames(1);
        }
    }
};

struct GameOverCase {
    int gameOversBefore;
    const char* text;
    const char* next;
    int itemKind;  // of the item scene, else 0
};

class FieldGameOverTest : public FieldFlowTest, public ::testing::WithParamInterface<GameOverCase> {};

TEST_P(FieldGameOverTest, TheTextAndTheNextTouchDecide) {
    const GameOverCase c = GetParam();
    JV::gameOverCount = c.gameOversBefore;
    FieldScene* f = playing();
    loseAll(f);
    EXPECT_TRUE(f->state().isGameOver);
    EXPECT_FALSE(f->state().isStartMove);
    EXPECT_EQ(JV::gameOverCount, c.gameOversBefore + 1);
    EXPECT_TRUE(showing(c.text));

    // Stopped: nothing moves, and touches count only after 60 frames.
    CGPoint enemyAt = f->enemies()[0]->position();
    frames(30);
    tap(CGPoint(180, 200));
    EXPECT_EQ(f->enemies()[0]->position(), enemyAt);
    EXPECT_EQ(made()[c.next], 0);
    frames(30);
    tap(CGPoint(180, 200));
    EXPECT_EQ(made()[c.next], 1);
    EXPECT_EQ(made()["WatchAdLayer"], 0);  // no video ready
    if (c.itemKind) {
        EXPECT_EQ(FieldScene::lastStageResult().itemKind, c.itemKind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, FieldGameOverTest,
    ::testing::Values(GameOverCase{0, "GAME OVER", "TotalResultScene", 0},
                      GameOverCase{9, "EEEEEEEK!", "GetItemScene", 3},   // the second item handed out
                      GameOverCase{49, "EEEEEEEK!", "GetItemScene", 2},  // the fiftieth: the last weapon
                      // The table's next entry is SPEED, a power-up: no award from the sixtieth on.
                      GameOverCase{59, "GAME OVER", "TotalResultScene", 0},
                      GameOverCase{69, "GAME OVER", "TotalResultScene", 0}));

TEST_F(FieldFlowTest, TheContinueIsOfferedOnce) {
    JV::ads = Ads::create();
    JV::ads->isReady = true;
    FieldScene* f = playing();
    loseAll(f);
    skipIntro();
    tap(CGPoint(180, 200));
    EXPECT_EQ(made()["WatchAdLayer"], 1);
    EXPECT_TRUE(JV::isAdWatched);
    EXPECT_TRUE(f->state().isPause);

    // The overlay calls back by name after a watched video.
    NS::PerformSelector(f, "resumeAndRevive");
    EXPECT_FALSE(f->state().isPause);
    EXPECT_FALSE(f->state().isGameOver);
    EXPECT_EQ(f->state().player[0].lives, 2);
    EXPECT_EQ(JV::currentLife[0], 2);
    EXPECT_TRUE(showing("READY?"));
    EXPECT_EQ(f->state().introTimer, FieldScene::kIntroTimer);
    for (const auto& e : f->enemies())
        if (!e->isDead) {
            EXPECT_GE(ccpDistance(e->position(), f->playerChara(0)->position()), 100);
        }

    skipIntro();
    tap(CGPoint(180, 320));
    EXPECT_FALSE(showing("READY?"));
    loseAll(f);
    skipIntro();
    tap(CGPoint(180, 200));
    EXPECT_EQ(made()["WatchAdLayer"], 1);
    EXPECT_EQ(made()["TotalResultScene"], 1);
}

TEST_F(FieldFlowTest, ThePauseButtonCountsOnlyAfterTheIntro) {
    FieldScene* f = start(0);
    const CGPoint button = Access::pauseButton(f)->position();
    frames(10);
    tap(button);
    EXPECT_FALSE(f->state().isPause);
    EXPECT_FALSE(f->state().isStartMove);
    EXPECT_EQ(made()["PauseLayer"], 0);

    skipIntro();
    tap(button);
    EXPECT_TRUE(f->state().isStartMove);
    EXPECT_TRUE(f->state().isPause);
    EXPECT_EQ(made()["PauseLayer"], 1);
    EXPECT_FALSE(f->isTouchEnabled());
    const int at = f->state().frame;
    frames(5);
    EXPECT_EQ(f->state().frame, at);  // the step does nothing while paused

    NS::PerformSelector(f, "resume");
    EXPECT_FALSE(f->state().isPause);
    EXPECT_TRUE(f->isTouchEnabled());
    EXPECT_EQ(f->playerChara(0)->muteki, JV::kPlayerMutekiTime);
}

TEST_F(FieldFlowTest, ComingBackToTheFrontPausesAtTheNextFrame) {
    FieldScene* f = playing();
    JV::isBecomeActive = true;
    frames(1);
    EXPECT_FALSE(JV::isBecomeActive);
    EXPECT_TRUE(f->state().isPause);
    EXPECT_EQ(made()["PauseLayer"], 1);
}

TEST_F(FieldFlowTest, LiftingAnUnchargedFingerFiresNothing) {
    FieldScene* f = playing();
    touch(0, TouchPhase::Began, CGPoint(100, 100));
    frames(5);
    touch(0, TouchPhase::Ended, CGPoint(100, 100));
    frames(1);
    EXPECT_TRUE(f->weapon(0)->lightning->isDead);
    EXPECT_EQ(f->weapon(0)->mode, jvLightningManager::Idle);
}

TEST_F(FieldFlowTest, TheRelativePadShowsTheRingAndAKnobHeldWithinReach) {
    JV::_controlRelativePad_ = true;
    FieldScene* f = playing();
    touch(0, TouchPhase::Began, CGPoint(100, 200));
    frames(1);
    EXPECT_EQ(Access::padBase(f)->position(), CGPoint(100, 200));
    EXPECT_EQ(Access::padBase(f)->opacity(), 128);
    touch(0, TouchPhase::Moved, CGPoint(300, 200));
    frames(1);
    EXPECT_EQ(Access::padTarget(f)->position(), CGPoint(180, 200));  // 80 from where the finger went down
    EXPECT_EQ(Access::padTarget(f)->opacity(), 128);
    EXPECT_EQ(f->playerChara(0)->targetPosition, CGPoint(300, 200));
    touch(0, TouchPhase::Ended, CGPoint(300, 200));
    frames(1);
    EXPECT_EQ(Access::padBase(f)->opacity(), 0);
    EXPECT_EQ(Access::padTarget(f)->opacity(), 0);
}

TEST_F(FieldFlowTest, SurvivalGoesFromFieldToField) {
    JV::isSurvivalMode = true;
    JV::currentLife = {10, 10};
    FieldScene* f = playing();
    Access::player(f, 0)->mutekiStart(1000);
    for (int n = 0; n < 300 && f->state().enemyLeft > 0; ++n) {
        for (const auto& e : f->enemies())
            if (!e->isDead) {
                slamIntoLeftEdge(e.get());
                break;
            }
        frames(1);
    }
    ASSERT_EQ(f->state().enemyLeft, 0);
    frames(1);
    EXPECT_EQ(JV::stageNumber, 1);
    EXPECT_EQ(JV::currentLife[0], 10);
    EXPECT_NE(FieldScene::current(), f);  // the next field is built and waits for the fade
    EXPECT_NE(FieldScene::current(), nullptr);
    EXPECT_EQ(made()["StageClearScene"], 0);
}

// Two players: the player a new finger goes to, by which fingers are down.
struct FingerCase {
    bool firstDown, secondDown;
    CGPoint at;
    int player;
};

class FieldFingerTest : public FieldTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(FieldFingerTest, ANewFingerGoesToThePlayerTheRuleGives) {
    const FingerCase c = GetParam();
    JV::is2P = true;
    FieldScene* f = start(0);
    skipIntro();
    tap(CGPoint(20, 20));  // starts the play; both fingers up again
    place(Access::player(f, 0), CGPoint(180, 160));
    place(Access::player(f, 1), CGPoint(180, 480));
    // Fingers already down, each right on its own player.
    if (c.firstDown) touch(1, TouchPhase::Began, CGPoint(180, 170));
    if (c.secondDown) touch(2, TouchPhase::Began, CGPoint(180, 470));
    frames(1);
    ASSERT_EQ(f->state().player[0].finger, c.firstDown ? 1 : -1);
    ASSERT_EQ(f->state().player[1].finger, c.secondDown ? 2 : -1);

    touch(3, TouchPhase::Began, c.at);
    frames(1);
    EXPECT_EQ(f->state().player[size_t(c.player)].finger, 3);
    EXPECT_EQ(f->playerChara(c.player)->targetPosition, c.at);

    // Its moves steer that player; lifting it lets go.
    CGPoint moved(c.at.x + 30, c.at.y);
    touch(3, TouchPhase::Moved, moved);
    frames(1);
    EXPECT_EQ(f->playerChara(c.player)->targetPosition, moved);
    touch(3, TouchPhase::Ended, moved);
    frames(1);
    EXPECT_EQ(f->state().player[size_t(c.player)].finger, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, FieldFingerTest,
    ::testing::Values(FingerCase{false, false, CGPoint(100, 450), 1},  // none down: the nearest
                      FingerCase{false, false, CGPoint(100, 190), 0},
                      FingerCase{true, false, CGPoint(100, 190), 1},   // first down: the second
                      FingerCase{false, true, CGPoint(100, 450), 0},   // second down: the first
                      FingerCase{true, true, CGPoint(100, 450), 1}));  // both down: the nearest

// A launch that never installed the exits stops at once, saying why, instead
// of leaving a stage that can never end.
TEST(FieldExitsDeathTest, MissingExitsStopTheLaunchWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FieldExits::install(nullptr);
    EXPECT_DEATH(FieldExits::require(), "no FieldExits installed");
    EXPECT_DEATH(FieldExits::get(), "no FieldExits installed");
}

}  // namespace
}  // namespace field_test
