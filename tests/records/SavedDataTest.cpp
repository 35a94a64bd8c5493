/*
 * Checks how records are saved to the host's store and loaded again. Tests either set the JV
 * statics and save them, or plant raw keys in the store, then call relaunch() and compare what was
 * loaded. The store is the only thing meant to carry values across a relaunch, since JV is reset
 * and the client is made anew. A load takes values only if the version key is there, which is why
 * tests that plant keys set it first. The rest covers the parts underneath: table insertion, the
 * dictionary texts, the typed reader and the snapshot of a running game.
 */
#include <map>
#include <set>

#include "RecordsFixture.h"
#include "records/SavedData.h"

namespace {

using records_test::RecordsTest;
using Table = std::array<int, 5>;

// A store that remembers which keys were read and whether each write landed
// inside a begin/commit pair.
class RecordingStore : public host::MemoryStore {
public:
    // Only int and string access is recorded; the key is noted first and the call then goes on to
    // MemoryStore, so the store behaves as usual.
    int getInt(const std::string& key, int def) const override {
        reads.insert(key);
        return MemoryStore::getInt(key, def);
    }
    std::string getString(const std::string& key, const std::string& def) const override {
        reads.insert(key);
        return MemoryStore::getString(key, def);
    }
    // The flag is copied at the moment of the write, so a write before beginSave or after
    // commitSave stays marked as outside.
    void setInt(const std::string& key, int v) override {
        writes.push_back({key, inSave});
        MemoryStore::setInt(key, v);
    }
    void setString(const std::string& key, const std::string& v) override {
        writes.push_back({key, inSave});
        MemoryStore::setString(key, v);
    }
    void beginSave() override {
        ++begins;
        inSave = true;
    }
    void commitSave() override { inSave = false; }

