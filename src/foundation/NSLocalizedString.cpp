/*
 * Picks a language code rather than looking up a text: both string arguments are ignored, a
 * non-empty override is returned exactly as it was set, and without one the host is asked for its
 * language again on every call.
 */
#include "foundation/NSLocalizedString.h"

#include "host/Host.h"

namespace {
std::string g_langOverride;
}  // namespace

namespace NS {

void setLanguageOverride(const std::string& code) { g_langOverride = code; }

std::string NSLocalizedString(const std::string&, const std::string&) {
    if (!g_langOverride.empty()) return g_langOverride;
    switch (host::current().system->language()) {
        case host::Language::French:
            return "F";
        case host::Language::German:
            return "G";
        case host::Language::Italian:
            return "I";
        case host::Language::Japanese:
            return "J";
        case host::Language::Spanish:
            return "S";
        case host::Language::ChineseSimplified:
            return "C";
        case host::Language::ChineseTraditional:
            return "T";
        default:
            return "E";
    }
}

}  // namespace NS
