// Actions with no duration, and the ones that call a method by selector name
// when they start (so inside a sequence the call happens when the sequence
// reaches that part).
#pragma once

#include <string>

#include "foundation/Selector.h"
#include "runtime/CCAction.h"

namespace Scene2D {

class CCInstantAction : public CCFiniteTimeAction {
public:
    static Ref<CCInstantAction> alloc() { return makeRef<CCInstantAction>(); }
    static Ref<CCInstantAction> action();

    // Duration 0.
    CCInstantAction* init() override;
    Ref<NSObject> copy() override;
    bool isDone() override { return true; }
    // update(1).
    void step(float dt) override;
    void update(float time) override {}
    // A copy: an instant happens at the same moment either way.
    Ref<CCFiniteTimeAction> reverse() override;
};

// Calls a method of targetCallback_ with no arguments. The method is resolved
// once, at init; a selector the target does not have makes the action do nothing.
class CCCallFunc : public CCInstantAction {
public:
    static Ref<CCCallFunc> alloc() { return makeRef<CCCallFunc>(); }
    static Ref<CCCallFunc> actionWithTarget(NSObject* t, const std::string& selector);

    virtual CCCallFunc* initWithTarget(NSObject* t, const std::string& selector);

    Ref<NSObject> copy() override;
    // The base start, then execute().
    void startWithTarget(CCNode* target) override;
    // Added after CCFiniteTimeAction's slots.
    virtual void execute();

    NSObject* targetCallback() const { return targetCallback_.get(); }
    const std::string& selector() const { return selector_; }
    const SelectorEntry* method() const { return method_; }

protected:
    // Invokes method_ on targetCallback_ with args; nothing when unresolved.
    void call(const SelArgs& args);

    // Held: the call may come after everything else dropped the target.
    Ref<NSObject> targetCallback_;
    std::string selector_;
    const SelectorEntry* method_ = nullptr;
};

// Calls the method with one argument: the node the action runs on.
class CCCallFuncN : public CCCallFunc {
public:
    static Ref<CCCallFuncN> alloc() { return makeRef<CCCallFuncN>(); }
    static Ref<CCCallFuncN> actionWithTarget(NSObject* t, const std::string& selector);

    Ref<NSObject> copy() override;
    void execute() override;
};

// Calls the method with the elements of data_ as its arguments, in order:
// actionWithTarget(parent, "removeChild", {child, true}) calls
// parent->removeChild(child, true). The arguments are held until the action goes.
class CCCallFuncND : public CCCallFuncN {
public:
    static Ref<CCCallFuncND> alloc() { return makeRef<CCCallFuncND>(); }
    static Ref<CCCallFuncND> actionWithTarget(NSObject* t, const std::string& selector, SelArgs data);

    CCCallFuncND* initWithTarget(NSObject* t, const std::string& selector, SelArgs data);
    using CCCallFuncN::initWithTarget;

    Ref<NSObject> copy() override;
    void execute() override;

    const SelArgs& data() const { return data_; }

private:
    SelArgs data_;
};

}  // namespace Scene2D
