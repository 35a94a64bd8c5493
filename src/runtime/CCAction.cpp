/*
 * Supplies the fallback behaviour of actions: target bookkeeping, copying by way of init, and
 * log-only defaults for step, update and reverse.
 */
#include "runtime/CCAction.h"

#include "foundation/NSLog.h"
#include "runtime/CCNode.h"
#include "runtime/ccDebugText.h"

namespace Scene2D {

Ref<CCAction> CCAction::action() {
    auto a = makeRef<CCAction>();
    a->init();
    return a;
}

// The copy passes through init, so it has no targets even when this action is running; only the
// tag carries over.
Ref<NSObject> CCAction::copy() {
    auto a = makeRef<CCAction>();
    a->init();
    a->setTag(tag_);
    return a;
}

CCAction* CCAction::init() {
    NSObject::init();
    originalTarget_ = target_ = nullptr;
    tag_ = CC::kActionTagInvalid;
    return this;
}

std::string CCAction::description() {
    return "<" + ccClassName(this) + " = " + ccAddress(this) + " | Tag = " + std::to_string(tag_) + ">";
}

// With this default the manager's tick stops and removes the action right after its first step.
bool CCAction::isDone() { return true; }

void CCAction::startWithTarget(CCNode* target) { originalTarget_ = target_ = target; }

void CCAction::stop() { target_ = nullptr; }

void CCAction::step(float) { NS::NSLog("[Action step]. override me"); }

void CCAction::update(float) { NS::NSLog("[Action update]. override me"); }

Ref<NSObject> CCFiniteTimeAction::copy() {
    auto a = makeRef<CCFiniteTimeAction>();
    a->init();
    a->setTag(tag_);
    a->setDuration(duration_);
    return a;
}

Ref<CCFiniteTimeAction> CCFiniteTimeAction::reverse() {
    CCLOG("scene2d: FiniteTimeAction#reverse: Implement me");
    return nullptr;
}

}  // namespace Scene2D
