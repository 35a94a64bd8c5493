/*
 * Moves the game's records, settings and achievement progress between the JV and jvGameCenter
 * globals and the host's key-value store. Numbers sit under one key each, arrays under a name plus
 * index, and dictionaries as a single text of key:record pieces joined by commas. Loading clamps
 * or replaces what the game could not have written, while saving writes the globals as they stand,
 * so the load has to come before the first save or stored records are overwritten by first-run
 * values. A second group of keys, starting with inGame_, holds a snapshot of a play in progress,
 * and its marker is consumed when read.
 */
#include "records/SavedData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "foundation/NSLog.h"
#include "game/JV.h"
#include "host/Host.h"
#include "records/PrefsText.h"

namespace records {

namespace {

// The host must have its store set before anything here runs, as the pointer is followed
// unchecked. It is looked up afresh on each call, so a changed host is picked up.
host::KeyValueStore& store() { return *host::current().store; }

// A stored number as the game could have written it: damage or another
// program's values must not reach screens and sums as they stand.
int record(host::KeyValueStore& st, const std::string& key, int lowest = 0) {
    // A missing key reads as 0 and then passes through the same clamp, so with the default floor a
    // stored -7 also comes back as 0.
    return std::clamp(st.getInt(key, 0), lowest, JV::kRecordMax);
}

// Element i lives under name + i, so "hiscore" fills its first slot from "hiscore0". Elements
// missing from the store become 0 and do not keep what the array held before.
template <size_t N>
void readArray(host::KeyValueStore& st, const std::string& name, std::array<int, N>& a) {
    for (size_t i = 0; i < N; ++i) a[i] = record(st, name + std::to_string(i));
}

// A top-five table, highest first as insertion keeps it.
template <size_t N>
void readTable(host::KeyValueStore& st, const std::string& name, std::array<int, N>& a) {
    readArray(st, name, a);
    // insertInto() finds its place by the first smaller entry, which is right only in a descending
    // table, so a store with its entries out of order is put right here.
    std::sort(a.begin(), a.end(), std::greater<int>());
}

// Limits every progress value to 0..100 in place, through the shared records. Each entry must be
// non-null; readDictionary() ensures that by dropping records that do not parse.
template <class Dictionary>
void clampProgress(Dictionary& dic) {
    for (const auto& [key, achievement] : dic.dic()) {
        double& p = achievement->percentComplete;
        // NaN needs its own test: it compares false with both limits, so std::clamp would hand it
        // back unchanged.
        p = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 100.0);
    }
}

template <size_t N>
void writeArray(host::KeyValueStore& st, const std::string& name, const std::array<int, N>& a) {
    for (size_t i = 0; i < N; ++i) st.setInt(name + std::to_string(i), a[i]);
}

// Puts number before the first smaller entry and drops the last one. With 50,40,30,20,10 and 35
// the test first holds at i = 2, the tail shifts, and the table becomes 50,40,35,30,20. The answer
// is true only for a new first place, so here it is false although the table changed. An equal
// number goes below its equals, and one that merely ties the last entry is not entered.
template <size_t N>
bool insertInto(std::array<int, N>& table, int number) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i] < number) {
            // Source and target overlap with the target to the right, so the move has to run from
            // the back; a forward move would copy one entry over the rest. For the last slot the
            // range is empty and the entry is just replaced.
            std::move_backward(table.begin() + i, table.end() - 1, table.end());
            table[i] = number;
            return i == 0;
        }
    }
    return false;
}