    // Mutable because the getters that fill it are const.
    mutable std::set<std::string> reads;
    // A vector and not a set, so a key written twice counts twice in the totals that the tests
    // check.
    std::vector<std::pair<std::string, bool>> writes;
    bool inSave = false;
    int begins = 0;
};

class SavedDataTest : public RecordsTest {
protected:
    // A table is stored as five int keys made of its name and an index, such as hiscore0 to
    // hiscore4.
    void putTable(const std::string& name, const Table& t) {
        for (int i = 0; i < 5; ++i) store().setInt(name + std::to_string(i), t[size_t(i)]);
    }
    // A fresh process: the launch resets JV and makes the client before loading.
    void relaunch(bool resume = true) {
        // The order matters: loading puts the stored progress into the records of the client, so
        // the client must exist by then, and resetting JV after the load would wipe what was
        // loaded. The store itself is left as it is.
        JV::initScores();
        JV::gameCenter = nullptr;
        startClient();
        records::loadDataWithResumeTemporaryScore(resume);
    }
};

TEST_F(SavedDataTest, FirstLaunchReadsOnlyTheVersionAndKeepsTheDefaults) {
    RecordingStore rec;
    host_.setStore(&rec);
    // Keys without a version are not a save of this program.
    rec.MemoryStore::setInt("hiscore0", 500);
    // The qualified calls go past the overrides, so these planted keys do not show up among the
    // recorded writes.
    rec.MemoryStore::setInt("maxCombo", 7);
    rec.MemoryStore::setString("achievements", "AC_Novice_Rescue:AC_Novice_Rescue/100");
    startClient();

    records::loadDataWithResumeTemporaryScore(true);

    // Planted keys such as hiscore0 are not even read: the load ends once the version is found
    // missing. Making the client reads nothing from the store either.
    EXPECT_EQ(rec.reads, std::set<std::string>{"version"});
    EXPECT_EQ(JV::hiscore, Table{});
    EXPECT_EQ(JV::maxCombo, -1);
    EXPECT_EQ(JV::secretItems, (std::array<int, 10>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(JV::selectedWeapon, (std::array<int, 2>{JV::kItemMono, JV::kItemMono}));
    EXPECT_EQ(JV::selectedDifficulty, JV::kDifficultyNormal);
    EXPECT_EQ(jvGameCenter::getAchivementForIdentifer(JV::NOVICE_RESCUE)->percentComplete, 0);
    EXPECT_EQ(jvGameCenter::unreportedScores->count(), 0);
    EXPECT_EQ(jvGameCenter::unreportedAchievements->count(), 0);
    // rec is a local and is destroyed before host_, so the host must let go of it first.
    host_.setStore(nullptr);
}

TEST_F(SavedDataTest, RunKilledAfterItsThirdClearEntersItsScoreOnceAtTheNextLaunch) {
    startClient();
    JV::hiscore = {9000, 5400, 3000, 0, 0};
    records::saveDataWithTemporaryExit(true);

    // Three cleared stages, each saving the run's score so far.
    for (int stage = 0; stage < 3; ++stage) {
        // The temporary score is saved as 1000, 2000 and 3000 under the same key, so only the 3000
        // of the last save is left for the next launch.
        JV::score += 1000;
        JV::tempScore = JV::score;
        records::saveDataWithTemporaryExit(true);
    }
    // The process dies here; the next launch rescues the score, below the equal entry.
    relaunch();
    EXPECT_EQ(JV::hiscore, (Table{9000, 5400, 3000, 3000, 0}));

    // That process ends its next play normally: the totals clear the temporary score.
    JV::tempScore = 0;
    records::saveDataWithTemporaryExit(true);
    relaunch();
    EXPECT_EQ(JV::hiscore, (Table{9000, 5400, 3000, 3000, 0}));
}

TEST_F(SavedDataTest, TemporaryValuesEnterTheirTablesOnlyWhenResumingAndAboveAnEntry) {
    // Each row plants a table and one temporary value, then gives the table expected after the
    // load. 700 goes between 900 and 600, while 5 and 6 do not rise above the last entry of 6 and
    // leave the table as it was. With resume false even 700 is ignored.
    struct Case {
        const char* key;
        int value;
        bool resume;
        Table* table;
        Table before, after;
    } cases[] = {
        {"tempScore", 700, true, &JV::hiscore, {900, 600, 0, 0, 0}, {900, 700, 600, 0, 0}},
        {"tempScore", 0, true, &JV::hiscore, {900, 600, 0, 0, 0}, {900, 600, 0, 0, 0}},
        {"tempScore", 5, true, &JV::hiscore, {9, 8, 7, 6, 6}, {9, 8, 7, 6, 6}},
        {"tempScore", 6, true, &JV::hiscore, {9, 8, 7, 6, 6}, {9, 8, 7, 6, 6}},
        {"tempScore", 700, false, &JV::hiscore, {900, 600, 0, 0, 0}, {900, 600, 0, 0, 0}},
        {"tempScore2P", 50, true, &JV::hiscore2P, {40, 0, 0, 0, 0}, {50, 40, 0, 0, 0}},
        {"tempSurvivaledScenes", 12, true, &JV::survivaledScenes, {20, 10, 0, 0, 0}, {20, 12, 10, 0, 0}},
        {"tempSurvivaledScenes2P", 3, true, &JV::survivaledScenes2P, {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value) + (c.resume ? " resume" : ""));
        // Empties the store so that a temporary value of one row cannot enter a table in the next.
        store().deleteAll();
        store().setInt("version", 3);
        // Finds the stored name of a table from the address of the JV static, because the row
        // names only the temporary key.
        const std::map<Table*, std::string> names{{&JV::hiscore, "hiscore"},
                                                  {&JV::hiscore2P, "hiscore2P"},
                                                  {&JV::survivaledScenes, "survivaledScenes"},
                                                  {&JV::survivaledScenes2P, "survivaledScenes2P"}};
        putTable(names.at(c.table), c.before);
        store().setInt(c.key, c.value);
        relaunch(c.resume);
        // relaunch() has reset JV, so the table seen here comes from the store plus the temporary
        // value.
        EXPECT_EQ(*c.table, c.after);
    }
}

TEST_F(SavedDataTest, TableInsertion) {
    struct Case {
        int number;
        Table before, after;
        // The expected return value: true only if the number is above the old first entry. 9001
        // over 9000 gives true; 9000 gives false, as it lands second. A 1 in an empty table gives
        // true, but a 0 does not enter at all.
        bool first;
    } cases[] = {
        {5400, {9000, 5400, 3000, 0, 0}, {9000, 5400, 5400, 3000, 0}, false},  // equal goes below
        {9001, {9000, 5400, 3000, 0, 0}, {9001, 9000, 5400, 3000, 0}, true},
        {9000, {9000, 5400, 3000, 0, 0}, {9000, 9000, 5400, 3000, 0}, false},
        {1, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}, false},  // not above the fifth
        {2, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 2}, false},  // the fifth falls out
        {0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, false},
        {1, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        JV::hiscore = c.before;
        // Cleared so that the check below can show that an insertion for one player leaves the 2P
        // table alone.
        JV::hiscore2P = {};
        EXPECT_EQ(records::addHiScore(c.number, false), c.first);
        EXPECT_EQ(JV::hiscore, c.after);
        EXPECT_EQ(JV::hiscore2P, Table{});

        // Runs the same row through the other function with the 2P flag set, so both share one
        // rule for equal, first and rejected numbers.
        JV::survivaledScenes2P = c.before;
        EXPECT_EQ(records::addSurvivaledStage(c.number, true), c.first);
        EXPECT_EQ(JV::survivaledScenes2P, c.after);
    }
}

TEST_F(SavedDataTest, AllWeaponsNeitherReadsNorChangesTheStoredFindsButSavesThemAllFound) {
    store().setInt("version", 3);
    for (int i = 0; i < 10; ++i) store().setInt("secretItems" + std::to_string(i), i == 0 || i == 3 ? 2 : 0);
    // Must be set before relaunch(), because the load looks at it. The fixture switches it off
    // again after the test.
    JV::_ALL_WEAPON_ = true;
    relaunch();
    EXPECT_EQ(JV::secretItems, (std::array<int, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // The load shows every item as 1 but leaves the stored 2 and 0 untouched; it is the save
    // further down that replaces both with 1.
    EXPECT_EQ(store().getInt("secretItems3", -1), 2);
    EXPECT_EQ(store().getInt("secretItems1", -1), 0);

    records::saveDataWithTemporaryExit(true);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(store().getInt("secretItems" + std::to_string(i), -1), 1) << i;
}

TEST_F(SavedDataTest, SaveRightAfterLoadWritesBackTheSameValues) {
    startClient();
    // The tables are in falling order and the values within range, so the sorting and clamping of
    // a load have nothing to change and the stored values can be compared as they are.
    JV::hiscore = {900, 800, 700, 600, 500};
    JV::hiscore2P = {90, 80, 0, 0, 0};
    JV::survivaledScenes = {12, 5, 0, 0, 0};
    JV::survivaledScenes2P = {3, 0, 0, 0, 0};
    JV::tempScore = 44;
    JV::tempSurvivaledScenes = 4;
    JV::rescuedCount = 6;
    JV::maxCombo = 0;
    JV::beatEnemies = {1, 2, 3, 4, 5, 6, 7, 8};
    JV::fruitsCount = {7, 6, 5, 4, 3, 2, 1};
    JV::secretItems = {1, 0, 2, 0, 1, 0, 0, 0, 3, 0};
    JV::selectedWeapon = {JV::kItemTwin, JV::kItemPower};
    JV::gameOverCount = 11;
    JV::selectedDifficulty = JV::kDifficultyPhantasm;
    // 1100 / 60 has no exact double, so this value shows whether the text keeps enough digits,
    // 18.333333333333332, to read back unchanged.
    jvGameCenter::getAchivementForIdentifer(JV::WEAPON_MASTER)->percentComplete = 100.0 * 11 / 60;
    jvGameCenter::getAchivementForIdentifer(JV::NOVICE_RESCUE)->percentComplete = 100;
    // Asking for an identifier the asset does not list still yields a record, and its progress has
    // to survive the round trip too.
    jvGameCenter::getAchivementForIdentifer("AC_Unknown_To_The_Asset")->percentComplete = 0.2;
    records::saveDataWithTemporaryExit(true);
    // const auto makes a copy, so the second save cannot alter what it is compared with.
    const auto saved = store().values();

    // Neither step may touch the temporary keys: loading without resume keeps 44 out of the table,
    // and saving without the temporary exit leaves the stored 44 in place.
    relaunch(false);
    records::saveDataWithTemporaryExit(false);

    EXPECT_EQ(store().values(), saved);
    const std::string text = store().getString("achievements", "");
    EXPECT_NE(text.find("AC_Weapon_Master:AC_Weapon_Master/18.333333333333332"), std::string::npos) << text;
    EXPECT_NE(text.find("AC_Novice_Rescue:AC_Novice_Rescue/100,"), std::string::npos) << text;
    EXPECT_TRUE(logged("save achievements: " + text));
}

// Each of the three values is judged on its own: in the third row both weapons fall back to Mono
// while the Easy difficulty is kept.
TEST_F(SavedDataTest, DamagedWeaponOrDifficultyFallsBackToTheFirstRunChoice) {
    struct Case {
        int weapon, weapon2P, difficulty;
        int expectWeapon, expectWeapon2P, expectDifficulty;
    } cases[] = {
        {JV::kItemTackle, JV::kItemTwin, JV::kDifficultyPhantasm, JV::kItemTackle, JV::kItemTwin,
         JV::kDifficultyPhantasm},
        {0, 11, -1, JV::kItemMono, JV::kItemMono, JV::kDifficultyNormal},
        // Power-ups are no weapons (an older build saved SPEED after its sixtieth game over).
        {JV::kItemSpeed, JV::kItemCharger, JV::kDifficultyEasy, JV::kItemMono, JV::kItemMono,
         JV::kDifficultyEasy},
        {-7, 1000, 5, JV::kItemMono, JV::kItemMono, JV::kDifficultyNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        store().setInt("version", 3);
        store().setInt("selectedWeapon", c.weapon);
        store().setInt("selectedWeapon2P", c.weapon2P);
        store().setInt("selectedDifficulty", c.difficulty);
        relaunch();
        EXPECT_EQ(JV::selectedWeapon, (std::array<int, 2>{c.expectWeapon, c.expectWeapon2P}));
        EXPECT_EQ(JV::selectedDifficulty, c.expectDifficulty);
    }
}

TEST_F(SavedDataTest, StoredNumbersAreClampedToWhatTheGameCanProduce) {
    // The minimum is written as a difference because 2147483648 does not fit an int literal.
    constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
    store().setInt("version", 3);
    // Clamping turns this into 0, M, 0, 300, M, with M as kRecordMax, and sorting then gives M, M,
    // 300, 0, 0.
    const int tables[5] = {kMin, kMax, -5, 300, kMax - 1};
    for (int i = 0; i < 5; ++i) {
        for (const char* t : {"hiscore", "hiscore2P", "survivaledScenes", "survivaledScenes2P"})
            store().setInt(t + std::to_string(i), tables[i]);
    }
    // Clamped to M as well, and above the 300 in hiscore, so it enters there as a third M and
    // pushes out one of the zeros. The other tables have no temporary value here.
    store().setInt("tempScore", kMax);
    store().setInt("rescuedCount", kMax);
    store().setInt("gameOverCount", kMax);
    // The floor of maxCombo is -1, its value on a first launch, and not 0 as for the other
    // counters.
    store().setInt("maxCombo", kMin);
    for (int i = 0; i < 8; ++i) store().setInt("beatEnemies" + std::to_string(i), i % 2 ? kMax : kMin);
    for (int i = 0; i < 7; ++i) store().setInt("fruitsCount" + std::to_string(i), kMax);
    for (int i = 0; i < 10; ++i) store().setInt("secretItems" + std::to_string(i), i % 2 ? kMax : -1);
    // Progress is held between 0 and 100 when loaded: 1e300 becomes 100, -40 becomes 0, and nan,
    // which fits no range, becomes 0.
    store().setString("achievements",
                      "AC_Biologist:AC_Biologist/1e300,AC_Fruits_Lover:AC_Fruits_Lover/-40,"
                      "AC_Car_Battery:AC_Car_Battery/nan");
    relaunch();

    const int M = JV::kRecordMax;
    using Table = std::array<int, 5>;
    // In range, and in order as the game keeps its tables.
    for (const Table* t : {&JV::hiscore2P, &JV::survivaledScenes, &JV::survivaledScenes2P})
        EXPECT_EQ(*t, (Table{M, M, 300, 0, 0}));
    EXPECT_EQ(JV::hiscore, (Table{M, M, M, 300, 0}));  // with the unfinished run's score
    EXPECT_EQ(JV::rescuedCount, M);
    EXPECT_EQ(JV::gameOverCount, M);
    EXPECT_EQ(JV::maxCombo, -1);
    EXPECT_EQ(JV::beatEnemies, (std::array<int, 8>{0, M, 0, M, 0, M, 0, M}));
    EXPECT_EQ(JV::fruitsCount, (std::array<int, 7>{M, M, M, M, M, M, M}));
    EXPECT_EQ(JV::secretItems, (std::array<int, 10>{0, M, 0, M, 0, M, 0, M, 0, M}));
    EXPECT_EQ(jvGameCenter::getAchivementForIdentifer("AC_Biologist")->percentComplete, 100);
    EXPECT_EQ(jvGameCenter::getAchivementForIdentifer("AC_Fruits_Lover")->percentComplete, 0);
    EXPECT_EQ(jvGameCenter::getAchivementForIdentifer("AC_Car_Battery")->percentComplete, 0);

    // Counters at the top stay there.
    JV::countUp(JV::rescuedCount);
    JV::countUp(JV::gameOverCount);
    EXPECT_EQ(JV::rescuedCount, M);
    EXPECT_EQ(JV::gameOverCount, M);
}

TEST_F(SavedDataTest, EveryWriteOfASaveLandsInOneAtomicSave) {
    RecordingStore rec;
    host_.setStore(&rec);
    startClient();
    records::saveDataWithTemporaryExit(true);
    EXPECT_EQ(rec.begins, 1);
    EXPECT_FALSE(rec.inSave);
    // The count is made up of 20 entries of the four tables, 25 for enemies, fruits and finds, 7
    // single numbers including the version, 3 dictionary texts and the 2 temporary keys. A new
    // saved field changes this number and the 55 below.
    EXPECT_EQ(rec.writes.size(), 57u);
    for (const auto& [key, inSave] : rec.writes) EXPECT_TRUE(inSave) << key;

    // Without the temporary exit the two temporary keys are left alone.
    rec.writes.clear();
    records::saveDataWithTemporaryExit(false);
    EXPECT_EQ(rec.writes.size(), 55u);
    for (const auto& w : rec.writes) EXPECT_TRUE(w.first != "tempScore" && w.first != "tempSurvivaledScenes");
    host_.setStore(nullptr);
}

TEST_F(SavedDataTest, StoredProgressGoesIntoTheLiveRecordsAndPendingReportsAreResent) {
    startClient();
    store().setInt("version", 3);
    store().setString("achievements", "AC_Biologist:AC_Biologist/37.5,AC_Novice_Rescue:AC_Novice_Rescue/100");
    store().setString("unreportedScores", "LB_Scores:LB_Scores/123400");
    // Static Electricity appears only among the pending reports, so the 100 percent checked at the
    // end can come only from the resending.
    store().setString("unreportedAchievements", "AC_Static_Electricity:AC_Static_Electricity/100");
    records::loadDataWithResumeTemporaryScore(true);

    Ref<GKAchievement> bio = jvGameCenter::getAchivementForIdentifer(JV::BIOLOGIST);
    EXPECT_EQ(bio->percentComplete, 37.5);
    EXPECT_EQ(bio->title, "BIOLOGIST");  // the texts stay those of the asset
    EXPECT_TRUE(bio->hidden);
    EXPECT_EQ(jvGameCenter::getAchivementForIdentifer(JV::NOVICE_RESCUE)->percentComplete, 100);
    // Counts the two entries of the achievements text; the pending one is not included.
    EXPECT_TRUE(logged("load achievements: 2"));
    // The service takes the pending reports at once; the progress stays.
    EXPECT_EQ(jvGameCenter::unreportedScores->count(), 0);
    EXPECT_EQ(jvGameCenter::unreportedAchievements->count(), 0);
    EXPECT_EQ(jvGameCenter::getAchivementForIdentifer(JV::STATIC_ELECTRICITY)->percentComplete, 100);
}

TEST_F(SavedDataTest, DictionaryTextsReadBackToTheSameDictionaries) {
    // The entries stand in the order of their keys, the order in which the dictionary is written
    // out, because the comparison is on the exact text.
    const std::string achievements =
        "AC_Biologist:AC_Biologist/37.5,AC_Novice_Rescue:AC_Novice_Rescue/100,"
        "AC_Weapon_Master:AC_Weapon_Master/16.666666666666668,AC_Z:AC_Z/0.2";
    EXPECT_EQ(records::dictionaryText(*records::readAchievementDictionary(achievements)), achievements);
    // 9223372036854775807 is the largest int64_t, so a detour through a double would change it.
    const std::string scores = "LB_Max_Combo:LB_Max_Combo/-1,LB_Scores:LB_Scores/9223372036854775807";
    EXPECT_EQ(records::dictionaryText(*records::readScoreDictionary(scores)), scores);
    EXPECT_EQ(records::dictionaryText(*records::readScoreDictionary("")), "");
}

TEST_F(SavedDataTest, MalformedDictionaryPiecesAreSkipped) {
    // A piece needs a key, a colon and an identifier with exactly one slash before the value;
    // otherwise it is skipped, as a:a and a:a/1/2 are. If only the number is bad, the entry stays
    // with 0. The entries are listed by key, not by identifier, so :x/3 lands under an empty key.
    // -2.5 stays as it is, since the reader does not clamp; that happens at the load.
    struct Case {
        const char* text;
        std::map<std::string, double> entries;
    } cases[] = {
        {"", {}},
        {",,,", {}},
        {"AC_Biologist", {}},
        {"AC_Biologist,AC_Novice_Rescue:AC_Novice_Rescue/100", {{"AC_Novice_Rescue", 100}}},
        {"a:a", {}},
        {"a:a/1/2", {}},
        {"a:", {}},
        {"a:a/x", {{"a", 0}}},
        {"a:a/", {{"a", 0}}},
        {"a:a/nan,b:b/inf,c:c/1e999", {{"a", 0}, {"b", 0}, {"c", 0}}},
        {"a:a/1,a:a/2", {{"a", 1}}},  // a key already present
        {"a:a/5:junk", {{"a", 5}}},
        {":x/3", {{"", 3}}},
        {"a:a/1e1,b:b/-2.5", {{"a", 10}, {"b", -2.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<GKAchievementDictionary> dic = records::readAchievementDictionary(c.text);
        std::map<std::string, double> got;
        for (const auto& [key, ac] : dic->dic()) got[key] = ac->percentComplete;
        EXPECT_EQ(got, c.entries);
    }

    // Four entries come from five pieces, as the lone e is skipped. Scores must be whole numbers
    // that fit 64 bits: 1.5 becomes 0 and not 1, while a plus sign is accepted.
    Ref<GKScoreDictionary> scores =
        records::readScoreDictionary("a:a/99999999999999999999,b:b/-12,c:c/1.5,d:d/+7,e");
    ASSERT_EQ(scores->count(), 4);
    EXPECT_EQ(scores->objectForKey("a")->score, 0);  // out of range
    EXPECT_EQ(scores->objectForKey("b")->score, -12);
    EXPECT_EQ(scores->objectForKey("c")->score, 0);
    EXPECT_EQ(scores->objectForKey("d")->score, 7);
}

TEST_F(SavedDataTest, TypedReader) {
    store().setString("t", "TRUE");
    store().setString("f", "fAlSe");
    store().setString("one", "1");
    // Kept as text because setInt takes an int, which is too small for this value.
    store().setString("big", "-9000000000");
    store().setString("junk", "12a");
    store().setString("list", "1,,3");
    store().setString("floats", "0.5,x,-2");
    store().setString("bools", "true,no");
    store().setInt("int", -5);
    store().setFloat("float", 2.5f);

    EXPECT_TRUE(records::GetPrefs<bool>("t", 0));
    EXPECT_FALSE(records::GetPrefs<bool>("f", 0));
    // Only the word true in any mix of cases counts as true; a 1 does not.
    EXPECT_FALSE(records::GetPrefs<bool>("one", 0));
    EXPECT_EQ(records::GetPrefs<int64_t>("big", 0), -9000000000LL);
    // The whole text has to be a number: 12a gives 0, not 12.
    EXPECT_EQ(records::GetPrefs<int64_t>("junk", 0), 0);
    EXPECT_EQ(records::GetPrefs<int32_t>("int", 0), -5);
    EXPECT_EQ(records::GetPrefs<int32_t>("missing", 0), 0);
    EXPECT_EQ(records::GetPrefs<float>("float", 0), 2.5f);
    EXPECT_EQ(records::GetPrefs<std::string>("junk", 0), "12a");
    EXPECT_EQ(records::GetPrefs<std::string>("missing", 0), "");

    // For lists the second argument is a minimum length: 5 pads the three values with zeros, while
    // 2 cuts nothing off. A gap between commas gives a 0 in its place.
    EXPECT_EQ(records::GetPrefs<std::vector<int32_t>>("list", 5), (std::vector<int32_t>{1, 0, 3, 0, 0}));
    EXPECT_EQ(records::GetPrefs<std::vector<int32_t>>("list", 2), (std::vector<int32_t>{1, 0, 3}));
    // A missing key reads as one empty piece, so the list has a single 0 and is not empty.
    EXPECT_EQ(records::GetPrefs<std::vector<int64_t>>("missing", 0), (std::vector<int64_t>{0}));
    EXPECT_EQ(records::GetPrefs<std::vector<float>>("floats", 0), (std::vector<float>{0.5f, 0, -2}));
    EXPECT_EQ(records::GetPrefs<std::vector<bool>>("bools", 3), (std::vector<bool>{true, false, false}));
    // The key exists and holds text, but for an object type the reader gives null.
    EXPECT_EQ(records::GetPrefs<Ref<NSObject>>("t", 0), nullptr);
}

TEST_F(SavedDataTest, InPlaySnapshotAndItsMarker) {
    // Out of play, the snapshot writes nothing at all, not even a marker of 0.
    JV::isInPlay = false;
    records::writeInPlaySnapshot();
    EXPECT_TRUE(store().values().empty());

    JV::isInPlay = true;
    JV::score = 1234;
    JV::stageNumber = 6;
    JV::is2P = true;
    JV::isSurvivalMode = true;
    JV::currentLife = {2, 1};
    JV::maxComboCurrent = 8;
    // The last index of several arrays is used, so a loop that ends one short would be noticed in
    // the keys below.
    JV::beatEnemies[7] = 3;
    JV::beatEnemiesPre[7] = 1;
    JV::fruitsCountPre[6] = 4;
    JV::secretItems[9] = 2;
    records::writeInPlaySnapshot();
    // 10 single values, then the current and the Pre copies of 8 enemies, 7 fruits and 10 finds:
    // 10 + 2 * 25 = 60 keys.
    EXPECT_EQ(store().values().size(), 10u + 2 * (8 + 7 + 10));
    const std::map<std::string, int> expected{
        {"inGame_isInPlay", 1},     {"inGame_score", 1234},        {"inGame_stageNumber", 6},
        {"inGame_is2P", 1},         {"inGame_isVersusMode", 0},    {"inGame_isSurvivalMode", 1},
        {"inGame_currentLife0", 2}, {"inGame_currentLife1", 1},    {"inGame_maxComboCurrent", 8},
        {"inGame_beatEnemies7", 3}, {"inGame_beatEnemiesPre7", 1}, {"inGame_fruitsCountPre6", 4},
        {"inGame_secretItems9", 2}, {"inGame_secretItemsPre0", 1},
    };
    // The default of -100 equals no expected value, so a missing key fails even where 0 is
    // expected, as for inGame_isVersusMode.
    for (const auto& [key, v] : expected) EXPECT_EQ(store().getInt(key, -100), v) << key;

    // Set to false so that the true seen after the call can come only from the stored marker.
    JV::isInPlay = false;
    EXPECT_TRUE(records::readAndClearInPlayMarker());
    EXPECT_TRUE(JV::isInPlay);
    EXPECT_EQ(store().getInt("inGame_isInPlay", -1), 0);
    // The first read left 0 in the store, so the marker is reported once only, and the second read
    // also sets JV::isInPlay back to false.
    EXPECT_FALSE(records::readAndClearInPlayMarker());
    EXPECT_FALSE(JV::isInPlay);
    JV::isInPlay = false;
}

}  // namespace
