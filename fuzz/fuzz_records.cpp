// libFuzzer target: the saved-data readers (the dictionary texts, the typed
// array reader) and the achievement descriptions reader must survive any
// bytes, and a dictionary written from what was read must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/headless/HeadlessHost.h"
#include "records/AchievementDescriptions.h"
#include "records/SavedData.h"

namespace {

template <class Read>
void roundTrip(const std::string& text, Read read) {
    auto first = read(text);
    const std::string written = records::dictionaryText(*first);
    auto second = read(written);
    if (second->count() != first->count() || records::dictionaryText(*second) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::HeadlessHost* h = [] {
        auto* p = new host::HeadlessHost(host::HeadlessHost::Options{});
        p->install();
        return p;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    roundTrip(text, records::readAchievementDictionary);
    roundTrip(text, records::readScoreDictionary);

    h->memoryStore().setString("fuzz", text);
    (void)records::GetPrefs<std::vector<int32_t>>("fuzz", 4);
    (void)records::GetPrefs<std::vector<int64_t>>("fuzz", 0);
    (void)records::GetPrefs<std::vector<float>>("fuzz", 0);
    (void)records::GetPrefs<std::vector<bool>>("fuzz", 2);
    (void)records::GetPrefs<int64_t>("fuzz", 0);

    for (const AchievementDescription& d : records::parseAchievementDescriptions(text)) {
        for (const std::string* f : {&d.identifier, &d.title, &d.helpAfter, &d.help})
            if (f->find('"') != std::string::npos || f->find(',') != std::string::npos) std::abort();
        if (d.identifier.find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
