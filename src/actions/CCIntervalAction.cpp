/*
 * Maps elapsed seconds to a progress that ends at 1 and feeds it to update. The combining actions
 * override update to work out the progress of the actions they hold, while CCRepeatForever and
 * CCSpeed forward step itself. An action has to be started before it is stepped, because starting
 * clears the clock and arms the first tick. Held actions are shared by reference, not cloned, so
 * one that is needed in two places should be copied first. Many methods take local references
 * before calling a held action, which keeps it alive until the call returns.
 */
#include "actions/CCIntervalAction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/NSAssert.h"
#include "foundation/NSException.h"
#include "runtime/CCNode.h"

namespace Scene2D {

namespace {

// Zero durations would make the progress a division by zero.
float nonZeroDuration(float d) { return d == 0 ? std::numeric_limits<float>::denorm_min() : d; }

// Passes null through, so that the caller's own check on its parts reports it.
Ref<CCFiniteTimeAction> copyOf(const Ref<CCFiniteTimeAction>& a) {
    return a ? a->copyAs<CCFiniteTimeAction>() : nullptr;
}

// Nests to the left: a with the list b, c becomes combine(combine(a, b), c). A null entry ends the
// list and whatever follows it is ignored. With an empty list the first action comes back
// unwrapped.
template <class Combine>
Ref<CCFiniteTimeAction> foldLeft(Ref<CCFiniteTimeAction> result, const CCFiniteTimeActionList& list,
                                 Combine combine) {
    for (const auto& next : list) {
        if (!next) break;
        result = combine(result, next);
    }
    return result;
}

}  // namespace

// ---- CCIntervalAction -------------------------------------------------------

Ref<CCIntervalAction> CCIntervalAction::actionWithDuration(float d) {
    auto a = alloc();
    a->initWithDuration(d);
    return a;
}

CCIntervalAction* CCIntervalAction::initWithDuration(float d) {
    baseInit();
    resetInterval(d);
    return this;
}

// Kept apart from baseInit so that an existing action can be given a new length, as
// CCAnimate::resetTo does. The action must be started again afterwards to arm the first tick.
void CCIntervalAction::resetInterval(float d) {
    duration_ = nonZeroDuration(d);
    elapsed_ = 0;
    firstTick_ = false;
}

CCIntervalAction* CCIntervalAction::init() {
    NSException::raise("IntervalActionInit", "Init not supported. Use InitWithDuration");
}

// Carries over the duration but not the elapsed time, so the copy begins afresh. A subclass with
// more state needs its own copy.
Ref<NSObject> CCIntervalAction::copy() { return actionWithDuration(duration_); }

bool CCIntervalAction::isDone() { return elapsed_ >= duration_; }

void CCIntervalAction::startWithTarget(CCNode* target) {
    CCFiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// The first step after a start ignores dt and shows progress 0, so a long frame cannot skip the
// beginning. With a duration of 2 and steps of 0.5, the progress runs 0, 0.25, 0.5, 0.75, 1.
void CCIntervalAction::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // Caps the progress but not elapsed_, which may run past duration_; CCRepeatForever reads that
    // overshoot.
    update(std::min(1.0f, elapsed_ / duration_));
}

Ref<CCFiniteTimeAction> CCIntervalAction::reverse() {
    NSException::raise("ReverseActionNotImplemented", "Reverse Action not implemented");
}

// ---- CCSequence -------------------------------------------------------------

Ref<CCSequence> CCSequence::actionOne(const Ref<CCFiniteTimeAction>& one,
                                      const Ref<CCFiniteTimeAction>& two) {
    auto s = alloc();
    s->initOne(one, two);
    return s;
}

// Returns the general type because a lone action comes back as itself, not as a sequence. Three
// actions give a sequence whose first part is a sequence of the first two.
Ref<CCFiniteTimeAction> CCSequence::actions(const Ref<CCFiniteTimeAction>& action1,
                                            const CCFiniteTimeActionList& list) {
    if (!action1) return action1;
    return foldLeft(action1, list, [](const Ref<CCFiniteTimeAction>& a, const Ref<CCFiniteTimeAction>& b) {
        return Ref<CCFiniteTimeAction>(actionOne(a, b));
    });
}

Ref<CCFiniteTimeAction> CCSequence::actions(const Ref<CCFiniteTimeAction>& action1,
                                            const NSArray<Ref<CCFiniteTimeAction>>* list) {
    if (!action1 || !list) return action1;
    return actions(action1, list->array());
}

CCSequence* CCSequence::initOne(const Ref<CCFiniteTimeAction>& one, const Ref<CCFiniteTimeAction>& two) {
    NS::NSAssert(one != nullptr, "Sequence: argument one must be non-nil");
    NS::NSAssert(two != nullptr, "Sequence: argument two must be non-nil");
    initWithDuration(one->duration() + two->duration());
    actions_->removeAllObjects();
    actions_->addObject(one);
    actions_->addObject(two);
    return this;
}

Ref<NSObject> CCSequence::copy() {
    return actionOne(copyOf(actions_->objectAtIndex(0)), copyOf(actions_->objectAtIndex(1)));
}

void CCSequence::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    // Parts of 1 and 3 seconds split at 1 / 4 = 0.25. Neither part is started here: update starts
    // each one when the progress reaches it, and -1 records that none has run yet.
    split_ = actions_->objectAtIndex(0)->duration() / duration_;
    last_ = -1;
}

