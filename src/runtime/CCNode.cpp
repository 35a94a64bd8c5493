/*
 * Maintains a tree of nodes, each with a transform, children sorted by z, named timers and
 * actions, and draws it from the root down. Property setters mark the cached transforms dirty, and
 * these are rebuilt when next asked for. During visit each node multiplies its parent's render
 * matrix by its own transform, so a parent has to be transformed before its children. Entering and
 * leaving spread through the tree, connecting timers and actions or suspending them, and
 * isRunning_ decides whether new children, timers and actions start at once or wait for onEnter.
 */
#include "runtime/CCNode.h"

#include <algorithm>

#include "foundation/NSAssert.h"
#include "runtime/CCAction.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCDirector.h"
#include "runtime/ccDebugText.h"

namespace Scene2D {

JV_SELECTOR_TABLE(CCNode, NSObject) {
    JV_SEL(CCNode, removeChild);
    JV_SEL(CCNode, removeChildByTag);
    JV_SEL(CCNode, removeAllChildrenWithCleanup);
    JV_SEL(CCNode, removeFromParentAndCleanup);
    JV_SEL(CCNode, cleanup);
    JV_SEL(CCNode, stopAllActions);
    JV_SEL(CCNode, setVisible);
}

namespace {

// Column-major 4 × 4: out = a × b.
void mat4Mul(const float a[16], const float b[16], float out[16]) {
    // The product is built in a local array so that out may be the same array as an input, as it
    // is in transform.
    float r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Element (row, col) lives at col * 4 + row, so k walks along a row of a and down a
            // column of b.
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    std::copy(r, r + 16, out);
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

Ref<CCNode> CCNode::node() {
    auto n = alloc();
    n->init();
    return n;
}

CCNode::~CCNode() {
    // Children held elsewhere must not keep a dangling back reference.
    if (children_)
        for (const auto& c : *children_)
            if (c && c->parent_ == this) c->parent_ = nullptr;
}

CCNode* CCNode::init() {
    NSObject::init();
    rotation_ = 0;
    scaleX_ = scaleY_ = 1;
    position_ = CGPointZero;
    visible_ = true;
    anchorPointInPixels_ = CGPointZero;
    anchorPoint_ = CGPointZero;
    isRelativeAnchorPoint_ = true;
    contentSize_ = CGSizeZero;
    vertexZ_ = 0;
    camera_ = nullptr;
    grid_ = nullptr;
    zOrder_ = 0;
    parent_ = nullptr;
    tag_ = CC::kCCNodeTagInvalid;
    isRunning_ = false;
    // Both start dirty because the cached transforms are not set here; the first read builds them
    // from the fields.
    isTransformDirty_ = isInverseDirty_ = true;
    std::copy(kIdentity, kIdentity + 16, matrixForRender_);
    return this;
}

// The base node has nothing of its own to destroy and just passes the call down the tree.
void CCNode::destroyDrawer() {
    if (!children_) return;
    for (int i = 0; i < children_->count(); ++i) children_->objectAtIndex(i)->destroyDrawer();
}

// Walks the subtree and drops no reference; ownership stays with the Ref that holds the node.
void CCNode::release() {
    if (!children_) return;
    for (int i = 0; i < children_->count(); ++i) children_->objectAtIndex(i)->release();
}

// ---- properties -------------------------------------------------------------------

void CCNode::setRotation(float degrees) {
    rotation_ = degrees;
    // The inverse is derived from the forward transform, so any change that spoils one spoils
    // both.
    isTransformDirty_ = isInverseDirty_ = true;
}

float CCNode::scale() const {
    // The single value has a meaning only while both axes are scaled equally.
    NS::NSAssert(scaleX_ == scaleY_, "CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
    return scaleX_;
}

void CCNode::setScale(float s) {
    scaleX_ = scaleY_ = s;
    isTransformDirty_ = isInverseDirty_ = true;
}

void CCNode::setScaleX(float s) {
    scaleX_ = s;
    isTransformDirty_ = isInverseDirty_ = true;
}

void CCNode::setScaleY(float s) {
    scaleY_ = s;
    isTransformDirty_ = isInverseDirty_ = true;
}

void CCNode::setPosition(CGPoint p) {
    position_ = p;
    isTransformDirty_ = isInverseDirty_ = true;
}

void CCNode::setIsRelativeAnchorPoint(bool v) {
    isRelativeAnchorPoint_ = v;
    isTransformDirty_ = isInverseDirty_ = true;
}

void CCNode::childrenAlloc() { children_ = ChildList::arrayWithCapacity(4); }

void CCNode::setVisible(bool v) {
    visible_ = v;
    if (!children_) return;
    // Overwrites the children's own flags: hiding and then showing a parent also shows a child
    // that had been hidden separately.
    for (int i = 0; i < children_->count(); ++i) children_->objectAtIndex(i)->setVisible(v);
}

void CCNode::setAnchorPoint(CGPoint p) {
    if (p == anchorPoint_) return;
    anchorPoint_ = p;
    // The pixel anchor depends on both anchor and size, so setContentSize recomputes it too.
    // Anchor (0.5, 0.5) with size 100 by 40 gives (50, 20).
    anchorPointInPixels_ = CGPoint(p.x * contentSize_.width, p.y * contentSize_.height);
    isTransformDirty_ = isInverseDirty_ = true;
}

void CCNode::setContentSize(CGSize s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    anchorPointInPixels_ = CGPoint(anchorPoint_.x * s.width, anchorPoint_.y * s.height);
    isTransformDirty_ = isInverseDirty_ = true;
}

std::string CCNode::description() {
    return "<" + ccClassName(this) + " = " + ccAddress(this) + " | Tag = " + std::to_string(tag_) + ">";
}

// ---- running state ----------------------------------------------------------------

void CCNode::onEnter() {
    NS::SideObjects side(side_);
    if (children_)
        for (int i = 0; i < children_->count(); ++i) children_->objectAtIndex(i)->onEnter();
    if (!scheduledSelectors_) timerAlloc();
    activateTimers();
    isRunning_ = true;
}

void CCNode::onEnterTransitionDidFinish() {
    if (!children_) return;
    for (int i = 0; i < children_->count(); ++i) children_->objectAtIndex(i)->onEnterTransitionDidFinish();
}

void CCNode::onExit() {
    deactivateTimers();
    isRunning_ = false;
    // This walks the whole subtree, and each child's onExit below does so again for its own part,
    // so overrides must tolerate repeated calls.
    destroyDrawer();
    if (children_)
        for (int i = 0; i < children_->count(); ++i) children_->objectAtIndex(i)->onExit();
}

void CCNode::cleanup() {
    NS::SideObjects side(side_);
    stopAllActions();
    // Timers are inactive after onExit; a node cleaned up while running must not
    // leave live timers it can no longer reach.
    if (scheduledSelectors_ && isRunning_) {
        // Asks for an existing scheduler, which may be null, because without one there is nothing
        // to unschedule.
        if (CCScheduler* s = CCScheduler::existingScheduler())
            for (const auto& [sel, timer] : scheduledSelectors_->dic())
                if (s->isScheduled(timer.get())) s->unscheduleTimer(timer.get());
    }
    // Unlike onExit, which keeps the timers for the next onEnter, this forgets them; a node added
    // again must schedule its selectors anew.
    scheduledSelectors_ = nullptr;
    if (children_)
        for (int i = 0; i < children_->count(); ++i) children_->objectAtIndex(i)->cleanup();
}

// ---- children ----------------------------------------------------------------------

CCNode* CCNode::addChild(const Ref<CCNode>& child) { return addChild(child, child->zOrder(), child->tag()); }

CCNode* CCNode::addChild(const Ref<CCNode>& child, int z) { return addChild(child, z, child->tag()); }

CCNode* CCNode::addChild(const Ref<CCNode>& child, int z, int tag) {
    NS::NSAssert(child != nullptr, "Argument must be non-nil");
    NS::NSAssert(child->parent_ == nullptr, "child already added. It can't be added again");
    // Holds the child even if the caller's reference is to a slot that changes during the calls
    // below.
    Ref<CCNode> c = child;
    if (!children_) childrenAlloc();
    insertChild(c, z);
    c->setTag(tag);
    c->setParent(this);
    // Tag and parent are set first so that onEnter can see them. Under a parent that is not
    // running, the child waits for the parent's own onEnter.
    if (isRunning_) c->onEnter();
    return this;
}

void CCNode::insertChild(const Ref<CCNode>& child, int z) {
    Ref<CCNode> c = child;
    auto& list = children_->list();
    // The list is sorted by z: a child of the greatest z so far (the usual case:
    // a crowd made at one z) is appended without a scan, others find their place
    // after the last sibling of their z by binary search.
    if (list.empty() || list.back()->zOrder() <= z) {
        list.push_back(c);
    } else {
        // Finds the first sibling with a greater z. Inserting z 1 into 0, 1, 1, 3 lands at index
        // 3, so equal siblings keep the order they were added in.
        auto it = std::upper_bound(list.begin(), list.end(), z,
                                   [](int zz, const Ref<CCNode>& n) { return zz < n->zOrder(); });
        list.insert(it, c);
    }
    // The new z is stored last; neither search reads the child's old value.
    c->_setZOrder(z);
}

void CCNode::reorderChild(const Ref<CCNode>& child, int z) {
    NS::NSAssert(child != nullptr, "Child must be non-nil");
    Ref<CCNode> c = child;
    // A child already in the list is moved in place, so it gets no onExit, onEnter or cleanup.
    int i = children_->indexOfObject(c);
    if (i == NS::NSNotFound)
        insertChild(c, z);
    else
        moveChildToZ(i, z);
}

// The list is sorted by z (every insertion goes through insertChild), so the
// first sibling with a greater z lies left of the child when its left
// neighbour's z is greater, and right of it otherwise.
int CCNode::moveChildToZ(int i, int z) {
    auto& list = children_->list();
    const auto at = list.begin();
    int j = i;
    // Moving the last node of 0, 1, 2, 3 to z 1 steps left past the 2 and stops at index 2, after
    // the sibling with z 1.
    if (j > 0 && list[size_t(j - 1)]->zOrder() > z) {
        while (j > 0 && list[size_t(j - 1)]->zOrder() > z) --j;
        std::rotate(at + j, at + i, at + i + 1);
    } else {
        // Moving the first node of 0, 1, 1, 3 to z 1 ends at index 2. Equal siblings are stepped
        // over, so reordering to an unchanged z puts the child last among them, drawn on top.
        const int n = int(list.size());
        while (j + 1 < n && list[size_t(j + 1)]->zOrder() <= z) ++j;
        std::rotate(at + i, at + i + 1, at + j + 1);
    }
    list[size_t(j)]->_setZOrder(z);
    return j;
}

void CCNode::removeChild(const Ref<CCNode>& child, bool cleanup) {
    // A null child, an empty node or a node that is not a child here is ignored silently.
    if (!child || !children_) return;
    Ref<CCNode> c = child;
    if (children_->containsObject(c)) detachChild(c, cleanup);
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    // The temporary reference keeps this node alive until removeChild returns, even if the parent
    // held the last one.
    if (parent_) parent_->removeChild(Ref<CCNode>(this), cleanup);
}

void CCNode::detachChild(const Ref<CCNode>& child, bool doCleanup) {
    Ref<CCNode> c = child;
    // The order matters: onExit takes the timers off the scheduler before cleanup forgets them,
    // and both still see the parent. Clearing the parent is what lets the node pass the assertion
    // in addChild again.
    if (isRunning_) c->onExit();
    if (doCleanup) c->cleanup();
    c->setParent(nullptr);
    children_->removeObject(c);
}

void CCNode::removeChildByTag(int tag, bool cleanup) {
    NS::NSAssert(tag != CC::kCCNodeTagInvalid, "Invalid tag");
    Ref<CCNode> child = getChildByTag(tag);
    if (!child)
        CCLOG("scene2d: removeChildByTag: child not found!");
    else
        removeChild(child, cleanup);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!children_) return;
    // Callbacks may change the list, so the loop runs over a copy that also keeps the children
    // alive.
    std::vector<Ref<CCNode>> snapshot = children_->list();
    for (const auto& c : snapshot) {
        if (isRunning_) c->onExit();
        if (cleanup) c->cleanup();
        c->setParent(nullptr);
    }
    // Only the nodes in the snapshot are erased, so children added by a callback stay. Each is
    // looked up linearly, which for 1000 children comes to about 500,000 comparisons.
    std::erase_if(children_->list(), [&](const Ref<CCNode>& n) {
        return std::find(snapshot.begin(), snapshot.end(), n) != snapshot.end();
    });
}

// Looks at direct children only. With duplicate tags the first in list order wins, which is the
// one with the lowest z.
Ref<CCNode> CCNode::getChildByTag(int tag) {
    NS::NSAssert(tag != CC::kCCNodeTagInvalid, "Invalid tag");
    if (!children_) return nullptr;
    for (const auto& c : *children_)
        if (c->tag() == tag) return c;
    return nullptr;
}

// ---- drawing -------------------------------------------------------------------------

void CCNode::visit() {
    if (!visible_) return;
    // What a side node makes as it draws (its draw object) is a side object too.
    NS::SideObjects side(side_);
    // Keeps the node alive if drawing or a child's visit removes it from the tree.
    Ref<CCNode> self(this);
    transform();
    int i = 0;
    if (children_) {
        for (; i < children_->count(); ++i) {
            Ref<CCNode> c = children_->objectAtIndex(i);
            // The list is sorted by z, so the first child at zero or above ends the part drawn
            // behind this node.
            if (c->zOrder() >= 0) break;
            c->visit();
        }
    }
    draw();
    if (children_) {
        // Starts again from zero instead of from i, because visits and draw may have shifted the
        // indices. With z values -1, 0, 2 the first pass visits -1 and this one visits 0 and 2.
        for (i = 0; i < children_->count(); ++i) {
            Ref<CCNode> c = children_->objectAtIndex(i);
            if (c->zOrder() >= 0) c->visit();
        }
    }
}

void CCNode::transform() {
    float local[16];
    CGAffineToGL(nodeToParentTransform(), local);
    // Reads the parent's matrix as last computed; outside a visit, transformAncestors has to
    // refresh it first.
    mat4Mul(parent_ ? parent_->matrixForRender_ : kIdentity, local, matrixForRender_);
    if (vertexZ_ != 0) {
        // A vertexZ_ of 5 shifts by -0.5 along the node's own z axis. Children inherit the shift
        // because they multiply by this matrix.
        float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.1f * vertexZ_, 1};
        mat4Mul(matrixForRender_, shift, matrixForRender_);
    }
}

void CCNode::transformAncestors() {
    if (!parent_) return;
    // Recurses to the root first, so each matrix is built on a fresh parent. This node's own
    // matrix is not updated.
    parent_->transformAncestors();
    parent_->transform();
}

// The result is in the parent's coordinates and aligned to its axes: a 10 by 20 node rotated by 90
// degrees gives a box 20 wide and 10 high.
CGRect CCNode::boundingBox() {
    CGRect rect(0, 0, contentSize_.width, contentSize_.height);
    return CGRectApplyAffineTransform(rect, nodeToParentTransform());
}

// ---- actions -------------------------------------------------------------------------

Ref<CCAction> CCNode::runAction(const Ref<CCAction>& action) {
    NS::NSAssert(action != nullptr, "Argument must be non-nil");
    Ref<CCAction> a = action;
    // On a node that is not running the action is added paused, and activateTimers resumes it on
    // onEnter.
    CCActionManager::sharedManager()->addAction(a.get(), this, !isRunning_);
    return a;
}

void CCNode::stopAllActions() { CCActionManager::sharedManager()->removeAllActionsFromTarget(this); }

void CCNode::stopAction(CCAction* action) { CCActionManager::sharedManager()->removeAction(action); }

void CCNode::stopActionByTag(int tag) {
    NS::NSAssert(tag != CC::kActionTagInvalid, "Invalid tag");
    CCActionManager::sharedManager()->removeActionByTag(tag, this);
}

Ref<CCAction> CCNode::getActionByTag(int tag) {
    NS::NSAssert(tag != CC::kActionTagInvalid, "Invalid tag");
    return CCActionManager::sharedManager()->getActionByTag(tag, this);
}

int CCNode::numberOfRunningActions() {
    return CCActionManager::sharedManager()->numberOfRunningActionsInTarget(this);
}

// ---- scheduling ----------------------------------------------------------------------

void CCNode::timerAlloc() { scheduledSelectors_ = TimerDictionary::dictionaryWithCapacity(2); }

void CCNode::schedule(const std::string& selector) { schedule(selector, 0); }

void CCNode::schedule(const std::string& selector, float interval) {
    NS::NSAssert(!selector.empty(), "Argument must be non-nil");
    NS::NSAssert(interval >= 0, "Arguemnt must be positive");
    if (!scheduledSelectors_) timerAlloc();
    // A selector that is already scheduled keeps its timer and interval; to change the interval,
    // unschedule it first.
    if (scheduledSelectors_->objectForKey(selector)) return;
    Ref<CCTimer> timer = CCTimer::timerWithTarget(this, selector, interval);
    // Otherwise the timer waits in the dictionary until onEnter hands it to the scheduler.
    if (isRunning_) CCScheduler::sharedScheduler()->scheduleTimer(timer.get());
    scheduledSelectors_->setObject(timer, selector);
}

void CCNode::unschedule(const std::string& selector) {
    if (selector.empty()) return;
    Ref<CCTimer> timer = scheduledSelectors_ ? scheduledSelectors_->objectForKey(selector) : nullptr;
    if (!timer) {
        CCLOG("scene2d: CCNode.unschedule: Selector not scheduled: %@", selector);
        return;
    }
    // The local reference keeps the timer valid for the scheduler calls after the dictionary lets
    // go of it.
    scheduledSelectors_->removeObjectForKey(selector);
    if (isRunning_) {
        CCScheduler* s = CCScheduler::sharedScheduler();
        if (s->isScheduled(timer.get())) s->unscheduleTimer(timer.get());
    }
}

// The scheduler check keeps a node's timers consistent when a scheduler was
// purged and replaced while the node ran.
void CCNode::activateTimers() {
    if (scheduledSelectors_) {
        CCScheduler* s = CCScheduler::sharedScheduler();
        // Works on a copy, so a change to the dictionary cannot disturb the loop.
        std::vector<Ref<CCTimer>> timers;
        for (const auto& [sel, timer] : scheduledSelectors_->dic()) timers.push_back(timer);
        for (const auto& t : timers)
            if (!s->isScheduled(t.get())) s->scheduleTimer(t.get());
    }
    CCActionManager::sharedManager()->resumeAllActionsForTarget(this);
}

void CCNode::deactivateTimers() {
    // Timers leave the scheduler but stay in the dictionary, which is how a later onEnter can
    // start them again.
    if (scheduledSelectors_) {
        CCScheduler* s = CCScheduler::sharedScheduler();
        std::vector<Ref<CCTimer>> timers;
        for (const auto& [sel, timer] : scheduledSelectors_->dic()) timers.push_back(timer);
        for (const auto& t : timers)
            if (s->isScheduled(t.get())) s->unscheduleTimer(t.get());
    }
    CCActionManager::sharedManager()->pauseAllActionsForTarget(this);
}

// ---- coordinates ---------------------------------------------------------------------

CGAffineTransform CCNode::nodeToParentTransform() {
    if (isTransformDirty_) {
        CGAffineTransform t = CGAffineTransformIdentity;
        // Adding the anchor offset back makes position_ place the node's corner instead of its
        // anchor when unscaled and unrotated. Rotation and scale still turn about the anchor.
        if (!isRelativeAnchorPoint_)
            t = CGAffineTransformTranslate(t, anchorPointInPixels_.x, anchorPointInPixels_.y);
        t = CGAffineTransformTranslate(t, position_.x, position_.y);
        // Points go through these steps in reverse: anchor shift, scale, rotation, position. With
        // position (100, 50), pixel anchor (10, 20) and scale 2, the corner (0, 0) lands at (80,
        // 10) and the anchor at (100, 50). The negated angle makes positive degrees turn clockwise
        // with y pointing up.
        t = CGAffineTransformRotate(t, -CC_DEGREES_TO_RADIANS(rotation_));
        t = CGAffineTransformScale(t, scaleX_, scaleY_);
        t = CGAffineTransformTranslate(t, -anchorPointInPixels_.x, -anchorPointInPixels_.y);
        transform_ = t;
        isTransformDirty_ = false;
    }
    return transform_;
}

CGAffineTransform CCNode::parentToNodeTransform() {
    // Has its own flag because reading the forward transform clears only that one; a shared flag
    // would leave a stale inverse behind.
    if (isInverseDirty_) {
        inverse_ = CGAffineTransformInvert(nodeToParentTransform());
        isInverseDirty_ = false;
    }
    return inverse_;
}

CGAffineTransform CCNode::nodeToWorldTransform() {
    CGAffineTransform t = nodeToParentTransform();
    // Each step applies the node's transform first and then the parent's, up to the root. The
    // result is not cached, so the cost grows with depth, and vertexZ_ plays no part in it.
    for (CCNode* p = parent_; p; p = p->parent()) t = CGAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CGAffineTransform CCNode::worldToNodeTransform() { return CGAffineTransformInvert(nodeToWorldTransform()); }

CGPoint CCNode::convertToNodeSpace(CGPoint worldPoint) {
    return CGPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CGPoint CCNode::convertToWorldSpace(CGPoint nodePoint) {
    return CGPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CGPoint CCNode::convertToNodeSpaceAR(CGPoint worldPoint) {
    // Measures from the anchor instead of the corner: with a pixel anchor of (50, 20), node point
    // (60, 25) becomes (10, 5).
    return ccpSub(convertToNodeSpace(worldPoint), anchorPointInPixels_);
}

CGPoint CCNode::convertToWorldSpaceAR(CGPoint nodePoint) {
    // The offset is added before converting because it is in node units, which the world transform
    // then scales and rotates.
    return convertToWorldSpace(ccpAdd(nodePoint, anchorPointInPixels_));
}

CGPoint CCNode::convertToWindowSpace(CGPoint nodePoint) {
    return CCDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CGPoint CCNode::convertTouchToNodeSpace(UITouch* touch) {
    // Host pixels must become logical units first, since the node transforms know nothing of the
    // host's screen size.
    CGPoint p = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpace(p);
}

CGPoint CCNode::convertTouchToNodeSpaceAR(UITouch* touch) {
    CGPoint p = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpaceAR(p);
}

}  // namespace Scene2D
