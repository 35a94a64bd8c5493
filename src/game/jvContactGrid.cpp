#include "game/jvContactGrid.h"

#include <algorithm>
#include <cmath>

namespace {
bool finite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The characters' overlap test, computed as they compute it (other minus self).
bool overlaps(CGPoint p, CGSize size, const jvContactGrid::Entry& other) {
    float dx = other.position.x - p.x;
    float dy = other.position.y - p.y;
    int a = static_cast<int>((size.width + other.size.width) / 2);
    int b = static_cast<int>((size.height + other.size.height) / 2);
    return -a < dx && dx < a && -b < dy && dy < b;
}
}  // namespace

int jvContactGrid::cellX(float x) const {
    // Clamped (also outside the screen): monotonic, so a range query stays exact.
    float c = std::floor(x / kCell);
    return int(std::clamp(c, 0.0f, float(cols_ - 1)));
}

int jvContactGrid::cellY(float y) const {
    float c = std::floor(y / kCell);
    return int(std::clamp(c, 0.0f, float(rows_ - 1)));
}

void jvContactGrid::clear() { built_ = false; }

void jvContactGrid::build(const std::vector<Entry>& entries, float w, float h) {
    cols_ = std::clamp(int(std::ceil(std::max(w, 1.0f) / kCell)), 1, 1024);
    rows_ = std::clamp(int(std::ceil(std::max(h, 1.0f) / kCell)), 1, 1024);
    const size_t cells = size_t(cols_) * size_t(rows_);
    cellStart_.assign(cells + 1, 0);
    loose_.clear();
    maxW_ = maxH_ = 0;
    maxIndex_ = -1;
    for (const Entry& e : entries) {
        maxIndex_ = std::max(maxIndex_, e.index);
        maxW_ = std::max(maxW_, e.size.width);
        maxH_ = std::max(maxH_, e.size.height);
        if (finite(e.position))
            ++cellStart_[size_t(cellY(e.position.y)) * size_t(cols_) + size_t(cellX(e.position.x)) + 1];
        else
            loose_.push_back(e.index);
    }
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellEntry_.resize(size_t(cellStart_[cells]));
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    // Entries come in ascending index order, so each cell's run is ascending too.
    for (const Entry& e : entries)
        if (finite(e.position))
            cellEntry_[size_t(
                fill_[size_t(cellY(e.position.y)) * size_t(cols_) + size_t(cellX(e.position.x))]++)] = e;
    seen_.assign(size_t(maxIndex_ + 64) / 64, 0);
    built_ = true;
}

void jvContactGrid::candidates(int after, CGPoint p, CGSize size, std::vector<int>& out) const {
    out.clear();
    if (!built_) return;
    for (int i : loose_)
        if (i > after) out.push_back(i);
    if (finite(p)) {
        // Any box that overlaps lies within these reaches of p (the test's
        // integer half sizes are never larger).
        const float rx = (size.width + maxW_) / 2, ry = (size.height + maxH_) / 2;
        const int x0 = cellX(p.x - rx), x1 = cellX(p.x + rx);
        const int y0 = cellY(p.y - ry), y1 = cellY(p.y + ry);
        // Marked by index, then read back in ascending order: the cells' runs are
        // each ascending but interleave. Only the words a mark went into are
        // read back and cleared.
        size_t lo = seen_.size(), hi = 0;
        for (int y = y0; y <= y1; ++y) {
            const size_t row = size_t(y) * size_t(cols_);
            for (int x = x0; x <= x1; ++x) {
                const Entry* b = cellEntry_.data() + cellStart_[row + size_t(x)];
                const Entry* e = cellEntry_.data() + cellStart_[row + size_t(x) + 1];
                // A cell's run is ascending: walked from its end, it stops at the
                // first index that is not after the current one.
                while (e != b && (e - 1)->index > after) {
                    --e;
                    if (!overlaps(p, size, *e)) continue;
                    const size_t i = size_t(e->index);
                    seen_[i >> 6] |= uint64_t(1) << (i & 63);
                    lo = std::min(lo, i >> 6);
                    hi = std::max(hi, i >> 6);
                }
            }
        }
        if (lo <= hi) {
            const bool hadLoose = !out.empty();
            for (size_t w = lo; w <= hi; ++w) {
                uint64_t bits = seen_[w];
                seen_[w] = 0;
                while (bits) {
                    out.push_back(int(w * 64) + __builtin_ctzll(bits));
                    bits &= bits - 1;
                }
            }
            if (hadLoose) std::sort(out.begin(), out.end());
        }
        return;
    } else {
        // A box at a non-finite place overlaps nothing; the exact test says so.
        for (const Entry& e : cellEntry_)
            if (e.index > after) out.push_back(e.index);
    }
    std::sort(out.begin(), out.end());
}
