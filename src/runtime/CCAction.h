// Base classes of every action: a timed change applied to a node, stepped once
// per frame by the action manager. Concrete actions derive from these.
#pragma once

#include <string>

#include "foundation/NSObject.h"
#include "foundation/ccMacros.h"

namespace Scene2D {

class CCNode;

class CCAction : public NSObject {
public:
    // alloc + init.
    static Ref<CCAction> action();

    // Virtual operations, in slot order.
    // A new action of the same kind with the same tag (subclasses copy their own
    // state). Use copyAs<T>() for a typed copy.
    Ref<NSObject> copy() override;
    // Clears both targets and sets the tag to kActionTagInvalid.
    CCAction* init() override;
    virtual std::string description();
    // True for the base action.
    virtual bool isDone();
    // Sets originalTarget_ and target_.
    virtual void startWithTarget(CCNode* target);
    // Clears target_ (originalTarget_ stays, the manager finds the action by it).
    virtual void stop();
    // Logs "[Action step]. override me".
    virtual void step(float dt);
    // Logs "[Action update]. override me"; time is the progress, 0 to 1.
    virtual void update(float time);

    template <class T = CCAction>
    Ref<T> copyAs() {
        return dynamic_ref_cast<T>(copy());
    }

    CCNode* target() const { return target_; }
    CCNode* originalTarget() const { return originalTarget_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setTarget(CCNode* t) { target_ = t; }
    void setOriginalTarget(CCNode* t) { originalTarget_ = t; }

protected:
    // Not owned: the action manager holds the target while the action runs.
    CCNode* originalTarget_ = nullptr;
    CCNode* target_ = nullptr;
    int tag_ = CC::kActionTagInvalid;
};

// An action with a duration (seconds).
class CCFiniteTimeAction : public CCAction {
public:
    Ref<NSObject> copy() override;

    // Added after CCAction's slots: the reverse action. The base logs through
    // CCLOG and returns null; every concrete kind overrides it.
    virtual Ref<CCFiniteTimeAction> reverse();

    float duration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

}  // namespace Scene2D
