/*
 * Tests the actions that call a method by its selector name, and what the action manager does when
 * its list changes in the middle of a tick. Both groups use the same fixture under two aliases, so
 * each test gets a fresh headless host and purged singletons. The call tests start their actions
 * by hand and read the counters in Callee; the manager tests go through addAction, which starts an
 * action at once, and then tick. A Probe's first step reports progress 0 whatever time it is
 * given, so expected times count from the second tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "actions/CCInstantAction.h"
#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "runtime/CCNode.h"

using namespace Scene2D;
using actions_test::Callee;
using actions_test::Probe;
using Log = std::vector<std::string>;

namespace {

using CallFunc = actions_test::ActionsTest;

TEST_F(CallFunc, EachKindCallsWhenStartedWithItsArguments) {
    Ref<Callee> callee = Callee::make();
    Ref<CCNode> node = CCNode::node(), child = CCNode::node();

    Ref<CCCallFunc> plain = CCCallFunc::actionWithTarget(callee.get(), "ping");
    plain->startWithTarget(node.get());
    EXPECT_EQ(callee->pings, 1);
    plain->step(0.1f);  // the call belongs to the start, not to the step
    EXPECT_EQ(callee->pings, 1);
    EXPECT_TRUE(plain->isDone());

    // This kind passes on the node the action was started on, so lastNode is node.
    CCCallFuncN::actionWithTarget(callee.get(), "pingNode")->startWithTarget(node.get());
    EXPECT_EQ(callee->pings, 2);
    EXPECT_EQ(callee->lastNode, node.get());

    // Here the arguments come from the list given at creation and the started node is not among
    // them: lastNode is child although the action starts on node.
    CCCallFuncND::actionWithTarget(callee.get(), "pingArgs", {Ref<NSObject>(child), true, 7})
        ->startWithTarget(node.get());
    EXPECT_EQ(callee->pings, 3);
    EXPECT_EQ(callee->lastNode, child.get());
    EXPECT_TRUE(callee->lastFlag);
    EXPECT_EQ(callee->lastInt, 7);
}

TEST_F(CallFunc, UnknownSelectorDoesNothing) {
    Ref<Callee> callee = Callee::make();
    Ref<CCNode> node = CCNode::node();
    // Selectors match by exact name, case included: "Ping" does not find ping. Starting an action
    // whose method is null must then be harmless.
    for (Ref<CCCallFunc> a : {CCCallFunc::actionWithTarget(callee.get(), "pong"),
                              Ref<CCCallFunc>(CCCallFuncN::actionWithTarget(callee.get(), "Ping")),
                              Ref<CCCallFunc>(CCCallFuncND::actionWithTarget(callee.get(), "", {1}))}) {
        EXPECT_EQ(a->method(), nullptr);
        a->startWithTarget(node.get());
    }
    EXPECT_EQ(callee->pings, 0);
}

TEST_F(CallFunc, RemoveChildWithCleanupByName) {
    Ref<CCNode> parent = CCNode::node(), child = CCNode::node();
    parent->addChild(child);
    // A five second delay that never gets a tick, so its disappearance below can come from the
    // cleanup flag alone.
    manager()->addAction(CCDelayTime::actionWithDuration(5).get(), child.get(), false);
    Ref<CCCallFuncND> remove =
        CCCallFuncND::actionWithTarget(parent.get(), "removeChild", {Ref<NSObject>(child), true});
    ASSERT_NE(remove->method(), nullptr);
    remove->startWithTarget(parent.get());
    EXPECT_EQ(parent->children()->count(), 0);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(child.get()), 0);  // cleaned up
}

TEST_F(CallFunc, HoldsItsTargetAndArgumentsUntilItGoes) {
    // The counter is static and keeps its value from test to test, so the checks compare with its
    // value here.
    int before = Callee::destroyed();
    Ref<CCCallFuncND> a;
    {
        Ref<Callee> callee = Callee::make(), arg = Callee::make();
        // Both Callees lose their local references at the closing brace; from there the action
        // alone keeps them alive.
        a = CCCallFuncND::actionWithTarget(callee.get(), "pingArgs", {Ref<NSObject>(arg), false, 1});
    }
    EXPECT_EQ(Callee::destroyed(), before);
    auto copy = a->copyAs<CCCallFuncND>();
    ASSERT_TRUE(copy);
    // A copy shares the target and the argument objects instead of duplicating them, so it too
    // holds them.
    EXPECT_EQ(copy->targetCallback(), a->targetCallback());
    EXPECT_EQ(std::get<Ref<NSObject>>(copy->data()[0]), std::get<Ref<NSObject>>(a->data()[0]));

    Ref<CCNode> node = CCNode::node();
    a->startWithTarget(node.get());
    auto* callee = dynamic_cast<Callee*>(a->targetCallback());
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->pings, 1);
    // Both actions must go before the two Callees (target and argument) can be destroyed. The raw
    // callee pointer dangles after this.
    a = nullptr;
    copy = nullptr;
    EXPECT_EQ(Callee::destroyed(), before + 2);
}

// ---- changes to the manager from inside a step -------------------------------

using ManagerTick = actions_test::ActionsTest;

TEST_F(ManagerTick, ActionThatRemovesItsNodeDuringItsOwnStep) {
    int before = Callee::destroyed();
    Log log;
    Ref<CCNode> parent = CCNode::node();
    CCNode* child = nullptr;
    {
        // The local reference ends with this block, leaving the parent as the node's owner; child
        // is a plain pointer and must not be followed once the node has removed itself.
        Ref<Callee> c = Callee::make();
        child = c.get();
        parent->addChild(c);
    }
    // Ends by removing the node, as the game's effects do.
    Ref<CCFiniteTimeAction> seq =
        CCSequence::actions(CCDelayTime::actionWithDuration(0.25f),
                            {CCCallFuncND::actionWithTarget(child, "removeFromParentAndCleanup", {true})});
    Ref<Probe> after = Probe::make(&log, "after", 10);
    manager()->addAction(seq.get(), child, false);
    manager()->addAction(after.get(), child, false);
    // Drops the test's own reference, so the manager's is what keeps the sequence alive while its
    // last action runs.
    seq = nullptr;

    manager()->tick(0.25f);
    EXPECT_EQ(log, (Log{"after:start", "after:u=0"}));
    manager()->tick(0.25f);  // the sequence ends: the node removes itself
    EXPECT_EQ(parent->children()->count(), 0);
    // The rest of the node's list was emptied, not stepped, and the node went
    // with its element at the end of its turn.
    EXPECT_EQ(log, (Log{"after:start", "after:u=0"}));
    EXPECT_EQ(Callee::destroyed(), before + 1);
    manager()->tick(0.25f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ManagerTick, RemovingALaterActionMidTickSkipsNoOther) {
    Log log;
    Ref<CCNode> node = CCNode::node();
    Ref<Probe> a = Probe::make(&log, "a", 1), b = Probe::make(&log, "b", 1), c = Probe::make(&log, "c", 1);
    // The hook runs after a's own update, so a logs its progress first. b sits between a and c,
    // and taking it out moves c down one place while the manager is still walking the list.
    a->onStep = [&] { node->stopAction(b.get()); };
    for (Probe* p : {a.get(), b.get(), c.get()}) manager()->addAction(p, node.get(), false);
    // Drops the three start lines that addAction logged.
    log.clear();
    manager()->tick(0.1f);
    EXPECT_EQ(log, (Log{"a:u=0", "c:u=0"}));
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node.get()), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:stop"), 0);  // removal never stops
}

TEST_F(ManagerTick, RemovingTheCurrentActionMidTickSkipsNoOther) {
    Log log;
    Ref<CCNode> node = CCNode::node();
    Ref<Probe> a = Probe::make(&log, "a", 1), b = Probe::make(&log, "b", 1);
    // Removing the first entry puts b in the place the manager is at, so b would miss a turn if
    // the position simply moved on.
    a->onStep = [&] { node->stopAction(a.get()); };
    manager()->addAction(a.get(), node.get(), false);
    manager()->addAction(b.get(), node.get(), false);
    log.clear();
    manager()->tick(0.1f);
    manager()->tick(0.1f);
    // b steps in both ticks: progress 0 in the first, then 0.1 s of 1 s. a has no second line.
    EXPECT_EQ(log, (Log{"a:u=0", "b:u=0", "b:u=0.1"}));
}

TEST_F(ManagerTick, ActionsAddedDuringATickRunInThatTick) {
    Log log;
    Ref<CCNode> node = CCNode::node();
    Ref<Probe> a = Probe::make(&log, "a", 1), added = Probe::make(&log, "added", 1);
    a->onStep = [&] {
        // Adds once: in the second tick the count is already 2, so the hook leaves the list alone.
        if (manager()->numberOfRunningActionsInTarget(node.get()) == 1)
            manager()->addAction(added.get(), node.get(), false);
    };
    manager()->addAction(a.get(), node.get(), false);
    manager()->tick(0.1f);
    EXPECT_EQ(log, (Log{"a:start", "a:u=0", "added:start", "added:u=0"}));
    manager()->tick(0.1f);
    EXPECT_EQ(log.back(), "added:u=0.1");
}

// Running an instance that already runs is refused with a log line: it keeps
// one speed, and ends cleanly (it once stepped twice a frame, then crashed
// once the first of its two entries had stopped it).
TEST_F(ManagerTick, AnActionAlreadyRunningIsNotRunAgain) {
    Ref<CCNode> node = CCNode::node(), other = CCNode::node();
    Ref<CCMoveBy> move = CCMoveBy::actionWithDuration(1, ccp(10, 0));
    manager()->addAction(move.get(), node.get(), false);
    // Tries the node it already runs on, then another one. The first must keep a single entry and
    // the second must get none, with one log line for each refusal.
    for (CCNode* again : {node.get(), other.get()}) {
        manager()->addAction(move.get(), again, false);
        EXPECT_EQ(manager()->numberOfRunningActionsInTarget(again), again == node.get() ? 1 : 0);
    }
    const auto& lines = h.logLines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "runAction: the action is already running; not run again"), 2);
    // The first tick is the progress 0 step and the second brings 0.5 s of 1 s, so x is 5 of 10.
    // An action stepped twice a tick would already be at 10.
    manager()->tick(0.5f);
    manager()->tick(0.5f);
    EXPECT_FLOAT_EQ(node->position().x, 5);
    // The first of these ticks completes the move; the others check that nothing moves the node
    // past 10 or steps an ended action.
    for (int i = 0; i < 3; ++i) manager()->tick(0.5f);
    EXPECT_FLOAT_EQ(node->position().x, 10);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node.get()), 0);
    // Once it has ended it is free to run again.
    manager()->addAction(move.get(), other.get(), false);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(other.get()), 1);
}

}  // namespace
