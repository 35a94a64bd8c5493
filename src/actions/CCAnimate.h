// Plays an animation on a sprite: shows its frames in turn over the duration.
#pragma once

#include "actions/CCIntervalAction.h"
#include "render/CCSpriteFrame.h"

namespace Scene2D {

// The target must have CCFrameProtocol (a sprite); on any other node nothing is
// shown. The animation is shared between copies, never copied.
class CCAnimate : public CCIntervalAction {
public:
    static Ref<CCAnimate> alloc() { return makeRef<CCAnimate>(); }
    // Restores the original frame at the end.
    static Ref<CCAnimate> actionWithAnimation(const Ref<CCAnimation>& anim);
    static Ref<CCAnimate> actionWithAnimation(const Ref<CCAnimation>& anim, bool restoreOriginalFrame);
    // The frames spread evenly over an explicit duration.
    static Ref<CCAnimate> actionWithDuration(float duration, const Ref<CCAnimation>& anim,
                                             bool restoreOriginalFrame);

    CCAnimate* initWithAnimation(const Ref<CCAnimation>& anim);
    // Duration = the animation's delay × its number of frames.
    CCAnimate* initWithAnimation(const Ref<CCAnimation>& anim, bool restoreOriginalFrame);
    CCAnimate* initWithDuration(float duration, const Ref<CCAnimation>& anim, bool restoreOriginalFrame);
    using CCIntervalAction::initWithDuration;
    // What initWithDuration sets, on an animate that is not running, keeping
    // the object's identity: a walk turned to new frames is not a new object.
    void resetTo(float duration, const Ref<CCAnimation>& anim, bool restoreOriginalFrame);

    Ref<NSObject> copy() override;
    // Remembers the frame shown now when it is to be restored.
    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    // Shows the remembered frame again (only an action that ends or that a
    // sequence moves past is stopped; one removed early is not).
    void stop() override;
    // The frames in reverse order, as copies, in a new animation.
    Ref<CCFiniteTimeAction> reverse() override;

    const Ref<CCAnimation>& animation() const { return animation_; }
    void setAnimation(const Ref<CCAnimation>& anim) { animation_ = anim; }
    bool restoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    Ref<CCAnimation> animation_;
    Ref<CCSpriteFrame> origFrame_;
    bool restoreOriginalFrame_ = true;
};

}  // namespace Scene2D
