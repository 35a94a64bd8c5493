/*
 * Checks how actions attached to a node are started, stepped, paused and dropped as the shared
 * scheduler ticks. The fixture puts one node in an entered scene, and the tests tick by hand with
 * 0.1 s instead of running host frames. A probe action writes its name to a log shared by the
 * test's actions and counts its starts, steps and stops, so both order and totals can be compared.
 * Several tests hang a hook on a step to change the manager's lists while it is walking them.
 */
#include "RuntimeFixture.h"

namespace rt {
namespace {

// An action that records its steps and stops; done after `doneAfter` steps.
class ProbeAction : public CCFiniteTimeAction {
public:
    // The log is borrowed, not owned, so it must outlive the action. The fixture's log member
    // does.
    ProbeAction(std::vector<std::string>* log, std::string name, int doneAfter)
        : log_(log), name_(std::move(name)), doneAfter_(doneAfter) {}
    static Ref<ProbeAction> make(std::vector<std::string>* log, const std::string& name,
                                 int doneAfter = 1000) {
        auto a = makeRef<ProbeAction>(log, name, doneAfter);
        a->init();
        return a;
    }
    void startWithTarget(CCNode* t) override {
        CCFiniteTimeAction::startWithTarget(t);
        ++starts;
    }
    void step(float) override {
        ++steps;
        // The name goes into the log before the hook runs, so a step is recorded even when the
        // hook removes this very action.
        log_->push_back(name_);
        if (onStep) onStep();
    }
    // With doneAfter 2 this is false after the first step and true after the second. The default
    // of 1000 keeps a probe running through the few ticks a test makes.
    bool isDone() override { return steps >= doneAfter_; }
    void stop() override {
        ++stops;
        CCFiniteTimeAction::stop();
    }
    int starts = 0, steps = 0, stops = 0;
    // A Ref to the action held in its own hook would be a cycle, and the action would never be
    // freed.
    std::function<void()> onStep;  // capture raw pointers only

private:
    std::vector<std::string>* log_;
    std::string name_;
    int doneAfter_;
};

class ActionManagerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        scene = CCScene::node();
        node = LogNode::make(nullptr, "n");
        scene->addChild(node);
        // Entering after addChild takes the node along, so it is running and actions given to it
        // are stepped from the next tick.
        scene->onEnter();
    }
    void TearDown() override {
        scene->onExit();
        scene->cleanup();
        // Both references go before the base class purges the runtime, so the fixture itself keeps
        // no node alive past that point.
        scene = nullptr;
        node = nullptr;
        RuntimeTest::TearDown();
    }
    void tick() { CCScheduler::sharedScheduler()->tick(0.1f); }
    CCActionManager* mgr() { return CCActionManager::sharedManager(); }

    std::vector<std::string> log;
    Ref<CCScene> scene;
    Ref<LogNode> node;
};

TEST_F(ActionManagerTest, DoneActionIsStoppedOnceAndTheTargetReleased) {
    auto a = ProbeAction::make(&log, "a", 2);
    // The baseline already counts the fixture's and the scene's references. What runAction adds on
    // top must be gone again once the action is done.
    int before = node->refCount();
    node->runAction(a);
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(a->target(), node.get());
    EXPECT_GT(node->refCount(), before);  // the manager holds targets with actions
    tick();
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    // The second step makes isDone true, so this same tick calls stop and drops the action.
    // Stopping clears target but leaves originalTarget.
    tick();
    EXPECT_EQ(a->steps, 2);
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(a->target(), nullptr);
    EXPECT_EQ(a->originalTarget(), node.get());
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_EQ(node->refCount(), before);
    // A further tick must not reach the finished action, so steps stays at 2.
    tick();
    EXPECT_EQ(a->steps, 2);
}

