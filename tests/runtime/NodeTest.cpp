/*
 * Checks the node tree by itself: child order, lookup by tag, visiting, transforms, and entering
 * and leaving. The tests build small trees and call visit, onEnter and onExit directly, without a
 * director or a scene. Event order is read from a log shared by the nodes of a test, and geometry
 * from the computed transforms, with a small tolerance where rotation is involved. A root entered
 * by hand has to be exited by hand as well.
 */
#include <cmath>

#include "RuntimeFixture.h"
#include "runtime/OpenGL.h"

namespace rt {
namespace {

using NodeTest = RuntimeTest;

// Returns the z values in stored order, which is also the order of visiting. The parent must
// already have a child list, because children() is dereferenced unchecked.
std::vector<int> zOrders(CCNode* parent) {
    std::vector<int> z;
    for (const auto& c : *parent->children()) z.push_back(c->zOrder());
    return z;
}

TEST_F(NodeTest, ZOrderInsertionKeepsEqualsInAdditionOrder) {
    auto parent = CCNode::node();
    std::vector<Ref<CCNode>> kids;
    // Added as kids 0 to 4, they end up stored as 1, 4, 0, 2, 3: sorted by z, and by time of
    // addition where z is equal.
    for (int z : {0, -1, 0, 2, -1}) {
        kids.push_back(CCNode::node());
        parent->addChild(kids.back(), z);
    }
    EXPECT_EQ(zOrders(parent.get()), (std::vector<int>{-1, -1, 0, 0, 2}));
    // This is a reference to the live list, so the checks after reorderChild see the new order
    // without fetching it again.
    const auto& list = parent->children()->list();
    EXPECT_EQ(list[0], kids[1]);
    EXPECT_EQ(list[1], kids[4]);
    EXPECT_EQ(list[2], kids[0]);
    EXPECT_EQ(list[3], kids[2]);

    // Reordering to the same z moves the child behind its equal-z siblings.
    parent->reorderChild(kids[0], 0);
    EXPECT_EQ(list[2], kids[2]);
    EXPECT_EQ(list[3], kids[0]);
    // The child changes its place among its siblings but must keep its link to the parent.
    EXPECT_EQ(kids[0]->parent(), parent.get());
}

TEST_F(NodeTest, GetChildByTagAndRemoval) {
    auto parent = CCNode::node();
    auto a = CCNode::node(), b = CCNode::node(), c = CCNode::node();
    // The arguments after the child are z and tag. Here a and b share tag 7 and differ in z, so
    // the lookup has to choose between them.
    parent->addChild(a, 5, 7);
    parent->addChild(b, 1, 7);
    parent->addChild(c, 0, 3);
    EXPECT_EQ(parent->getChildByTag(7), b);  // earlier in z-order
    EXPECT_EQ(parent->getChildByTag(9), nullptr);
    parent->removeChildByTag(9, true);  // nothing happens
    // Removing a node that was never a child is ignored, and the count stays at 3.
    parent->removeChild(CCNode::node(), true);
    EXPECT_EQ(parent->children()->count(), 3);
    parent->removeChildByTag(7, true);
    // With b gone, the same tag now leads to a.
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(b->parent(), nullptr);
    // By name, as call-function actions do it.
    parent->performSelector("removeChild", {Ref<NSObject>(a), true});
    EXPECT_EQ(parent->children()->count(), 1);
    // Called by name on the child itself. The local reference keeps c alive after its parent lets
    // go of it.
    c->performSelector("removeFromParentAndCleanup", {true});
    EXPECT_EQ(parent->children()->count(), 0);
}

TEST_F(NodeTest, VisitOrderAndVisibility) {
    std::vector<std::string> log;
    auto root = LogNode::make(&log, "root");
    auto neg = LogNode::make(&log, "neg");
    auto pos = LogNode::make(&log, "pos");
    auto zero = LogNode::make(&log, "zero");
    auto grand = LogNode::make(&log, "grand");
    root->addChild(pos, 1);
    root->addChild(neg, -1);
    root->addChild(zero, 0);
    // A negative z puts a child before its own parent only. So grand is drawn just ahead of zero,
    // but still after root.
    zero->addChild(grand, -5);
    root->visit();
    EXPECT_EQ(log,
              (std::vector<std::string>{"neg:draw", "root:draw", "grand:draw", "zero:draw", "pos:draw"}));

    // A hidden node draws nothing below it, whatever the children's own flags.
    log.clear();
    zero->setVisible(false);
    // Hiding zero also cleared the flag of its child.
    EXPECT_FALSE(grand->visible());
    grand->CCNode::setVisible(true);
    // grand's own flag is on again, yet the visit stops at the hidden zero and never gets down to
    // it.
    root->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"neg:draw", "root:draw", "pos:draw"}));

    // Showing the parent shows the whole subtree again.
    grand->CCNode::setVisible(false);
    zero->setVisible(true);
    EXPECT_TRUE(grand->visible());
}

