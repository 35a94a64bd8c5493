/*
 * Follows the game from a cleared stage to the next one: the points tally, the rescue, the story
 * announcement and the weapon award. The scenes hand over through JV::stageNumber and JV::score,
 * so the tests set these first, start one scene and read them again after it has been left.
 * Leaving is noticed with incoming(), which already sees the next scene during a transition;
 * running() is used where the scene itself must be in place. Waits are bounded by a number of
 * frames, so a scene that never ends fails its test instead of hanging it.
 */
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "game/JV.h"
#include "screens/GetItemScene.h"
#include "screens/RescueScene.h"
#include "screens/StageClearScene.h"
#include "screens/StageTransitionScene.h"

namespace flow_test {
namespace {

using namespace Scene2D;

// The scene expected straight after the tally; an announcement also follows the rescue.
enum class Next { Rescue, Announcement, Field };

std::vector<std::string> storyLines(StageTransitionScene* s) {
    std::vector<std::string> out;
    for (const auto& f : s->storyTexts()) out.push_back(f->text());
    return out;
}

// What follows a cleared stage, by its number: a run of seven has the
// announcement before its stages 0, 2 and 4 and the rescue after its last.
struct FlowCase {
    // Counted from 0, so the last stage of the first run is 6.
    int cleared;
    Next next;
    int block;        // of the announcement that follows (directly or after the rescue)
    const char* sky;  // of that announcement
};

class StageFlowTableTest : public FlowTest, public ::testing::WithParamInterface<FlowCase> {};

// The next scene depends on the number after the increase. Clearing stage 8 makes it 9, and 9 % 7
// = 2 has an announcement; clearing 6 makes it 7, the start of a new run, with the rescue first.
TEST_P(StageFlowTableTest, ClearedStageLeadsOnByTheNewNumber) {
    const FlowCase c = GetParam();
    JV::stageNumber = c.cleared;
    start(StageClearScene::sceneWithScore(0, 5, {JV::Weak}, {2, 0}, false));
    tap(CGPoint(180, 320));
    EXPECT_EQ(JV::stageNumber, c.cleared + 1);

    switch (c.next) {
        case Next::Field:
            ASSERT_NE(incoming<FieldScene>(), nullptr);
            // No announcement follows, so the block and sky of such a case are unused fillers.
            return;
        case Next::Announcement:
            break;
        case Next::Rescue: {
            RescueScene* rescue = nullptr;
            // The rescue has to be running, past any transition, before the tap that skips it. The
            // predicate also stores the layer it found.
            ASSERT_TRUE(runUntil([&] { return (rescue = running<RescueScene>()) != nullptr; }, 60));
            tap(CGPoint(180, 320));
            break;
        }
    }
    StageTransitionScene* next = incoming<StageTransitionScene>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(StageTransitionScene::storyBlockForStage(c.cleared + 1), c.block);
    EXPECT_EQ(StageTransitionScene::skyForStage(c.cleared + 1), c.sky);
}

// Stages 7, 14 and 42 open a later run and expect block 3, not the block 0 of the very first
// stage, while the sky is sky1 again. Case 8 repeats case 1 one run later.
INSTANTIATE_TEST_SUITE_P(
    ByStage, StageFlowTableTest,
    ::testing::Values(FlowCase{0, Next::Field, 0, ""}, FlowCase{1, Next::Announcement, 1, "sky2"},
                      FlowCase{2, Next::Field, 0, ""}, FlowCase{3, Next::Announcement, 2, "sky3"},
                      FlowCase{4, Next::Field, 0, ""}, FlowCase{5, Next::Field, 0, ""},
                      FlowCase{6, Next::Rescue, 3, "sky1"}, FlowCase{7, Next::Field, 0, ""},
                      FlowCase{8, Next::Announcement, 1, "sky2"}, FlowCase{13, Next::Rescue, 3, "sky1"},
                      FlowCase{41, Next::Rescue, 3, "sky1"}),
    [](const auto& info) { return "cleared" + std::to_string(info.param.cleared); });

TEST_F(FlowTest, AnnouncementShowsTheStageStoryBlock) {
    struct Case {
        int stage;
        std::vector<std::string> first;
    };
    // Stages 0 and 7 begin alike and differ in the second line, so two lines are enough to tell
    // the blocks apart.
    for (const Case& c : {Case{0, {"OH, I HAVE", "OVERSLEPT"}}, Case{7, {"OH, I HAVE", "OVERSLEPT AGAIN."}},
                          Case{2, {"OOPS,", "SHE WAS MISSING."}}}) {
        Ref<StageTransitionScene> s = StageTransitionScene::node();
        s->initWithStageNumber(c.stage);
        std::vector<std::string> lines = storyLines(s.get());
        ASSERT_GE(lines.size(), 2u) << "stage " << c.stage;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), c.first) << "stage " << c.stage;
        // English only: no system-font lines.
        EXPECT_TRUE(s->foreignLines().empty());
    }
}

