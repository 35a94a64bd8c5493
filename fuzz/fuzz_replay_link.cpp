// libFuzzer target: the replay-link reader must survive any bytes, as a link
// and as the events' binary form. What reads must come back unchanged: a
// link's description and events written again read the same, and decoded
// events encode to the very bytes they came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ReplayLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto events = app::decodeEvents(bytes)) {
        if (app::encodeEvents(*events) != bytes) std::abort();
        // The script they print reads back to the same events.
        app::ScriptError err;
        auto again = app::parseScript(app::scriptText(*events), err);
        if (!again || app::encodeEvents(*again) != bytes) std::abort();
    }
    std::string error;
    auto link = app::readReplayLink(bytes, error);
    if (!link) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (link->described) {
        auto again = app::readReplayLink(app::replayFragment(link->settings, link->events), error);
        if (!again || app::settingsFields(again->settings) != app::settingsFields(link->settings) ||
            app::encodeEvents(again->events) != app::encodeEvents(link->events))
            std::abort();
    }
    return 0;
}
