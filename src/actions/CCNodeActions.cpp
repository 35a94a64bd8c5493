/*
 * Implements the property-changing actions. Each factory allocates an action and its init stores
 * the duration and the requested end value, offset or factor. startWithTarget() then records
 * whatever starting value the action needs and, for the absolute variants, derives the difference
 * to cover. update() computes the property afresh from those stored values and the progress t
 * rather than adding to the last result, so rounding does not build up and the outcome depends
 * only on t. Starting must therefore come before updating, and starting again measures from the
 * target's current state. Copies are built from the creation parameters and carry no progress.
 */
#include "actions/CCNodeActions.h"

#include <cmath>

#include "foundation/ccFastCast.h"
#include "foundation/ccMacros.h"
#include "render/CCProtocols.h"
#include "runtime/CCNode.h"

namespace Scene2D {

namespace {

// The lookup gives null for a node without the colour protocol, so callers test the result before
// using it.
CCRGBAProtocol* rgbaOf(CCNode* node) { return fastCast<CCRGBAProtocol>(node); }

// Truncation toward zero, then the low byte, as colour channels are stored.
uint8_t truncByte(float v) { return static_cast<uint8_t>(static_cast<int>(v)); }

}  // namespace

// ---- Rotation ---------------------------------------------------------------

Ref<CCRotateTo> CCRotateTo::actionWithDuration(float t, float angle) {
    auto a = alloc();
    // The init returns a bare pointer to the same object; the Ref from alloc() is what keeps it
    // alive and is handed back. The other factories here follow the same pattern.
    a->initWithDuration(t, angle);
    return a;
}

CCRotateTo* CCRotateTo::initWithDuration(float t, float angle) {
    CCIntervalAction::initWithDuration(t);
    dstAngle_ = angle;
    return this;
}

// Passes on the destination only; the copy works out its own start angle and difference when it is
// started.
Ref<NSObject> CCRotateTo::copy() { return actionWithDuration(duration_, dstAngle_); }

void CCRotateTo::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    startAngle_ = std::fmod(target->rotation(), 360.0f);  // keeps the sign of the rotation
    // With a rotation of 350 and a destination of 10 the difference is -340, which becomes 20, so
    // the node turns on to 370 instead of back through 340 degrees. The final rotation can thus
    // differ from the destination by a full turn. One correction is enough while the raw
    // difference is within 540 either way, which holds for destinations from -180 to 180.
    diffAngle_ = dstAngle_ - startAngle_;
    if (diffAngle_ > 180) diffAngle_ -= 360;
    if (diffAngle_ < -180) diffAngle_ += 360;
}

void CCRotateTo::update(float t) { target_->setRotation(startAngle_ + diffAngle_ * t); }

Ref<CCRotateBy> CCRotateBy::actionWithDuration(float t, float angle) {
    auto a = alloc();
    a->initWithDuration(t, angle);
    return a;
}

CCRotateBy* CCRotateBy::initWithDuration(float t, float angle) {
    CCIntervalAction::initWithDuration(t);
    angle_ = angle;
    return this;
}

Ref<NSObject> CCRotateBy::copy() { return actionWithDuration(duration_, angle_); }

void CCRotateBy::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    // The rotation is taken as it is, without reduction to one turn, because the angle is simply
    // added to it: an angle of 720 gives two full turns.
    startAngle_ = target->rotation();
}

void CCRotateBy::update(float t) { target_->setRotation(startAngle_ + angle_ * t); }

Ref<CCFiniteTimeAction> CCRotateBy::reverse() { return actionWithDuration(duration_, -angle_); }

// ---- Moves ------------------------------------------------------------------

Ref<CCMoveTo> CCMoveTo::actionWithDuration(float t, CGPoint position) {
    auto a = alloc();
    a->initWithDuration(t, position);
    return a;
}

CCMoveTo* CCMoveTo::initWithDuration(float t, CGPoint position) {
    CCIntervalAction::initWithDuration(t);
    endPosition_ = position;
    return this;
}