// Calls f(piece) for every piece of text between ",".
template <class F>
void forEachPiece(std::string_view text, F&& f) {
    // There is always one piece more than there are commas: "a,,b" gives "a", "" and "b", a
    // trailing comma gives a last empty piece, and an empty text gives one empty piece. Callers
    // must cope with empty pieces.
    size_t pos = 0;
    while (true) {
        size_t comma = text.find(',', pos);
        f(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
        if (comma == std::string_view::npos) return;
        pos = comma + 1;
    }
}

// Builds a dictionary from "key:record,key:record". Pieces without a colon are skipped, which also
// makes an empty text an empty dictionary. The result is never null, so callers may use it
// unchecked.
template <class Record>
Ref<NSMutableDictionary<Ref<Record>>> readDictionary(const std::string& text) {
    auto dic = makeRef<NSMutableDictionary<Ref<Record>>>();
    forEachPiece(text, [&](std::string_view piece) {
        size_t colon = piece.find(':');
        if (colon == std::string_view::npos) return;
        // Past a second ":" the piece is ignored.
        size_t end = piece.find(':', colon + 1);
        std::string key(piece.substr(0, colon));
        // The length is counted from after the first colon: in "ab:12:x" the colons are at 2 and
        // 5, so 5 - 2 - 1 = 2 characters, "12", are taken.
        std::string recordText(piece.substr(
            colon + 1, end == std::string_view::npos ? std::string_view::npos : end - colon - 1));
        Ref<Record> record = Record::MakeFromString(recordText);
        // Of pieces with the same key the first that parses wins; a damaged one does not block a
        // good one after it.
        if (!record || dic->dic().count(key)) return;
        dic->setObject(record, key);
    });
    return dic;
}

// The inverse of readDictionary(). Nothing is escaped, so neither keys nor record texts may
// contain a comma or a colon, or they would be split differently when read back.
template <class Record>
std::string writeDictionary(const NSMutableDictionary<Ref<Record>>& dic) {
    std::string out;
    for (const auto& [key, record] : dic.dic()) {
        if (!record) continue;
        // Testing the output rather than the position keeps a skipped null record at the front
        // from leaving a leading comma.
        if (!out.empty()) out += ',';
        out += key;
        out += ':';
        out += record->ToString();
    }
    return out;
}

// Reads a comma-separated list in which a piece that fails to parse becomes T{} instead of
// vanishing, so later elements keep their index. arrayCount is a minimum: "3,x,5" as integers with
// arrayCount 4 gives 3,0,5,0, while a longer list is not cut and 0 means no padding.
template <class T, class Parse>
std::vector<T> readList(const std::string& key, int arrayCount, Parse parse) {
    std::vector<T> out;
    forEachPiece(store().getString(key, ""),
                 [&](std::string_view piece) { out.push_back(parse(piece).value_or(T{})); });
    if (arrayCount > 0 && out.size() < size_t(arrayCount)) out.resize(size_t(arrayCount), T{});
    return out;
}

std::string readText(const std::string& key) { return store().getString(key, ""); }

}  // namespace

// ---- typed reader --------------------------------------------------------------------

template <>
bool GetPrefs<bool>(const std::string& key, int) {
    // Missing and damaged texts both read as false, so a caller cannot tell them from a stored
    // "False".
    return parseBool(readText(key)).value_or(false);
}
template <>
int32_t GetPrefs<int32_t>(const std::string& key, int) {
    return store().getInt(key, 0);
}
template <>
float GetPrefs<float>(const std::string& key, int) {
    return store().getFloat(key, 0.0f);
}
template <>
int64_t GetPrefs<int64_t>(const std::string& key, int) {
    // Unlike the 32-bit form, this one is kept as text and goes through parseInt64; a number out
    // of range counts as damage and gives 0.
    return parseInt64(readText(key)).value_or(0);
}
template <>
std::string GetPrefs<std::string>(const std::string& key, int) {
    return readText(key);
}
template <>
std::vector<int32_t> GetPrefs<std::vector<int32_t>>(const std::string& key, int arrayCount) {
    return readList<int32_t>(key, arrayCount, parseInt32);
}
template <>
std::vector<int64_t> GetPrefs<std::vector<int64_t>>(const std::string& key, int arrayCount) {
    return readList<int64_t>(key, arrayCount, parseInt64);
}
template <>
std::vector<float> GetPrefs<std::vector<float>>(const std::string& key, int arrayCount) {
    return readList<float>(key, arrayCount, parseFloat);
}
template <>
std::vector<bool> GetPrefs<std::vector<bool>>(const std::string& key, int arrayCount) {
    return readList<bool>(key, arrayCount, parseBool);
}
template <>
Ref<GKScoreDictionary> GetPrefs<Ref<GKScoreDictionary>>(const std::string& key, int) {
    return readScoreDictionary(readText(key));
}
template <>
Ref<GKAchievementDictionary> GetPrefs<Ref<GKAchievementDictionary>>(const std::string& key, int) {
    return readAchievementDictionary(readText(key));
}

