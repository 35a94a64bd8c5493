/*
 * Scrolls by letting three positions chase one another. The touch handlers move
 * currentTargetPosition, which may lie outside the bounds; setScrollToTargetPosition() steps
 * targetPosition towards it and clamps it; moveScroll() then eases realPosition, and with it the
 * node, towards targetPosition. Without a scheduled moveScroll() the content follows a dragging
 * finger but never glides or springs back after it lifts.
 */
#include "screens/jvScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "game/JV.h"
#include "screens/ScreenKit.h"

using namespace Scene2D;

JV_SELECTOR_TABLE(jvScrollLayer, CCLayer) { JV_SEL(jvScrollLayer, moveScroll); }

namespace {
// When the bounds are crossed lo wins: v 5 with lo 0 and hi -10 gives 0.
float clampAxis(float v, float lo, float hi) { return std::max(std::min(v, hi), lo); }
}  // namespace

Ref<jvScrollLayer> jvScrollLayer::node() {
    Ref<jvScrollLayer> l = makeRef<jvScrollLayer>();
    l->init();
    return l;
}

jvScrollLayer* jvScrollLayer::init() {
    CCLayer::init();
    accel = CGPointZero;
    minPosition = CGPoint(0, -JV::screenSize.height);
    maxPosition = CGPointZero;
    targetPosition = CGPointZero;
    currentTargetPosition = CGPointZero;
    setScrollPosition(CGPointZero);
    isEnableVerticalScroll = true;
    isEnableHorizontalScroll = false;
    touch = nullptr;
    setIsTouchEnabled(true);
    return this;
}

void jvScrollLayer::setScrollAreaWithMinPosition(CGPoint min, CGPoint maxPos) {
    minPosition = min;
    maxPosition = maxPos;
}

void jvScrollLayer::setScrollPosition(CGPoint pos) {
    // realPosition keeps the fraction while the node sits on whole units; easing adds to the
    // former, so small steps aren't lost to truncation.
    realPosition = pos;
    setPosition(CGPoint(std::trunc(pos.x), std::trunc(pos.y)));
}

void jvScrollLayer::addScrollTargetPosition(CGPoint add, bool dragging) {
    const float limit = 64 * JV::screenScale;
    float len = ccpLength(add);
    // Shortens the step but keeps its direction: at scale 1, (96, 128) has length 160 and becomes
    // (38.4, 51.2).
    if (len > limit) add = ccpMult(add, limit / len);
    CGPoint p = targetPosition;
    if (isEnableHorizontalScroll) p.x += add.x;
    if (isEnableVerticalScroll) p.y += add.y;
    // p starts from the clamped target, so a drag can pull the content past an edge by at most one
    // step; the clamp below makes it spring back later.
    if (dragging) setScrollPosition(p);
    targetPosition =
        CGPoint(clampAxis(p.x, minPosition.x, maxPosition.x), clampAxis(p.y, minPosition.y, maxPosition.y));
}

void jvScrollLayer::setScrollToTargetPosition(CGPoint pos, bool dragging) {
    addScrollTargetPosition(ccpSub(pos, targetPosition), dragging);
}

void jvScrollLayer::moveScroll(float) {
    // Repeated on each call, so a distant currentTargetPosition, as after a throw or an edge tap,
    // is reached in several limited steps.
    setScrollToTargetPosition(currentTargetPosition, touch != nullptr);
    CGPoint d = ccpSub(targetPosition, position());
    accel = ccpMult(d, 0.3f);
    if (ccpLength(d) < JV::screenScale) {
        accel = CGPointZero;
        setScrollPosition(targetPosition);
    } else {
        setScrollPosition(ccpAdd(realPosition, accel));
    }
}

void jvScrollLayer::showScrollEnableWithParent(CCNode* tParent) {
    if (!tParent) return;
    const float s = JV::screenScale;
    Ref<CCSprite> hint = screenkit::atlasSprite(JV::rectScroll);
    hint->setPosition(CGPoint(JV::screenSize.width / 2, JV::screenSize.height / 2 - 24 * s));
    tParent->addChild(hint, 1910);
    hint->runAction(CCSequence::actionOne(CCMoveBy::actionWithDuration(2, CGPoint(0, 48 * s)),
                                          CCFadeOut::actionWithDuration(0.5f)));
}

bool jvScrollLayer::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    if (!touches) return true;
    const float s = JV::screenScale;
    for (const Ref<UITouch>& t : touches->array()) {
        // Only one finger starts a scroll; later ones are ignored here until ccTouchesEnded()
        // clears touch.
        if (touch) break;
        touch = t;
        CGPoint p = screenkit::glLocation(t.get());
        CGPoint here = position();
        if (p.y > JV::screenSize.height - 16 * s)
            currentTargetPosition = CGPoint(here.x, minPosition.y);  // top edge: back to the start
        else if (p.y < 16 * s)
            currentTargetPosition = CGPoint(here.x, maxPosition.y);  // bottom edge: to the end
        else
            currentTargetPosition = here;
        // Fills the whole history with the starting point, so no movement from the previous drag
        // counts towards this one's flick.
        initTouchPositions(p);
    }
    return true;
}

bool jvScrollLayer::ccTouchesMoved(CCTouchSet* touches, UIEvent*) {
    UITouch* t = screenkit::firstTouch(touches);
    if (!t) return true;
    addTouchPosition(screenkit::glLocation(t));
    currentTargetPosition = ccpAdd(currentTargetPosition, getNewestSubOfTouchPositionsDuring(1));
    setScrollToTargetPosition(currentTargetPosition, true);
    return true;
}

bool jvScrollLayer::ccTouchesEnded(CCTouchSet* touches, UIEvent*) {
    // Cleared before the early return, so that even an empty touch set ends the drag.
    touch = nullptr;
    UITouch* t = screenkit::firstTouch(touches);
    if (!t) return true;
    addTouchPosition(screenkit::glLocation(t));
    const float s = JV::screenScale;
    // Only a finger still moving as it lifts throws the content: the last two moves must cover
    // more than 8 points. The throw is then twice the movement over the whole history: at scale 1,
    // 30 units there add 60.
    if (ccpLength(getNewestSubOfTouchPositionsDuring(2)) > 8 * s)
        currentTargetPosition =
            ccpAdd(currentTargetPosition, ccpMult(getNewestAccelOfTouchPositions(), 2 * s));
    return true;
}

void jvScrollLayer::initTouchPositions(CGPoint pos) { touchPositions.fill(pos); }

void jvScrollLayer::addTouchPosition(CGPoint pos) {
    // Moves the oldest sample to the last slot, where it is overwritten; index 0 is then the
    // oldest and the last index the newest.
    std::rotate(touchPositions.begin(), touchPositions.begin() + 1, touchPositions.end());
    touchPositions[kTouchPositionCount - 1] = pos;
}

CGPoint jvScrollLayer::getNewestSubOfTouchPositionsDuring(int count) const {
    // Keeps the index below inside the array, whatever count is asked for.
    count = std::clamp(count, 0, kTouchPositionCount - 1);
    return ccpSub(touchPositions[kTouchPositionCount - 1],
                  touchPositions[size_t(kTouchPositionCount - 1 - count)]);
}

CGPoint jvScrollLayer::getNewestAccelOfTouchPositions() const {
    return ccpSub(touchPositions[kTouchPositionCount - 1], touchPositions[0]);
}