Ref<NSObject> CCMoveTo::copy() { return actionWithDuration(duration_, endPosition_); }

void CCMoveTo::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    startPosition_ = target->position();
    // Derived again at every start, so a restarted move still ends at endPosition_ from wherever
    // the node now is.
    delta_ = ccpSub(endPosition_, startPosition_);
}

void CCMoveTo::update(float t) {
    target_->setPosition(ccp(startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t));
}

Ref<CCMoveBy> CCMoveBy::actionWithDuration(float t, CGPoint offset) {
    auto a = alloc();
    a->initWithDuration(t, offset);
    return a;
}

CCMoveBy* CCMoveBy::initWithDuration(float t, CGPoint offset) {
    CCIntervalAction::initWithDuration(t);
    // Goes straight into delta_, which the inherited update() reads; endPosition_ plays no part in
    // a relative move.
    delta_ = offset;
    return this;
}

Ref<NSObject> CCMoveBy::copy() { return actionWithDuration(duration_, delta_); }

void CCMoveBy::startWithTarget(CCNode* target) {
    // Calls the interval base directly, passing over CCMoveTo's version, which would overwrite the
    // given offset in delta_ with endPosition_ minus the start.
    CCIntervalAction::startWithTarget(target);
    startPosition_ = target->position();
}

// Works before or after a start, since delta_ keeps the offset given at creation.
Ref<CCFiniteTimeAction> CCMoveBy::reverse() { return actionWithDuration(duration_, ccpNeg(delta_)); }

// ---- Jumps ------------------------------------------------------------------

Ref<CCJumpBy> CCJumpBy::actionWithDuration(float t, CGPoint offset, float height, int jumps) {
    auto a = alloc();
    a->initWithDuration(t, offset, height, jumps);
    return a;
}

CCJumpBy* CCJumpBy::initWithDuration(float t, CGPoint offset, float height, int jumps) {
    CCIntervalAction::initWithDuration(t);
    delta_ = offset;
    height_ = height;
    jumps_ = jumps;
    return this;
}

Ref<NSObject> CCJumpBy::copy() { return actionWithDuration(duration_, delta_, height_, jumps_); }

void CCJumpBy::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    startPosition_ = target->position();
}

void CCJumpBy::update(float t) {
    // The fraction is the progress within the current hop. With 2 jumps, t = 0.25 gives 0.5, the
    // middle of the first hop, and t = 1 gives 0, so the node lands exactly on the offset. With 0
    // jumps it stays 0 and the path is a straight line.
    float frac = std::fmod(static_cast<float>(jumps_) * t, 1.0f);
    // The parabola f * (1 - f) peaks at 0.25 when f is 0.5, so the factor 4 makes the top of the
    // hop equal height_. It is 0 at both ends of a hop.
    float y = height_ * 4 * frac * (1 - frac);
    target_->setPosition(ccp(startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t + y));
}

Ref<CCFiniteTimeAction> CCJumpBy::reverse() {
    // Only the offset is negated: the hops are symmetrical in time, so height and count serve both
    // directions.
    return actionWithDuration(duration_, ccpNeg(delta_), height_, jumps_);
}

Ref<CCJumpTo> CCJumpTo::actionWithDuration(float t, CGPoint position, float height, int jumps) {
    auto a = alloc();
    a->initWithDuration(t, position, height, jumps);
    return a;
}

CCJumpTo* CCJumpTo::initWithDuration(float t, CGPoint position, float height, int jumps) {
    // The absolute position sits in delta_ only until the start, which replaces it with a true
    // offset.
    CCJumpBy::initWithDuration(t, position, height, jumps);
    position_ = position;
    return this;
}

Ref<NSObject> CCJumpTo::copy() { return actionWithDuration(duration_, position_, height_, jumps_); }

