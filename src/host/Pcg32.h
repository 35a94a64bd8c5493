// A small seedable generator (PCG32): the same seed gives the same game.
#pragma once

#include <cstdint>

#include "host/Host.h"

namespace host {

class Pcg32 : public Random {
public:
    explicit Pcg32(uint64_t s = 1) { seed(s); }
    void seed(uint64_t s) override {
        state_ = 0;
        // The increment must be odd for the generator to run its full period, hence the low bit.
        // The seed is then added between two steps, so it is mixed into the state before the first
        // draw.
        inc_ = (s << 1u) | 1u;
        next();
        state_ += s;
        next();
    }
    uint32_t next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        // The mask keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    // The top 24 bits fit a float exactly. Dividing by 2^24 - 1 makes both 0 and 1 possible
    // results.
    float value01() override { return static_cast<float>(next() >> 8) / 16777215.0f; }
    int range(int lo, int hiExcl) override {
        // An empty range uses up no draw, so the numbers that follow stay the same.
        if (hiExcl <= lo) return lo;
        uint32_t span = static_cast<uint32_t>(hiExcl - lo);
        return lo + static_cast<int>(next() % span);
    }
    float rangeF(float lo, float hi) override { return lo + (hi - lo) * value01(); }
    void bytes(uint8_t* out, size_t n) override {
        for (size_t i = 0; i < n; i += 4) {
            // One draw fills four bytes, low byte first; n = 5 takes two draws and drops three
            // bytes of the second.
            const uint32_t v = next();
            for (size_t k = 0; k < 4 && i + k < n; ++k) out[i + k] = static_cast<uint8_t>(v >> (8 * k));
        }
    }

private:
    uint64_t state_ = 0, inc_ = 0;
};

// The seed of a run's identity stream, drawn apart from its game stream.
inline uint64_t identitySeed(uint64_t runSeed) { return runSeed ^ 0x9e3779b97f4a7c15ULL; }

}  // namespace host