TEST_F(FlowTest, AnnouncementLeavesForTheFieldWhenTheSkyArrives) {
    JV::stageNumber = 2;
    start(StageTransitionScene::scene(2));
    int waited = 0;
    // waited counts the calls of the predicate. The comma expression raises it before each look at
    // the next scene.
    ASSERT_TRUE(runUntil([&] { return ++waited, incoming<FieldScene>() != nullptr; }, 300));
    // The 8-second scroll stops short of its last 128 points.
    EXPECT_GT(waited, 150);
    // Together the limits accept 151 to 239, which rules out both leaving at once and waiting for
    // the full limit of 300.
    EXPECT_LT(waited, 240);
}

TEST_F(FlowTest, AnnouncementTapLeavesAtOnce) {
    start(StageTransitionScene::scene(2));
    tap(CGPoint(100, 100));
    EXPECT_NE(incoming<FieldScene>(), nullptr);
}

struct TallyCase {
    bool ura;
    int total;
};

class TallyTest : public FlowTest, public ::testing::WithParamInterface<TallyCase> {};

// The score is final as soon as the scene starts. What runs afterwards is the display, which moves
// the total over to the score line, so leaving early can lose no points.
TEST_P(TallyTest, PointsOfEnemiesLivesAndFullLifeFlowIntoTheScore) {
    JV::isUra = GetParam().ura;
    JV::stageNumber = 3;
    JV::score = 50;
    // Player two's lives count only in two-player play.
    start(StageClearScene::sceneWithScore(50, 12, {JV::Weak}, {2, 7}, true));
    StageClearScene* tally = running<StageClearScene>();
    ASSERT_NE(tally, nullptr);

    const int total = GetParam().total;
    // The totals fit 12 × 10 + 2 × 100 + 400 = 720, and 840 with 20 for each enemy in the ura
    // mode. The 7 lives of player two are left out.
    EXPECT_EQ(tally->totalScore(), total);
    EXPECT_EQ(JV::score, 50 + total);  // at once
    EXPECT_TRUE(textShown("FULL LIFE BONUS"));
    EXPECT_TRUE(textShown("40000PTS"));
    EXPECT_TRUE(textShown("X 12"));
    EXPECT_TRUE(textShown("X 2"));
    EXPECT_EQ(tally->totalScoreText()->text(), JV::totalScoreText(total));

    // By now the shown total has run down to 0 and the shown score has reached its end value.
    ASSERT_TRUE(runUntil([&] { return tally->timing() > 151; }, 200));
    EXPECT_EQ(tally->scoreText()->text(), JV::scoreText(50 + total));
    EXPECT_EQ(tally->totalScoreText()->text(), JV::totalScoreText(0));
    EXPECT_EQ(JV::tempScore, 50 + total);

    // Left after 180 frames without a tap.
    ASSERT_TRUE(runUntil([&] { return incoming<StageClearScene>() == nullptr; }, 40));
    // Leaving on its own raises the stage just as a tap does, and must not add the points again.
    EXPECT_EQ(JV::stageNumber, 4);
    EXPECT_EQ(JV::score, 50 + total);
}

