/*
 * Composes the exception text as "name:reason:", followed by "<object>" when user info is present,
 * and throws it.
 */
#include "foundation/NSException.h"

namespace {
std::string messageOf(const std::string& name, const std::string& reason, const Ref<NSObject>& info) {
    return name + ":" + reason + ":" + (info ? std::string("<object>") : std::string());
}
}  // namespace

// The base is initialised before the members, so messageOf reads the strings before they are moved
// from.
NSException::NSException(std::string name, std::string reason, Ref<NSObject> userInfo)
    : std::runtime_error(messageOf(name, reason, userInfo)),
      name_(std::move(name)),
      reason_(std::move(reason)),
      userInfo_(std::move(userInfo)) {}

void NSException::raise() const { throw *this; }

void NSException::raise(const std::string& name, const std::string& format, Ref<NSObject> userInfo) {
    throw NSException(name, format, std::move(userInfo));
}