// Stops both parts, whether or not they were reached. A part that update has already stopped gets
// a second stop here, so a part's stop must tolerate being repeated.
void CCSequence::stop() {
    // Hold the parts: a stop may run game code that drops this sequence.
    Ref<CCFiniteTimeAction> one = actions_->objectAtIndex(0), two = actions_->objectAtIndex(1);
    one->stop();
    two->stop();
    CCIntervalAction::stop();
}

void CCSequence::update(float t) {
    Ref<CCFiniteTimeAction> parts[2] = {actions_->objectAtIndex(0), actions_->objectAtIndex(1)};
    int found;
    float localT;
    if (t >= split_) {
        found = 1;
        // With a split of 0.25, t = 0.5 gives 0.25 / 0.75, a third of part 1. The split is 1 when
        // part 1 takes no time, as with an instant action, and the division would then be 0 / 0.
        localT = split_ == 1 ? 1 : (t - split_) / (1 - split_);
        if (last_ == -1) {
            // The first update already passed the split: part 0 still runs once,
            // completely, so its end state and its calls happen.
            parts[0]->startWithTarget(target_);
            parts[0]->update(1);
            parts[0]->stop();
        }
    } else {
        found = 0;
        localT = split_ != 0 ? t / split_ : 1;
    }
    // The part being left gets a final update(1), since its last step probably fell short of its
    // end, and is stopped before the next one starts from that end state. After the catch-up
    // above, last_ is still -1, so part 0 is not finished twice.
    if (found != last_) {
        if (last_ != -1) {
            parts[last_]->update(1);
            parts[last_]->stop();
        }
        parts[found]->startWithTarget(target_);
    }
    parts[found]->update(localT);
    last_ = found;
}

Ref<CCFiniteTimeAction> CCSequence::reverse() {
    // Swaps the parts as well as reversing them, so that what happened last is undone first.
    return actionOne(actions_->objectAtIndex(1)->reverse(), actions_->objectAtIndex(0)->reverse());
}

// ---- CCSpawn ----------------------------------------------------------------

Ref<CCSpawn> CCSpawn::actionOne(const Ref<CCFiniteTimeAction>& one, const Ref<CCFiniteTimeAction>& two) {
    auto s = alloc();
    s->initOne(one, two);
    return s;
}

Ref<CCFiniteTimeAction> CCSpawn::actions(const Ref<CCFiniteTimeAction>& action1,
                                         const CCFiniteTimeActionList& list) {
    if (!action1) return nullptr;
    return foldLeft(action1, list, [](const Ref<CCFiniteTimeAction>& a, const Ref<CCFiniteTimeAction>& b) {
        return Ref<CCFiniteTimeAction>(actionOne(a, b));
    });
}

Ref<CCFiniteTimeAction> CCSpawn::actions(const Ref<CCFiniteTimeAction>& action1,
                                         const NSArray<Ref<CCFiniteTimeAction>>* list) {
    if (!action1 || !list) return action1;
    return actions(action1, list->array());
}

