// Calls methods by selector at a fixed or per-frame interval. The director ticks
// the one scheduler once per runtime frame; nodes and the action manager hand it
// their timers. Additions and removals are queued until the start of the next
// tick so that fired methods may schedule and unschedule freely.
#pragma once

#include <string>

#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "foundation/Selector.h"

namespace Scene2D {

class CCScheduler;

// One selector of one target with its interval. The timer does not own its
// target: the scheduler keeps the target alive while the timer is pending or
// live, so a node and the timers in its own scheduledSelectors_ form no cycle.
class CCTimer : public NSObject {
public:
    NSObject* target = nullptr;
    std::string selector;  // not set by the constructors; only impMethod is used
    const SelectorEntry* impMethod = nullptr;
    float interval = 0;  // seconds; 0 means every tick
    float elapsed = -1;  // -1 until the first tick after creation

    static Ref<CCTimer> alloc() { return makeRef<CCTimer>(); }
    static Ref<CCTimer> timerWithTarget(NSObject* t, const std::string& sel);
    static Ref<CCTimer> timerWithTarget(NSObject* t, const std::string& sel, float interval);

    // Raises "TimerInvalid": a timer needs a target and a selector.
    CCTimer* init() override;
    CCTimer* initWithTarget(NSObject* t, const std::string& sel);
    CCTimer* initWithTarget(NSObject* t, const std::string& sel, float interval);

    void fire(float dt);

private:
    friend class CCScheduler;
    Ref<NSObject> keepTarget_;  // set by the scheduler while pending or live
    SelArgs args_;              // the call's one argument, kept between fires
};

// The one class-wide call used by the scheduler's fast path.
struct TICK_IMP {
    static void PerformAction(NSObject* obj, const std::string& sel, float time);
};

class CCScheduler : public NSObject {
public:
    using TimerList = NSMutableArray<Ref<CCTimer>>;

    static CCScheduler* sharedScheduler();
    // Forgets the shared scheduler; the next sharedScheduler() is a fresh, empty one.
    static void purgeSharedScheduler();
    // The shared scheduler when one exists, else null (never creates one).
    static CCScheduler* existingScheduler();
    // Asserts: the scheduler is a singleton.
    static Ref<CCScheduler> alloc();

    CCScheduler* init() override;

    float timeScale() const { return timeScale_; }
    void setTimeScale(float value) { timeScale_ = value; }

    // Raises "SchedulerTimerAlreadyScheduled" when t is pending or live (unless a
    // removal of it is pending, which is cancelled instead).
    void scheduleTimer(CCTimer* t);
    // Raises "SchedulerTimerNotFound" when t is neither pending nor live.
    void unscheduleTimer(CCTimer* t);
    void unscheduleAllTimers();
    void tick(float dt);

    // Read-only views for tools and tests.
    const TimerList& scheduledMethods() const { return *scheduledMethods_; }
    const TimerList& methodsToRemove() const { return *methodsToRemove_; }
    const TimerList& methodsToAdd() const { return *methodsToAdd_; }
    // True when t is pending or live without a pending removal.
    bool isScheduled(const CCTimer* t) const;

    CCScheduler();
    ~CCScheduler() override;

private:
    void releaseIfUntracked(CCTimer* t, std::vector<Ref<NSObject>>& graveyard);

    Ref<TimerList> scheduledMethods_;
    Ref<TimerList> methodsToRemove_;
    Ref<TimerList> methodsToAdd_;
    float timeScale_ = 1;
    unsigned generation_ = 0;  // bumped by unscheduleAllTimers, ends a running tick
};

}  // namespace Scene2D
