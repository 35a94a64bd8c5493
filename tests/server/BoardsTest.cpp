// The in-memory boards against a sort of every entry, through random writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "host/server/Boards.h"

using namespace server;

// Checks the in-memory board index against an independently sorted list, then how one player's
// runs become board entries, and how times map to calendar weeks. The order expected everywhere is
// higher value first, then earlier time, then lower player number. Entries are looked up by the
// key that boardKey builds from board, mode, difficulty and period, with "all" standing for no
// restriction. The tests share no state.
TEST(BoardIndex, PagesRanksAndAroundMatchASortedListThroughRandomWrites) {
    BoardIndex index;
    std::map<int64_t, Entry> truth;  // one key only: player → entry
    const std::string key = boardKey("LB_Scores", "story", "NORMAL", "all");
    // A fixed seed repeats the same writes on each run, so a failure can be reproduced.
    std::mt19937 rng(5);
    for (int step = 0; step < 3000; ++step) {
        int64_t player = rng() % 200 + 1;
        // About one write in five is a removal, and it may name a player with no entry, which must
        // change nothing.
        if (rng() % 5 == 0) {
            index.removePlayer(player);
            truth.erase(player);
        } else {
            // Few distinct values and times, so ties are common.
            Entry e{static_cast<int64_t>(rng() % 20), static_cast<int64_t>(rng() % 4), player, step};
            // A second write for a player must replace the first, as the map does; a leftover
            // would show in the total.
            index.setPlayer(player, {{key, e}});
            truth[player] = e;
        }
    }
    std::vector<Entry> sorted;
    for (auto& [p, e] : truth) sorted.push_back(e);
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        return std::tie(b.value, a.at, a.player) < std::tie(a.value, b.at, b.player);
    });
    ASSERT_EQ(index.total(key), static_cast<int64_t>(sorted.size()));
    // At most 200 players exist, so a limit of 1000 returns the whole board.
    auto all = index.page(key, 0, 1000);
    ASSERT_EQ(all.size(), sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        // Ranks run 1, 2, 3 without gaps or sharing, even between equal values.
        EXPECT_EQ(all[i].rank, static_cast<int64_t>(i + 1));
        EXPECT_EQ(all[i].entry, sorted[i]);
        EXPECT_EQ(index.rank(key, sorted[i].player), static_cast<int64_t>(i + 1));
    }
    auto page = index.page(key, 10, 5);
    ASSERT_EQ(page.size(), 5u);
    // The offset counts from zero, so skipping 10 entries starts at rank 11.
    EXPECT_EQ(page[0].rank, 11);
    EXPECT_EQ(page[0].entry, sorted[10]);
    // Around the first and a middle player: clipped at the top, n either side otherwise.
    auto top = index.around(key, sorted[0].player, 3);
    // Nobody stands above the first player: the player and three below make four.
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].rank, 1);
    auto mid = index.around(key, sorted[20].player, 2);
    // Index 20 is rank 21, so two either side gives ranks 19 to 23 with the player in the middle.
    ASSERT_EQ(mid.size(), 5u);
    EXPECT_EQ(mid[2].entry.player, sorted[20].player);
    // Players are drawn from 1 to 200, so this one never had an entry.
    EXPECT_TRUE(index.around(key, 100000, 2).empty());
}

TEST(BoardEntries, BestPlayPerKeyAndLifetimeSumsOfLatestUploads) {
    std::vector<RunValue> v = {
        {1, 1000, "2026-W53", false, "LB_Scores", "story", "EASY", 50},
        {2, 2000, "2026-W53", false, "LB_Scores", "story", "HARD", 50},
        {3, 3000, "2027-W01", false, "LB_Scores", "survival", "HARD", 40},
        {1, 1000, "2026-W53", true, "LB_Fruits_Count", "all", "all", 3},
        {2, 2000, "2026-W53", false, "LB_Fruits_Count", "all", "all", 4},
        {3, 3000, "2027-W01", false, "LB_Fruits_Count", "all", "all", 5},
    };
    auto e = entriesOf(9, v);
    EXPECT_EQ(e.at(boardKey("LB_Scores", "all", "all", "all")), (Entry{50, 1000, 9, 1}));  // reached first
    // Run 1 was on EASY, so here run 2 with 50 beats run 3 with 40.
    EXPECT_EQ(e.at(boardKey("LB_Scores", "all", "HARD", "all")), (Entry{50, 2000, 9, 2}));
    EXPECT_EQ(e.at(boardKey("LB_Scores", "survival", "all", "2027-W01")), (Entry{40, 3000, 9, 3}));
    // The only survival run falls in 2027-W01; a week without runs has no entry at all, not one of
    // zero.
    EXPECT_FALSE(e.count(boardKey("LB_Scores", "survival", "all", "2026-W53")));
    // Runs 2 and 3 add up to 4 + 5 = 9, and the entry carries the time and number of the later
    // run.
    EXPECT_EQ(e.at(boardKey("LB_Fruits_Count", "all", "all", "all")), (Entry{9, 3000, 9, 3}));  // superseded run left out
    EXPECT_EQ(e.at(boardKey("LB_Fruits_Count", "all", "all", "2026-W53")).value, 4);
}

TEST(BoardWeeks, IsoWeeksOfTheUtcCalendar) {
    // An ISO week starts on Monday and belongs to the year of its Thursday. So 3 January 2027 is
    // still in 2026, and 30 December 2024 already in 2025. The third and fourth cases are one
    // second apart, across the Monday boundary.
    struct Case {
        int64_t ms;
        const char* week;
    } cases[] = {
        {0, "1970-W01"},                    // Thursday 1 January 1970
        {1798675200000, "2026-W53"},        // Thursday 31 December 2026
        {1799020799000, "2026-W53"},        // Sunday 3 January 2027, 23:59:59
        {1799020800000, "2027-W01"},        // Monday 4 January 2027
        {1735516800000, "2025-W01"},        // Monday 30 December 2024
    };
    for (const auto& c : cases) EXPECT_EQ(isoWeek(c.ms), c.week) << c.ms;
}
