// Interval actions that change one property of their target over their
// duration: position (move, jump, bezier), rotation, scale, visibility (blink),
// opacity (fade) and colour (tint). Each reads its starting value when started
// and writes through the node's own setter on every update.
//
// Fades and tints need a target with CCRGBAProtocol; on any other node they
// write nothing. The others work on any node.
#pragma once

#include <cstdint>

#include "actions/CCIntervalAction.h"
#include "foundation/CGGeometry.h"
#include "foundation/ccTypes.h"

namespace Scene2D {

class CCRotateTo : public CCIntervalAction {
public:
    static Ref<CCRotateTo> alloc() { return makeRef<CCRotateTo>(); }
    static Ref<CCRotateTo> actionWithDuration(float t, float angle);
    CCRotateTo* initWithDuration(float t, float angle);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    // Turns the short way: the difference is brought into [-180, 180].
    void startWithTarget(CCNode* target) override;
    void update(float t) override;

private:
    float dstAngle_ = 0, startAngle_ = 0, diffAngle_ = 0;
};

class CCRotateBy : public CCIntervalAction {
public:
    static Ref<CCRotateBy> alloc() { return makeRef<CCRotateBy>(); }
    static Ref<CCRotateBy> actionWithDuration(float t, float angle);
    CCRotateBy* initWithDuration(float t, float angle);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

private:
    float angle_ = 0, startAngle_ = 0;
};

class CCMoveTo : public CCIntervalAction {
public:
    static Ref<CCMoveTo> alloc() { return makeRef<CCMoveTo>(); }
    static Ref<CCMoveTo> actionWithDuration(float t, CGPoint position);
    CCMoveTo* initWithDuration(float t, CGPoint position);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;

protected:
    CGPoint endPosition_, startPosition_, delta_;
};

// delta_ holds the offset given at creation.
class CCMoveBy : public CCMoveTo {
public:
    static Ref<CCMoveBy> alloc() { return makeRef<CCMoveBy>(); }
    static Ref<CCMoveBy> actionWithDuration(float t, CGPoint offset);
    CCMoveBy* initWithDuration(float t, CGPoint offset);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    Ref<CCFiniteTimeAction> reverse() override;
};

// Moves by an offset along `jumps` parabolic hops of the given height.
class CCJumpBy : public CCIntervalAction {
public:
    static Ref<CCJumpBy> alloc() { return makeRef<CCJumpBy>(); }
    static Ref<CCJumpBy> actionWithDuration(float t, CGPoint offset, float height, int jumps);
    CCJumpBy* initWithDuration(float t, CGPoint offset, float height, int jumps);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

protected:
    CGPoint startPosition_, delta_;
    float height_ = 0;
    int jumps_ = 0;
};

class CCJumpTo : public CCJumpBy {
public:
    static Ref<CCJumpTo> alloc() { return makeRef<CCJumpTo>(); }
    static Ref<CCJumpTo> actionWithDuration(float t, CGPoint position, float height, int jumps);
    CCJumpTo* initWithDuration(float t, CGPoint position, float height, int jumps);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    // delta_ = position - start.
    void startWithTarget(CCNode* target) override;
    Ref<CCFiniteTimeAction> reverse() override;

private:
    // Kept apart from delta_ so that a restart aims at the same place.
    CGPoint position_;
};

struct ccBezierConfig {
    CGPoint endPosition;
    CGPoint controlPoint_1;
    CGPoint controlPoint_2;
};

// A cubic Bezier curve from the start position; the points are relative to it.
class CCBezierBy : public CCIntervalAction {
public:
    static Ref<CCBezierBy> alloc() { return makeRef<CCBezierBy>(); }
    static Ref<CCBezierBy> actionWithDuration(float t, const ccBezierConfig& c);
    CCBezierBy* initWithDuration(float t, const ccBezierConfig& c);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

