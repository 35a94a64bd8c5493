// Which enemies, and how many, a stage starts with: the fixed story table of 49
// stages, the random crowds of survival mode and the single ball of versus mode.
#pragma once

#include <string>
#include <vector>

#include "foundation/NSArray.h"

class stageDefinition {
public:
    stageDefinition() = delete;

    static constexpr int kStoryStages = 49;

    // The story table by key: "stage{N}enemyKindCount", "stage{N}enemy{K}" (a
    // JV::CharaPattern) and "stage{N}enemy{K}count", N = 1 to 49, K from 0.
    static Ref<NSDictionary<int>> defineStage();
    static int kInt(int value) { return value; }

    static std::string kindCountKey(int n);
    static std::string kindKey(int n, int k);
    static std::string countKey(int n, int k);

    // Count multiplier by difficulty; out-of-range difficulties are clamped.
    static float difficultyMultiplier(int difficulty);
    // Survival: kinds drawn per stage by difficulty, base crowd by stage mod 7,
    // and the pool the kinds are drawn from.
    static constexpr int kSurvivalKindsPerStage[5] = {1, 1, 2, 2, 3};
    static constexpr int kSurvivalBaseCrowd[7] = {5, 10, 15, 20, 25, 30, 40};
    static constexpr int kSurvivalKindPool[6] = {3, 4, 5, 9, 7, 10};  // Weak Kuroko Big RedHat Robo Shield

    // What a stage starts with. `kinds` is the list of kinds present that the
    // stage-clear tally shows (a Big brings its TibiDeku; a kind drawn twice is
    // listed twice); `spawns` are the enemies to create, in creation order.
    struct Spawn {
        int kind = 0;
        int count = 0;
        bool operator==(const Spawn&) const = default;
    };
    struct Enemies {
        std::vector<int> kinds;
        std::vector<Spawn> spawns;
        int total() const;
    };

    enum class Mode { Story, Survival, Versus };

    // The enemies of stage `stageNumber` (0-based). Survival draws its kinds from
    // the host's random source.
    static Enemies stageEnemies(Mode mode, int stageNumber, int difficulty, bool twoPlayers);
    // The same for the running game, read from JV.
    static Enemies stageEnemies();

    static Enemies storyEnemies(int stageNumber, int difficulty, bool twoPlayers);
    static Enemies survivalEnemies(int stageNumber, int difficulty);
    static Enemies versusEnemies();
};
