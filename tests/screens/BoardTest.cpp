// The score board and the achievements list.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreensFixture.h"
#include "game/JV.h"
#include "records/jvGameCenter.h"
#include "screens/AchievementsLayer.h"
#include "screens/ScoreBoardScene.h"

using namespace Scene2D;

namespace screens_test {
namespace {

class BoardTest : public ScreensTest {
protected:
    // The system-font texts being drawn.
    std::vector<std::string> labelTexts() {
        std::vector<std::string> out;
        for (const auto& o : h.draw().all())
            if (o->active && !o->text.text.empty()) out.push_back(o->text.text);
        return out;
    }
    static int count(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
    }
};

TEST_F(BoardTest, ScoreBoardListsTablesCountersAndEveryKindButTheBalls) {
    JV::hiscore = {9000, 10, 0, 0, 0};
    JV::survivaledScenes = {12, 0, 0, 0, 0};
    JV::beatEnemies[0] = 3;
    JV::beatEnemies[5] = 4;  // balls: not listed
    JV::gameOverCount = 11;
    start(ScoreBoardScene::scene());
    ScoreBoardScene* board = running<ScoreBoardScene>();
    ASSERT_NE(board, nullptr);
    frames(1);
    std::vector<std::string> texts;
    for (const jvFont* f : jvFont::liveFonts()) texts.push_back(f->text());
    for (const char* t :
         {"STORY MODE", "1ST % 0000900000 PTS", "2ND % 0000001000 PTS", "SURVIVAL MODE", "1ST %   12 SCENES",
          "1P GAME OVER 11", "RESCUED 0", "MAX COMBO 0", "BEATED ENEMIES", "FRUITS", "ITEMS", "X 3"})
        EXPECT_EQ(count(texts, t), 1) << t;
    EXPECT_EQ(count(texts, "X 4"), 0);
    EXPECT_EQ(count(texts, "2P STORY MODE"), 0);  // two-player tables only with the tablet layout
    // 7 enemy lines, 7 fruits, 10 items; the mono lightning is always owned.
    EXPECT_EQ(count(texts, "X 0"), 6 + 7 + 9);
    EXPECT_EQ(count(texts, "X 1"), 1);
    EXPECT_FLOAT_EQ(board->maxPosition.y, -std::trunc(board->lastLine() - 64));
    EXPECT_GT(board->maxPosition.y, 640);  // longer than a screen

    // Only the top of the list is on screen; a tap at the bottom edge scrolls to the end.
    auto worldY = [](const std::string& text) {
        for (const jvFont::ScreenText& t : jvFont::visibleTexts())
            if (t.text == text) return t.y;
        return -1e9f;
    };
    EXPECT_LT(worldY("ITEMS"), 0);
    EXPECT_GT(worldY("STORY MODE"), 560);
    tap(CGPoint(180, 8));
    frames(90);
    EXPECT_EQ(board->position().y, board->maxPosition.y);
    EXPECT_GT(worldY("ITEMS"), 0);  // the last line rests 64 points above the bottom
    EXPECT_GT(worldY("STORY MODE"), 640);
}

TEST_F(BoardTest, AchievementsListShowsHiddenOnesOnlyOnceComplete) {
    jvGameCenter::isGameCenterAvailable = true;
    jvGameCenter::isAuthenticated_ = true;
    jvGameCenter::loadAchievements();
    jvGameCenter::getAchivementForIdentifer("AC_A")->percentComplete = 50;
    jvGameCenter::getAchivementForIdentifer("AC_C")->percentComplete = 100;

    start(ScoreBoardScene::scene());
    ScoreBoardScene* board = running<ScoreBoardScene>();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->achievementButton(), nullptr);  // signed in
    tap(board->achievementButton()->position());
    AchievementsLayer* list = waitFor<AchievementsLayer>();
    ASSERT_NE(list, nullptr);
    frames(1);

    EXPECT_TRUE(textShown("ACHIEVEMENTS"));
    EXPECT_TRUE(textShown("FIRST ONE"));
    EXPECT_TRUE(textShown("HIDDEN DONE"));
    EXPECT_FALSE(textShown("SECRET"));
    auto labels = labelTexts();
    EXPECT_EQ(count(labels, "Do A"), 1);
    EXPECT_EQ(count(labels, "Done A"), 0);
    EXPECT_EQ(count(labels, "50.00%"), 1);
    EXPECT_EQ(count(labels, "Done C"), 1);
    EXPECT_EQ(count(labels, "100.00%"), 1);
    EXPECT_EQ(count(labels, "Do B"), 0);
    EXPECT_EQ(count(labels, "Done D"), 0);
    // Progress labels sit at the right column; only the complete one's (the last) is yellow.
    int progress = 0;
    for (const Ref<CCLabel>& l : list->labels()) {
        if (l->position().x != 320) continue;
        ++progress;
        EXPECT_EQ(l->color() == ccYELLOW, l == list->labels().back());
    }
    EXPECT_EQ(progress, 2);

    tap(list->exitButton()->position());
    EXPECT_NE(waitFor<ScoreBoardScene>(), nullptr);
}

}  // namespace
}  // namespace screens_test
