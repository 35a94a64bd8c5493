/*
 * Keeps a layer's touch registration in step with two conditions, touch enabled and running.
 * onEnter and setIsTouchEnabled add it once both hold, and onExit or disabling touch removes it,
 * so the dispatcher is not left with a layer that has exited.
 */
#include "runtime/CCLayer.h"

#include "foundation/NSAssert.h"
#include "runtime/CCDirector.h"

namespace Scene2D {

JV_SELECTOR_TABLE(CCLayer, CCNode) {
    JV_SEL(CCLayer, ccTouchBegan);
    JV_SEL(CCLayer, ccTouchMoved);
    JV_SEL(CCLayer, ccTouchEnded);
    JV_SEL(CCLayer, ccTouchCancelled);
    JV_SEL(CCLayer, ccTouchesBegan);
    JV_SEL(CCLayer, ccTouchesMoved);
    JV_SEL(CCLayer, ccTouchesEnded);
    JV_SEL(CCLayer, ccTouchesCancelled);
}

Ref<CCLayer> CCLayer::node() {
    auto l = alloc();
    l->init();
    return l;
}

CCLayer* CCLayer::init() {
    CCNode::init();
    setAnchorPoint(ccp(0.5f, 0.5f));
    // Read once, so a later orientation change does not resize the layer. At 480 × 320 the anchor
    // set above becomes (240, 160) in pixels.
    setContentSize(CCDirector::sharedDirector()->winSize());
    setIsRelativeAnchorPoint(false);
    isTouchEnabled_ = false;
    isAccelerometerEnabled_ = false;
    return this;
}

void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
}

void CCLayer::setIsTouchEnabled(bool enabled) {
    if (isTouchEnabled_ == enabled) return;
    isTouchEnabled_ = enabled;
    // Off stage, the flag alone changes; onEnter acts on it later.
    if (!isRunning_) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

void CCLayer::onEnter() {
    if (isTouchEnabled_) registerWithTouchDispatcher();
    CCNode::onEnter();
}

void CCLayer::onExit() {
    if (isTouchEnabled_) CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCNode::onExit();
}

bool CCLayer::ccTouchBegan(UITouch*, UIEvent*) {
    NS::NSAssert(false, "Layer#ccTouchBegan override me");
    return true;
}

}  // namespace Scene2D
