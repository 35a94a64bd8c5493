/*
 * Turns the lifetime totals in JV into achievement progress and leaderboard reports for
 * jvGameCenter. Progress is passed as a fraction where 1 means complete, and the client scales it
 * to a percentage. Nothing is kept here: each check computes its fractions afresh from the current
 * totals, so those must be up to date before the call.
 */
#include "records/jvAchievementCheck.h"

#include <algorithm>
#include <numeric>

#include "game/JV.h"
#include "records/jvGameCenter.h"

namespace {

// Reports progress unless the achievement is already complete.
void report(const char* identifer, double progress, const Ref<Scene2D::CCNode>& parent) {
    if (jvGameCenter::isCompleteAchievementWithIdentifer(identifer)) return;
    jvGameCenter::updateAchievementWithIdentifer(identifer, progress, parent);
}

// The int64_t start value makes accumulate add in 64 bits, so large int counts cannot overflow the
// total.
int64_t sum(const auto& counts) { return std::accumulate(counts.begin(), counts.end(), int64_t(0)); }

}  // namespace

int jvAchievementCheck::countCompletedFruits() {
    // Counts of 3, 5, 2, 9, 4, 7 and 6 make 2 sets, as the scarcest kind sets the limit.
    return *std::min_element(JV::fruitsCount.begin(), JV::fruitsCount.end());
}

int64_t jvAchievementCheck::countAteFruitsCount() { return sum(JV::fruitsCount); }

double jvAchievementCheck::isBeatAllKindOfEnemies() {
    // Six kinds beaten give 0.75, and eight give 1; how often each was beaten makes no difference.
    return double(
               std::count_if(JV::beatEnemies.begin(), JV::beatEnemies.end(), [](int n) { return n >= 1; })) *
           0.125;
}

double jvAchievementCheck::isGotAllKindOfWeapon() { return std::min(double(JV::gameOverCount) / 60.0, 1.0); }

void jvAchievementCheck::checkAchievement(const Ref<Scene2D::CCNode>& parent) {
    static constexpr struct {
        const char* id;
        double needed;
    } kRescues[] = {{JV::NOVICE_RESCUE, 1},     {JV::APPRENTICE_RESCUE, 10}, {JV::JOURNEYMAN_RESCUE, 20},
                    {JV::CRAFTSMAN_RESCUE, 50}, {JV::ARTISAN_RESCUE, 90},    {JV::ADEPT_RESCUE, 140},
                    {JV::VETERAN_RESCUE, 200},  {JV::MASTER_RESCUE, 250},    {JV::KING_RESCUE, 300},
                    {JV::EMPEROR_RESCUE, 500}},
      kSurvival[] = {{JV::STATIC_ELECTRICITY, 5},    {JV::ALKALINE_BATTERY, 10},
                     {JV::SOLAR_BATTERY, 20},        {JV::CAR_BATTERY, 30},
                     {JV::ELECTRICAL_GENERATOR, 40}, {JV::NUCLEAR_POWER_PLANT, 50}},
      kFruitSets[] = {{JV::FRUITS_POISONING, 1},
                      {JV::FRUITS_COLLECTOR, 5},
                      {JV::FRUITS_PARLOR, 10},
                      {JV::FRUITS_BASKET, 30}};

    // needed is a double, so the division keeps its fraction: 45 rescues are 0.5 of
    // ARTISAN_RESCUE, while 45 / 20 = 2.25 for JOURNEYMAN_RESCUE is capped at 100 percent by the
    // client.
    for (const auto& a : kRescues) report(a.id, JV::rescuedCount / a.needed, parent);
    // Entry 0 is the best one-player result, since the table is kept highest first.
    for (const auto& a : kSurvival) report(a.id, JV::survivaledScenes[0] / a.needed, parent);

    // The raw count serves as the fraction, so a single fruit already completes this one.
    report(JV::FRUITS_LOVER, double(countAteFruitsCount()), parent);
    const int sets = countCompletedFruits();
    for (const auto& a : kFruitSets) report(a.id, sets / a.needed, parent);

    report(JV::BIOLOGIST, isBeatAllKindOfEnemies(), parent);
    // No partial progress is reported here: below 10 game overs nothing is sent.
    if (JV::gameOverCount >= 10) report(JV::NEO_ELECTRON, 1, parent);
    report(JV::WEAPON_MASTER, isGotAllKindOfWeapon(), parent);

    // Three reports in turn; the last one made while incomplete is what stays.
    constexpr double kJovarinScore = 10000000;  // in hundreds: a billion points
    // Fractions of 0.5, 0.8 and 0.1 in this order leave 10 percent. Once one of them reaches 1,
    // report skips the rest and the achievement stays complete.
    report(JV::JOVARIN, JV::score / kJovarinScore, parent);
    report(JV::JOVARIN, JV::hiscore[0] / kJovarinScore, parent);
    report(JV::JOVARIN, JV::hiscore2P[0] / kJovarinScore, parent);
}

void jvAchievementCheck::updateOtherHiScores() {
    const int64_t enemies = sum(JV::beatEnemies);
    if (enemies > 0) jvGameCenter::reportLeaderBoardWithCategory(JV::L_BEAT_ENEMIES_COUNT, enemies);
    const int64_t fruits = countAteFruitsCount();
    if (fruits > 0) jvGameCenter::reportLeaderBoardWithCategory(JV::L_FRUITS_COUNT, fruits);
    if (JV::maxComboIsNew)
        jvGameCenter::reportLeaderBoardWithCategory(JV::L_MAX_COMBO, int64_t(JV::maxCombo));
    // rescuedCountPre is the earlier count to compare with, so an unchanged total sends nothing.
    if (JV::rescuedCount > JV::rescuedCountPre)
        jvGameCenter::reportLeaderBoardWithCategory(JV::L_RESCUE_COUNT, int64_t(JV::rescuedCount));
}
