// SHA-256, for the hashes a run's description carries (assets, maps, saved
// records): a server compares them, so they must not be easy to forge.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace app {

class Sha256 {
public:
    Sha256();
    void update(const void* data, size_t size);
    void update(const std::string& s) { update(s.data(), s.size()); }
    std::array<uint8_t, 32> digest();
    // The digest's first bytes in lower-case hex.
    std::string hex(size_t bytes = 32);

    // Whether the CPU's SHA instructions are used (found at run time); off,
    // the portable code runs. Both give the same digests.
    static bool hardware();
    static void useHardware(bool on);

private:
    void blocks(const uint8_t* p, size_t n);
    void block(const uint8_t* p);
    uint32_t h_[8];
    uint8_t buf_[64];
    size_t used_ = 0;
    uint64_t total_ = 0;
};

std::string sha256Hex(const std::string& data);

}  // namespace app
