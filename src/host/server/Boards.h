// The boards as the server ranks them, kept in memory: for every board, mode,
// difficulty and period the best entry of each player, ordered by value (higher
// first), then the time it was reached, then the player id. Reads and writes cost
// the logarithm of the board's size, never its length.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

inline constexpr std::array<const char*, 6> kBoards = {"LB_Scores",       "LB_Survivaled_Scenes",
                                                       "LB_Beat_Enemies_Count", "LB_Fruits_Count",
                                                       "LB_Max_Combo",    "LB_Rescue_Count"};
inline constexpr std::array<const char*, 5> kModes = {"story", "survival", "story2p", "survival2p", "versus"};
inline constexpr std::array<const char*, 5> kDifficulties = {"EASY", "NORMAL", "HARD", "LUNATIC", "PHANTASM"};

bool isBoard(const std::string& b);
// Lifetime boards add up a player's verified sessions; the others keep her best play.
bool isLifetimeBoard(const std::string& b);

// "2026-W53": the ISO week (UTC) holding a time in milliseconds since 1970.
std::string isoWeek(int64_t ms);

// "board|mode|difficulty|period", period being "all" or an ISO week.
std::string boardKey(const std::string& board, const std::string& mode, const std::string& difficulty,
                     const std::string& period);

struct Entry {
    int64_t value = 0;
    int64_t at = 0;  // when the value was reached (ms)
    int64_t player = 0;
    int64_t run = 0;
    bool operator==(const Entry&) const = default;
};

// One verified value of one run, as the database holds it.
struct RunValue {
    int64_t run = 0;
    int64_t received = 0;
    std::string week;
    bool superseded = false;
    std::string board, mode, difficulty;
    int64_t value = 0;
};

// A player's entries on every board key, from her visible verified runs' values.
std::map<std::string, Entry> entriesOf(int64_t player, const std::vector<RunValue>& values);

class BoardIndex {
public:
    BoardIndex();
    ~BoardIndex();
    BoardIndex(BoardIndex&&) noexcept;
    BoardIndex& operator=(BoardIndex&&) noexcept;

    // Replaces every entry of the player.
    void setPlayer(int64_t player, const std::map<std::string, Entry>& entries);
    void removePlayer(int64_t player) { setPlayer(player, {}); }

    struct Ranked {
        int64_t rank;
        Entry entry;
    };
    // Ranks after `after`, at most `limit` of them.
    std::vector<Ranked> page(const std::string& key, int64_t after, int64_t limit) const;
    // The n entries either side of the player's, hers included; empty when she is not on it.
    std::vector<Ranked> around(const std::string& key, int64_t player, int64_t n) const;
    std::optional<int64_t> rank(const std::string& key, int64_t player) const;
    int64_t total(const std::string& key) const;

    // Every key and its entries in rank order (tests compare two indexes).
    std::map<std::string, std::vector<Entry>> dump() const;

private:
    struct Board;
    Board* find(const std::string& key) const;
    std::unordered_map<std::string, std::unique_ptr<Board>> boards_;
    std::unordered_map<int64_t, std::vector<std::string>> keysOf_;
};

}  // namespace server