Ref<GKScoreDictionary> readScoreDictionary(const std::string& text) { return readDictionary<GKScore>(text); }
Ref<GKAchievementDictionary> readAchievementDictionary(const std::string& text) {
    return readDictionary<GKAchievement>(text);
}
std::string dictionaryText(const GKScoreDictionary& dic) { return writeDictionary(dic); }
std::string dictionaryText(const GKAchievementDictionary& dic) { return writeDictionary(dic); }

// ---- tables --------------------------------------------------------------------------

bool addHiScore(int number, bool is2P) { return insertInto(is2P ? JV::hiscore2P : JV::hiscore, number); }

// Answers true only when number becomes the table's new best; a lower place is still recorded but
// answers false.
bool addSurvivaledStage(int number, bool is2P) {
    return insertInto(is2P ? JV::survivaledScenes2P : JV::survivaledScenes, number);
}

// ---- load and save -------------------------------------------------------------------

void loadDataWithResumeTemporaryScore(bool resumeScore) {
    host::KeyValueStore* st = &store();
    if (st->getInt("version", 0) == 0) return;  // never saved: the first-run values stay

    readTable(*st, "hiscore", JV::hiscore);
    readTable(*st, "hiscore2P", JV::hiscore2P);
    // The carried-over score goes in after the table is read, since readTable() overwrites every
    // slot. A missing or negative value comes out of record() as 0 and is not entered.
    if (resumeScore) {
        int v = record(*st, "tempScore");
        if (v > 0) addHiScore(v, false);
        v = record(*st, "tempScore2P");
        if (v > 0) addHiScore(v, true);
    }

    readTable(*st, "survivaledScenes", JV::survivaledScenes);
    readTable(*st, "survivaledScenes2P", JV::survivaledScenes2P);
    if (resumeScore) {
        int v = record(*st, "tempSurvivaledScenes");
        if (v > 0) addSurvivaledStage(v, false);
        v = record(*st, "tempSurvivaledScenes2P");
        if (v > 0) addSurvivaledStage(v, true);
    }

    JV::rescuedCount = record(*st, "rescuedCount");
    // The floor of -1 lets a stored -1 come back unchanged; with the default floor it would turn
    // into 0.
    JV::maxCombo = record(*st, "maxCombo", -1);
    readArray(*st, "beatEnemies", JV::beatEnemies);
    readArray(*st, "fruitsCount", JV::fruitsCount);
    // With every weapon switched on the stored finds do not count.
    if (!JV::_ALL_WEAPON_) readArray(*st, "secretItems", JV::secretItems);

    // Weapon and difficulty index tables all over the game: a damaged value
    // (or a power-up an older build saved as the weapon) falls back to the
    // first-run choice instead.
    auto weapon = [](int w) { return JV::isWeapon(w) ? w : JV::kItemMono; };
    JV::selectedWeapon[0] = weapon(st->getInt("selectedWeapon", 0));
    JV::selectedWeapon[1] = weapon(st->getInt("selectedWeapon2P", 0));
    JV::gameOverCount = record(*st, "gameOverCount");
    const int difficulty = st->getInt("selectedDifficulty", 0);
    // The test treats the difficulties as one unbroken range from Easy to Phantasm, so a new one
    // has to lie between these two or the limits must move. A missing key reads as 0 and takes the
    // same test.
    JV::selectedDifficulty = difficulty >= JV::kDifficultyEasy && difficulty <= JV::kDifficultyPhantasm
                                 ? difficulty
                                 : JV::kDifficultyNormal;

    if (!JV::gameCenter) JV::gameCenter = jvGameCenter::gameCenter();
    // Both unreported dictionaries are replaced whole, not merged, so entries gathered in memory
    // before the load are gone from them.
    jvGameCenter::unreportedScores = GetPrefs<Ref<GKScoreDictionary>>("unreportedScores", 0);
    jvGameCenter::unreportedAchievements =
        GetPrefs<Ref<GKAchievementDictionary>>("unreportedAchievements", 0);
    Ref<GKAchievementDictionary> stored = GetPrefs<Ref<GKAchievementDictionary>>("achievements", 0);
    // Clamping comes before the copy into the live records below, so no out-of-range percentage
    // gets that far.
    clampProgress(*jvGameCenter::unreportedAchievements);
    clampProgress(*stored);
    NS::NSLog("load achievements: " + std::to_string(stored->count()));
    for (const auto& [key, record] : stored->dic()) {
        // The live record keeps its title and texts; only the progress is stored.
        jvGameCenter::getAchivementForIdentifer(key)->percentComplete = record->percentComplete;
        NS::NSLog(key + ": " + formatDouble(record->percentComplete));
    }

    jvGameCenter::retrieveAchievementsFromDeviceWithParent(nullptr);
    jvGameCenter::retrieveScoresFromDevice();
}

