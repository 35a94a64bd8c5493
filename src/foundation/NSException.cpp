#include "foundation/NSException.h"

#include "host/Host.h"

namespace {
std::string messageOf(const std::string& name, const std::string& reason, const Ref<NSObject>& info) {
    return name + ":" + reason + ":" + (info ? std::string("<object>") : std::string());
}
std::string g_langOverride;
}  // namespace

NSException::NSException(std::string name, std::string reason, Ref<NSObject> userInfo)
    : std::runtime_error(messageOf(name, reason, userInfo)),
      name_(std::move(name)),
      reason_(std::move(reason)),
      userInfo_(std::move(userInfo)) {}

void NSException::raise() const { throw *this; }

void NSException::raise(const std::string& name, const std::string& format, Ref<NSObject> userInfo) {
    throw NSException(name, format, std::move(userInfo));
}

namespace NS {

void NSLog(const std::string& message) { host::current().system->log(message); }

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

int randomIndex(int lo, int hiExcl) { return host::current().random->range(lo, hiExcl); }

}  // namespace NS
