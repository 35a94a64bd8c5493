/*
 * Turns a player's run values into one entry per board key and keeps the entries in ranked trees.
 * entriesOf builds a player's whole map, and setPlayer swaps it in after taking out what the
 * player had before. Each board pairs a tree with a map from player to sort key; the two must
 * change together, because an entry can be found in the tree only by the exact key it was inserted
 * under. Pages, ranks and neighbours are then read by position in the tree.
 */
#include "host/server/Boards.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

namespace server {

bool isBoard(const std::string& b) {
    return std::find(kBoards.begin(), kBoards.end(), b) != kBoards.end();
}

bool isLifetimeBoard(const std::string& b) {
    return b == "LB_Beat_Enemies_Count" || b == "LB_Fruits_Count" || b == "LB_Rescue_Count";
}

// An ISO week belongs to the year that holds its Thursday, so the date is moved to that Thursday
// before year and week are taken. Friday 1 January 2027 moves back to 31 December 2026, 364 days
// after 1 January, and 364 / 7 + 1 gives 2026-W53.
std::string isoWeek(int64_t ms) {
    using namespace std::chrono;
    sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
    unsigned iso = weekday(day).iso_encoding();  // Monday 1 … Sunday 7
    sys_days thursday = day + days(4 - static_cast<int>(iso));
    year_month_day ymd(thursday);
    sys_days jan1 = sys_days(ymd.year() / January / 1);
    int week = static_cast<int>((thursday - jan1).count() / 7 + 1);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-W%02d", static_cast<int>(ymd.year()), week);
    return buf;
}

std::string boardKey(const std::string& board, const std::string& mode, const std::string& difficulty,
                     const std::string& period) {
    return board + '|' + mode + '|' + difficulty + '|' + period;
}

namespace {
// Ties go to the earlier time and then the lower run id, so the entry kept does not depend on the
// order of the values.
bool better(const Entry& a, const Entry& b) {
    if (a.value != b.value) return a.value > b.value;
    if (a.at != b.at) return a.at < b.at;
    return a.run < b.run;
}
}  // namespace

std::map<std::string, Entry> entriesOf(int64_t player, const std::vector<RunValue>& values) {
    std::map<std::string, Entry> out;
    auto best = [&](const std::string& key, const RunValue& v) {
        Entry e{v.value, v.received, player, v.run};
        auto [it, fresh] = out.emplace(key, e);
        if (!fresh && better(e, it->second)) it->second = e;
    };
    // Sums the values, while time and run come from the latest contributor. A 3 received at 100
    // and then a 4 received at 50 make 7, still dated 100 with the first run.
    auto add = [&](const std::string& key, const RunValue& v) {
        auto [it, fresh] = out.emplace(key, Entry{v.value, v.received, player, v.run});
        if (!fresh) {
            it->second.value += v.value;
            // The total was reached with the latest run that added to it.
            if (v.value > 0 && v.received >= it->second.at) {
                it->second.at = v.received;
                it->second.run = v.run;
            }
        }
    };
    for (const auto& v : values) {
        if (isLifetimeBoard(v.board)) {
            // A session's later upload holds the earlier ones' counts: only the latest counts.
            if (v.superseded || v.value <= 0) continue;
            add(boardKey(v.board, "all", "all", "all"), v);
            add(boardKey(v.board, "all", "all", v.week), v);
            continue;
        }
        // Each value competes under eight keys: two periods, each with its own mode or all, and
        // its own difficulty or all. Superseded runs take part too, since a best is not inflated
        // by seeing the same play twice, as a sum would be.
        for (const std::string& period : {std::string("all"), v.week}) {
            best(boardKey(v.board, v.mode, v.difficulty, period), v);
            best(boardKey(v.board, v.mode, "all", period), v);
            best(boardKey(v.board, "all", v.difficulty, period), v);
            best(boardKey(v.board, "all", "all", period), v);
        }
    }
    return out;
}

namespace {
// Sort key: higher value first, earlier time, lower player id.
using Order = std::tuple<int64_t, int64_t, int64_t>;
// The value is negated so that ascending order puts the highest first: 500 at time 10 sorts as
// -500, ahead of 300 at time 5. The player id makes the key unique within a board, where a player
// has one entry.
Order orderOf(const Entry& e) { return {-e.value, e.at, e.player}; }
using Tree = __gnu_pbds::tree<Order, Entry, std::less<Order>, __gnu_pbds::rb_tree_tag,
                              __gnu_pbds::tree_order_statistics_node_update>;
}  // namespace

struct BoardIndex::Board {
    Tree tree;
    std::unordered_map<int64_t, Order> byPlayer;
};

// Defined here because destroying or moving the map of boards needs the complete Board type, which
// the header only declares.
BoardIndex::BoardIndex() = default;
BoardIndex::~BoardIndex() = default;
BoardIndex::BoardIndex(BoardIndex&&) noexcept = default;
BoardIndex& BoardIndex::operator=(BoardIndex&&) noexcept = default;

BoardIndex::Board* BoardIndex::find(const std::string& key) const {
    auto it = boards_.find(key);
    return it == boards_.end() ? nullptr : it->second.get();
}

void BoardIndex::setPlayer(int64_t player, const std::map<std::string, Entry>& entries) {
    auto old = keysOf_.find(player);
    if (old != keysOf_.end()) {
        for (const auto& key : old->second) {
            Board* b = find(key);
            if (!b) continue;
            auto p = b->byPlayer.find(player);
            if (p == b->byPlayer.end()) continue;
            b->tree.erase(p->second);
            b->byPlayer.erase(p);
            // A board goes with its last player, so b must not be used after this.
            if (b->byPlayer.empty()) boards_.erase(key);
        }
        keysOf_.erase(old);
    }
    if (entries.empty()) return;
    auto& keys = keysOf_[player];
    for (const auto& [key, e] : entries) {
        auto& slot = boards_[key];
        if (!slot) slot = std::make_unique<Board>();
        Order o = orderOf(e);
        slot->tree.insert({o, e});
        slot->byPlayer[player] = o;
        keys.push_back(key);
    }
}

std::vector<BoardIndex::Ranked> BoardIndex::page(const std::string& key, int64_t after, int64_t limit) const {
    std::vector<Ranked> out;
    Board* b = find(key);
    if (!b || after < 0 || limit <= 0) return out;
    // Positions count from 0, so skipping `after` entries lands on rank after + 1: after 20 with
    // limit 10 gives ranks 21 to 30. A position past the last entry gives end() and an empty page.
    auto it = b->tree.find_by_order(static_cast<size_t>(after));
    for (int64_t r = after + 1; it != b->tree.end() && static_cast<int64_t>(out.size()) < limit; ++it, ++r)
        out.push_back({r, it->second});
    return out;
}

std::optional<int64_t> BoardIndex::rank(const std::string& key, int64_t player) const {
    Board* b = find(key);
    if (!b) return std::nullopt;
    auto p = b->byPlayer.find(player);
    if (p == b->byPlayer.end()) return std::nullopt;
    // order_of_key counts the entries that sort before this one, hence the 1 added for a rank.
    return static_cast<int64_t>(b->tree.order_of_key(p->second)) + 1;
}

std::vector<BoardIndex::Ranked> BoardIndex::around(const std::string& key, int64_t player, int64_t n) const {
    auto r = rank(key, player);
    if (!r) return {};
    // The window is cut at rank 1 and the limit shrinks with it. Rank 10 with n 2 gives ranks 8 to
    // 12; rank 2 with n 5 starts at 1 and asks for 7 entries.
    int64_t first = std::max<int64_t>(1, *r - n);
    return page(key, first - 1, *r + n - first + 1);
}

int64_t BoardIndex::total(const std::string& key) const {
    Board* b = find(key);
    return b ? static_cast<int64_t>(b->tree.size()) : 0;
}

std::map<std::string, std::vector<Entry>> BoardIndex::dump() const {
    std::map<std::string, std::vector<Entry>> out;
    for (const auto& [key, b] : boards_) {
        auto& v = out[key];
        for (const auto& [o, e] : b->tree) v.push_back(e);
    }
    return out;
}

}  // namespace server
