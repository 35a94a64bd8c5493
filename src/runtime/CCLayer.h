// A full-screen node that can receive touches. The game's screens derive from it
// and override its touch methods; it registers with the touch dispatcher while
// running and touch-enabled.
#pragma once

#include "runtime/CCNode.h"
#include "runtime/CCTouchDispatcher.h"

namespace Scene2D {

class CCLayer : public CCNode, public CCStandardTouchDelegate, public CCTargetedTouchDelegate {
    JV_SELECTORS(CCLayer)
public:
    static Ref<CCLayer> node();
    static Ref<CCLayer> alloc() { return makeRef<CCLayer>(); }

    // Anchor (0.5, 0.5), content size = winSize(), relative anchor point off,
    // touch and accelerometer off.
    CCLayer* init() override;
    // Registers when touch is enabled, then the node's onEnter.
    void onEnter() override;
    // Removes the registration when touch is enabled, then the node's onExit.
    void onExit() override;

    // Virtual operations added, in slot order: the targeted, then the standard
    // delegate methods. All are also called by name.
    // Asserts "Layer#ccTouchBegan override me"; returns true.
    bool ccTouchBegan(UITouch* touch, UIEvent* withEvent) override;
    void ccTouchMoved(UITouch* touch, UIEvent* withEvent) override {}
    void ccTouchEnded(UITouch* touch, UIEvent* withEvent) override {}
    void ccTouchCancelled(UITouch* touch, UIEvent* withEvent) override {}
    bool ccTouchesBegan(CCTouchSet* touches, UIEvent* withEvent) override { return true; }
    bool ccTouchesMoved(CCTouchSet* touches, UIEvent* withEvent) override { return true; }
    bool ccTouchesEnded(CCTouchSet* touches, UIEvent* withEvent) override { return true; }
    bool ccTouchesCancelled(CCTouchSet* touches, UIEvent* withEvent) override { return true; }

    // A standard delegate with priority 0.
    virtual void registerWithTouchDispatcher();

    bool isTouchEnabled() const { return isTouchEnabled_; }
    // Registers or removes at once when running.
    void setIsTouchEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return isAccelerometerEnabled_; }
    void setIsAccelerometerEnabled(bool enabled) { isAccelerometerEnabled_ = enabled; }

protected:
    bool isTouchEnabled_ = false;
    bool isAccelerometerEnabled_ = false;  // a flag only
};

}  // namespace Scene2D
