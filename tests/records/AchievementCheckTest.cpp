/*
 * Checks how the achievement evaluation turns the game's record globals into percentages. A test
 * sets the globals, runs the evaluation and reads each achievement back by its id. Given a layer,
 * the evaluation also puts banners on it; given null, it only updates the percentages. Records and
 * percentages are shared state that outlasts a call, so the table test resets both before each
 * row. The counting helpers are also called directly.
 */
#include <functional>
#include <map>

#include "RecordsFixture.h"
#include "records/jvAchievementCheck.h"
#include "runtime/CCLayer.h"

namespace {

using records_test::RecordsTest;

class AchievementCheckTest : public RecordsTest {
protected:
    AchievementCheckTest() { startClient(); }
    double percent(const std::string& id) {
        return jvGameCenter::getAchivementForIdentifer(id)->percentComplete;
    }
    // Heights of the banner strips on layer, in the order they were shown.
    std::vector<float> banners(Scene2D::CCNode* layer) {
        std::vector<float> y;
        // A layer that has no children may have no list either. Banner strips are told from other
        // children by their z order of 2000.
        if (layer->children())
            for (const Ref<Scene2D::CCNode>& c : layer->children()->list())
                if (c->zOrder() == 2000) y.push_back(c->position().y);
        return y;
    }
};

TEST_F(AchievementCheckTest, ConditionsOfTheTable) {
    // One row sets some records and lists the percentages expected from them. An id that is
    // missing from progress must read 0, so an empty map means that nothing moved.
    struct Case {
        const char* what;
        std::function<void()> records;
        std::map<std::string, double> progress;  // the rest stay at 0
    } cases[] = {
        {"fifth rescue",
         [] { JV::rescuedCount = 5; },
         {{JV::NOVICE_RESCUE, 100},
          {JV::APPRENTICE_RESCUE, 50},
          {JV::JOURNEYMAN_RESCUE, 25},
          {JV::CRAFTSMAN_RESCUE, 10},
          {JV::ARTISAN_RESCUE, 500.0 / 90},
          {JV::ADEPT_RESCUE, 500.0 / 140},
          {JV::VETERAN_RESCUE, 2.5},
          {JV::MASTER_RESCUE, 2},
          {JV::KING_RESCUE, 500.0 / 300},
          {JV::EMPEROR_RESCUE, 1}}},
        {"best survival of 12",
         [] {
             // The best scene count is measured against each goal: 12 of 20 gives 60, of 30 gives
             // 40, of 40 gives 30 and of 50 gives 24. The two smaller goals are already met and
             // stop at 100.
             JV::survivaledScenes = {12, 0, 0, 0, 0};
         },
         {{JV::STATIC_ELECTRICITY, 100},
          {JV::ALKALINE_BATTERY, 100},
          {JV::SOLAR_BATTERY, 60},
          {JV::CAR_BATTERY, 40},
          {JV::ELECTRICAL_GENERATOR, 30},
          {JV::NUCLEAR_POWER_PLANT, 24}}},
        {"only the two-player survival",
         [] {
             JV::survivaledScenes2P = {50, 0, 0, 0, 0};
         },
         {}},
        {"one fruit of each kind",
         [] { JV::fruitsCount.fill(1); },
         {{JV::FRUITS_LOVER, 100},
          {JV::FRUITS_POISONING, 100},
          {JV::FRUITS_COLLECTOR, 20},
          {JV::FRUITS_PARLOR, 10},
          {JV::FRUITS_BASKET, 100.0 / 30}}},
        {"six kinds of fruit", [] { JV::fruitsCount = {3, 3, 3, 3, 3, 3, 0}; }, {{JV::FRUITS_LOVER, 100}}},
        {"three enemy kinds", [] { JV::beatEnemies = {1, 0, 9, 0, 0, 2, 0, 0}; }, {{JV::BIOLOGIST, 37.5}}},
        {"every enemy kind", [] { JV::beatEnemies.fill(1); }, {{JV::BIOLOGIST, 100}}},
        {"ninth game over", [] { JV::gameOverCount = 9; }, {{JV::WEAPON_MASTER, 15}}},
        {"tenth game over",
         [] { JV::gameOverCount = 10; },
         {{JV::NEO_ELECTRON, 100}, {JV::WEAPON_MASTER, 1000.0 / 60}}},
        {"sixty game overs and more",
         [] { JV::gameOverCount = 75; },
         {{JV::NEO_ELECTRON, 100}, {JV::WEAPON_MASTER, 100}}},
        // The last of the three reports made while incomplete is what stays.
        {"score, then the tables",
         [] {
             // The score alone would give 50 and the one-player table 20, but the two-player table
             // is reported last and leaves 0.
             JV::score = 5000000;
             JV::hiscore[0] = 2000000;
         },
         {}},
        {"two-player table last",
         [] {
             // 3000000 of the 10000000 needed is 30, which replaces the tiny share reported for
             // the score.
             JV::score = 1000;
             JV::hiscore2P[0] = 3000000;
         },
         {{JV::JOVARIN, 30}}},
        {"a billion points completes at once",
         [] {
             // The score reaches 100 in the first report, and a complete achievement is skipped
             // from then on, so the lower tables cannot pull it down.
             JV::score = 10000000;
             JV::hiscore[0] = 0;
         },
         {{JV::JOVARIN, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both resets are needed: a row sets only its own records, and an achievement completed by
        // an earlier row would be skipped and stay at 100.
        JV::initScores();
        jvGameCenter::clearAllAchievements();
        c.records();
        jvAchievementCheck::checkAchievement(nullptr);
        // Goes through every id and not just the listed ones, so progress on an unexpected
        // achievement fails the row too.
        for (const char* id : JV::kAchievementIds) {
            auto it = c.progress.find(id);
            EXPECT_NEAR(percent(id), it == c.progress.end() ? 0.0 : it->second, 1e-9) << id;
        }
    }
}

TEST_F(AchievementCheckTest, CompleteAchievementsAreSkippedAndPhilanthropistIsLeftToTheTotals) {
    JV::rescuedCount = 1;
    jvAchievementCheck::checkAchievement(nullptr);
    EXPECT_EQ(percent(JV::NOVICE_RESCUE), 100);
    JV::rescuedCount = 0;  // a damaged store cannot take it back
    jvAchievementCheck::checkAchievement(nullptr);
    EXPECT_EQ(percent(JV::NOVICE_RESCUE), 100);
    EXPECT_EQ(percent(JV::PHILANTHROPIST), 0);
}

TEST_F(AchievementCheckTest, BannersOnlyOverAScreenAndNeverAtLaunch) {
    // Completes the first rescue goal without a layer, so it is already done and adds no banner to
    // the evaluation below.
    JV::rescuedCount = 1;
    jvAchievementCheck::checkAchievement(nullptr);  // launch
    EXPECT_EQ(percent(JV::NOVICE_RESCUE), 100);
    for (const std::string& l : host_.logLines())
        EXPECT_EQ(l.find("show achievement"), std::string::npos) << l;

    // Two completed by one evaluation: two banners, the second one 22 points lower.
    Ref<Scene2D::CCLayer> layer = Scene2D::CCLayer::node();
    // One fruit of each kind completes exactly two goals, FRUITS_LOVER and FRUITS_POISONING; the
    // other fruit goals only advance and show no banner.
    JV::fruitsCount.fill(1);
    jvAchievementCheck::checkAchievement(layer);
    std::vector<float> y = banners(layer.get());
    ASSERT_EQ(y.size(), 2u);
    EXPECT_FLOAT_EQ(y[0] - y[1], 22);
    layer->removeAllChildrenWithCleanup(true);
}

TEST_F(AchievementCheckTest, Counters) {
    JV::fruitsCount = {4, 2, 9, 3, 2, 5, 7};
    JV::beatEnemies = {0, 1, 1, 0, 0, 0, 0, 5};
    JV::gameOverCount = 90;
    // The number of full sets is the lowest count among the seven kinds, here 2; a single kind at
    // 0 would make it 0.
    EXPECT_EQ(jvAchievementCheck::countCompletedFruits(), 2);
    // The plain sum: 4 + 2 + 9 + 3 + 2 + 5 + 7 = 32.
    EXPECT_EQ(jvAchievementCheck::countAteFruitsCount(), 32);
    // A share from 0 to 1, not a percentage. Three of the eight kinds are above 0, and beating one
    // kind five times counts no more than once.
    EXPECT_EQ(jvAchievementCheck::isBeatAllKindOfEnemies(), 0.375);
    // 90 game overs against a goal of 60 would be 1.5, so the result is capped at 1.
    EXPECT_EQ(jvAchievementCheck::isGotAllKindOfWeapon(), 1.0);
}

}  // namespace
