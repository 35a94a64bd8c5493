// libFuzzer target: the cue-sheet reader must survive any bytes, and what it
// accepts must be usable as it stands: categories in range, files confined to
// the sheet's folder.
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
        if (c.file.empty() || c.file.front() == '/' || c.file.find("..") != std::string::npos) std::abort();
    }
    return 0;
}