// Writes all records as one save between beginSave() and commitSave(); an early return added
// between the two would leave the save open. Each key must match the one the load uses.
void saveDataWithTemporaryExit(bool temporaryExit) {
    host::KeyValueStore* st = &store();
    st->beginSave();
    // This also marks the store as saved: the load gives up when it reads 0 here, so kVersion must
    // never be 0.
    st->setInt("version", JV::kVersion);
    writeArray(*st, "hiscore", JV::hiscore);
    writeArray(*st, "hiscore2P", JV::hiscore2P);
    // An ordinary save leaves these keys alone, so values from an earlier temporary exit remain
    // stored. Whether they count is up to the resumeScore argument of the load.
    if (temporaryExit) {
        st->setInt("tempScore", JV::tempScore);
        st->setInt("tempScore2P", JV::tempScore2P);
    }
    writeArray(*st, "survivaledScenes", JV::survivaledScenes);
    writeArray(*st, "survivaledScenes2P", JV::survivaledScenes2P);
    if (temporaryExit) {
        st->setInt("tempSurvivaledScenes", JV::tempSurvivaledScenes);
        st->setInt("tempSurvivaledScenes2P", JV::tempSurvivaledScenes2P);
    }
    st->setInt("rescuedCount", JV::rescuedCount);
    st->setInt("maxCombo", JV::maxCombo);
    writeArray(*st, "beatEnemies", JV::beatEnemies);
    writeArray(*st, "fruitsCount", JV::fruitsCount);
    writeArray(*st, "secretItems", JV::secretItems);
    st->setInt("selectedWeapon", JV::selectedWeapon[0]);
    st->setInt("selectedWeapon2P", JV::selectedWeapon[1]);
    st->setInt("gameOverCount", JV::gameOverCount);
    st->setInt("selectedDifficulty", JV::selectedDifficulty);
    // The dictionaries are dereferenced unchecked and must exist by the first save. On a first run
    // the load returns before it sets the two unreported ones.
    st->setString("unreportedScores", dictionaryText(*jvGameCenter::unreportedScores));
    st->setString("unreportedAchievements", dictionaryText(*jvGameCenter::unreportedAchievements));
    std::string achievementsText = dictionaryText(*jvGameCenter::achievements);
    st->setString("achievements", achievementsText);
    st->commitSave();
    NS::NSLog("save achievements: " + achievementsText);
}

bool savingFails() { return store().unwritable(); }