void CCJumpTo::startWithTarget(CCNode* target) {
    // Has to run first, as it records the startPosition_ that the subtraction below uses.
    CCJumpBy::startWithTarget(target);
    delta_ = ccpSub(position_, startPosition_);
}

// A jump-to has no reverse; only the base's complaint.
Ref<CCFiniteTimeAction> CCJumpTo::reverse() { return CCIntervalAction::reverse(); }

// ---- Bezier curves ----------------------------------------------------------

namespace {

float bezierAt(float a, float b, float c, float d, float t) {
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b +
           3 * std::pow(t, 2.0f) * (1 - t) * c + std::pow(t, 3.0f) * d;
}

}  // namespace

Ref<CCBezierBy> CCBezierBy::actionWithDuration(float t, const ccBezierConfig& c) {
    auto a = alloc();
    a->initWithDuration(t, c);
    return a;
}

CCBezierBy* CCBezierBy::initWithDuration(float t, const ccBezierConfig& c) {
    CCIntervalAction::initWithDuration(t);
    config_ = c;
    return this;
}

Ref<NSObject> CCBezierBy::copy() { return actionWithDuration(duration_, config_); }

void CCBezierBy::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    startPosition_ = target->position();
}

void CCBezierBy::update(float t) {
    const ccBezierConfig& c = config_;
    // The first point is 0 because the curve is relative to the start position, which is added
    // only when the position is set.
    float x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    target_->setPosition(ccp(startPosition_.x + x, startPosition_.y + y));
}

Ref<CCFiniteTimeAction> CCBezierBy::reverse() {
    // The same curve walked back, relative to where this one ends.
    ccBezierConfig r;
    r.endPosition = ccpNeg(config_.endPosition);
    // The control points swap roles and are measured from the old end. For an end of (100, 0) with
    // controls (20, 50) and (80, 50), the reverse has end (-100, 0) and controls (-20, 50) and
    // (-80, 50).
    r.controlPoint_1 = ccpSub(config_.controlPoint_2, config_.endPosition);
    r.controlPoint_2 = ccpSub(config_.controlPoint_1, config_.endPosition);
    return actionWithDuration(duration_, r);
}

Ref<CCBezierTo> CCBezierTo::actionWithDuration(float t, const ccBezierConfig& c) {
    auto a = alloc();
    a->initWithDuration(t, c);
    return a;
}

CCBezierTo* CCBezierTo::initWithDuration(float t, const ccBezierConfig& c) {
    // config_ holds the absolute points for now; startWithTarget() must convert them before the
    // inherited update() can use them.
    CCBezierBy::initWithDuration(t, c);
    absolute_ = c;
    return this;
}

Ref<NSObject> CCBezierTo::copy() { return actionWithDuration(duration_, absolute_); }

void CCBezierTo::startWithTarget(CCNode* target) {
    CCBezierBy::startWithTarget(target);
    // Always computed from absolute_, never from config_ itself, so a second start does not
    // subtract a start position twice.
    config_.controlPoint_1 = ccpSub(absolute_.controlPoint_1, startPosition_);
    config_.controlPoint_2 = ccpSub(absolute_.controlPoint_2, startPosition_);
    config_.endPosition = ccpSub(absolute_.endPosition, startPosition_);
}

// Goes past CCBezierBy's reverse, which treats config_ as relative points, to the interval base,
// which raises.
Ref<CCFiniteTimeAction> CCBezierTo::reverse() { return CCIntervalAction::reverse(); }

// ---- Scale ------------------------------------------------------------------

Ref<CCScaleTo> CCScaleTo::actionWithDuration(float t, float s) { return actionWithDuration(t, s, s); }

Ref<CCScaleTo> CCScaleTo::actionWithDuration(float t, float sx, float sy) {
    auto a = alloc();
    a->initWithDuration(t, sx, sy);
    return a;
}

CCScaleTo* CCScaleTo::initWithDuration(float t, float s) { return initWithDuration(t, s, s); }

