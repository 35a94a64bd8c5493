#include "actions/CCInstantAction.h"

#include <utility>

#include "runtime/CCNode.h"

namespace Scene2D {

// ---- CCInstantAction --------------------------------------------------------

Ref<CCInstantAction> CCInstantAction::action() {
    auto a = alloc();
    a->init();
    return a;
}

CCInstantAction* CCInstantAction::init() {
    CCFiniteTimeAction::init();
    duration_ = 0;
    return this;
}

Ref<NSObject> CCInstantAction::copy() { return action(); }

// The elapsed time is ignored. The call actions do their work in startWithTarget, so stepping one
// does not repeat its call.
void CCInstantAction::step(float dt) { update(1); }

Ref<CCFiniteTimeAction> CCInstantAction::reverse() { return copyAs<CCFiniteTimeAction>(); }

// ---- CCCallFunc -------------------------------------------------------------

Ref<CCCallFunc> CCCallFunc::actionWithTarget(NSObject* t, const std::string& selector) {
    auto a = alloc();
    a->initWithTarget(t, selector);
    return a;
}

CCCallFunc* CCCallFunc::initWithTarget(NSObject* t, const std::string& selector) {
    init();
    targetCallback_ = t;
    selector_ = selector;
    // Looked up against t, so the entry belongs with this target: changing targetCallback_ alone
    // would leave method_ resolved for another object.
    method_ = NS::MethodForSelector(t, selector);
    return this;
}

Ref<NSObject> CCCallFunc::copy() { return actionWithTarget(targetCallback_.get(), selector_); }

void CCCallFunc::startWithTarget(CCNode* target) {
    CCInstantAction::startWithTarget(target);
    // Virtual, so the subclasses change only the arguments and inherit this timing. The base start
    // comes first because CCCallFuncN reads target_ in execute.
    execute();
}

void CCCallFunc::execute() { call({}); }

void CCCallFunc::call(const SelArgs& args) {
    if (!method_) return;
    // The called method may drop this action (and with it the last reference
    // to its target and to the arguments, which are passed without a copy):
    // keep both for the length of the call.
    Ref<CCCallFunc> self(this);
    Ref<NSObject> keep = targetCallback_;
    NS::Invoke(keep.get(), method_, args);
}

// ---- CCCallFuncN ------------------------------------------------------------

Ref<CCCallFuncN> CCCallFuncN::actionWithTarget(NSObject* t, const std::string& selector) {
    auto a = alloc();
    a->initWithTarget(t, selector);
    return a;
}

Ref<NSObject> CCCallFuncN::copy() { return actionWithTarget(targetCallback_.get(), selector_); }

// The argument holds its own reference to the node, which therefore outlives the call even if the
// method removes it.
void CCCallFuncN::execute() { call({Ref<NSObject>(target_)}); }

// ---- CCCallFuncND -----------------------------------------------------------

Ref<CCCallFuncND> CCCallFuncND::actionWithTarget(NSObject* t, const std::string& selector, SelArgs data) {
    auto a = alloc();
    a->initWithTarget(t, selector, std::move(data));
    return a;
}

CCCallFuncND* CCCallFuncND::initWithTarget(NSObject* t, const std::string& selector, SelArgs data) {
    // Qualified so that the base version does the resolving; only the arguments are added here.
    CCCallFunc::initWithTarget(t, selector);
    data_ = std::move(data);
    return this;
}

Ref<NSObject> CCCallFuncND::copy() { return actionWithTarget(targetCallback_.get(), selector_, data_); }

// A copy of the arguments: the call may drop this action.
void CCCallFuncND::execute() { call(data_); }

}  // namespace Scene2D