TEST_F(ActionManagerTest, RemovalDuringASteps) {
    // Rows: which action the first one removes during its step.
    struct Case {
        const char* name;
        int removeIndex;  // 0 = itself, 1 = the next one
        std::vector<std::string> firstTick;
    };
    for (const Case& c : {Case{"itself", 0, {"a", "b", "c"}}, Case{"next", 1, {"a", "c"}}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto a = ProbeAction::make(&log, "a");
        auto b = ProbeAction::make(&log, "b");
        auto cc = ProbeAction::make(&log, "c");
        CCAction* victim = c.removeIndex == 0 ? static_cast<CCAction*>(a.get()) : b.get();
        LogNode* n = node.get();
        // The raw node pointer is enough because the fixture holds the node for the whole test.
        a->onStep = [n, victim] { n->stopAction(victim); };
        node->runAction(a);
        node->runAction(b);
        node->runAction(cc);
        // In the first row a leaves the list during its own step and b moves into its place, yet b
        // must still get its turn: a, b, c. In the second row b goes before its turn comes, giving
        // a, c.
        tick();
        EXPECT_EQ(log, c.firstTick);        // no action skipped
        EXPECT_EQ(a->stops + b->stops, 0);  // removal never calls stop
        a->onStep = nullptr;
        // Without this the remaining actions would also step in the next row and add their names
        // to its log.
        node->stopAllActions();
    }
}

TEST_F(ActionManagerTest, ActionAddedDuringItsTargetsTurnRunsInTheSameTick) {
    auto a = ProbeAction::make(&log, "a");
    auto late = ProbeAction::make(&log, "late");
    LogNode* n = node.get();
    ProbeAction* l = late.get();
    a->onStep = [n, l] {
        // runAction starts the action at once, so starts is 0 only until the first add, and a
        // later step of a cannot add it twice.
        if (l->starts == 0) n->runAction(Ref<CCAction>(l));
    };
    node->runAction(a);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
    a->onStep = nullptr;
}

TEST_F(ActionManagerTest, TargetLosingAllActionsDuringItsTurnIsDeletedAfterIt) {
    auto a = ProbeAction::make(&log, "a");
    auto b = ProbeAction::make(&log, "b");
    LogNode* n = node.get();
    // The hook drops a, which is in the middle of its step, together with b, which is still
    // waiting. That is why b never reaches the log.
    a->onStep = [n] { n->stopAllActions(); };
    node->runAction(a);
    node->runAction(b);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    // A new action after that starts a fresh element.
    a->onStep = nullptr;
    // A new action on the same target shows that dropping the old entry after the turn did not
    // leave the target unusable.
    auto c = ProbeAction::make(&log, "c");
    node->runAction(c);
    tick();
    EXPECT_EQ(log.back(), "c");
}

// The manager may be the last owner of a node removed from inside its own action.
TEST_F(ActionManagerTest, NodeRemovedWithCleanupInsideItsOwnStep) {
    // The fixture's node is counted here too, so the check at the end compares with this value and
    // not with 0.
    int liveBefore = liveNodes();
    {
        auto child = LogNode::make(nullptr, "child");
        node->addChild(child);
        auto a = ProbeAction::make(&log, "a");
        auto b = ProbeAction::make(&log, "b");
        LogNode* parent = node.get();
        LogNode* c = child.get();
        a->onStep = [parent, c] { parent->removeChild(Ref<CCNode>(c), true); };
        child->runAction(a);
        child->runAction(b);
        // With the local references dropped, the child is held by its parent and the manager, and
        // the actions by the manager alone. The hook's raw pointer to the child stays good because
        // the hook runs while the child's action is being stepped.
        child = nullptr;
        a = nullptr;
    }
    // Removal with cleanup inside a's step drops both actions, so b does not step. The child must
    // survive until its turn is over and be destroyed by the end of the tick.
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(liveNodes(), liveBefore);  // the child is gone
}

TEST_F(ActionManagerTest, ActionsOfANonRunningNodeWaitPaused) {
    // This node has no parent and was never entered, so its actions begin paused.
    auto loose = LogNode::make(nullptr, "loose");
    auto a = ProbeAction::make(&log, "a");
    loose->runAction(a);
    EXPECT_EQ(a->starts, 1);  // started at once, stepped only when running
    tick();
    EXPECT_EQ(a->steps, 0);
    // The parent is running, so adding the node enters it, and that resumes its actions.
    node->addChild(loose);
    tick();
    EXPECT_EQ(a->steps, 1);
    node->removeChild(loose, false);  // exit pauses
    tick();
    EXPECT_EQ(a->steps, 1);
    EXPECT_TRUE(mgr()->isTargetPaused(loose.get()));
    node->addChild(loose);
    tick();
    EXPECT_EQ(a->steps, 2);
    node->removeChild(loose, true);  // cleanup removes
    EXPECT_EQ(loose->numberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, TagsFindAndRemoveTheFirstMatch) {
    auto a = ProbeAction::make(&log, "a");
    auto b = ProbeAction::make(&log, "b");
    a->setTag(5);
    b->setTag(5);
    node->runAction(a);
    node->runAction(b);
    EXPECT_EQ(node->getActionByTag(5), a);
    // Both actions carry tag 5, but one call removes just the first, so the lookup then finds b.
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), b);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    EXPECT_EQ(node->getActionByTag(6), nullptr);
    // Removal by tag does not call stop either. In these tests stop comes from an action
    // finishing.
    EXPECT_EQ(a->stops, 0);
}

TEST_F(ActionManagerTest, ManagerStepFiresAheadOfLaterTimers) {
    mgr();  // made during SetUp's onEnter, before the node's selector
    // The node is already running, so its timer joins the scheduler behind the manager's, and
    // timers fire in the order they were added.
    node->schedule("tickA");
    auto a = ProbeAction::make(&log, "action");
    node->runAction(a);
    LogNode* n = node.get();
    std::vector<std::string>* l = &log;
    n->onTick = [l] { l->push_back("timer"); };
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"action", "timer"}));
    n->onTick = nullptr;
}

TEST_F(ActionManagerTest, BaseClassesDefaults) {
    auto base = CCAction::action();
    EXPECT_EQ(base->tag(), CC::kActionTagInvalid);
    EXPECT_TRUE(base->isDone());
    base->setTag(3);
    // The copy must be a separate object with the same tag. ASSERT_TRUE leaves the test before a
    // null copy could be dereferenced.
    auto copy = base->copyAs<CCAction>();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), base.get());
    EXPECT_EQ(copy->tag(), 3);
    base->step(0);
    base->update(0);
    auto& lines = h.logLines();
    // The messages are looked up from the end because the log may already hold earlier lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "[Action step]. override me");
    EXPECT_EQ(lines.back(), "[Action update]. override me");

    auto finite = makeRef<CCFiniteTimeAction>();
    finite->init();
    finite->setDuration(2);
    EXPECT_EQ(finite->reverse(), nullptr);
    EXPECT_FLOAT_EQ(finite->copyAs<CCFiniteTimeAction>()->duration(), 2);
    // rfind with start position 0 can match only at the very beginning, so this tests the prefix
    // and ignores whatever follows it.
    EXPECT_EQ(finite->description().rfind("<CCFiniteTimeAction = ", 0), 0u);
}

}  // namespace
}  // namespace rt