// Adds a waiting node to its own parent from inside draw, which changes the child list while the
// parent is visiting it.
class Spawner : public CCNode {
public:
    Ref<CCNode> toAdd;
    int drawn = 0;
    void draw() override {
        ++drawn;
        if (toAdd) {
            // A z of 10 places the new node behind the spawner, so the visit has not yet passed
            // its position.
            parent()->addChild(toAdd, 10);
            // Cleared so that the next draw does not add the same node again.
            toAdd = nullptr;
        }
    }
};

TEST_F(NodeTest, ChildAddedDuringVisitAfterTheCurrentIndexIsVisitedThatFrame) {
    auto root = CCNode::node();
    auto spawner = makeRef<Spawner>();
    spawner->init();
    auto late = makeRef<Spawner>();
    late->init();
    spawner->toAdd = late;
    root->addChild(spawner, 0);
    root->visit();
    // The list grew from one child to two while index 0 was being visited, and index 1 was still
    // reached in that pass.
    EXPECT_EQ(late->drawn, 1);
}

TEST_F(NodeTest, TransformAndConversions) {
    auto parent = CCNode::node();
    auto n = CCNode::node();
    parent->addChild(n);
    n->setAnchorPoint(ccp(0.5f, 0.5f));
    n->setContentSize(CGSize(100, 50));
    n->setPosition(ccp(200, 100));
    n->setRotation(90);
    auto toParent = n->nodeToParentTransform();
    // The anchor lies at half of 100 by 50, so the local point (50, 25) must land exactly on the
    // position (200, 100), whatever the rotation.
    CGPoint p = CGPointApplyAffineTransform(ccp(50, 25), toParent);
    CGPoint q = CGPointApplyAffineTransform(ccp(100, 25), toParent);
    EXPECT_NEAR(p.x, 200, 1e-4);
    EXPECT_NEAR(p.y, 100, 1e-4);
    EXPECT_NEAR(q.x, 200, 1e-4);
    // (100, 25) is 50 to the right of the anchor. A rotation of 90 is clockwise and turns that
    // into 50 downwards, which gives (200, 50).
    EXPECT_NEAR(q.y, 50, 1e-4);

    parent->setPosition(ccp(10, 20));
    CGPoint w = n->convertToWorldSpace(ccp(50, 25));
    // The parent's position is added to the node's: 200 + 10 and 100 + 20.
    EXPECT_NEAR(w.x, 210, 1e-4);
    EXPECT_NEAR(w.y, 120, 1e-4);
    CGPoint back = n->convertToNodeSpaceAR(w);  // relative to the anchor point
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    // Without a relative anchor point the node's origin sits at its position.
    auto flat = CCNode::node();
    // The anchor is set to a value other than zero on purpose. If it counted, the origin would
    // land at (150, 75) instead of (200, 100).
    flat->setIsRelativeAnchorPoint(false);
    flat->setAnchorPoint(ccp(0.5f, 0.5f));
    flat->setContentSize(CGSize(100, 50));
    flat->setPosition(ccp(200, 100));
    CGPoint o = CGPointApplyAffineTransform(ccp(0, 0), flat->nodeToParentTransform());
    EXPECT_NEAR(o.x, 200, 1e-4);
    EXPECT_NEAR(o.y, 100, 1e-4);
}

