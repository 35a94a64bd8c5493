// The records in the host's key-value store: load and save, the rescue of a
// run the player never finished (the temporary keys), the in-play snapshot,
// the typed reader and the table insertion the totals use.
//
// Arrays of integers are stored one key per entry ("hiscore0" ... "hiscore4");
// the achievement state is stored as dictionary texts,
// "key:identifier/number,key:identifier/number", in the dictionary's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/jvGameCenter.h"

namespace records {

// Reads the store into JV and the achievements client. A store never written
// (version 0) changes nothing. With resumeScore the temporary scores of an
// unfinished run enter the tables.
void loadDataWithResumeTemporaryScore(bool resumeScore);
// Writes every record key in one atomic save; the temporary keys only with temporaryExit.
void saveDataWithTemporaryExit(bool temporaryExit);

// Every key the records may hold, and whether its value is a text (else a
// whole number): what a run's description carries of the saved data.
struct RecordKey {
    std::string key;
    bool text = false;
};
const std::vector<RecordKey>& recordKeys();

// True while saves cannot reach lasting storage (the records are kept in
// memory and the next save tries again).
bool savingFails();

// The "inGame_..." keys of a play interrupted by the application going away;
// writes nothing outside play.
void writeInPlaySnapshot();
// Copies "inGame_isInPlay" into JV::isInPlay and clears it in the store; returns it.
bool readAndClearInPlayMarker();

// Insertion into the one- or two-player table: the first place strictly below
// number takes it and the rest move down (an equal entry stays above). True
// only for a new first place.
bool addHiScore(int number, bool is2P);
bool addSurvivaledStage(int number, bool is2P);

// One key read as T. Arrays split the text at ",", unreadable pieces giving 0
// or false, padded to arrayCount; dictionaries skip malformed pieces. Any other
// T gives T{} (null).
template <class T>
T GetPrefs(const std::string& key, int arrayCount) {
    return T{};
}
template <>
bool GetPrefs<bool>(const std::string& key, int arrayCount);
template <>
int32_t GetPrefs<int32_t>(const std::string& key, int arrayCount);
template <>
float GetPrefs<float>(const std::string& key, int arrayCount);
template <>
int64_t GetPrefs<int64_t>(const std::string& key, int arrayCount);
template <>
std::string GetPrefs<std::string>(const std::string& key, int arrayCount);
template <>
std::vector<int32_t> GetPrefs<std::vector<int32_t>>(const std::string& key, int arrayCount);
template <>
std::vector<int64_t> GetPrefs<std::vector<int64_t>>(const std::string& key, int arrayCount);
template <>
std::vector<float> GetPrefs<std::vector<float>>(const std::string& key, int arrayCount);
template <>
std::vector<bool> GetPrefs<std::vector<bool>>(const std::string& key, int arrayCount);
template <>
Ref<GKScoreDictionary> GetPrefs<Ref<GKScoreDictionary>>(const std::string& key, int arrayCount);
template <>
Ref<GKAchievementDictionary> GetPrefs<Ref<GKAchievementDictionary>>(const std::string& key, int arrayCount);

// The dictionary texts, without the store (the readers behind GetPrefs).
Ref<GKScoreDictionary> readScoreDictionary(const std::string& text);
Ref<GKAchievementDictionary> readAchievementDictionary(const std::string& text);
std::string dictionaryText(const GKScoreDictionary& dic);
std::string dictionaryText(const GKAchievementDictionary& dic);

}  // namespace records