CCSpawn* CCSpawn::initOne(const Ref<CCFiniteTimeAction>& one, const Ref<CCFiniteTimeAction>& two) {
    NS::NSAssert(one != nullptr, "Spawn: argument one must be non-nil");
    NS::NSAssert(two != nullptr, "Spawn: argument two must be non-nil");
    float d1 = one->duration(), d2 = two->duration();
    initWithDuration(std::max(d1, d2));
    one_ = one;
    two_ = two;
    // Pads the shorter part with a delay so that both last equally long and can take the same
    // progress. Parts of 1 and 3 seconds turn the first into a sequence with a 2 second delay,
    // which finishes its real work at t = 1/3.
    if (d1 > d2)
        two_ = CCSequence::actionOne(two, CCDelayTime::actionWithDuration(d1 - d2));
    else if (d1 < d2)
        one_ = CCSequence::actionOne(one, CCDelayTime::actionWithDuration(d2 - d1));
    return this;
}

Ref<NSObject> CCSpawn::copy() { return actionOne(copyOf(one_), copyOf(two_)); }

void CCSpawn::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void CCSpawn::stop() {
    Ref<CCFiniteTimeAction> one = one_, two = two_;
    one->stop();
    two->stop();
    CCIntervalAction::stop();
}

void CCSpawn::update(float t) {
    Ref<CCFiniteTimeAction> one = one_, two = two_;
    one->update(t);
    two->update(t);
}

Ref<CCFiniteTimeAction> CCSpawn::reverse() { return actionOne(one_->reverse(), two_->reverse()); }

// ---- CCRepeat ---------------------------------------------------------------

Ref<CCRepeat> CCRepeat::actionWithAction(const Ref<CCFiniteTimeAction>& action, int times) {
    auto r = alloc();
    r->initWithAction(action, times);
    return r;
}

// Both the action's duration and the count go into the total: 0.5 seconds repeated 4 times lasts
// 2. The action must not be null, as it is dereferenced at once.
CCRepeat* CCRepeat::initWithAction(const Ref<CCFiniteTimeAction>& action, int times) {
    initWithDuration(action->duration() * static_cast<float>(times));
    times_ = times;
    total_ = 0;
    other_ = action;
    return this;
}

Ref<NSObject> CCRepeat::copy() { return actionWithAction(copyOf(other_), times_); }

void CCRepeat::startWithTarget(CCNode* target) {
    total_ = 0;
    CCIntervalAction::startWithTarget(target);
    other_->startWithTarget(target);
}

void CCRepeat::stop() {
    Ref<CCFiniteTimeAction> other = other_;
    other->stop();
    CCIntervalAction::stop();
}

// Counts finished rounds instead of comparing elapsed time, because update completes at most one
// round per call. If one long step takes the progress to 1 with rounds left, further steps finish
// them one by one.
bool CCRepeat::isDone() { return total_ == times_; }

void CCRepeat::update(float p) {
    Ref<CCFiniteTimeAction> other = other_;
    // Measures progress in rounds: with 3 rounds, p = 0.5 gives t = 1.5. If total_ is still 0, the
    // first round is completed and the second starts at 0.5.
    float t = p * static_cast<float>(times_);
    if (t > static_cast<float>(total_ + 1)) {
        // A round boundary was crossed: finish the round, restart, and carry
        // the progress already made in the new round.
        other->update(1);
        ++total_;
        other->stop();
        other->startWithTarget(target_);
        if (total_ == times_)
            other->update(0);
        else
            other->update(t - static_cast<float>(total_));
    } else {
        float r = std::fmod(t, 1.0f);
        // At the very end fmod would give 0 and show the start of the round again, so the
        // remainder is forced to 1 and the last round is counted.
        if (p == 1.0f) {
            r = 1;
            ++total_;
        }
        other->update(std::min(r, 1.0f));
    }
}

Ref<CCFiniteTimeAction> CCRepeat::reverse() { return actionWithAction(other_->reverse(), times_); }

// ---- CCDelayTime ------------------------------------------------------------

Ref<CCDelayTime> CCDelayTime::actionWithDuration(float d) {
    auto a = alloc();
    a->initWithDuration(d);
    return a;
}

Ref<NSObject> CCDelayTime::copy() { return actionWithDuration(duration_); }

Ref<CCFiniteTimeAction> CCDelayTime::reverse() { return actionWithDuration(duration_); }

