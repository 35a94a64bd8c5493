/*
 * Checks the contact grid against a plain comparison of all pairs, on pseudo-random crowds that
 * are the same in every run. In each round a quarter of the entries is built into the grid, and
 * then all entries query it. The result must equal the brute-force list exactly, order included. A
 * second test covers the grid before building and after clearing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "game/jvContactGrid.h"

namespace {

// The half-size sum is cut to an integer and the comparison is strict: sides 16 and 24 give 20, so
// a distance of 19.9 overlaps and 20 does not.
bool overlaps(const jvContactGrid::Entry& a, const jvContactGrid::Entry& b) {
    float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
    int w = int((a.size.width + b.size.width) / 2), h = int((a.size.height + b.size.height) / 2);
    return -w < dx && dx < w && -h < dy && dy < h;
}

// The candidates are the overlapping later entries (and those at places that
// are not numbers), in ascending order, for crowds inside and outside the
// screen, mixed sizes and places that are not numbers.
TEST(ContactGrid, CandidatesCoverEveryOverlapInListOrder) {
    uint32_t r = 7;
    auto uniform = [&r](float lo, float hi) {
        // The unsigned product wraps by definition; the upper 24 bits fit a float exactly and give
        // a fraction below 1.
        r = r * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(r >> 8) / float(1u << 24);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int round = 0; round < 20; ++round) {
        std::vector<jvContactGrid::Entry> all;
        for (int i = 0; i < 300; ++i) {
            float side = i % 17 == 0 ? 64 : (i % 5 == 0 ? 24 : 16);
            CGPoint p(uniform(-40, 400), uniform(-40, 680));
            if (i == 13 * (round + 1)) p.x = nan;
            all.push_back({i, p, CGSize(side, side)});
        }
        // Only every fourth enters the grid, as in a frame's separation pass.
        std::vector<jvContactGrid::Entry> entered;
        for (const auto& e : all)
            if (e.index % 4 == round % 4) entered.push_back(e);
        jvContactGrid grid;
        grid.build(entered, 360, 640);
        std::vector<int> got;
        for (const auto& a : all) {
            grid.candidates(a.index, a.position, a.size, got);
            ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
            for (int g : got) ASSERT_GT(g, a.index);
            const bool placed = std::isfinite(a.position.x) && std::isfinite(a.position.y);
            std::vector<int> want;
            for (const auto& b : entered) {
                const bool loose = !std::isfinite(b.position.x) || !std::isfinite(b.position.y);
                // A query without a finite place cannot be ruled out by distance, so it must
                // receive every later entry.
                if (b.index > a.index && (!placed || loose || overlaps(a, b))) want.push_back(b.index);
            }
            ASSERT_EQ(got, want) << "for entry " << a.index;
        }
    }
}

TEST(ContactGrid, UnbuiltOrClearedGridHasNoCandidates) {
    jvContactGrid grid;
    // Starts filled to show that a query replaces old contents instead of appending to them.
    std::vector<int> got{1, 2};
    grid.candidates(0, CGPoint(10, 10), CGSize(16, 16), got);
    EXPECT_TRUE(got.empty());
    grid.build({{1, CGPoint(10, 10), CGSize(16, 16)}}, 360, 640);
    grid.candidates(0, CGPoint(10, 10), CGSize(16, 16), got);
    EXPECT_EQ(got, std::vector<int>{1});
    grid.clear();
    grid.candidates(0, CGPoint(10, 10), CGSize(16, 16), got);
    EXPECT_TRUE(got.empty());
}

}  // namespace
