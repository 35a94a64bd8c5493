// libFuzzer target: PNG decoding (every picture the game loads) must survive
// any bytes, and a decoded picture must hold exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/FileAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (host::decodePng(bytes, w, h, rgba, error)) {
        if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) std::abort();
    }
    return 0;
}
