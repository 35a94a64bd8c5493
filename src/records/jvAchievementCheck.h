// The conditions of the achievements and the leaderboards the totals report,
// evaluated from the lifetime records in JV. TotalResultScene forwards its
// class-wide checkAchievement, updateOtherHiScores and counters here.
#pragma once

#include <cstdint>

#include "runtime/CCNode.h"

class jvAchievementCheck {
public:
    jvAchievementCheck() = delete;

    // Reports every achievement's progress in table order, skipping complete
    // ones. Banners go on parent; with none (at launch) progress is brought up
    // to date silently.
    static void checkAchievement(const Ref<Scene2D::CCNode>& parent);
    // The lifetime leaderboards: enemies beaten, fruits eaten, a new best
    // combo, rescues grown in this play.
    static void updateOtherHiScores();

    // The smallest of the seven fruit counts: complete sets of every kind.
    static int countCompletedFruits();
    // Fruits eaten in all.
    static int64_t countAteFruitsCount();
    // Enemy kinds beaten at least once × 0.125.
    static double isBeatAllKindOfEnemies();
    // Game overs / 60, at most 1.
    static double isGotAllKindOfWeapon();
};
