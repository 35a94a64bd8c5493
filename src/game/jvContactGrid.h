// A uniform grid over the screen for the enemies' separation tests. It is
// filled once a frame, before any enemy moves, with the enemies that may be
// the second of a pair this frame; an enemy's place in it stays true until its
// own turn, which is why a query only asks for enemies after the current one.
// A query yields the list indices of the entered enemies whose boxes overlap a
// box by the characters' own test (centres closer than the integer half of the
// summed sizes), in ascending order, so the pairs are tested in the order of a
// plain loop over the list; entries at places that are not numbers are always
// yielded and left to that test.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/CGGeometry.h"

class jvContactGrid {
public:
    struct Entry {
        int index;  // in the list the grid was built from
        CGPoint position;
        CGSize size;
    };

    // Enters entries (in ascending index order) over a W × H screen; positions
    // outside it go to the edge cells, non-finite ones to a list every query sees.
    void build(const std::vector<Entry>& entries, float w, float h);
    void clear();
    bool built() const { return built_; }

    // Indices greater than after, of entries whose box overlaps a box of size
    // `size` centred at p, ascending, into out (with those of entries at
    // non-finite places, and every entry when p is not finite).
    void candidates(int after, CGPoint p, CGSize size, std::vector<int>& out) const;

private:
    static constexpr float kCell = 32;
    int cellX(float x) const;
    int cellY(float y) const;

    bool built_ = false;
    int cols_ = 0, rows_ = 0;
    float maxW_ = 0, maxH_ = 0;
    std::vector<int> cellStart_;  // cols × rows + 1 offsets into cellEntry_
    std::vector<Entry> cellEntry_;  // the entries by cell, ascending index within a cell
    std::vector<int> loose_;      // non-finite positions
    std::vector<int> fill_;       // scratch for build
    // A query's candidates as bits by list index: ascending without a sort.
    mutable std::vector<uint64_t> seen_;
    int maxIndex_ = -1;
};