INSTANTIATE_TEST_SUITE_P(Modes, TallyTest, ::testing::Values(TallyCase{false, 720}, TallyCase{true, 840}),
                         [](const auto& info) {
                             return info.param.ura ? std::string("Ura") : std::string("Normal");
                         });

TEST_F(FlowTest, TallyWithoutFullLifeOrEnemiesStillCountsLives) {
    JV::stageNumber = 0;
    start(StageClearScene::sceneWithScore(0, 0, {}, {1, 0}, false));
    StageClearScene* tally = running<StageClearScene>();
    ASSERT_NE(tally, nullptr);
    // One life is worth 100; no enemies and no full life add nothing.
    EXPECT_EQ(tally->totalScore(), 100);
    EXPECT_TRUE(textShown("X 0"));
    EXPECT_FALSE(textShown("FULL LIFE BONUS"));
    // The title counts stages from 1, so stage 0 is SCENE 1.
    EXPECT_TRUE(textShown("SCENE 1 RESULT"));
}

TEST_F(FlowTest, TallyTapMovesOnWithTheFullPointsOnce) {
    JV::stageNumber = 3;
    start(StageClearScene::sceneWithScore(0, 12, {JV::Weak}, {2, 0}, true));
    tap(CGPoint(180, 320));
    // Arrives when the scene is already being left. It must neither add the 720 again nor raise
    // the stage to 5.
    tap(CGPoint(180, 320));
    EXPECT_EQ(JV::score, 720);
    EXPECT_EQ(JV::stageNumber, 4);
    EXPECT_NE(incoming<StageTransitionScene>(), nullptr);
}

TEST_F(FlowTest, NewWeaponAwardRunsItsFramesThenReplaysTheStage) {
    JV::stageNumber = 5;
    const int before = JV::secretItems[JV::kItemTwin - 1];
    start(GetItemScene::sceneWithKind(JV::kItemTwin));
    GetItemScene* award = running<GetItemScene>();
    ASSERT_NE(award, nullptr);
    // The weapon is granted when the scene starts, not when it ends, and counts as the selected
    // one from then on.
    EXPECT_EQ(JV::secretItems[JV::kItemTwin - 1], before + 1);
    EXPECT_EQ(JV::selectedWeaponPre, JV::kItemTwin);
    EXPECT_EQ(JV::selectedWeapon[0], JV::kItemTwin);
    EXPECT_TRUE(JV::isJustGotNewWeapon);

    tap(CGPoint(180, 320));  // cannot be skipped
    // Running past frame 180 with the same scene still in place shows that the tap was ignored.
    ASSERT_TRUE(runUntil([&] { return award->frame > 180; }, 200));
    EXPECT_EQ(incoming<GetItemScene>(), award);
    EXPECT_TRUE(textShown("YOU GOT"));
    EXPECT_TRUE(textShown("A NEW WEAPON!"));
    EXPECT_TRUE(textShown("TWIN BEAM"));
    EXPECT_FLOAT_EQ(award->mikoto->rotation(), 0);

    // The shot is fired and the scene ends on its 315th frame.
    ASSERT_TRUE(runUntil([&] { return award->frame > 215; }, 40));
    EXPECT_FALSE(award->lightningManager->lightning->isDead);
    ASSERT_TRUE(runUntil([&] { return incoming<FieldScene>() != nullptr; }, 120));
    // The wait stops as soon as the field is on its way, so the counter still holds the frame on
    // which the scene was left.
    EXPECT_EQ(award->frame, 315);
    // Unlike the tally, the award leaves the number alone, so stage 5 is played again.
    EXPECT_EQ(JV::stageNumber, 5);
}

}  // namespace
}  // namespace flow_test
