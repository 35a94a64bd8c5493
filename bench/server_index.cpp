// The boards' in-memory index at 1,000,000 players: the top 10, the entries
// around a player at rank ~500,000, and one write (a player's new best).
#include <benchmark/benchmark.h>

#include <random>

#include "host/server/Boards.h"

namespace {

const std::string kKey = server::boardKey("LB_Scores", "story", "NORMAL", "all");

// Built once, by the first benchmark that calls it, then shared by the others, so writes made in
// one are still there for the next. The fixed seed fills it with the same scores on each run.
server::BoardIndex& million() {
    static server::BoardIndex* index = [] {
        auto* ix = new server::BoardIndex();
        std::mt19937_64 rng(1);
        for (int64_t p = 1; p <= 1000000; ++p)
            ix->setPlayer(p, {{kKey, server::Entry{static_cast<int64_t>(rng() % 5000000), static_cast<int64_t>(rng() % 1000000), p, p}}});
        return ix;
    }();
    return *index;
}

void BM_Top10(benchmark::State& s) {
    auto& ix = million();
    for (auto _ : s) benchmark::DoNotOptimize(ix.page(kKey, 0, 10));
}
BENCHMARK(BM_Top10);

void BM_AroundRank500k(benchmark::State& s) {
    auto& ix = million();
    // The offset counts from 0, so 499999 is rank 500,000; the player is looked up before the
    // timed loop.
    int64_t player = ix.page(kKey, 499999, 1).at(0).entry.player;
    for (auto _ : s) benchmark::DoNotOptimize(ix.around(kKey, player, 5));
}
BENCHMARK(BM_AroundRank500k);

void BM_WriteNewBest(benchmark::State& s) {
    auto& ix = million();
    std::mt19937_64 rng(2);
    int64_t at = 2000000;
    for (auto _ : s) {
        // Gives 1 to 1,000,000, ids the index was filled with, so the writes bring in no new
        // player.
        int64_t p = static_cast<int64_t>(rng() % 1000000) + 1;
        ix.setPlayer(p, {{kKey, server::Entry{static_cast<int64_t>(rng() % 5000000), ++at, p, at}}});
    }
}
BENCHMARK(BM_WriteNewBest);

}  // namespace

BENCHMARK_MAIN();