// ---- CCReverseTime ----------------------------------------------------------

Ref<CCReverseTime> CCReverseTime::actionWithAction(const Ref<CCFiniteTimeAction>& action) {
    auto r = alloc();
    r->initWithAction(action);
    return r;
}

CCReverseTime* CCReverseTime::initWithAction(const Ref<CCFiniteTimeAction>& action) {
    initWithDuration(action->duration());
    other_ = action;
    return this;
}

Ref<NSObject> CCReverseTime::copy() { return actionWithAction(copyOf(other_)); }

void CCReverseTime::startWithTarget(CCNode* target) {
    CCIntervalAction::startWithTarget(target);
    other_->startWithTarget(target);
}

void CCReverseTime::stop() {
    Ref<CCFiniteTimeAction> other = other_;
    other->stop();
    CCIntervalAction::stop();
}

// Runs the held action backwards by mirroring the progress: t = 0.25 shows it at 0.75. It needs no
// reverse() from that action.
void CCReverseTime::update(float t) {
    Ref<CCFiniteTimeAction> other = other_;
    other->update(1 - t);
}

// Undoing a reversal gives the plain action, as a copy so that the two can run separately.
Ref<CCFiniteTimeAction> CCReverseTime::reverse() { return copyOf(other_); }

// ---- CCRepeatForever --------------------------------------------------------

Ref<CCRepeatForever> CCRepeatForever::actionWithAction(const Ref<CCIntervalAction>& action) {
    auto r = alloc();
    r->initWithAction(action);
    return r;
}

CCRepeatForever* CCRepeatForever::initWithAction(const Ref<CCIntervalAction>& action) {
    CCAction::init();
    other = action;
    return this;
}

Ref<NSObject> CCRepeatForever::copy() { return actionWithAction(other->copyAs<CCIntervalAction>()); }

void CCRepeatForever::startWithTarget(CCNode* target) {
    CCAction::startWithTarget(target);
    other->startWithTarget(target);
}

// Drives the held action through step, so that action keeps its own clock and this one has no
// duration. The local reference matters because the step may run code that drops this action.
void CCRepeatForever::step(float dt) {
    Ref<CCIntervalAction> inner = other;
    inner->step(dt);
    if (inner->isDone()) {
        float diff = dt + inner->duration() - inner->elapsed();
        // The restart sets the first-tick flag, so this step shows progress 0
        // and the overshoot is dropped.
        inner->startWithTarget(target_);
        inner->step(diff);
    }
}

Ref<CCRepeatForever> CCRepeatForever::reverse() {
    // The cast is needed because reverse() returns the wider CCFiniteTimeAction, while a repeated
    // action must have the interval clock.
    return actionWithAction(dynamic_ref_cast<CCIntervalAction>(other->reverse()));
}

// ---- CCSpeed ----------------------------------------------------------------

Ref<CCSpeed> CCSpeed::actionWithAction(const Ref<CCIntervalAction>& action, float speed) {
    auto s = alloc();
    s->initWithAction(action, speed);
    return s;
}

CCSpeed* CCSpeed::initWithAction(const Ref<CCIntervalAction>& action, float speed) {
    CCAction::init();
    other = action;
    speed_ = speed;
    return this;
}

Ref<NSObject> CCSpeed::copy() { return actionWithAction(other->copyAs<CCIntervalAction>(), speed_); }

void CCSpeed::startWithTarget(CCNode* target) {
    CCAction::startWithTarget(target);
    other->startWithTarget(target);
}

void CCSpeed::stop() {
    Ref<CCIntervalAction> inner = other;
    inner->stop();
    CCAction::stop();
}

// Scales time instead of progress: at speed 2 a step of 0.1 advances the held action by 0.2. A
// speed of 0 holds it still, so it does not finish.
void CCSpeed::step(float dt) {
    Ref<CCIntervalAction> inner = other;
    inner->step(dt * speed_);
}

// The held action's clock decides, since the scaled time is counted there.
bool CCSpeed::isDone() { return other->isDone(); }

Ref<CCSpeed> CCSpeed::reverse() {
    return actionWithAction(dynamic_ref_cast<CCIntervalAction>(other->reverse()), speed_);
}

}  // namespace Scene2D
