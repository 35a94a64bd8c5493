/*
 * Counts down once per host frame and invokes the target's method, looked up once in init, when
 * the count passes zero. A scheduled timer holds a reference to itself, so it runs on after the
 * caller lets go. Only invalidate() breaks that cycle, so the owner must call it.
 */
#include "runtime/NSTimer.h"

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, NSObject* target,
                                                     const std::string& selector,
                                                     const Ref<NSObject>& userInfo, bool repeats) {
    auto t = alloc();
    t->init(interval, target, selector, userInfo, repeats);
    return t;
}

NSTimer::~NSTimer() { unregisterStep(); }

NSTimer* NSTimer::init(double interval, NSObject* target, const std::string& selector,
                       const Ref<NSObject>& userInfo, bool repeats) {
    NSObject::init();
    interval_ = interval;
    target_ = Ref<NSObject>(target && target->refCount() > 0 ? target : nullptr);
    selector_ = selector;
    userInfo_ = userInfo;
    repeats_ = repeats;
    intervalForNext_ = interval;
    methodInfo_ = NS::MethodForSelector(target, selector);
    registerStep();
    return this;
}

void NSTimer::registerStep() {
    if (frames_) return;
    frames_ = host::current().frames;
    stepId_ = frames_->add([this] { frameStep(); });
    if (refCount() > 0) self_ = Ref<NSTimer>(this);
}

void NSTimer::unregisterStep() {
    if (frames_ && host::current().frames == frames_) frames_->remove(stepId_);
    frames_ = nullptr;
    stepId_ = 0;
}

void NSTimer::invalidate() {
    methodInfo_ = nullptr;
    repeats_ = false;
    target_ = nullptr;
    userInfo_ = nullptr;
    unregisterStep();
    Ref<NSTimer> drop = std::move(self_);  // may be the last reference: nothing follows
}

void NSTimer::frameStep() {
    if (!repeats_ || !methodInfo_) return;
    // The invoked method may call invalidate(), which drops self_; this reference keeps the
    // members valid until the step returns.
    Ref<NSTimer> keep(this);
    intervalForNext_ -= host::current().clock->deltaTime();
    // Zero itself does not fire: with interval 1.0 and steps of 0.25, the count is 0 after four
    // frames and the call comes on the fifth.
    if (intervalForNext_ < 0) {
        Ref<NSObject> target = target_;
        NS::Invoke(target.get(), methodInfo_, {});
        // The overshoot is dropped.
        if (repeats_)
            intervalForNext_ = interval_;
        else
            repeats_ = false;
    }
}