CCScaleTo* CCScaleTo::initWithDuration(float t, float sx, float sy) {
    CCIntervalAction::initWithDuration(t);
    endScaleX_ = sx;
    endScaleY_ = sy;
    return this;
}

Ref<NSObject> CCScaleTo::copy() { return actionWithDuration(duration_, endScaleX_, endScaleY_); }

void CCScaleTo::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    startScaleX_ = target->scaleX();
    startScaleY_ = target->scaleY();
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void CCScaleTo::update(float t) {
    target_->setScaleX(startScaleX_ + deltaX_ * t);
    target_->setScaleY(startScaleY_ + deltaY_ * t);
}

Ref<CCScaleBy> CCScaleBy::actionWithDuration(float t, float s) { return actionWithDuration(t, s, s); }

Ref<CCScaleBy> CCScaleBy::actionWithDuration(float t, float sx, float sy) {
    auto a = alloc();
    a->initWithDuration(t, sx, sy);
    return a;
}

Ref<NSObject> CCScaleBy::copy() { return actionWithDuration(duration_, endScaleX_, endScaleY_); }

void CCScaleBy::startWithTarget(CCNode* target) {
    CCScaleTo::startWithTarget(target);
    // Replaces the differences the base has just computed, which took the factors for final
    // scales. From a scale of 2 with a factor of 3 the delta is 6 - 2 = 4, so the inherited
    // update() ends at 6.
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

Ref<CCFiniteTimeAction> CCScaleBy::reverse() {
    // Undoes the scaling by the reciprocal, so a factor of 4 reverses to 0.25. Both factors must
    // be non-zero.
    return actionWithDuration(duration_, 1 / endScaleX_, 1 / endScaleY_);
}

// ---- Blink ------------------------------------------------------------------

Ref<CCBlink> CCBlink::actionWithDuration(float t, int blinks) {
    auto a = alloc();
    a->initWithDuration(t, blinks);
    return a;
}

CCBlink* CCBlink::initWithDuration(float t, int blinks) {
    CCIntervalAction::initWithDuration(t);
    times_ = blinks;
    return this;
}

Ref<NSObject> CCBlink::copy() { return actionWithDuration(duration_, times_); }

void CCBlink::update(float t) {
    // Each blink takes one slice of the progress, hidden in its first half and shown in the
    // second. With 2 blinks the slice is 0.5: t = 0.1 is hidden and t = 0.3 is visible.
    float slice = 1.0f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

// The same blinks again rather than a mirror image, so the reverse also begins hidden.
Ref<CCFiniteTimeAction> CCBlink::reverse() { return actionWithDuration(duration_, times_); }

// ---- Fades ------------------------------------------------------------------

Ref<CCFadeIn> CCFadeIn::actionWithDuration(float d) {
    auto a = alloc();
    a->initWithDuration(d);
    return a;
}

Ref<NSObject> CCFadeIn::copy() { return actionWithDuration(duration_); }

void CCFadeIn::update(float t) {
    // Starts from 0 whatever the opacity was before. Halfway, 127.5 is cut to 127.
    if (auto* c = rgbaOf(target_)) c->setOpacity(truncByte(t * 255));
}

Ref<CCFiniteTimeAction> CCFadeIn::reverse() { return CCFadeOut::actionWithDuration(duration_); }

Ref<CCFadeOut> CCFadeOut::actionWithDuration(float d) {
    auto a = alloc();
    a->initWithDuration(d);
    return a;
}

Ref<NSObject> CCFadeOut::copy() { return actionWithDuration(duration_); }

void CCFadeOut::update(float t) {
    if (auto* c = rgbaOf(target_)) c->setOpacity(truncByte((1 - t) * 255));
}

Ref<CCFiniteTimeAction> CCFadeOut::reverse() { return CCFadeIn::actionWithDuration(duration_); }

Ref<CCFadeTo> CCFadeTo::actionWithDuration(float d, uint8_t opacity) {
    auto a = alloc();
    a->initWithDuration(d, opacity);
    return a;
}

CCFadeTo* CCFadeTo::initWithDuration(float d, uint8_t opacity) {
    CCIntervalAction::initWithDuration(d);
    toOpacity_ = opacity;
    return this;
}

// The cast loses nothing, because toOpacity_ is only ever set from a byte.
Ref<NSObject> CCFadeTo::copy() { return actionWithDuration(duration_, static_cast<uint8_t>(toOpacity_)); }

void CCFadeTo::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    auto* c = rgbaOf(target);
    // The 0 for a target without opacity is only a filler; update() writes nothing to such a node.
    fromOpacity_ = c ? c->opacity() : 0;
}

// Both opacities are held as int, so the difference may be negative: from 200 to 50, halfway gives
// -150 * 0.5 + 200 = 125.
void CCFadeTo::update(float t) {
    if (auto* c = rgbaOf(target_))
        c->setOpacity(
            truncByte(static_cast<float>(toOpacity_ - fromOpacity_) * t + static_cast<float>(fromOpacity_)));
}

// ---- Tints ------------------------------------------------------------------

Ref<CCTintTo> CCTintTo::actionWithDuration(float d, uint8_t red, uint8_t green, uint8_t blue) {
    auto a = alloc();
    a->initWithDuration(d, red, green, blue);
    return a;
}

CCTintTo* CCTintTo::initWithDuration(float d, uint8_t red, uint8_t green, uint8_t blue) {
    CCIntervalAction::initWithDuration(d);
    to_ = ccc3(red, green, blue);
    return this;
}

Ref<NSObject> CCTintTo::copy() { return actionWithDuration(duration_, to_.r, to_.g, to_.b); }

void CCTintTo::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    auto* c = rgbaOf(target);
    from_ = c ? c->color() : ccWHITE;
}

