// Actions that run over a duration, and the composites built from them:
// sequence, spawn, repeat, delay, reverse time, repeat forever and speed.
//
// Timing rule shared by every interval action: the first step after a start
// shows progress 0 whatever its dt, later steps add their dt, and update()
// receives min(1, elapsed / duration). Composites drive their parts through
// update() only, never through step().
#pragma once

#include <vector>

#include "foundation/NSArray.h"
#include "runtime/CCAction.h"

namespace Scene2D {

using CCFiniteTimeActionList = std::vector<Ref<CCFiniteTimeAction>>;

class CCIntervalAction : public CCFiniteTimeAction {
public:
    static Ref<CCIntervalAction> alloc() { return makeRef<CCIntervalAction>(); }
    static Ref<CCIntervalAction> actionWithDuration(float d);

    // A duration of exactly 0 becomes the smallest positive float, so the
    // progress division never divides by zero.
    virtual CCIntervalAction* initWithDuration(float d);
    // Raises "IntervalActionInit": an interval action needs a duration.
    CCIntervalAction* init() override;

    Ref<NSObject> copy() override;
    bool isDone() override;
    void startWithTarget(CCNode* target) override;
    void step(float dt) override;
    void update(float time) override {}
    // Raises "ReverseActionNotImplemented" for a plain interval action.
    Ref<CCFiniteTimeAction> reverse() override;

    float elapsed() const { return elapsed_; }

protected:
    // The base action init without the interval's refusal.
    void baseInit() { CCFiniteTimeAction::init(); }
    // initWithDuration's own fields, without the object's init.
    void resetInterval(float d);

    float elapsed_ = 0;
    bool firstTick_ = false;
};

// Two actions one after the other. Longer chains nest from the left.
class CCSequence : public CCIntervalAction {
public:
    static Ref<CCSequence> alloc() { return makeRef<CCSequence>(); }
    static Ref<CCSequence> actionOne(const Ref<CCFiniteTimeAction>& one, const Ref<CCFiniteTimeAction>& two);
    // Left fold: actions(a, {b, c}) is ((a, b), c). A null element ends the
    // list; a null action1 or list, or an empty list, gives action1 back.
    static Ref<CCFiniteTimeAction> actions(const Ref<CCFiniteTimeAction>& action1,
                                           const CCFiniteTimeActionList& list);
    static Ref<CCFiniteTimeAction> actions(const Ref<CCFiniteTimeAction>& action1,
                                           const NSArray<Ref<CCFiniteTimeAction>>* list);

    CCSequence* initOne(const Ref<CCFiniteTimeAction>& one, const Ref<CCFiniteTimeAction>& two);

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

    const NSMutableArray<Ref<CCFiniteTimeAction>>& getActions() const { return *actions_; }
    float split() const { return split_; }

private:
    Ref<NSMutableArray<Ref<CCFiniteTimeAction>>> actions_ = NSMutableArray<Ref<CCFiniteTimeAction>>::alloc();
    float split_ = 0;
    int last_ = -1;
};

// Two actions at once; the shorter is padded with a delay to the longer's length.
class CCSpawn : public CCIntervalAction {
public:
    static Ref<CCSpawn> alloc() { return makeRef<CCSpawn>(); }
    static Ref<CCSpawn> actionOne(const Ref<CCFiniteTimeAction>& one, const Ref<CCFiniteTimeAction>& two);
    // Left fold as the sequence's; a null action1 gives null.
    static Ref<CCFiniteTimeAction> actions(const Ref<CCFiniteTimeAction>& action1,
                                           const CCFiniteTimeActionList& list);
    static Ref<CCFiniteTimeAction> actions(const Ref<CCFiniteTimeAction>& action1,
                                           const NSArray<Ref<CCFiniteTimeAction>>* list);

    CCSpawn* initOne(const Ref<CCFiniteTimeAction>& one, const Ref<CCFiniteTimeAction>& two);

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

    const Ref<CCFiniteTimeAction>& one() const { return one_; }
    const Ref<CCFiniteTimeAction>& two() const { return two_; }

private:
    Ref<CCFiniteTimeAction> one_, two_;
};

// An action run a fixed number of times in a row.
class CCRepeat : public CCIntervalAction {
public:
    static Ref<CCRepeat> alloc() { return makeRef<CCRepeat>(); }
    static Ref<CCRepeat> actionWithAction(const Ref<CCFiniteTimeAction>& action, int times);

    CCRepeat* initWithAction(const Ref<CCFiniteTimeAction>& action, int times);

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    // Done once every round has completed, not by elapsed time.
    bool isDone() override;
    void update(float p) override;
    Ref<CCFiniteTimeAction> reverse() override;

    int times() const { return times_; }
    int total() const { return total_; }

private:
    int times_ = 0;
    int total_ = 0;  // rounds completed
    Ref<CCFiniteTimeAction> other_;
};

// Waits: an interval action that changes nothing.
class CCDelayTime : public CCIntervalAction {
public:
    static Ref<CCDelayTime> alloc() { return makeRef<CCDelayTime>(); }
    static Ref<CCDelayTime> actionWithDuration(float d);

    Ref<NSObject> copy() override;
    void update(float t) override {}
    Ref<CCFiniteTimeAction> reverse() override;
};

// Runs another action backwards in time.
class CCReverseTime : public CCIntervalAction {
public:
    static Ref<CCReverseTime> alloc() { return makeRef<CCReverseTime>(); }
    static Ref<CCReverseTime> actionWithAction(const Ref<CCFiniteTimeAction>& action);

    CCReverseTime* initWithAction(const Ref<CCFiniteTimeAction>& action);

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    Ref<CCFiniteTimeAction> reverse() override;

private:
    Ref<CCFiniteTimeAction> other_;
};

// Restarts an interval action whenever it ends; never done. Time past the end
// of a round is not carried into the next: the restart shows progress 0.
class CCRepeatForever : public CCAction {
public:
    static Ref<CCRepeatForever> alloc() { return makeRef<CCRepeatForever>(); }
    static Ref<CCRepeatForever> actionWithAction(const Ref<CCIntervalAction>& action);

    CCRepeatForever* initWithAction(const Ref<CCIntervalAction>& action);

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void step(float dt) override;
    bool isDone() override { return false; }
    Ref<CCRepeatForever> reverse();

    const Ref<CCIntervalAction>& innerAction() const { return other; }

private:
    Ref<CCIntervalAction> other;
};

// Steps an interval action with its dt scaled.
class CCSpeed : public CCAction {
public:
    static Ref<CCSpeed> alloc() { return makeRef<CCSpeed>(); }
    static Ref<CCSpeed> actionWithAction(const Ref<CCIntervalAction>& action, float speed);

    CCSpeed* initWithAction(const Ref<CCIntervalAction>& action, float speed);

    Ref<NSObject> copy() override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() override;
    Ref<CCSpeed> reverse();

    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    const Ref<CCIntervalAction>& innerAction() const { return other; }

private:
    Ref<CCIntervalAction> other;
    float speed_ = 1;
};

}  // namespace Scene2D
