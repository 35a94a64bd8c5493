/*
 * Checks which enemies a stage creates in story, survival and versus mode. The story table is
 * written out here by hand and compared with both the string-keyed dictionary and storyEnemies,
 * then the scaling by difficulty, player count and repeated stages is checked on single cases.
 * Survival draws its kinds at random, so a scripted random source replaces the host's and makes
 * each crowd predictable. The last test sets the JV globals and lets stageEnemies choose the mode
 * itself.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "game/JV.h"
#include "game/stageDefinition.h"
#include "host/headless/HeadlessHost.h"

namespace {

using Spawn = stageDefinition::Spawn;
using Mode = stageDefinition::Mode;

constexpr int W = JV::Weak, K = JV::Kuroko, B = JV::Big, D = JV::TibiDeku, R = JV::Robo, H = JV::RedHat,
              S = JV::Shield;

// One stage of the story. The number counts from 1 as in the dictionary keys, while storyEnemies
// counts from 0, so callers pass n - 1.
struct Row {
    int n;
    std::vector<Spawn> enemies;  // kind and base count, in table order
};

// The story table as the design fixes it, written out independently of the code.
const std::vector<Row> kTable = {
    {1, {{W, 5}}},   {2, {{W, 10}}},  {3, {{W, 15}}},  {4, {{W, 30}}},  {5, {{W, 45}}},  {6, {{W, 60}}},
    {7, {{B, 5}, {W, 50}}},
    {8, {{K, 10}}},  {9, {{K, 15}}},  {10, {{K, 20}}}, {11, {{K, 25}}}, {12, {{K, 30}}}, {13, {{K, 40}}},
    {14, {{B, 10}, {K, 30}}},
    {15, {{B, 5}}},  {16, {{B, 10}}}, {17, {{B, 15}}}, {18, {{B, 20}}}, {19, {{B, 25}}}, {20, {{B, 30}}},
    {21, {{B, 30}, {R, 5}}},
    {22, {{R, 10}}}, {23, {{R, 15}}}, {24, {{R, 20}}}, {25, {{R, 25}}}, {26, {{R, 35}}}, {27, {{R, 50}}},
    {28, {{B, 20}, {R, 50}}},
    {29, {{H, 20}}}, {30, {{H, 30}}}, {31, {{H, 40}}}, {32, {{H, 50}}}, {33, {{H, 60}}}, {34, {{H, 70}}},
    {35, {{B, 30}, {H, 60}}},
    {36, {{S, 30}}}, {37, {{S, 45}}}, {38, {{S, 60}}}, {39, {{S, 75}}}, {40, {{S, 90}}}, {41, {{S, 105}}},
    {42, {{B, 20}, {S, 105}}},
    {43, {{W, 80}}},
    {44, {{B, 20}, {W, 80}}},
    {45, {{K, 100}}},
    {46, {{R, 35}, {K, 100}}},
    {47, {{B, 70}}},
    {48, {{R, 150}}},
    {49, {{B, 50}, {R, 150}}},
};

TEST(StageTable, DictionaryMatchesEveryRow) {
    ASSERT_EQ(kTable.size(), 49u);
    auto dict = stageDefinition::defineStage();
    int keys = 0;
    for (const Row& row : kTable) {
        SCOPED_TRACE("stage " + std::to_string(row.n));
        const int kinds = static_cast<int>(row.enemies.size());
        ASSERT_TRUE(dict->hasKey("stage" + std::to_string(row.n) + "enemyKindCount"));
        EXPECT_EQ(dict->objectForKey("stage" + std::to_string(row.n) + "enemyKindCount"), kinds);
        ++keys;
        for (int k = 0; k < kinds; ++k) {
            // Stages count from 1 in the keys but enemy slots from 0: the second enemy of stage 7
            // is stage7enemy1, with its number under stage7enemy1count.
            std::string prefix = "stage" + std::to_string(row.n) + "enemy" + std::to_string(k);
            ASSERT_TRUE(dict->hasKey(prefix) && dict->hasKey(prefix + "count"));
            EXPECT_EQ(dict->objectForKey(prefix), row.enemies[k].kind);
            EXPECT_EQ(dict->objectForKey(prefix + "count"), row.enemies[k].count);
            keys += 2;
        }
        // The slot after the last one must be absent, so a row cannot carry an enemy that its kind
        // count hides.
        EXPECT_FALSE(dict->hasKey("stage" + std::to_string(row.n) + "enemy" + std::to_string(kinds)));
    }
    // 49 kind counts plus two keys for each of the 58 enemies: 40 stages have one kind and 9 have
    // two, so 49 + 2 × 58 = 165.
    EXPECT_EQ(keys, 165);
    EXPECT_EQ(dict->count(), 165);  // nothing beyond the rows
    EXPECT_EQ(stageDefinition::countKey(7, 1), "stage7enemy1count");
}

// The kinds a stage lists: each kind, a Big followed by its TibiDeku.
std::vector<int> listedKinds(const std::vector<Spawn>& enemies) {
    std::vector<int> kinds;
    for (const Spawn& e : enemies) {
        kinds.push_back(e.kind);
        // The TibiDeku is listed right after its Big but has no spawn entry or count of its own,
        // so kinds can be longer than spawns.
        if (e.kind == B) kinds.push_back(D);
    }
    return kinds;
}

TEST(StoryEnemies, EveryRowOnNormalCreatesTheBaseCounts) {
    for (const Row& row : kTable) {
        SCOPED_TRACE("stage " + std::to_string(row.n));
        auto e = stageDefinition::storyEnemies(row.n - 1, JV::kDifficultyNormal, false);
        EXPECT_EQ(e.spawns, row.enemies);
        EXPECT_EQ(e.kinds, listedKinds(row.enemies));
    }
}

TEST(StoryEnemies, DifficultyAndPlayersScaleTheCounts) {
    struct Case {
        int stage, difficulty;
        bool twoPlayers;
        std::vector<Spawn> expected;
    };
    // The steps run in a fixed order: the factor for repeated stages, then × 1.5 for two players
    // rounded down, then the difficulty, where a half rounds up. The order shows in the third row,
    // since 5 × 1.5 × 0.5 = 3.75 in one go would not tell the roundings apart. From stage 49 on,
    // the stage modulo 7 picks one of rows 42 to 48, so row 49 is played once.
    const Case cases[] = {
        {0, JV::kDifficultyEasy, false, {{W, 3}}},      // 0.5 × 5 = 2.5, rounded up
        {0, JV::kDifficultyNormal, true, {{W, 7}}},     // 5 × 1.5 = 7.5, rounded down
        {0, JV::kDifficultyEasy, true, {{W, 4}}},       // 7 first, then 0.5 × 7 = 3.5 up
        {0, JV::kDifficultyHard, false, {{W, 10}}},
        {0, JV::kDifficultyLunatic, false, {{W, 15}}},
        {0, JV::kDifficultyPhantasm, false, {{W, 20}}},
        {6, JV::kDifficultyEasy, false, {{B, 3}, {W, 25}}},
        {20, JV::kDifficultyNormal, true, {{B, 45}, {R, 7}}},
        {48, JV::kDifficultyNormal, false, {{B, 50}, {R, 150}}},   // the last row, unscaled
        {49, JV::kDifficultyNormal, false, {{B, 30}, {S, 157}}},   // row 42 again, × 1.5
        {55, JV::kDifficultyNormal, false, {{R, 225}}},            // 55 mod 7 = 6: row 48, × 1.5
        {56, JV::kDifficultyNormal, false, {{B, 60}, {S, 315}}},   // row 42, × 3.0
        {50, JV::kDifficultyEasy, true, {{W, 90}}},                // 80 × 1.5 = 120, × 1.5 = 180, × 0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " difficulty " + std::to_string(c.difficulty));
        EXPECT_EQ(stageDefinition::storyEnemies(c.stage, c.difficulty, c.twoPlayers).spawns, c.expected);
    }
}

// Hands out pool indices in the order a test queued them and checks that the code asks for a
// number from 0 to 5, the six kinds of the survival pool.
class ScriptedRandom : public host::Random {
public:
    std::deque<int> draws;
    void seed(uint64_t) override {}
    float value01() override { return 0.5f; }
    int range(int lo, int hiExcl) override {
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hiExcl, 6);
        // The queue must not be empty here, as front() on an empty deque is undefined. A test has
        // to queue one index for each draw the difficulty makes.
        int v = draws.front();
        draws.pop_front();
        return v;
    }
    float rangeF(float lo, float) override { return lo; }
};

class Survival : public ::testing::Test {
protected:
    void SetUp() override {
        h_.install();
        // Comes after install and swaps only the random source. The host gets a plain pointer, so
        // random_ stays owned by the fixture.
        h_.host().random = &random_;
    }
    // Takes the host away before the fixture's members, which it points to, are destroyed.
    void TearDown() override { host::install(nullptr); }
    // Pool indices: 0 Weak, 1 Kuroko, 2 Big, 3 RedHat, 4 Robo, 5 Shield.
    stageDefinition::Enemies draw(int stage, int difficulty, std::vector<int> poolIndices) {
        random_.draws.assign(poolIndices.begin(), poolIndices.end());
        auto e = stageDefinition::survivalEnemies(stage, difficulty);
        // Left-over indices mean that the code drew fewer kinds than the test expected.
        EXPECT_TRUE(random_.draws.empty());
        return e;
    }
    host::HeadlessHost h_{host::HeadlessHost::Options{}};
    ScriptedRandom random_;
};

TEST_F(Survival, CrowdSplitsOverTheDrawsWithKindRules) {
    // Stage 0 on Phantasm: 4 × 5 = 20 over three draws, 6 each.
    auto e = draw(0, JV::kDifficultyPhantasm, {2, 5, 3});
    // 20 / 3 gives 6 for each draw and the remainder of 2 is dropped. A Big or a Shield then
    // halves its share to 3 and a RedHat takes a third, 2.
    EXPECT_EQ(e.spawns, (std::vector<Spawn>{{B, 3}, {S, 3}, {H, 2}}));
    EXPECT_EQ(e.kinds, (std::vector<int>{B, D, S, H}));

    e = draw(0, JV::kDifficultyPhantasm, {0, 1, 4});
    EXPECT_EQ(e.spawns, (std::vector<Spawn>{{W, 6}, {K, 6}, {R, 6}}));

    // Stage 9 on Hard: 2 × (15 + 15) = 60 over two draws.
    e = draw(9, JV::kDifficultyHard, {0, 0});
    EXPECT_EQ(e.spawns, (std::vector<Spawn>{{W, 30}, {W, 30}}));
    EXPECT_EQ(e.kinds, (std::vector<int>{W, W}));  // a kind drawn twice is listed twice

    // Stage 13 on Normal: 40 + 15 = 55, one draw; a Big halves it rounding down.
    e = draw(13, JV::kDifficultyNormal, {2});
    EXPECT_EQ(e.spawns, (std::vector<Spawn>{{B, 27}}));

    // Stage 0 on Easy: int(2.5) = 2; a RedHat of 2 creates none but is listed.
    e = draw(0, JV::kDifficultyEasy, {3});
    EXPECT_EQ(e.spawns, (std::vector<Spawn>{{H, 0}}));
    EXPECT_EQ(e.kinds, (std::vector<int>{H}));
    EXPECT_EQ(e.total(), 0);

    // Stage 1 on Lunatic: 3 × 10 = 30, two draws of 15.
    e = draw(1, JV::kDifficultyLunatic, {5, 2});
    // Both kinds halve their 15, and both round down to 7.
    EXPECT_EQ(e.spawns, (std::vector<Spawn>{{S, 7}, {B, 7}}));
}

TEST_F(Survival, SameSeedSameCrowd) {
    host::HeadlessHost::Options o;
    o.seed = 1234;
    auto roll = [&] {
        // A fresh host for each roll starts the random sequence at the seed again. It also
        // replaces the scripted source that SetUp installed.
        host::HeadlessHost h(o);
        h.install();
        std::vector<std::vector<Spawn>> crowds;
        // Phantasm draws three kinds a stage, so 20 stages give the 60 draws used below.
        for (int s = 0; s < 20; ++s)
            crowds.push_back(stageDefinition::survivalEnemies(s, JV::kDifficultyPhantasm).spawns);
        return crowds;
    };
    auto a = roll();
    EXPECT_EQ(a, roll());
    // Across 60 draws every kind of the pool comes up.
    std::set<int> seen;
    for (const auto& c : a)
        for (const Spawn& sp : c) seen.insert(sp.kind);
    EXPECT_EQ(seen, (std::set<int>{W, K, B, H, R, S}));
}

TEST_F(Survival, ModeComesFromTheGameState) {
    JV::stageNumber = 0;
    JV::selectedDifficulty = JV::kDifficultyEasy;
    JV::is2P = false;
    JV::isSurvivalMode = JV::isVersusMode = false;
    EXPECT_EQ(stageDefinition::stageEnemies().spawns, (std::vector<Spawn>{{W, 3}}));

    JV::isVersusMode = true;
    auto versus = stageDefinition::stageEnemies();
    EXPECT_EQ(versus.spawns, (std::vector<Spawn>{{JV::Ball, 1}}));
    EXPECT_EQ(versus.kinds, (std::vector<int>{JV::Ball}));

    JV::isVersusMode = false;
    JV::isSurvivalMode = true;
    // Index 4 is Robo. Survival cuts 0.5 × 5 = 2.5 down to 2, where the story case above rounds
    // the same number up to 3.
    random_.draws = {4};
    EXPECT_EQ(stageDefinition::stageEnemies().spawns, (std::vector<Spawn>{{R, 2}}));

    // The JV globals outlive the test, so the mode and the difficulty are put back for whatever
    // runs next.
    JV::isSurvivalMode = false;
    JV::selectedDifficulty = JV::kDifficultyNormal;
}

}  // namespace