TEST_F(NodeTest, RenderMatrixComposesDownTheTreeWithVertexZ) {
    auto root = CCNode::node();
    auto child = CCNode::node();
    root->addChild(child);
    root->setPosition(ccp(5, 6));
    child->setPosition(ccp(1, 2));
    child->setVertexZ(10);
    OpenGL::GL::glTranslatef(100, 100, 100);  // no effect on anything
    OpenGL::GL::gluLookAt(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The matrices for rendering are worked out during the visit, so they are read only after it.
    root->visit();
    const float* m = child->matrixForRender();
    // Elements 12 to 14 hold the translation. The positions add up along the tree: 5 + 1 = 6 and 6
    // + 2 = 8.
    EXPECT_FLOAT_EQ(m[12], 6);
    EXPECT_FLOAT_EQ(m[13], 8);
    EXPECT_FLOAT_EQ(m[14], -1);  // −0.1 × vertexZ
    EXPECT_FLOAT_EQ(root->matrixForRender()[14], 0);
}

TEST_F(NodeTest, EnterAndExitOrder) {
    std::vector<std::string> log;
    auto root = LogNode::make(&log, "root");
    auto a = LogNode::make(&log, "a");
    auto a1 = LogNode::make(&log, "a1");
    auto b = LogNode::make(&log, "b");
    root->addChild(a);
    root->addChild(b);
    a->addChild(a1);
    root->onEnter();
    // Deepest first: a parent becomes running after its children.
    EXPECT_EQ(log, (std::vector<std::string>{"a1:enter", "a:enter", "b:enter", "root:enter"}));
    EXPECT_TRUE(a1->isRunning());
    log.clear();
    // LogNode logs an exit before calling the base class and an enter after it, so a parent's exit
    // entry comes ahead of its children's.
    root->onExit();
    EXPECT_EQ(log, (std::vector<std::string>{"root:exit", "a:exit", "a1:exit", "b:exit"}));
    EXPECT_FALSE(a1->isRunning());
    log.clear();

    // A child added to a running parent enters at once, without didFinish.
    root->onEnter();
    log.clear();
    auto c = LogNode::make(&log, "c");
    root->addChild(c);
    EXPECT_EQ(log, (std::vector<std::string>{"c:enter"}));
    log.clear();
    // With cleanup requested, a running child is first exited and then cleaned up, in that order.
    root->removeChild(c, true);
    EXPECT_EQ(log, (std::vector<std::string>{"c:exit", "c:cleanup"}));
    root->onExit();
    root->cleanup();
}

// Removing without cleanup keeps actions and selectors for a later re-add.
TEST_F(NodeTest, RemovalWithoutCleanupKeepsSelectors) {
    std::vector<std::string> log;
    auto root = LogNode::make(&log, "root");
    auto n = LogNode::make(&log, "n");
    root->onEnter();
    root->addChild(n);
    n->schedule("tickA");
    auto* s = CCScheduler::sharedScheduler();
    s->tick(0.1f);
    EXPECT_EQ(n->args.size(), 1u);
    // Exiting takes the timer out of the scheduler, but the node still remembers the selector.
    root->removeChild(n, false);
    s->tick(0.1f);
    EXPECT_EQ(n->args.size(), 1u);
    // Adding the node to a running parent enters it again, and that puts the remembered selector
    // back into the scheduler.
    root->addChild(n);
    s->tick(0.1f);
    EXPECT_EQ(n->args.size(), 2u);
    root->removeChild(n, true);
    root->addChild(n);
    s->tick(0.1f);
    EXPECT_EQ(n->args.size(), 2u);  // cleanup dropped the selector for good
    root->onExit();
    root->cleanup();
}

TEST_F(NodeTest, DescriptionNamesClassAndTag) {
    auto n = CCNode::node();
    n->setTag(42);
    std::string d = n->description();
    // The middle of the text differs from one node to another, so only the fixed start and the tag
    // at the end are compared.
    EXPECT_EQ(d.rfind("<CCNode = ", 0), 0u) << d;
    EXPECT_NE(d.find("| Tag = 42>"), std::string::npos) << d;
}

}  // namespace
}  // namespace rt
