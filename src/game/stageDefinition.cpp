/*
 * Turns a mode, a stage number and a difficulty into the enemies a stage creates and the kinds its
 * tally shows. One constant table serves story mode in two forms: as a keyed dictionary, and row
 * by row as the source of the story crowd. A stage start enters through stageEnemies(), which
 * picks the builder for the mode. Each builder fills a fresh result, and survival also advances
 * the host's random source.
 */
#include "game/stageDefinition.h"

#include <algorithm>

#include "game/JV.h"
#include "game/jvFormat.h"
#include "host/Host.h"

namespace {

// kinds tells how many of the two pairs count. With 1 the second pair is filler, and both readers
// of the table go by kinds before they touch it.
struct StageRow {
    int kinds;
    int kind0, count0;
    int kind1, count1;
};

constexpr int W = JV::Weak, K = JV::Kuroko, B = JV::Big, R = JV::Robo, H = JV::RedHat, S = JV::Shield;

// Story stages 1 to 49. Every seventh stage mixes in a second kind.
constexpr StageRow kStoryRows[stageDefinition::kStoryStages] = {
    {1, W, 5, 0, 0},   {1, W, 10, 0, 0},  {1, W, 15, 0, 0},  {1, W, 30, 0, 0},   {1, W, 45, 0, 0},
    {1, W, 60, 0, 0},  {2, B, 5, W, 50},  {1, K, 10, 0, 0},  {1, K, 15, 0, 0},   {1, K, 20, 0, 0},
    {1, K, 25, 0, 0},  {1, K, 30, 0, 0},  {1, K, 40, 0, 0},  {2, B, 10, K, 30},  {1, B, 5, 0, 0},
    {1, B, 10, 0, 0},  {1, B, 15, 0, 0},  {1, B, 20, 0, 0},  {1, B, 25, 0, 0},   {1, B, 30, 0, 0},
    {2, B, 30, R, 5},  {1, R, 10, 0, 0},  {1, R, 15, 0, 0},  {1, R, 20, 0, 0},   {1, R, 25, 0, 0},
    {1, R, 35, 0, 0},  {1, R, 50, 0, 0},  {2, B, 20, R, 50}, {1, H, 20, 0, 0},   {1, H, 30, 0, 0},
    {1, H, 40, 0, 0},  {1, H, 50, 0, 0},  {1, H, 60, 0, 0},  {1, H, 70, 0, 0},   {2, B, 30, H, 60},
    {1, S, 30, 0, 0},  {1, S, 45, 0, 0},  {1, S, 60, 0, 0},  {1, S, 75, 0, 0},   {1, S, 90, 0, 0},
    {1, S, 105, 0, 0}, {2, B, 20, S, 105}, {1, W, 80, 0, 0}, {2, B, 20, W, 80},  {1, K, 100, 0, 0},
    {2, R, 35, K, 100}, {1, B, 70, 0, 0}, {1, R, 150, 0, 0}, {2, B, 50, R, 150},
};

constexpr float kDifficultyMultipliers[5] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f};

// Keeps the index inside the five entries of the multipliers and of kSurvivalKindsPerStage.
int clampDifficulty(int d) { return std::clamp(d, 0, 4); }

// A Big adds two entries to kinds while the caller adds one spawn, so the two lists cannot be
// matched by index.
void listKind(stageDefinition::Enemies& e, int kind) {
    e.kinds.push_back(kind);
    if (kind == JV::Big) e.kinds.push_back(JV::TibiDeku);  // its children count as present
}

}  // namespace

int stageDefinition::Enemies::total() const {
    int n = 0;
    for (const Spawn& s : spawns) n += s.count;
    return n;
}

std::string stageDefinition::kindCountKey(int n) { return jvFormat("stage{0}enemyKindCount", {n}); }
std::string stageDefinition::kindKey(int n, int k) { return jvFormat("stage{0}enemy{1}", {n, k}); }
std::string stageDefinition::countKey(int n, int k) { return jvFormat("stage{0}enemy{1}count", {n, k}); }

Ref<NSDictionary<int>> stageDefinition::defineStage() {
    std::vector<NSDictionary<int>::ObjectAndKey> entries;
    for (int i = 0; i < kStoryStages; ++i) {
        const StageRow& row = kStoryRows[i];
        int n = i + 1;
        entries.push_back({kInt(row.kinds), kindCountKey(n)});
        entries.push_back({kInt(row.kind0), kindKey(n, 0)});
        entries.push_back({kInt(row.count0), countKey(n, 0)});
        // A one-kind stage gets no keys for kind 1, so a reader has to check the kind count first.
        if (row.kinds > 1) {
            entries.push_back({kInt(row.kind1), kindKey(n, 1)});
            entries.push_back({kInt(row.count1), countKey(n, 1)});
        }
    }
    auto dict = NSDictionary<int>::alloc();
    dict->initWithObjectsAndKeys(entries);
    return dict;
}

