// A repeating frame-driven timer: counts the host frame's delta time down from
// its interval and calls a method by selector when the count drops below zero.
// While valid it is registered with the host's per-frame callbacks and keeps
// itself alive; invalidate() makes it inert for good.
#pragma once

#include <string>

#include "foundation/NSObject.h"
#include "foundation/Selector.h"
#include "host/Host.h"

class NSTimer : public NSObject {
public:
    static Ref<NSTimer> alloc() { return makeRef<NSTimer>(); }
    // A new timer, registered for per-frame steps, first firing `interval` away.
    static Ref<NSTimer> scheduledTimerWithTimeInterval(double interval, NSObject* target,
                                                       const std::string& selector,
                                                       const Ref<NSObject>& userInfo, bool repeats);
    ~NSTimer() override;

    using NSObject::init;
    // Sets the fields on an existing timer (registering it when it is not yet).
    NSTimer* init(double interval, NSObject* target, const std::string& selector,
                  const Ref<NSObject>& userInfo, bool repeats);

    // Clear the method, repeats, target and user info; never fires again.
    void invalidate();
    void release() override { invalidate(); }

    // The per-frame step the host calls.
    void frameStep();

    bool isValid() const { return methodInfo_ != nullptr && repeats_; }
    double interval() const { return interval_; }
    double intervalForNext() const { return intervalForNext_; }
    NSObject* target() const { return target_.get(); }
    const std::string& selector() const { return selector_; }
    const Ref<NSObject>& userInfo() const { return userInfo_; }
    bool repeats() const { return repeats_; }

private:
    void registerStep();
    void unregisterStep();

    const SelectorEntry* methodInfo_ = nullptr;  // null: inert
    double interval_ = 0;
    Ref<NSObject> target_;
    std::string selector_;
    Ref<NSObject> userInfo_;
    bool repeats_ = false;
    double intervalForNext_ = 0;

    host::FrameCallbacks* frames_ = nullptr;
    host::FrameCallbacks::Id stepId_ = 0;
    Ref<NSTimer> self_;  // the registration keeps the timer alive until invalidated
};
