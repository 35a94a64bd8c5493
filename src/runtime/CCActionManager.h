// Steps every running action once per frame. One element per target holds the
// target's actions; the salvage flags make removals from inside a step safe.
#pragma once

#include <vector>

#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "foundation/ccHashSet.h"
#include "runtime/CCAction.h"
#include "runtime/CCNode.h"
#include "runtime/CCScheduler.h"

namespace Scene2D {

// The actions of one target. The element owns its target while it is in the
// table (the manager holds every target that has actions).
class tHashElement : public NSObject {
public:
    Ref<NSMutableArray<Ref<CCAction>>> actions;  // made on first use
    Ref<CCNode> target;
    int actionIndex = 0;
    Ref<CCAction> currentAction;
    bool currentActionSalvaged = false;
    bool paused = false;
    bool removed = false;  // deleted from the table (a running tick skips it)
    const class CCActionManager* owner = nullptr;  // the manager whose table holds it
    uint64_t arrival = 0;  // when the target entered the table: the order ticks step in
    // The table's elements in arrival order (the table holds them, so plain pointers).
    tHashElement* prevArrival = nullptr;
    tHashElement* nextArrival = nullptr;
};

class CCActionManager : public NSObject {
    JV_SELECTORS(CCActionManager)
public:
    static CCActionManager* sharedManager();
    // Drops the singleton (and its tick timer when it is still scheduled).
    static void purgeSharedManager();
    // Asserts: the manager is a singleton.
    static Ref<CCActionManager> alloc();

    // Registers "tick" with the shared scheduler, every frame.
    CCActionManager* init() override;

    void addAction(CCAction* action, CCNode* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(CCNode* target);
    void removeAction(CCAction* action);
    void removeActionByTag(int aTag, CCNode* target);
    Ref<CCAction> getActionByTag(int aTag, CCNode* target);
    int numberOfRunningActionsInTarget(CCNode* target);
    void pauseAllActionsForTarget(CCNode* target);
    void resumeAllActionsForTarget(CCNode* target);

    // The scheduled per-frame step.
    void tick(float dt);

    // Whether the target's actions are paused; false without an element.
    bool isTargetPaused(CCNode* target);

    // Whether `action` is the one action of `target` and no tick is stepping:
    // then restartSoleAction does what removing every action of the target and
    // adding `action` again would, without touching the table.
    // Null when it is not.
    tHashElement* soleActionElement(CCNode* target, const CCAction* action);
    void restartSoleAction(tHashElement* element, CCAction* action, bool paused);

    CCActionManager();
    ~CCActionManager() override;

private:
    tHashElement* findElement(CCNode* target);
    void removeActionAtIndex(int index, tHashElement* element);
    void deleteHashElement(tHashElement* element);
    void actionAllocWithHashElement(tHashElement* element);
    static bool targetSetEql(NSObject* a, NSObject* b);

    // A fresh element, or a deleted one that nothing refers to any more: a
    // character that restarts its animation every few frames would otherwise
    // make one per restart.
    Ref<tHashElement> newElement();

    ccHashSet* targets = nullptr;
    std::vector<Ref<tHashElement>> spareElements_;
    std::vector<Ref<tHashElement>> tickOrder_;  // the running tick's snapshot
    uint64_t arrivals_ = 0;
    tHashElement* firstArrival_ = nullptr;
    tHashElement* lastArrival_ = nullptr;
    void arrive(tHashElement* e);  // takes the next arrival, last in the order
    void leave(tHashElement* e);
    tHashElement* currentTarget = nullptr;
    bool currentTargetSalvaged = false;
    Ref<CCTimer> tickTimer_;
};

}  // namespace Scene2D