float stageDefinition::difficultyMultiplier(int difficulty) {
    return kDifficultyMultipliers[clampDifficulty(difficulty)];
}

stageDefinition::Enemies stageDefinition::storyEnemies(int s, int difficulty, bool twoPlayers) {
    s = std::max(s, 0);
    // Past the table the last group of seven repeats, 1.5 times more crowded each round.
    int n = s + 1;
    float f = 1.0f;
    if (s > 48) {
        n = s % 7 + 42;
        // The factor grows by 1.5 every seven stages: s from 49 to 55 gives 1.5, from 56 to 62
        // gives 3.0.
        f = static_cast<float>(s / 7 - 6) * 1.5f;
    }
    float multiplier = difficultyMultiplier(difficulty);

    // The rows defineStage() makes its table of, read directly: a stage start
    // needs one row, not the whole table built and searched by key.
    const StageRow& row = kStoryRows[n - 1];
    Enemies e;
    const int kinds = row.kinds;
    for (int k = 0; k < kinds; ++k) {
        int kind = k == 0 ? row.kind0 : row.kind1;
        int base = k == 0 ? row.count0 : row.count1;
        int c = static_cast<int>(f * static_cast<float>(base));
        listKind(e, kind);
        // Two players: rounded down before the difficulty multiplier.
        if (twoPlayers) c = static_cast<int>(static_cast<float>(c) * 1.5f);
        // Counts up to the smallest whole number not below the product, so fractions round up
        // here: at multiplier 0.5 a crowd of 5 gives 2.5 and creates 3; with two players it is
        // first 7, gives 3.5 and creates 4.
        int created = 0;
        while (static_cast<float>(created) < multiplier * static_cast<float>(c)) ++created;
        e.spawns.push_back({kind, created});
    }
    return e;
}

stageDefinition::Enemies stageDefinition::survivalEnemies(int s, int difficulty) {
    s = std::max(s, 0);
    int d = clampDifficulty(difficulty);
    // Each full round of seven adds 15 before the multiplier: s = 9 at difficulty 2 gives (15 +
    // 15) * 2 = 60.
    int total = static_cast<int>(difficultyMultiplier(d) *
                                 static_cast<float>(kSurvivalBaseCrowd[s % 7] + 15 * (s / 7)));
    int draws = kSurvivalKindsPerStage[d];
    Enemies e;
    for (int i = 0; i < draws; ++i) {
        // The upper bound is exclusive, so 6 covers the pool's indexes 0 to 5. Each pass takes one
        // number from the shared random source, so another count of draws shifts what its later
        // users get.
        int kind = kSurvivalKindPool[host::current().random->range(0, 6)];
        listKind(e, kind);
        // The remainder is dropped: a total of 20 over 3 draws gives 6 each, of which a RedHat
        // draw keeps 2.
        int c = total / draws;
        if (kind == JV::Big) c /= 2;
        if (kind == JV::Shield) c /= 2;
        if (kind == JV::RedHat) c /= 3;
        e.spawns.push_back({kind, c});
    }
    return e;
}

stageDefinition::Enemies stageDefinition::versusEnemies() {
    Enemies e;
    e.kinds.push_back(JV::Ball);
    e.spawns.push_back({JV::Ball, 1});
    return e;
}

stageDefinition::Enemies stageDefinition::stageEnemies(Mode mode, int stageNumber, int difficulty,
                                                       bool twoPlayers) {
    switch (mode) {
        case Mode::Survival: return survivalEnemies(stageNumber, difficulty);
        case Mode::Versus: return versusEnemies();
        // Leaves for the return below the switch, so a value outside the enum also ends up as a
        // story stage.
        case Mode::Story: break;
    }
    return storyEnemies(stageNumber, difficulty, twoPlayers);
}

stageDefinition::Enemies stageDefinition::stageEnemies() {
    // Survival is tested first and wins if both flags are set.
    Mode mode = JV::isSurvivalMode ? Mode::Survival : JV::isVersusMode ? Mode::Versus : Mode::Story;
    return stageEnemies(mode, JV::stageNumber, JV::selectedDifficulty, JV::is2P);
}
