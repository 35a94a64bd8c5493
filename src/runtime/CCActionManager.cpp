#include "runtime/CCActionManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/NSAssert.h"
#include "foundation/NSLog.h"

namespace Scene2D {

JV_SELECTOR_TABLE(CCActionManager, NSObject) { JV_SEL(CCActionManager, tick); }

namespace {
Ref<CCActionManager>& sharedRef() {
    static auto* r = new Ref<CCActionManager>();
    return *r;
}
bool creatingShared = false;
}  // namespace

CCActionManager::CCActionManager() = default;

CCActionManager::~CCActionManager() {
    // Targets that outlive the table must not point into it.
    for (tHashElement* e = firstArrival_; e; e = e->nextArrival)
        if (e->target && e->target->actionElement_ == e) e->target->actionElement_ = nullptr;
    CC::ccHashSetFree(targets);
}

CCActionManager* CCActionManager::sharedManager() {
    auto& r = sharedRef();
    if (!r) {
        creatingShared = true;
        Ref<CCActionManager> m = alloc();
        creatingShared = false;
        // Stored before init, so a sharedManager call made during init gets this instance and not
        // a second one.
        r = m;
        m->init();
    }
    return r.get();
}

void CCActionManager::purgeSharedManager() {
    // Taken out of the shared slot first, so the slot is already empty during the cleanup below;
    // the local reference keeps the manager alive until it ends.
    Ref<CCActionManager> old = std::move(sharedRef());
    sharedRef() = nullptr;
    if (!old) return;
    if (CCScheduler* s = CCScheduler::existingScheduler())
        if (old->tickTimer_ && s->isScheduled(old->tickTimer_.get()))
            s->unscheduleTimer(old->tickTimer_.get());
    old->removeAllActions();
}

Ref<CCActionManager> CCActionManager::alloc() {
    NS::NSAssert(creatingShared || !sharedRef(), "Attempted to allocate a second instance of a singleton.");
    return makeRef<CCActionManager>();
}

CCActionManager* CCActionManager::init() {
    NSObject::init();
    // Both guards let a repeated init keep the existing table and timer, so tick is not scheduled
    // twice.
    if (!targets) targets = CC::ccHashSetNew(131, &CCActionManager::targetSetEql);
    if (!tickTimer_) {
        tickTimer_ = CCTimer::timerWithTarget(this, "tick");
        CCScheduler::sharedScheduler()->scheduleTimer(tickTimer_.get());
    }
    return this;
}

// The stored element against a probe: the element itself (insertion, removal)
// or its target (look-up). The table holds only elements and a target is never
// one, so identity decides without asking the probe's type.
bool CCActionManager::targetSetEql(NSObject* a, NSObject* b) {
    return a == b || static_cast<tHashElement*>(a)->target.get() == b;
}

void CCActionManager::arrive(tHashElement* e) {
    e->arrival = ++arrivals_;
    e->prevArrival = lastArrival_;
    e->nextArrival = nullptr;
    (lastArrival_ ? lastArrival_->nextArrival : firstArrival_) = e;
    lastArrival_ = e;
}

void CCActionManager::leave(tHashElement* e) {
    (e->prevArrival ? e->prevArrival->nextArrival : firstArrival_) = e->nextArrival;
    (e->nextArrival ? e->nextArrival->prevArrival : lastArrival_) = e->prevArrival;
    e->prevArrival = e->nextArrival = nullptr;
}

tHashElement* CCActionManager::findElement(CCNode* target) {
    if (!target || !targets) return nullptr;
    tHashElement* e = target->actionElement_;
    if (e && e->owner != this) e = nullptr;
#ifndef NDEBUG
    // Debug builds (the tests) check the cache against the table on every look-up.
    if (e != static_cast<tHashElement*>(CC::ccHashSetFind(targets, CC::CC_HASH_INT(target), target))) {
        std::fprintf(stderr, "action manager: a target's element is not the table's\n");
        std::abort();
    }
#endif
    return e;
}

void CCActionManager::actionAllocWithHashElement(tHashElement* element) {
    if (!element->actions) element->actions = NSMutableArray<Ref<CCAction>>::arrayWithCapacity(4);
}

void CCActionManager::deleteHashElement(tHashElement* element) {
    Ref<tHashElement> keep(element);
    element->removed = true;
    // The list itself stays with the element for its next use.
    if (element->actions) element->actions->removeAllObjects();
    leave(element);
    CC::ccHashSetRemove(targets, CC::CC_HASH_INT(element->target.get()), element);
    if (element->target && element->target->actionElement_ == element) element->target->actionElement_ = nullptr;
    element->currentAction = nullptr;
    if (spareElements_.size() < 4096) spareElements_.push_back(keep);
    // Dropped last: the manager may have been the target's only owner.
    Ref<CCNode> target = std::move(element->target);
    element->target = nullptr;
}

Ref<tHashElement> CCActionManager::newElement() {
    // Only the spare list holding it means no tick snapshot or caller still does.
    if (!spareElements_.empty() && spareElements_.back()->refCount() == 1) {
        Ref<tHashElement> e = std::move(spareElements_.back());
        spareElements_.pop_back();
        e->actionIndex = 0;
        e->currentAction = nullptr;
        e->currentActionSalvaged = false;
        e->removed = false;
        return e;
    }
    return makeRef<tHashElement>();
}

void CCActionManager::addAction(CCAction* action, CCNode* target, bool paused) {
    NS::NSAssert(action != nullptr, "Argument action must be non-nil");
    NS::NSAssert(target != nullptr, "Argument target must be non-nil");
    Ref<CCAction> a(action);
    // One instance keeps one target and one elapsed time: running it again
    // (on this node or another) would step it twice a frame and leave a
    // stopped copy in a list. A caller error, refused without effect.
    if (tHashElement* running = findElement(action->originalTarget()))
        if (running->actions && running->actions->containsObject(a)) {
            NS::NSLog("runAction: the action is already running; not run again");
            return;
        }
    tHashElement* element = findElement(target);
    if (!element) {
        Ref<tHashElement> e = newElement();
        e->paused = paused;
        e->target = Ref<CCNode>(target);
        CC::ccHashSetInsert(targets, CC::CC_HASH_INT(target), e.get(), nullptr);
        e->owner = this;
        target->actionElement_ = e.get();
        arrive(e.get());
        element = e.get();
    }
    actionAllocWithHashElement(element);
    element->actions->addObject(a);
    action->startWithTarget(target);
}

tHashElement* CCActionManager::soleActionElement(CCNode* target, const CCAction* action) {
    if (currentTarget) return nullptr;  // a tick's snapshot would see the difference
    tHashElement* e = findElement(target);
    return e && !e->removed && e->actions && e->actions->count() == 1 && e->actions->objectAtIndex(0).get() == action
               ? e
               : nullptr;
}

void CCActionManager::restartSoleAction(tHashElement* element, CCAction* action, bool paused) {
    element->paused = paused;
    leave(element);
    arrive(element);  // where a target added anew steps
    action->startWithTarget(element->target.get());
}

void CCActionManager::removeAllActions() {
    std::vector<Ref<tHashElement>> all;
    for (tHashElement* e = firstArrival_; e; e = e->nextArrival) all.emplace_back(e);
    for (const auto& e : all)
        if (!e->removed) removeAllActionsFromTarget(Ref<CCNode>(e->target).get());
}

void CCActionManager::removeAllActionsFromTarget(CCNode* target) {
    tHashElement* element = findElement(target);
    if (!element) return;
    Ref<tHashElement> keep(element);
    // Tells a tick that is inside this action's step not to call isDone or stop on it afterwards.
    if (element->currentAction && !element->currentActionSalvaged && element->actions &&
        element->actions->containsObject(element->currentAction))
        element->currentActionSalvaged = true;
    if (element->actions) element->actions->removeAllObjects();
    // The tick loop still reads the element being stepped, so its deletion waits until that loop
    // ends.
    if (currentTarget == element)
        currentTargetSalvaged = true;
    else
        deleteHashElement(element);
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action) return;
    // Looked up by the original target, since tick calls stop, which clears the current target,
    // before it comes here.
    tHashElement* element = findElement(action->originalTarget());
    if (!element || !element->actions) return;
    Ref<tHashElement> keep(element);
    int i = element->actions->indexOfObject(Ref<CCAction>(action));
    if (i == NS::NSNotFound) return;
    if (element->currentAction == action && !element->currentActionSalvaged)
        element->currentActionSalvaged = true;
    removeActionAtIndex(i, element);
}

