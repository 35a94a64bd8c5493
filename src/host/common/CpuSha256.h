// SHA-256's compression on the CPU's own SHA instructions (x86's SHA
// extensions), for the hashes app/Sha256 takes; it keeps the portable code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Whether this CPU has them (asked once, at run time).
bool cpuHasSha256();
// Runs n 64-byte blocks from p into the state h (a..h), with the round
// constants k. Only where cpuHasSha256().
void sha256BlocksOnCpu(uint32_t h[8], const uint8_t* p, size_t n, const uint32_t k[64]);

}  // namespace host
