// The base of everything that is placed, drawn, animated or scheduled. A node
// owns its children (sorted by z-order), keeps its selectors' timers and runs
// its actions through the shared action manager; its running state follows the
// running scene.
#pragma once

#include <string>

#include "foundation/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "foundation/UITouch.h"
#include "foundation/ccMacros.h"
#include "runtime/CCCamera.h"
#include "runtime/CCScheduler.h"

namespace Scene2D {

class CCAction;
class CCActionManager;
class tHashElement;

class CCNode : public NSObject {
    JV_SELECTORS(CCNode)
public:
    using ChildList = NSMutableArray<Ref<CCNode>>;
    using TimerDictionary = NSMutableDictionary<Ref<CCTimer>>;

    // alloc + init.
    static Ref<CCNode> node();
    static Ref<CCNode> alloc() { return makeRef<CCNode>(); }

    CCNode() { ++made_; }
    ~CCNode() override;
    // Nodes constructed so far (benchmarks tell frames that make nodes apart).
    static uint64_t nodesMade() { return made_; }

    // NSObject overrides.
    CCNode* init() override;
    // Passes the call to every child (drawing subclasses give up their host
    // draw objects here).
    void destroyDrawer() override;
    // Passes the call to every child.
    void release() override;

    // Virtual operations, in slot order. Overriding one overload of addChild or
    // schedule hides the others: add `using CCNode::addChild;` in the subclass.
    virtual int zOrder() const { return zOrder_; }
    virtual float vertexZ() const { return vertexZ_; }
    virtual void setVertexZ(float z) { vertexZ_ = z; }
    virtual float rotation() const { return rotation_; }
    virtual void setRotation(float degrees);
    // scaleX_ (asserts that both scales are equal).
    virtual float scale() const;
    virtual void setScale(float s);
    virtual float scaleX() const { return scaleX_; }
    virtual void setScaleX(float s);
    virtual float scaleY() const { return scaleY_; }
    virtual void setScaleY(float s);
    virtual CGPoint position() const { return position_; }
    virtual void setPosition(CGPoint p);
    virtual void childrenAlloc();
    virtual const Ref<CCCamera>& camera() const { return camera_; }
    virtual const Ref<NSObject>& grid() const { return grid_; }
    virtual void setGrid(const Ref<NSObject>& g) { grid_ = g; }
    virtual bool visible() const { return visible_; }
    // Stores v here and in the whole subtree.
    virtual void setVisible(bool v);
    virtual CGPoint anchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(CGPoint p);
    virtual CGPoint anchorPointInPixels() const { return anchorPointInPixels_; }
    virtual CGSize contentSize() const { return contentSize_; }
    virtual void setContentSize(CGSize s);
    virtual bool isRunning() const { return isRunning_; }
    virtual CCNode* parent() const { return parent_; }
    virtual void setParent(CCNode* p) { parent_ = p; }
    virtual bool isRelativeAnchorPoint() const { return isRelativeAnchorPoint_; }
    virtual void setIsRelativeAnchorPoint(bool v);
    virtual int tag() const { return tag_; }
    virtual void setTag(int t) { tag_ = t; }
    // Children first (in list order), then this node's timers and actions.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // This node's timers and actions first, then destroyDrawer, then children.
    virtual void onExit();
    // The forms without z or tag take the child's own. Return this node.
    virtual CCNode* addChild(const Ref<CCNode>& child);
    virtual CCNode* addChild(const Ref<CCNode>& child, int z);
    virtual CCNode* addChild(const Ref<CCNode>& child, int z, int tag);
    // Stores only (drawing subclasses also pass it to their draw object).
    virtual void _setZOrder(int z) { zOrder_ = z; }
    // Before the first child with a greater z-order: equal z keeps insertion order.
    virtual void insertChild(const Ref<CCNode>& child, int z);
    // Also callable by name ("removeChild" with a node and a bool).
    virtual void removeChild(const Ref<CCNode>& child, bool cleanup);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void detachChild(const Ref<CCNode>& child, bool doCleanup);
    // The first child in list order with that tag, or null.
    virtual Ref<CCNode> getChildByTag(int tag);
    // The list itself; null until the first child is added.
    virtual const Ref<ChildList>& children() const { return children_; }
    virtual void reorderChild(const Ref<CCNode>& child, int z);
    // Stops all actions, drops the scheduled selectors, then every child's cleanup.
    virtual void cleanup();
    // "<%@ = %08X | Tag = %i>"
    virtual std::string description();
    // Empty here; drawing subclasses hand their geometry to the host.
    virtual void draw() {}
    virtual void visit();
    // Composes matrixForRender_ from the parent's and the node-to-parent transform.
    virtual void transform();
    virtual void transformAncestors();
    virtual CGRect boundingBox();
    // Added paused when this node is not running. Returns the action.
    virtual Ref<CCAction> runAction(const Ref<CCAction>& action);
    virtual void stopAllActions();
    virtual void stopAction(CCAction* action);
    virtual void stopActionByTag(int tag);
    virtual Ref<CCAction> getActionByTag(int tag);
    virtual int numberOfRunningActions();
    virtual void timerAlloc();
    virtual void schedule(const std::string& selector);
    // A selector already scheduled keeps its first interval.
    virtual void schedule(const std::string& selector, float interval);
    virtual void unschedule(const std::string& selector);
    virtual void activateTimers();
    virtual void deactivateTimers();
    virtual CGAffineTransform nodeToParentTransform();
    virtual CGAffineTransform parentToNodeTransform();
    virtual CGAffineTransform nodeToWorldTransform();
    virtual CGAffineTransform worldToNodeTransform();
    virtual CGPoint convertToNodeSpace(CGPoint worldPoint);
    virtual CGPoint convertToWorldSpace(CGPoint nodePoint);
    virtual CGPoint convertToNodeSpaceAR(CGPoint worldPoint);
    virtual CGPoint convertToWorldSpaceAR(CGPoint nodePoint);
    virtual CGPoint convertToWindowSpace(CGPoint nodePoint);
    virtual CGPoint convertTouchToNodeSpace(UITouch* touch);
    virtual CGPoint convertTouchToNodeSpaceAR(UITouch* touch);

