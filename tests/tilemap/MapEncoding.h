// Encodes tile layers the way map editors write them, for the map tests.
#pragma once

#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace map_encoding {

// raw compressed whole; windowBits 15 gives zlib, 15 + 16 gzip, -15 raw deflate.
inline std::string deflated(const std::vector<uint8_t>& raw, int windowBits) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after deflateInit2 because it depends on the wrapper and settings
    // chosen there. It leaves room for the whole result, so one deflate call with Z_FINISH is
    // enough.
    std::string out(deflateBound(&zs, raw.size()) + 64, '\0');
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline std::string zstd(const std::vector<uint8_t>& raw) {
    std::string out(ZSTD_compressBound(raw.size()), '\0');
    // The compress call runs before resize, so it sees the full buffer, and the size it returns
    // then trims the string.
    out.resize(ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3));
    return out;
}

inline std::string gzip(const std::vector<uint8_t>& raw) { return deflated(raw, 15 + 16); }

inline std::string base64(const std::string& bytes) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Going through uint8_t first keeps a byte such as 0xFF from being sign-extended into the
        // upper bits of v.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        // A missing second or third byte becomes padding: the single byte 1 gives v = 0x010000 and
        // the text "AQ==".
        out += i + 1 < bytes.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? t[v & 63] : '=';
    }
    return out;
}

// Global tile ids as the little-endian bytes a layer stores.
inline std::vector<uint8_t> bytesOf(const std::vector<uint32_t>& gids) {
    std::vector<uint8_t> raw;
    // Lowest byte first, so id 258 becomes 2, 1, 0, 0.
    for (uint32_t g : gids)
        for (int k = 0; k < 4; ++k) raw.push_back(uint8_t(g >> (8 * k)));
    return raw;
}

}  // namespace map_encoding