void CCActionManager::removeActionByTag(int aTag, CCNode* target) {
    NS::NSAssert(aTag != CC::kActionTagInvalid, "Invalid tag");
    NS::NSAssert(target != nullptr, "Target should be ! nil");
    tHashElement* element = findElement(target);
    if (!element || !element->actions) return;
    Ref<tHashElement> keep(element);
    int n = element->actions->count();
    for (int i = 0; i < n; ++i) {
        Ref<CCAction> a = element->actions->objectAtIndex(i);
        if (a->tag() == aTag && a->originalTarget() == target) {
            if (element->currentAction == a && !element->currentActionSalvaged)
                element->currentActionSalvaged = true;
            removeActionAtIndex(i, element);
            // Only the first match is removed; going on would use indices that have shifted and an
            // element that may be deleted.
            return;
        }
    }
}

Ref<CCAction> CCActionManager::getActionByTag(int aTag, CCNode* target) {
    NS::NSAssert(aTag != CC::kActionTagInvalid, "Invalid tag");
    tHashElement* element = findElement(target);
    if (!element || !element->actions) return nullptr;
    for (const auto& a : *element->actions)
        if (a->tag() == aTag) return a;
    return nullptr;
}

int CCActionManager::numberOfRunningActionsInTarget(CCNode* target) {
    tHashElement* element = findElement(target);
    return element && element->actions ? element->actions->count() : 0;
}