// Lists the keys used by the save and the in-play snapshot, built once on the first call. The flag
// is true for the three dictionaries, which are stored as text, and false for numbers. The names
// are spelled out again here, so a key added to either writer must be added to this list too;
// array lengths follow the JV arrays by themselves.
const std::vector<RecordKey>& recordKeys() {
    static const std::vector<RecordKey> keys = [] {
        std::vector<RecordKey> k;
        auto number = [&](const std::string& key) { k.push_back({key, false}); };
        auto numbers = [&](const std::string& name, size_t n) {
            for (size_t i = 0; i < n; ++i) number(name + std::to_string(i));
        };
        number("version");
        numbers("hiscore", JV::hiscore.size());
        numbers("hiscore2P", JV::hiscore2P.size());
        for (const char* key : {"tempScore", "tempScore2P", "tempSurvivaledScenes", "tempSurvivaledScenes2P"})
            number(key);
        numbers("survivaledScenes", JV::survivaledScenes.size());
        numbers("survivaledScenes2P", JV::survivaledScenes2P.size());
        number("rescuedCount");
        number("maxCombo");
        numbers("beatEnemies", JV::beatEnemies.size());
        numbers("fruitsCount", JV::fruitsCount.size());
        numbers("secretItems", JV::secretItems.size());
        for (const char* key : {"selectedWeapon", "selectedWeapon2P", "gameOverCount", "selectedDifficulty"})
            number(key);
        for (const char* key : {"unreportedScores", "unreportedAchievements", "achievements"})
            k.push_back({key, true});
        for (const char* key :
             {"inGame_isInPlay", "inGame_score", "inGame_stageNumber", "inGame_is2P", "inGame_isVersusMode",
              "inGame_isSurvivalMode", "inGame_currentLife0", "inGame_currentLife1", "inGame_rescuedCountPre",
              "inGame_maxComboCurrent"})
            number(key);
        numbers("inGame_beatEnemies", JV::beatEnemies.size());
        numbers("inGame_beatEnemiesPre", JV::beatEnemiesPre.size());
        numbers("inGame_fruitsCount", JV::fruitsCount.size());
        numbers("inGame_fruitsCountPre", JV::fruitsCountPre.size());
        numbers("inGame_secretItems", JV::secretItems.size());
        numbers("inGame_secretItemsPre", JV::secretItemsPre.size());
        return k;
    }();
    return keys;
}

// ---- in-play snapshot ----------------------------------------------------------------

void writeInPlaySnapshot() {
    host::KeyValueStore* st = &store();
    // Leaving before beginSave() means that no empty save is opened, and an earlier snapshot stays
    // as it was.
    if (!JV::isInPlay) return;
    st->beginSave();
    st->setInt("inGame_isInPlay", 1);
    st->setInt("inGame_score", JV::score);
    st->setInt("inGame_stageNumber", JV::stageNumber);
    st->setInt("inGame_is2P", JV::is2P ? 1 : 0);
    st->setInt("inGame_isVersusMode", JV::isVersusMode ? 1 : 0);
    st->setInt("inGame_isSurvivalMode", JV::isSurvivalMode ? 1 : 0);
    st->setInt("inGame_currentLife0", JV::currentLife[0]);
    st->setInt("inGame_currentLife1", JV::currentLife[1]);
    st->setInt("inGame_rescuedCountPre", JV::rescuedCountPre);
    st->setInt("inGame_maxComboCurrent", JV::maxComboCurrent);
    // The size of the first array bounds both, so each Pre array must be at least as long as its
    // partner. The same holds for the two loops below.
    for (size_t k = 0; k < JV::beatEnemies.size(); ++k) {
        st->setInt("inGame_beatEnemies" + std::to_string(k), JV::beatEnemies[k]);
        st->setInt("inGame_beatEnemiesPre" + std::to_string(k), JV::beatEnemiesPre[k]);
    }
    for (size_t k = 0; k < JV::fruitsCount.size(); ++k) {
        st->setInt("inGame_fruitsCount" + std::to_string(k), JV::fruitsCount[k]);
        st->setInt("inGame_fruitsCountPre" + std::to_string(k), JV::fruitsCountPre[k]);
    }
    for (size_t k = 0; k < JV::secretItems.size(); ++k) {
        st->setInt("inGame_secretItems" + std::to_string(k), JV::secretItems[k]);
        st->setInt("inGame_secretItemsPre" + std::to_string(k), JV::secretItemsPre[k]);
    }
    st->commitSave();
}

// Reports whether a snapshot was left behind, and does so once: the marker is set back to 0, so
// until writeInPlaySnapshot() runs again the next call answers false. That call would also set
// JV::isInPlay to false, even during a resumed play, so callers should keep the first answer. Only
// the marker is cleared; the other inGame_ values stay readable for restoring the play.
bool readAndClearInPlayMarker() {
    host::KeyValueStore* st = &store();
    int v = st->getInt("inGame_isInPlay", 0);
    JV::isInPlay = v != 0;
    if (v != 0) st->setInt("inGame_isInPlay", 0);
    return JV::isInPlay;
}

}  // namespace records