    const ccBezierConfig& config() const { return config_; }

protected:
    ccBezierConfig config_;
    CGPoint startPosition_;
};

// The same with absolute points, made relative to the start when started.
class CCBezierTo : public CCBezierBy {
public:
    static Ref<CCBezierTo> alloc() { return makeRef<CCBezierTo>(); }
    static Ref<CCBezierTo> actionWithDuration(float t, const ccBezierConfig& c);
    CCBezierTo* initWithDuration(float t, const ccBezierConfig& c);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    Ref<CCFiniteTimeAction> reverse() override;

private:
    // The points as given; config_ holds them relative to the current start.
    ccBezierConfig absolute_;
};

// Writes scale x, then scale y.
class CCScaleTo : public CCIntervalAction {
public:
    static Ref<CCScaleTo> alloc() { return makeRef<CCScaleTo>(); }
    static Ref<CCScaleTo> actionWithDuration(float t, float s);
    static Ref<CCScaleTo> actionWithDuration(float t, float sx, float sy);
    CCScaleTo* initWithDuration(float t, float s);
    CCScaleTo* initWithDuration(float t, float sx, float sy);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;

protected:
    float scaleX_ = 0, scaleY_ = 0;  // never set
    float startScaleX_ = 0, startScaleY_ = 0;
    float endScaleX_ = 0, endScaleY_ = 0;
    float deltaX_ = 0, deltaY_ = 0;
};

// The end scales hold the factors.
class CCScaleBy : public CCScaleTo {
public:
    static Ref<CCScaleBy> alloc() { return makeRef<CCScaleBy>(); }
    static Ref<CCScaleBy> actionWithDuration(float t, float s);
    static Ref<CCScaleBy> actionWithDuration(float t, float sx, float sy);

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    Ref<CCFiniteTimeAction> reverse() override;
};

// Toggles visibility `blinks` times; it ends invisible and restores nothing.
class CCBlink : public CCIntervalAction {
public:
    static Ref<CCBlink> alloc() { return makeRef<CCBlink>(); }
    static Ref<CCBlink> actionWithDuration(float t, int blinks);
    CCBlink* initWithDuration(float t, int blinks);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

private:
    int times_ = 0;
};

// Opacity 0 to 255 (truncated, not rounded).
class CCFadeIn : public CCIntervalAction {
public:
    static Ref<CCFadeIn> alloc() { return makeRef<CCFadeIn>(); }
    static Ref<CCFadeIn> actionWithDuration(float d);

    Ref<NSObject> copy() override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;
};

// Opacity 255 to 0.
class CCFadeOut : public CCIntervalAction {
public:
    static Ref<CCFadeOut> alloc() { return makeRef<CCFadeOut>(); }
    static Ref<CCFadeOut> actionWithDuration(float d);

    Ref<NSObject> copy() override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;
};

// From the target's opacity at start to a given one.
class CCFadeTo : public CCIntervalAction {
public:
    static Ref<CCFadeTo> alloc() { return makeRef<CCFadeTo>(); }
    static Ref<CCFadeTo> actionWithDuration(float d, uint8_t opacity);
    CCFadeTo* initWithDuration(float d, uint8_t opacity);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;

private:
    int toOpacity_ = 0, fromOpacity_ = 0;
};

// From the target's colour (white for a target without one) to a given one.
class CCTintTo : public CCIntervalAction {
public:
    static Ref<CCTintTo> alloc() { return makeRef<CCTintTo>(); }
    static Ref<CCTintTo> actionWithDuration(float d, uint8_t red, uint8_t green, uint8_t blue);
    CCTintTo* initWithDuration(float d, uint8_t red, uint8_t green, uint8_t blue);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;

private:
    ccColor3B to_, from_;
};

// Adds signed deltas to each channel; the results are stored as bytes.
class CCTintBy : public CCIntervalAction {
public:
    static Ref<CCTintBy> alloc() { return makeRef<CCTintBy>(); }
    static Ref<CCTintBy> actionWithDuration(float d, int deltaRed, int deltaGreen, int deltaBlue);
    CCTintBy* initWithDuration(float d, int deltaRed, int deltaGreen, int deltaBlue);
    using CCIntervalAction::initWithDuration;

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

private:
    int deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
    int fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

}  // namespace Scene2D