    // Non-virtual conveniences.
    // parent->removeChild(this, cleanup); callable by name ("removeFromParentAndCleanup").
    void removeFromParentAndCleanup(bool cleanup);
    // World matrix of the last visit, column-major 4 × 4.
    const float* matrixForRender() const { return matrixForRender_; }
    const Ref<TimerDictionary>& scheduledSelectors() const { return scheduledSelectors_; }
    bool isTransformDirty() const { return isTransformDirty_; }

    Ref<NSObject> userData;  // free for the game

protected:
    // reorderChild for the child at list index i: the same place as removing it
    // and inserting it again (after its equal-z siblings), found by a scan from
    // where it is, since a reorder usually moves a child by a few places.
    // Returns the child's new index.
    int moveChildToZ(int i, int z);

    float rotation_ = 0;  // degrees, clockwise
    float scaleX_ = 1, scaleY_ = 1;
    CGPoint position_;
    bool visible_ = true;
    CGPoint anchorPointInPixels_;
    CGPoint anchorPoint_;
    bool isRelativeAnchorPoint_ = true;
    CGSize contentSize_;
    CGAffineTransform transform_;
    CGAffineTransform inverse_;
    float vertexZ_ = 0;
    Ref<CCCamera> camera_;  // never set in this system
    Ref<NSObject> grid_;    // never set in this system
    int zOrder_ = 0;
    Ref<ChildList> children_;
    CCNode* parent_ = nullptr;  // back reference, not owning
    int tag_ = CC::kCCNodeTagInvalid;
    Ref<TimerDictionary> scheduledSelectors_;
    bool isRunning_ = false;
    bool isTransformDirty_ = true, isInverseDirty_ = true;
    float matrixForRender_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

private:
    friend class CCActionManager;
    // This node's entry in the action manager's table while it has one (set and
    // cleared by the manager), so finding it takes no hash look-up.
    tHashElement* actionElement_ = nullptr;
    static inline uint64_t made_ = 0;
};

}  // namespace Scene2D
