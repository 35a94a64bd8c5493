// Ownership: nothing the runtime holds outlives the reason it is held. Run under
// the sanitizer build, these also prove there is no use after free on the way.
#include "RuntimeFixture.h"

namespace rt {
namespace {

class LifetimeTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        base = liveNodes();
    }
    int alive() const { return liveNodes() - base; }
    void tick() { CCScheduler::sharedScheduler()->tick(0.1f); }
    int base = 0;
};

TEST_F(LifetimeTest, NodeWithSelectorsIsFreedWithoutCleanup) {
    {
        auto n = LogNode::make(nullptr, "n");
        n->schedule("tickA");
        n->schedule("tickB", 1);
    }
    EXPECT_EQ(alive(), 0);
}

TEST_F(LifetimeTest, RemovedRunningNodeIsHeldUntilItsTimersLeaveTheScheduler) {
    auto root = CCNode::node();
    root->onEnter();
    {
        auto n = LogNode::make(nullptr, "n");
        root->addChild(n);
        n->schedule("tickA");
        tick();
        root->removeChild(n, false);
    }
    EXPECT_EQ(alive(), 1);  // a removal is pending: the timer may still fire this tick
    tick();
    EXPECT_EQ(alive(), 0);
    root->onExit();
}

TEST_F(LifetimeTest, NodeRemovingItselfFromItsOwnStep) {
    auto root = CCNode::node();
    root->onEnter();
    {
        auto n = LogNode::make(nullptr, "n");
        root->addChild(n);
        n->schedule("tickA");
        n->schedule("tickB");
        LogNode* raw = n.get();
        n->onTick = [raw] { raw->removeFromParentAndCleanup(true); };
    }
    tick();  // both steps fire; the first removes the node, the second still runs
    EXPECT_EQ(alive(), 1);
    tick();
    EXPECT_EQ(alive(), 0);
    root->onExit();
}

TEST_F(LifetimeTest, ActionsKeepAPausedTargetUntilCleanupOrPurge) {
    auto root = CCNode::node();
    root->onEnter();
    auto action = makeRef<CCFiniteTimeAction>();
    action->init();
    {
        auto kept = LogNode::make(nullptr, "kept");
        auto cleaned = LogNode::make(nullptr, "cleaned");
        root->addChild(kept);
        root->addChild(cleaned);
        kept->runAction(action);
        cleaned->runAction(action->copyAs<CCAction>());
        root->removeChild(kept, false);
        root->removeChild(cleaned, true);
    }
    EXPECT_EQ(alive(), 1);  // only the node removed without cleanup, paused in the manager
    CCActionManager::purgeSharedManager();
    EXPECT_EQ(alive(), 0);
    root->onExit();
}

TEST_F(LifetimeTest, ReplacedScenesAndTheDirectorAreFreed) {
    auto window = UIWindow::alloc();
    window->initWithFrame(CGRect(0, 0, 360, 640));
    window->setIsUserInteractionEnabled(true);
    CCDirector* d = CCDirector::sharedDirector();
    d->attachInView(window.get());
    auto makeScene = [] {
        auto s = CCScene::node();
        auto layer = CCLayer::node();
        layer->setIsTouchEnabled(true);
        auto n = LogNode::make(nullptr, "n");
        n->schedule("tickA");
        auto a = makeRef<CCFiniteTimeAction>();
        a->init();
        n->runAction(a);
        layer->addChild(n);
        s->addChild(layer);
        return s;
    };
    d->runWithScene(makeScene());
    h.runFrame();
    d->replaceScene(makeScene());
    h.runFrame();
    EXPECT_EQ(alive(), 2);  // the old scene's node waits for its timer's removal
    h.runFrame();
    EXPECT_EQ(alive(), 1);
    CCDirector::purgeSharedDirector();
    EXPECT_EQ(alive(), 0);
}

}  // namespace
}  // namespace rt
