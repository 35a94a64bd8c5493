// A layer whose content is dragged vertically (optionally horizontally), thrown
// with a flick and eased to rest inside its bounds. The layer moves itself: its
// node position is the scroll offset. Owners schedule "moveScroll" every frame
// and keep their fixed parts on a separate layer.
#pragma once

#include <array>

#include "foundation/CGGeometry.h"
#include "foundation/UITouch.h"
#include "runtime/CCLayer.h"

class jvScrollLayer : public Scene2D::CCLayer {
    JV_SELECTORS(jvScrollLayer)
public:
    static constexpr int kTouchPositionCount = 10;

    static Ref<jvScrollLayer> node();

    // Bounds (0, −H) to (0, 0), at (0, 0), vertical scrolling only, touches on.
    jvScrollLayer* init() override;

    void setScrollAreaWithMinPosition(CGPoint min, CGPoint maxPosition);
    void setScrollPosition(CGPoint pos);
    // Moves the target by add (at most 64 points at a time), clamped to the
    // bounds; while dragging the content itself follows at once, unclamped.
    void addScrollTargetPosition(CGPoint add, bool dragging);
    void setScrollToTargetPosition(CGPoint pos, bool dragging);
    // One easing step: 30 % of the way to the target, snapping within a point.
    virtual void moveScroll(float dt);
    void setVerticalScrollEnable(bool enable) { isEnableVerticalScroll = enable; }
    void setHorizontalScrollEnable(bool enable) { isEnableHorizontalScroll = enable; }
    // The hint that the list scrolls: an arrow that rises and fades, on tParent.
    static void showScrollEnableWithParent(Scene2D::CCNode* tParent);

    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;
    bool ccTouchesMoved(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;
    bool ccTouchesEnded(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    void initTouchPositions(CGPoint pos);
    void addTouchPosition(CGPoint pos);
    CGPoint getNewestSubOfTouchPositionsDuring(int count) const;
    CGPoint getNewestAccelOfTouchPositions() const;

    CGPoint realPosition;
    CGPoint targetPosition;
    CGPoint accel;
    CGPoint minPosition;
    CGPoint maxPosition;
    Ref<UITouch> touch;
    CGPoint currentTargetPosition;
    std::array<CGPoint, kTouchPositionCount> touchPositions{};
    bool isEnableVerticalScroll = true;
    bool isEnableHorizontalScroll = false;
};
