// libFuzzer target: the cue-sheet reader must survive any bytes, and what it
// accepts must be usable as it stands: categories in range, files confined to
// the sheet's folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/CueSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<host::CueSheetEntry> cues;
    std::string error;
    if (!host::parseCueSheet(text, cues, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const host::CueSheetEntry& c : cues) {
        if (c.categories.empty() || c.info.category != c.categories.front()) std::abort();
        for (int k : c.categories)
            if (k < 0 || k > 6) std::abort();
        if (c.file.empty() || c.file.front() == '/') std::abort();
        for (size_t at = 0; at <= c.file.size();) {
            size_t slash = std::min(c.file.find('/', at), c.file.size());
            if (c.file.compare(at, slash - at, "..") == 0) std::abort();  // a step out of the folder
            at = slash + 1;
        }
    }
    return 0;
}
