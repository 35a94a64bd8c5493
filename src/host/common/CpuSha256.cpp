/*
 * Asks an x86 CPU whether it has the SHA instructions and runs SHA-256's compression with them. On
 * other processors the check answers false and the block function leaves the state untouched, so a
 * caller must ask first and keep another way to hash.
 */
#include "host/common/CpuSha256.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace host {

bool cpuHasSha256() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // SSSE3, SSE4.1 and, from leaf 7, the SHA bit: the same three the function below is compiled
    // for. A CPU lacking either leaf counts as not having them.
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29));
}

// The target attribute allows these instructions in this function alone, so the rest of the
// program still runs on older CPUs. With n = 0 the state comes out as it went in.
__attribute__((target("sha,sse4.1,ssse3"))) void sha256BlocksOnCpu(uint32_t h[8], const uint8_t* p, size_t n,
                                                                const uint32_t k[64]) {
    // The instructions keep the state as ABEF and CDGH.
    __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0xB1);
    __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4)), 0x1B);
    __m128i s0 = _mm_alignr_epi8(t, s1, 8);
    s1 = _mm_blend_epi16(s1, t, 0xF0);
    // SHA-256 reads its words big-endian, so this mask reverses the bytes within each 32-bit word.
    const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    for (; n > 0; --n, p += 64) {
        const __m128i abef = s0, cdgh = s1;
        __m128i w[4];
        for (int i = 0; i < 16; ++i) {
            // The four vectors are a ring of the last sixteen schedule words. From i = 4 on, x
            // still holds the words from sixteen back, which the new ones are made from and then
            // overwrite.
            __m128i& x = w[i & 3];
            if (i < 4) {
                x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), bigEndian);
            } else {
                const __m128i& x1 = w[(i + 1) & 3];
                const __m128i& x2 = w[(i + 2) & 3];
                const __m128i& x3 = w[(i + 3) & 3];
                x = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(x, x1), _mm_alignr_epi8(x3, x2, 4)), x3);
            }
            __m128i m = _mm_add_epi32(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 4 * i)));
            // Each instruction does two rounds with the low two words of m, so the shuffle brings
            // down the upper two for the second. Sixteen passes of four make the 64 rounds.
            s1 = _mm_sha256rnds2_epu32(s1, s0, m);
            s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(m, 0x0E));
        }
        s0 = _mm_add_epi32(s0, abef);
        s1 = _mm_add_epi32(s1, cdgh);
    }
    // Puts the words back into a..h order, undoing the arrangement made at the start.
    t = _mm_shuffle_epi32(s0, 0x1B);
    s1 = _mm_shuffle_epi32(s1, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_blend_epi16(t, s1, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), _mm_alignr_epi8(s1, t, 8));
}

}  // namespace host

#else

namespace host {

bool cpuHasSha256() { return false; }
void sha256BlocksOnCpu(uint32_t*, const uint8_t*, size_t, const uint32_t*) {}

}  // namespace host

#endif
