/*
 * Keeps timers in a live list and two pending lists, and calls the live timers' methods from
 * tick(). Scheduling and unscheduling edit the pending lists; tick() merges those into the live
 * list, removals first, and then walks it. A timer in these lists normally holds a reference to
 * its target. Such references are let go only once the lists are consistent, because a dying
 * target may call back into the scheduler.
 */
#include "runtime/CCScheduler.h"

#include "foundation/NSAssert.h"
#include "foundation/NSException.h"
#include "foundation/NSLog.h"
#include "runtime/ccDebugText.h"

namespace Scene2D {

// ---- CCTimer -------------------------------------------------------------------

Ref<CCTimer> CCTimer::timerWithTarget(NSObject* t, const std::string& sel) {
    auto timer = alloc();
    timer->initWithTarget(t, sel);
    return timer;
}

Ref<CCTimer> CCTimer::timerWithTarget(NSObject* t, const std::string& sel, float iv) {
    auto timer = alloc();
    timer->initWithTarget(t, sel, iv);
    return timer;
}

CCTimer* CCTimer::init() {
    NSException::raise("TimerInvalid", "Invalid init for Timer. Use initWithTarget:sel:");
}

CCTimer* CCTimer::initWithTarget(NSObject* t, const std::string& sel) { return initWithTarget(t, sel, 0); }

CCTimer* CCTimer::initWithTarget(NSObject* t, const std::string& sel, float iv) {
    // Calls the base directly, since this class's own init() raises.
    NSObject::init();
    target = t;
    // The method is looked up once here, so fire() does not search by name on every call.
    impMethod = NS::MethodForSelector(t, sel);
    elapsed = -1;
    interval = iv;
    return this;
}

void CCTimer::fire(float dt) {
    // The first call starts the clock and ignores dt. With interval 0.5 and dt 0.2, elapsed runs
    // 0, 0.2, 0.4, 0.6: the fourth call invokes the method with 0.6 and restarts from 0, so the
    // extra 0.1 is not carried over. With interval 0 the first call already fires, passing 0.
    if (elapsed == -1)
        elapsed = 0;
    else
        elapsed += dt;
    if (interval <= elapsed) {
        NS::Invoke(target, impMethod, {elapsed});
        elapsed = 0;
    }
}

void TICK_IMP::PerformAction(NSObject* obj, const std::string& sel, float time) {
    NS::PerformSelector(obj, sel, {time});
}

// ---- CCScheduler -----------------------------------------------------------------

namespace {
// Reachable for the whole process: the scheduler lives until purged, never
// destroyed by static destruction after the host has gone.
Ref<CCScheduler>& sharedRef() {
    static auto* r = new Ref<CCScheduler>();
    return *r;
}
bool creatingShared = false;
}  // namespace

CCScheduler::CCScheduler()
    : scheduledMethods_(TimerList::alloc()),
      methodsToRemove_(TimerList::alloc()),
      methodsToAdd_(TimerList::alloc()) {}

CCScheduler::~CCScheduler() = default;

CCScheduler* CCScheduler::sharedScheduler() {
    auto& r = sharedRef();
    if (!r) {
        creatingShared = true;
        Ref<CCScheduler> s = alloc();
        creatingShared = false;
        s->init();
        r = s;
    }
    return r.get();
}

void CCScheduler::purgeSharedScheduler() {
    // The shared reference is emptied before the timers go, so code run by a dying target finds no
    // trace of the old scheduler through existingScheduler().
    Ref<CCScheduler> old = std::move(sharedRef());
    sharedRef() = nullptr;
    if (old) old->unscheduleAllTimers();
}

CCScheduler* CCScheduler::existingScheduler() { return sharedRef().get(); }

Ref<CCScheduler> CCScheduler::alloc() {
    NS::NSAssert(creatingShared || !sharedRef(), "Attempted to allocate a second instance of a singleton.");
    return makeRef<CCScheduler>();
}

CCScheduler* CCScheduler::init() {
    NSObject::init();
    scheduledMethods_ = TimerList::alloc();
    methodsToRemove_ = TimerList::alloc();
    methodsToAdd_ = TimerList::alloc();
    timeScale_ = 1;
    return this;
}

bool CCScheduler::isScheduled(const CCTimer* t) const {
    auto in = [t](const TimerList& l) {
        for (const auto& e : l)
            if (e.get() == t) return true;
        return false;
    };
    if (in(*methodsToAdd_)) return true;
    return in(*scheduledMethods_) && !in(*methodsToRemove_);
}

void CCScheduler::releaseIfUntracked(CCTimer* t, std::vector<Ref<NSObject>>& graveyard) {
    Ref<CCTimer> keep(t);
    if (scheduledMethods_->containsObject(keep) || methodsToAdd_->containsObject(keep) ||
        methodsToRemove_->containsObject(keep))
        return;
    // Released by the caller once the lists are consistent: dropping a target can
    // destroy a node and, with it, its timers.
    if (t->keepTarget_) graveyard.push_back(std::move(t->keepTarget_));
    t->keepTarget_ = nullptr;
    graveyard.push_back(std::move(keep));
}

void CCScheduler::scheduleTimer(CCTimer* t) {
    Ref<CCTimer> timer(t);
    // The timer is still in the live list, so cancelling the removal is enough. Its elapsed time
    // is kept: it goes on counting where it was.
    if (methodsToRemove_->containsObject(timer)) {
        methodsToRemove_->removeObject(timer);
        return;
    }
    if (scheduledMethods_->containsObject(timer) || methodsToAdd_->containsObject(timer)) {
        NS::NSLog("Scheduler.schedulerTimer: timer <CCTimer = " + ccAddress(t) + "> already scheduled");
        NSException::raise("SchedulerTimerAlreadyScheduled", "Scheduler.scheduleTimer already scheduled");
    }
    // A target with a reference count of 0 is not retained; its owner has to keep it alive while
    // the timer is scheduled.
    if (!t->keepTarget_ && t->target && t->target->refCount() > 0) t->keepTarget_ = Ref<NSObject>(t->target);
    methodsToAdd_->addObject(timer);
}

void CCScheduler::unscheduleTimer(CCTimer* t) {
    Ref<CCTimer> timer(t);
    std::vector<Ref<NSObject>> graveyard;
    // A timer still waiting to be added is not in the list tick() walks, so it can leave at once.
    if (methodsToAdd_->containsObject(timer)) {
        methodsToAdd_->removeObject(timer);
        releaseIfUntracked(t, graveyard);
        return;
    }
    if (!scheduledMethods_->containsObject(timer)) {
        NS::NSLog("Scheduler.unscheduleTimer: timer not scheduled");
        NSException::raise("SchedulerTimerNotFound", "Scheduler.unscheduleTimer not found");
    }
    // The timer stays live, with its target held, until the next tick: the current walk may still
    // reach and fire it.
    methodsToRemove_->addObject(timer);
}

void CCScheduler::unscheduleAllTimers() {
    // Holds timers and targets until the function returns, when the lists are empty and the
    // generation has changed.
    std::vector<Ref<NSObject>> graveyard;
    for (auto* list : {scheduledMethods_.get(), methodsToAdd_.get(), methodsToRemove_.get()}) {
        for (const auto& t : *list) {
            if (t->keepTarget_) graveyard.push_back(std::move(t->keepTarget_));
            t->keepTarget_ = nullptr;
            graveyard.push_back(t);
        }
        list->removeAllObjects();
    }
    ++generation_;
}

void CCScheduler::tick(float dt) {
    Ref<CCScheduler> self(this);  // a fired method may purge the shared scheduler
    float scale = timeScale_;
    {
        std::vector<Ref<NSObject>> graveyard;
        std::vector<Ref<CCTimer>> removed(methodsToRemove_->list().begin(), methodsToRemove_->list().end());
        methodsToRemove_->removeAllObjects();
        for (const auto& t : removed) scheduledMethods_->removeObject(t);
        for (const auto& t : methodsToAdd_->list()) scheduledMethods_->addObject(t);
        methodsToAdd_->removeAllObjects();
        // Runs after both merges, so the check sees the final lists. The graveyard is emptied at
        // the end of this block, before the walk begins.
        for (const auto& t : removed) releaseIfUntracked(t.get(), graveyard);
    }
    float d = scale == 1 ? dt : scale * dt;
    unsigned gen = generation_;
    // Requests made by fired methods only touch the pending lists, so the live
    // list keeps its shape while it is walked.
    for (int i = 0; i < scheduledMethods_->count() && gen == generation_; ++i) {
        Ref<CCTimer> t = scheduledMethods_->objectAtIndex(i);
        t->fire(d);
    }
}

}  // namespace Scene2D
