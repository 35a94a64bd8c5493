// The one way the runtime reports a programming error. Nothing inside the game
// catches it; main writes the message to the log and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

#include "foundation/NSObject.h"

class NSException : public std::runtime_error {
public:
    NSException(std::string name, std::string reason, Ref<NSObject> userInfo = nullptr);
    static NSException exceptionWithName(const std::string& name, const std::string& reason,
                                         Ref<NSObject> userInfo = nullptr) {
        return NSException(name, reason, std::move(userInfo));
    }
    [[noreturn]] void raise() const;
    [[noreturn]] static void raise(const std::string& name, const std::string& format,
                                   Ref<NSObject> userInfo = nullptr);

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_, reason_;
    Ref<NSObject> userInfo_;
};

class NSNumber : public NSObject {
public:
    int value = 0;
    static Ref<NSNumber> alloc() { return makeRef<NSNumber>(); }
    static Ref<NSNumber> numberWithInt(int v) {
        auto n = alloc();
        n->value = v;
        return n;
    }
};

class NSLock : public NSObject {};

namespace NS {
// NSAssert has no effect at run time; its texts document preconditions.
inline void NSAssert(bool, const char*) {}
void NSLog(const std::string& message);
// The host system language as a one-letter code: F, G, I, J, S, C, T, else E.
std::string NSLocalizedString(const std::string& key = "", const std::string& comment = "");
inline std::string GetType(const NSObject*) { return ""; }
// Overrides the language the host reports (the --lang flag); empty clears it.
void setLanguageOverride(const std::string& code);
}  // namespace NS
