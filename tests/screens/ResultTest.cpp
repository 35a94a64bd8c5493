// The totals screen: table insertion, the result lines, the survival stage
// reset, the temporary values and the way on to the hint scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreensFixture.h"
#include "game/JV.h"
#include "records/jvGameCenter.h"
#include "screens/TotalResultScene.h"

using namespace Scene2D;

namespace screens_test {
namespace {

class ResultTest : public ScreensTest {
protected:
    TotalResultScene* startTotals() {
        start(TotalResultScene::scene());
        return running<TotalResultScene>();
    }
};

// Making the layer is what enters the score in the table, so these cases need no running scene.
// Making it twice for one play would enter the score twice.
TEST_F(ResultTest, StoryResultEntersTheTableAndCelebratesOnlyANewFirstPlace) {
    struct Case {
        int score;
        std::array<int, 5> table;
        bool hiscore;
    };
    // For 5400 the new score takes third place below its equal, 3000 moves to fourth and the last
    // 0 drops out. Matching the first place with 9000 gives second place and no celebration; 9001
    // is needed for that.
    const Case cases[] = {
        {5400, {9000, 5400, 5400, 3000, 0}, false},  // an equal score goes below
        {9000, {9000, 9000, 5400, 3000, 0}, false},
        {9001, {9001, 9000, 5400, 3000, 0}, true},
        {0, {9000, 5400, 3000, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // The insertion changes the table, so it is set anew for each case.
        JV::hiscore = {9000, 5400, 3000, 0, 0};
        JV::score = c.score;
        JV::stageNumber = 4;
        Ref<TotalResultScene> totals = TotalResultScene::node();
        EXPECT_EQ(JV::hiscore, c.table) << c.score;
        EXPECT_EQ(totals->isNewHiScore(), c.hiscore) << c.score;
        EXPECT_EQ(JV::stageNumber, 4);  // kept, so the menu can offer to continue
    }
}

TEST_F(ResultTest, TheScreenListsThePlay) {
    JV::hiscore = {9000, 5400, 3000, 0, 0};
    // Taken before the counters move. The screen reports the difference from this copy, so the
    // increments below are the play being listed.
    TotalResultScene::backUpScore();
    JV::score = 9500;
    JV::beatEnemies[0] += 7;
    JV::beatEnemies[3] += 2;
    JV::fruitsCount[1] += 1;
    JV::fruitsGetHistory = {1};
    JV::rescuedCount += 1;
    JV::maxComboCurrent = 11;
    JV::maxComboIsNew = true;
    JV::tempScore = 77;
    JV::isInPlay = true;
    TotalResultScene* t = startTotals();
    ASSERT_NE(t, nullptr);
    // The sum of both increments, 7 + 2, while the list on the next line holds only the kinds with
    // a difference.
    EXPECT_EQ(t->beatEnemiesCount(), 9);
    EXPECT_EQ(t->enemies(), (std::vector<int>{0, 3}));
    EXPECT_EQ(t->ateFruitsCount(), 1);
    // Scores show a hundredfold, 9500 as 950000, and the combo one higher than stored, 11 as 12.
    // The last line already shows the new score as the best, so the table is updated before it is
    // drawn.
    for (const char* text : {"TOTAL RESULT", "HISCORE!", "950000 PTS", "ENEMIES X 9", "X 1",
                             "RESCUED COUNT 1", "NEW MAX COMBO 12", "HI 0000950000"})
        EXPECT_TRUE(textShown(text)) << text;
    EXPECT_EQ(JV::tempScore, 0);
    EXPECT_FALSE(JV::isInPlay);
    // The default of -1 tells a saved 0 from a value that was not saved at all.
    EXPECT_EQ(h.memoryStore().getInt("tempScore", -1), 0);  // saved with the temporary values cleared

    tap(CGPoint(180, 300));
    runUntil([&] { return runningStub() != nullptr; }, 120);
    ASSERT_NE(runningStub(), nullptr);
    EXPECT_EQ(runningStub()->name, "HintScene");
}

TEST_F(ResultTest, SurvivalShowsTheScenesReachedAndResetsTheStage) {
    JV::isSurvivalMode = true;
    JV::stageNumber = 11;
    JV::survivaledScenes = {20, 5, 0, 0, 0};
    TotalResultScene* t = startTotals();
    ASSERT_NE(t, nullptr);
    // Stage 11 counts from zero, so 12 scenes were reached. That number and not the score goes
    // into the survival table, below the 20, which is why nothing is celebrated.
    EXPECT_TRUE(textShown("12 SCENES"));
    EXPECT_FALSE(textShown("HISCORE!"));
    // A story result keeps the stage for the continue entry. A survival result clears it.
    EXPECT_EQ(JV::stageNumber, 0);
    EXPECT_EQ(JV::survivaledScenes, (std::array<int, 5>{20, 12, 5, 0, 0}));
    // Survival plays show no rescues.
    auto texts = shownTexts();
    // Searching backwards from position 0 can match only there, which makes this a test for the
    // prefix.
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const std::string& s) { return s.rfind("RESCUED", 0) == 0; }));
}

TEST_F(ResultTest, APlayWithoutABeatenEnemyCompletesThePhilanthropist) {
    jvGameCenter::isGameCenterAvailable = jvGameCenter::isAuthenticated_ = true;
    // One enemy beaten after the copy is enough to withhold the achievement.
    TotalResultScene::backUpScore();
    JV::beatEnemies[1] += 1;
    Ref<TotalResultScene> beaten = TotalResultScene::node();
    EXPECT_FALSE(jvGameCenter::isCompleteAchievementWithIdentifer(JV::PHILANTHROPIST));

    // The second copy brings the difference back to 0. The lifetime counter is still above 0, so
    // the achievement depends on this play alone.
    TotalResultScene::backUpScore();
    TotalResultScene* t = startTotals();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(jvGameCenter::isCompleteAchievementWithIdentifer(JV::PHILANTHROPIST));
}

TEST_F(ResultTest, StartOfPlayCopiesTheLifetimeCounters) {
    JV::score = 12;
    JV::rescuedCount = 3;
    JV::beatEnemies = {1, 2, 3, 4, 5, 6, 7, 8};
    JV::fruitsCount = {1, 1, 1, 1, 1, 1, 2};
    JV::secretItems[4] = 1;
    JV::maxComboIsNew = true;
    JV::maxComboCurrent = 9;
    TotalResultScene::backUpScore();
    EXPECT_EQ(JV::scorePre, 12);
    EXPECT_EQ(JV::rescuedCountPre, 3);
    EXPECT_EQ(JV::beatEnemiesPre, JV::beatEnemies);
    EXPECT_EQ(JV::fruitsCountPre, JV::fruitsCount);
    EXPECT_EQ(JV::secretItemsPre, JV::secretItems);
    EXPECT_FALSE(JV::maxComboIsNew);
    // The combo values are reset for the new play, not copied like the counters above.
    EXPECT_EQ(JV::maxComboCurrent, -1);
    EXPECT_EQ(TotalResultScene::countCompletedFruits(), 1);
    // Six kinds eaten once and one eaten twice make 8. The copy has just made the differences 0,
    // so this reads the lifetime counters and not those of the play.
    EXPECT_EQ(TotalResultScene::countAteFruitsCount(), 8);
    // The result is a float and not a flag, and it is 1 here with all eight kinds beaten at least
    // once.
    EXPECT_FLOAT_EQ(TotalResultScene::isBeatAllKindOfEnemies(), 1.0f);
}

}  // namespace
}  // namespace screens_test
