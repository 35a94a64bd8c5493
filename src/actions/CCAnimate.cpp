/*
 * Turns the progress of an interval action into a choice of sprite frame. The factories all end in
 * initWithDuration, either directly or through initWithAnimation, which derives the duration
 * first. Once the action is started, each update works out a frame index and touches the sprite
 * only when another frame is showing. Starting has to come before update and stop, because both
 * reach the sprite through target_.
 */
#include "actions/CCAnimate.h"

#include <algorithm>
#include <vector>

#include "foundation/NSAssert.h"
#include "foundation/ccFastCast.h"
#include "render/CCProtocols.h"
#include "runtime/CCNode.h"

namespace Scene2D {

namespace {
CCFrameProtocol* framesOf(CCNode* node) { return fastCast<CCFrameProtocol>(node); }
}  // namespace

Ref<CCAnimate> CCAnimate::actionWithAnimation(const Ref<CCAnimation>& anim) {
    return actionWithAnimation(anim, true);
}

Ref<CCAnimate> CCAnimate::actionWithAnimation(const Ref<CCAnimation>& anim, bool restoreOriginalFrame) {
    auto a = alloc();
    a->initWithAnimation(anim, restoreOriginalFrame);
    return a;
}

Ref<CCAnimate> CCAnimate::actionWithDuration(float duration, const Ref<CCAnimation>& anim,
                                             bool restoreOriginalFrame) {
    auto a = alloc();
    a->initWithDuration(duration, anim, restoreOriginalFrame);
    return a;
}

CCAnimate* CCAnimate::initWithAnimation(const Ref<CCAnimation>& anim) {
    return initWithAnimation(anim, true);
}

// A delay of 0.1 with 5 frames gives 0.5 seconds. An animation without frames gives 0, which the
// base replaces with the smallest positive float.
CCAnimate* CCAnimate::initWithAnimation(const Ref<CCAnimation>& anim, bool restoreOriginalFrame) {
    NS::NSAssert(anim != nullptr, "Animate: argument Animation must be non-nil");
    return initWithDuration(anim->delay() * static_cast<float>(anim->frameCount()), anim,
                            restoreOriginalFrame);
}

CCAnimate* CCAnimate::initWithDuration(float duration, const Ref<CCAnimation>& anim,
                                       bool restoreOriginalFrame) {
    NS::NSAssert(anim != nullptr, "Animate: argument Animation must be non-nil");
    CCIntervalAction::initWithDuration(duration);
    restoreOriginalFrame_ = restoreOriginalFrame;
    animation_ = anim;
    origFrame_ = nullptr;
    return this;
}

// Clears origFrame_ as well, so that a frame remembered during an earlier run cannot come back in
// stop.
void CCAnimate::resetTo(float duration, const Ref<CCAnimation>& anim, bool restoreOriginalFrame) {
    NS::NSAssert(anim != nullptr, "Animate: argument Animation must be non-nil");
    resetInterval(duration);
    restoreOriginalFrame_ = restoreOriginalFrame;
    animation_ = anim;
    origFrame_ = nullptr;
}

Ref<NSObject> CCAnimate::copy() { return actionWithDuration(duration_, animation_, restoreOriginalFrame_); }

void CCAnimate::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    auto* f = framesOf(target);
    // Null means there is nothing to restore, and stop checks for it.
    origFrame_ = restoreOriginalFrame_ && f ? f->displayedFrame() : nullptr;
}

void CCAnimate::update(float t) {
    auto* f = framesOf(target_);
    int n = animation_->frameCount();
    if (!f || n == 0) return;
    // With 4 frames, t = 0.5 gives 0.5 / 0.25 = 2, the third frame. At t = 1 the result is 4,
    // which the next line brings back to 3.
    int i = t == 0 ? 0 : static_cast<int>(t / (1.0f / static_cast<float>(n)));
    i = std::min(i, n - 1);
    Ref<CCSpriteFrame> frame = animation_->frameAtIndex(i);
    if (!f->isFrameDisplayed(frame)) f->setDisplayFrame(frame);
}

void CCAnimate::stop() {
    // A stopped action has no target: a second stop restores nothing.
    if (restoreOriginalFrame_ && origFrame_)
        if (auto* f = framesOf(target_)) f->setDisplayFrame(origFrame_);
    // Comes last because the restore above still needs target_.
    CCIntervalAction::stop();
}

Ref<CCFiniteTimeAction> CCAnimate::reverse() {
    std::vector<Ref<CCSpriteFrame>> frames;
    for (int i = animation_->frameCount() - 1; i >= 0; --i)
        frames.push_back(animation_->frameAtIndex(i)->copyFrame());
    auto list = makeRef<CCSpriteFrameList>(std::move(frames));
    auto anim = CCAnimation::animationWithName(animation_->name(), animation_->delay(), *list);
    // Passes duration_ on, since it may differ from delay × frame count.
    return actionWithDuration(duration_, anim, restoreOriginalFrame_);
}

}  // namespace Scene2D