void CCActionManager::pauseAllActionsForTarget(CCNode* target) {
    if (tHashElement* element = findElement(target)) element->paused = true;
}

void CCActionManager::resumeAllActionsForTarget(CCNode* target) {
    if (tHashElement* element = findElement(target)) element->paused = false;
}

bool CCActionManager::isTargetPaused(CCNode* target) {
    tHashElement* element = findElement(target);
    return element && element->paused;
}

// With A, B and C listed and B running at index 1, removing B lowers actionIndex to 0; the loop's
// increment brings it back to 1, where C now stands.
void CCActionManager::removeActionAtIndex(int index, tHashElement* element) {
    Ref<CCAction> removed = element->actions->objectAtIndex(index);
    element->actions->removeObjectAtIndex(index);
    // The running tick must not skip the action that moved into this index.
    if (element->actionIndex >= index) element->actionIndex--;
    if (element->actions->count() == 0) {
        if (currentTarget == element)
            currentTargetSalvaged = true;
        else
            deleteHashElement(element);
    }
}

void CCActionManager::tick(float dt) {
    Ref<CCActionManager> self(this);
    // Table order, taken before stepping: elements may be deleted (and the table
    // may grow) while actions run; deleted ones are skipped.
    std::vector<Ref<tHashElement>>& order = tickOrder_;
    order.clear();
    // Arrival order, not the table's: the table follows the targets' identity
    // hashes, and what the rules do must not depend on those.
    for (tHashElement* e = firstArrival_; e; e = e->nextArrival) order.emplace_back(e);

    for (const auto& element : order) {
        if (element->removed) continue;
        currentTarget = element.get();
        currentTargetSalvaged = false;
        if (!element->paused) {
            for (element->actionIndex = 0;
                 element->actions && element->actionIndex < element->actions->count();
                 element->actionIndex++) {
                Ref<CCAction> action = element->actions->objectAtIndex(element->actionIndex);
                element->currentAction = action;
                element->currentActionSalvaged = false;
                action->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its own step; that removal stands.
                } else if (action->isDone()) {
                    action->stop();
                    element->currentAction = nullptr;
                    removeAction(action.get());
                }
                element->currentAction = nullptr;
            }
        }
        if (currentTargetSalvaged && (!element->actions || element->actions->count() == 0) &&
            !element->removed)
            deleteHashElement(element.get());
    }
    currentTarget = nullptr;
    // Deleted elements become reusable once the snapshot lets go of them.
    order.clear();
}

}  // namespace Scene2D
