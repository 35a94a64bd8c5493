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
