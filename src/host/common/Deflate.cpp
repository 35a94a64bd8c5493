/*
 * Packs a string into a headerless DEFLATE stream and unpacks one under a size limit. Packing is a
 * single call into a buffer sized for the worst case, while unpacking loops through a fixed buffer
 * because the final size is unknown. Even empty input packs to a few bytes, so an empty result
 * from deflateRaw means failure.
 */
#include "host/common/Deflate.h"

#include <zlib.h>

namespace host {

std::string deflateRaw(const std::string& bytes) {
    z_stream z{};
    // Window bits of -15 mean a 32 KiB window with no zlib header or checksum; inflateRaw has to
    // pass the same value to read the result.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound needs the initialised stream, and its bound lets the one Z_FINISH call below
    // complete without a loop.
    std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

std::optional<std::string> inflateRaw(const std::string& bytes, size_t maxOut) {
    bool tooLarge = false;
    return inflateRaw(bytes, maxOut, tooLarge);
}

std::optional<std::string> inflateRaw(const std::string& bytes, size_t maxOut, bool& tooLarge) {
    tooLarge = false;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - z.avail_out);
        // Tested after the append, so out can overshoot maxOut by at most one buf before the
        // stream is dropped. Exactly maxOut bytes still pass.
        if (out.size() > maxOut) {
            tooLarge = true;
            rc = Z_BUF_ERROR;
        }
        // A full buf may mean that more output is pending, so used-up input counts as truncated
        // only when buf has room left.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_DATA_ERROR;  // truncated
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace host