void CCTintTo::update(float t) {
    auto* c = rgbaOf(target_);
    if (!c) return;
    auto channel = [t](uint8_t to, uint8_t from) {
        // The bytes are promoted to int before the subtraction, so a falling channel works: from
        // 200 to 100, halfway gives 150.
        return truncByte(static_cast<float>(to - from) * t + static_cast<float>(from));
    };
    c->setColor(ccc3(channel(to_.r, from_.r), channel(to_.g, from_.g), channel(to_.b, from_.b)));
}

Ref<CCTintBy> CCTintBy::actionWithDuration(float d, int deltaRed, int deltaGreen, int deltaBlue) {
    auto a = alloc();
    a->initWithDuration(d, deltaRed, deltaGreen, deltaBlue);
    return a;
}

CCTintBy* CCTintBy::initWithDuration(float d, int deltaRed, int deltaGreen, int deltaBlue) {
    CCIntervalAction::initWithDuration(d);
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return this;
}

Ref<NSObject> CCTintBy::copy() { return actionWithDuration(duration_, deltaR_, deltaG_, deltaB_); }

void CCTintBy::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    // Without a colour the stored channels stay as they were, which has no effect since update()
    // returns early for the same target.
    if (auto* c = rgbaOf(target)) {
        ccColor3B from = c->color();
        fromR_ = from.r;
        fromG_ = from.g;
        fromB_ = from.b;
    }
}

void CCTintBy::update(float t) {
    auto* c = rgbaOf(target_);
    if (!c) return;
    auto channel = [t](int delta, int from) {
        // The sum is not clamped; only its low byte is kept. A channel at 200 with a delta of 100
        // reaches 300 at the end and is stored as 44.
        return truncByte(static_cast<float>(delta) * t + static_cast<float>(from));
    };
    c->setColor(ccc3(channel(deltaR_, fromR_), channel(deltaG_, fromG_), channel(deltaB_, fromB_)));
}

Ref<CCFiniteTimeAction> CCTintBy::reverse() {
    // Negates the deltas as given, so it does not depend on the action having been started.
    return actionWithDuration(duration_, -deltaR_, -deltaG_, -deltaB_);
}

}  // namespace Scene2D
