/*
 * Tests the timing of interval actions and of the actions built from them: sequence, spawn,
 * repeat, repeat forever, speed and reverse time. Most tests put probes inside the composite,
 * drive it by hand with step or update, and compare the log, which shows the order of starts,
 * stops and progress values. step takes seconds and update takes progress from 0 to 1, so the
 * expected numbers follow from each part's share of the total duration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "actions/CCInstantAction.h"
#include "actions/CCIntervalAction.h"
#include "foundation/NSException.h"
#include "runtime/CCNode.h"

using namespace Scene2D;
using actions_test::Probe;
using Log = std::vector<std::string>;

namespace {

// Plain nodes and direct step/update calls: no director needed.
class Composite : public actions_test::ActionsTest {
protected:
    Ref<CCNode> node = CCNode::node();
    // Probes keep a bare pointer to this log, and it is destroyed before the base fixture purges
    // the runtime. An action that could still write to it should not be left with the manager.
    Log log;
};

// ---- interval timing ----------------------------------------------------------

struct TimingCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    float duration, dt;
    std::vector<float> updates;  // one per step; done after the last
};

class IntervalTiming : public Composite, public ::testing::WithParamInterface<TimingCase> {};

// The first step shows progress 0 whatever its length, so 1 s in steps of 0.25 s takes five steps,
// not four. Asking isDone before each step also catches an action that finishes too early.
TEST_P(IntervalTiming, FirstStepShowsTheStartAndTheLastIsExactlyOne) {
    const TimingCase& c = GetParam();
    Ref<Probe> p = Probe::make(&log, "p", c.duration);
    p->startWithTarget(node.get());
    for (size_t i = 0; i < c.updates.size(); ++i) {
        EXPECT_FALSE(p->isDone()) << "before step " << i;
        p->step(c.dt);
        EXPECT_FLOAT_EQ(p->lastUpdate, c.updates[i]) << "step " << i;
    }
    EXPECT_TRUE(p->isDone());
}

INSTANTIATE_TEST_SUITE_P(Cases, IntervalTiming,
                         ::testing::Values(TimingCase{"quarters", 1.0f, 0.25f, {0, 0.25f, 0.5f, 0.75f, 1}},
                                           // the progress division must not divide by zero
                                           TimingCase{"zeroDuration", 0.0f, 0.1f, {0, 1}},
                                           // a long first frame is not counted, a later one is clamped
                                           TimingCase{"longFrames", 0.5f, 2.0f, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Composite, PlainIntervalInitAndReverseRaise) {
    // The exception is caught by hand because its name and reason are checked too, not only its
    // type.
    try {
        CCIntervalAction::alloc()->init();
        FAIL() << "init without a duration must raise";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "IntervalActionInit");
        EXPECT_EQ(e.reason(), "Init not supported. Use InitWithDuration");
    }
    try {
        CCIntervalAction::actionWithDuration(1)->reverse();
        FAIL() << "reverse of a plain interval action must raise";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "ReverseActionNotImplemented");
    }
}

// ---- sequence -------------------------------------------------------------------

TEST_F(Composite, SequenceSplitsByDurationAndFinishesPartOneOnce) {
    Ref<CCSequence> s = CCSequence::actionOne(Probe::make(&log, "a", 1), Probe::make(&log, "b", 3));
    EXPECT_FLOAT_EQ(s->duration(), 4);
    s->startWithTarget(node.get());
    EXPECT_FLOAT_EQ(s->split(), 0.25f);
    // Part a has 1 s of 4, so it owns progress up to 0.25, and 0.1 becomes 0.1 / 0.25 = 0.4.
    // Beyond the split, b gets (0.5 - 0.25) / 0.75 = 0.333333. On the way across, a is first
    // brought to 1 and stopped, and only then does b start.
    s->update(0.1f);
    s->update(0.5f);
    s->update(0.75f);
    EXPECT_EQ(log, (Log{"a:start", "a:u=0.4", "a:u=1", "a:stop", "b:start", "b:u=0.333333", "b:u=0.666667"}));
}

TEST_F(Composite, SequenceWhoseFirstUpdatePassesTheSplitRunsPartOneCompletely) {
    Ref<CCSequence> s = CCSequence::actionOne(Probe::make(&log, "a", 1), Probe::make(&log, "b", 3));
    s->startWithTarget(node.get());
    // The jump from nothing to 0.5 passes all of a's share. It must still be started, set to 1 and
    // stopped, or its effect would be lost after one long frame.
    s->update(0.5f);
    EXPECT_EQ(log, (Log{"a:start", "a:u=1", "a:stop", "b:start", "b:u=0.333333"}));
}

TEST_F(Composite, SequenceOfZeroDurationsStillRunsBothParts) {
    Ref<CCSequence> s =
        CCSequence::actionOne(CCInstantAction::action(),
                              CCSequence::actionOne(Probe::make(&log, "a", 0), Probe::make(&log, "b", 0)));
    // Even with parts of no length the total must stay above 0, as progress is time divided by
    // duration.
    EXPECT_GT(s->duration(), 0);
    s->startWithTarget(node.get());
    s->step(0.1f);
    s->step(0.1f);
    EXPECT_TRUE(s->isDone());
    // The two steps carry progress 0 and then 1. The second one finishes a and runs b straight to
    // its end, so b has no line for 0.
    EXPECT_EQ(log, (Log{"a:start", "a:u=0", "a:u=1", "a:stop", "b:start", "b:u=1"}));
}

TEST_F(Composite, SequenceActionsFoldsFromTheLeft) {
    Ref<CCFiniteTimeAction> a = Probe::make(&log, "a", 1), b = Probe::make(&log, "b", 2),
                            c = Probe::make(&log, "c", 4);
    // The result nests as ((a, b), c): the outer sequence holds the pair first and c second.
    auto abc = dynamic_ref_cast<CCSequence>(CCSequence::actions(a, {b, c}));
    ASSERT_TRUE(abc);
    EXPECT_FLOAT_EQ(abc->duration(), 7);
    EXPECT_EQ(abc->getActions().objectAtIndex(1), c);
    auto ab = dynamic_ref_cast<CCSequence>(abc->getActions().objectAtIndex(0));
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab->getActions().objectAtIndex(0), a);
    EXPECT_EQ(ab->getActions().objectAtIndex(1), b);

    // With nothing to add, the first action comes back itself, not wrapped in a sequence.
    EXPECT_EQ(CCSequence::actions(a, {}), a);
    // The cast picks the array overload for a null list.
    EXPECT_EQ(CCSequence::actions(a, static_cast<const NSArray<Ref<CCFiniteTimeAction>>*>(nullptr)), a);
    // A null first action makes the whole result null, whatever follows it.
    EXPECT_EQ(CCSequence::actions(nullptr, {b}), nullptr);
    // A null element ends the list.
    auto cut = dynamic_ref_cast<CCSequence>(CCSequence::actions(a, {b, nullptr, c}));
    ASSERT_TRUE(cut);
    // The outer second part is b, so c, standing after the null, was left out.
    EXPECT_EQ(cut->getActions().objectAtIndex(1), b);
    EXPECT_EQ(CCSpawn::actions(nullptr, {b}), nullptr);
}

TEST_F(Composite, SequenceEndingInACallCallsOnceWhenItsSplitIsReached) {
    auto callee = actions_test::Callee::make();
    Ref<CCFiniteTimeAction> seq = CCSequence::actions(CCDelayTime::actionWithDuration(0.5f),
                                                      {CCCallFunc::actionWithTarget(callee.get(), "ping")});
    manager()->addAction(seq.get(), node.get(), false);
    // One entry per frame shows in which frame the call came, not only that it came once.
    std::vector<int> pingsAfterFrame;
    for (int i = 0; i < 4; ++i) {
        manager()->tick(0.25f);
        pingsAfterFrame.push_back(callee->pings);
    }
    // Progress 0, 0.5, 1 (the call, and done), then the sequence is gone.
    EXPECT_EQ(pingsAfterFrame, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node.get()), 0);
}

TEST_F(Composite, SequenceReverseRunsReversedPartsInReverseOrder) {
    auto r = dynamic_ref_cast<CCSequence>(
        CCSequence::actionOne(Probe::make(&log, "a", 1), Probe::make(&log, "b", 3))->reverse());
    ASSERT_TRUE(r);
    r->startWithTarget(node.get());
    // Reversed, b' comes first with 3 s of 4, so the split is 0.75 and progress 0.5 becomes 0.5 /
    // 0.75 = 0.666667. Part a' has not started yet.
    r->update(0.5f);
    EXPECT_EQ(log, (Log{"b':start", "b':u=0.666667"}));
}

// ---- spawn ----------------------------------------------------------------------

TEST_F(Composite, SpawnPadsTheShorterPartAndLeavesItAtItsEnd) {
    Ref<CCSpawn> s = CCSpawn::actionOne(Probe::make(&log, "a", 1), Probe::make(&log, "b", 3));
    EXPECT_FLOAT_EQ(s->duration(), 3);
    s->startWithTarget(node.get());
    // The 1 s part is filled up to 3 s, so its own share ends at one third: progress 0.2 gives it
    // 0.2 * 3 = 0.6. At 0.5 it is past its end, gets 1 and a stop, and is not touched again at 1.
    s->update(0.2f);
    s->update(0.5f);
    s->update(1);
    // The padded part is a sequence: its first part starts at the first update.
    EXPECT_EQ(log, (Log{"b:start", "a:start", "a:u=0.6", "b:u=0.2", "a:u=1", "a:stop", "b:u=0.5", "b:u=1"}));

    Ref<CCFiniteTimeAction> one = Probe::make(&log, "c", 2), two = Probe::make(&log, "d", 2);
    Ref<CCSpawn> even = CCSpawn::actionOne(one, two);
    // Equal durations need no padding, so the spawn holds the very actions it was given.
    EXPECT_EQ(even->one(), one);
    EXPECT_EQ(even->two(), two);
}

// ---- repeat ---------------------------------------------------------------------

TEST_F(Composite, RepeatCrossingABoundaryRestartsWithTheNewRoundsProgress) {
    Ref<CCRepeat> r = CCRepeat::actionWithAction(Probe::make(&log, "p", 1), 3);
    EXPECT_FLOAT_EQ(r->duration(), 3);
    r->startWithTarget(node.get());
    log.clear();
    // Progress 0.5 of three rounds is 1.5 rounds: the first is finished and stopped, and the
    // second starts and stands at 0.5. Only the finished round counts in total().
    r->update(0.5f);
    EXPECT_EQ(log, (Log{"p:u=1", "p:stop", "p:start", "p:u=0.5"}));
    EXPECT_EQ(r->total(), 1);
    EXPECT_FALSE(r->isDone());
}

TEST_F(Composite, RepeatRunsEveryRoundAndIsDoneByRounds) {
    Ref<CCRepeat> r = CCRepeat::actionWithAction(Probe::make(&log, "p", 1), 2);
    r->startWithTarget(node.get());
    int steps = 0;
    // The limit makes a repeat that is never done fail the checks below instead of looping
    // forever.
    while (!r->isDone() && steps < 20) {
        r->step(0.25f);
        ++steps;
    }
    // Being done rests on this count of finished rounds, so a last round that fell just short of
    // its end would keep the repeat running.
    EXPECT_EQ(r->total(), 2);
    // progress 0, .125 ... 1: the final 1 lands exactly on the last round's end.
    EXPECT_EQ(steps, 9);
    int starts = 0, stops = 0;
    for (const auto& e : log) starts += e == "p:start", stops += e == "p:stop";
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(stops, 1);  // the last round is stopped by whoever stops the repeat
    EXPECT_EQ(log.back(), "p:u=1");
}

// ---- repeat forever, speed, reverse time ---------------------------------------

TEST_F(Composite, RepeatForeverRestartsWithoutCarryingTimeOver) {
    Ref<Probe> p = Probe::make(&log, "p", 0.2f);
    Ref<CCRepeatForever> f = CCRepeatForever::actionWithAction(p);
    f->startWithTarget(node.get());
    std::vector<float> seen;
    for (int i = 0; i < 7; ++i) {
        f->step(0.125f);
        // Only the newest value is kept: the progress that ends a round is overwritten by the
        // restart's 0 within the same step.
        seen.push_back(p->lastUpdate);
        EXPECT_FALSE(f->isDone());
    }
    // 0.25 s of a 0.2 s round ends it; the restart shows progress 0, not 0.25.
    EXPECT_EQ(seen, (std::vector<float>{0, 0.625f, 0, 0.625f, 0, 0.625f, 0}));
    int starts = 0, stops = 0;
    for (const auto& e : log) starts += e == "p:start", stops += e == "p:stop";
    // One start from the call above and one restart each in steps 3, 5 and 7.
    EXPECT_EQ(starts, 4);
    EXPECT_EQ(stops, 0);  // restarted, never stopped
}

TEST_F(Composite, SpeedScalesTheStepsAndReverseTimeRunsBackwards) {
    Ref<Probe> p = Probe::make(&log, "p", 1);
    Ref<CCSpeed> s = CCSpeed::actionWithAction(p, 2);
    s->startWithTarget(node.get());
    // Each 0.25 s counts as 0.5 s, so the probe goes through 0, 0.5 and 1 in three steps where it
    // would need five at normal speed.
    for (int i = 0; i < 3; ++i) s->step(0.25f);
    EXPECT_FLOAT_EQ(p->lastUpdate, 1);
    EXPECT_TRUE(s->isDone());

    log.clear();
    Ref<CCReverseTime> r = CCReverseTime::actionWithAction(Probe::make(&log, "q", 1));
    r->startWithTarget(node.get());
    // The inner action gets 1 minus the progress: 0 turns into 1, and 0.25 into 0.75.
    r->step(0.25f);
    r->step(0.25f);
    EXPECT_EQ(log, (Log{"q:start", "q:u=1", "q:u=0.75"}));
}

TEST_F(Composite, CopiesAreIndependentOfTheOriginal) {
    Ref<CCSequence> s = CCSequence::actionOne(Probe::make(&log, "a", 1), Probe::make(&log, "b", 1));
    auto c = s->copyAs<CCSequence>();
    ASSERT_TRUE(c);
    // The parts are copied as well. Actions carry running state, so shared parts would let one
    // sequence disturb the other.
    EXPECT_NE(c->getActions().objectAtIndex(0), s->getActions().objectAtIndex(0));
    EXPECT_FLOAT_EQ(c->duration(), 2);

    auto rep = CCRepeat::actionWithAction(Probe::make(&log, "r", 1), 4)->copyAs<CCRepeat>();
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->times(), 4);
    auto fast = CCSpeed::actionWithAction(Probe::make(&log, "s", 1), 3)->copyAs<CCSpeed>();
    ASSERT_TRUE(fast);
    EXPECT_FLOAT_EQ(fast->speed(), 3);
    // A delay has a reverse of its own, unlike the plain interval action, which raises.
    EXPECT_TRUE(dynamic_ref_cast<CCDelayTime>(CCDelayTime::actionWithDuration(1)->reverse()));
}

}  // namespace
