/*
 * Checks when the shared scheduler fires its timers, by ticking it by hand with chosen deltas.
 * Additions and removals are queued and applied when a tick begins, so a change made inside a
 * callback shows in the following tick. Most tests use recorder targets, which keep the deltas
 * they receive and can log their name or run a hook. The last two go through a node instead, which
 * hands its timers to the scheduler only while it is running.
 */
#include "RuntimeFixture.h"
#include "foundation/NSException.h"

namespace rt {
namespace {

using SchedulerTest = RuntimeTest;

// A timer target that stores each delta, logs its name if it has a log, and then runs an optional
// hook.
struct Recorder : NSObject {
    JV_SELECTORS(Recorder)
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::vector<float> args;
    std::function<void()> during;
    void step(float dt) {
        args.push_back(dt);
        if (log) log->push_back(name);
        if (during) during();
    }
};
// Lets timers find the method by the string "step".
JV_SELECTOR_TABLE(Recorder, NSObject) { JV_SEL(Recorder, step); }

// With a null log the recorder still keeps its deltas, which is enough for tests that do not
// compare order.
Ref<Recorder> recorder(std::vector<std::string>* log, const std::string& name) {
    auto r = makeRef<Recorder>();
    r->log = log;
    r->name = name;
    return r;
}

TEST_F(SchedulerTest, FirstTickOnlyStartsCountingAndOvershootIsDropped) {
    auto* s = CCScheduler::sharedScheduler();
    auto every = recorder(nullptr, "every");
    auto half = recorder(nullptr, "half");
    // No interval is given, so this timer has interval 0 and fires on every tick.
    auto t0 = CCTimer::timerWithTarget(every.get(), "step");
    auto t1 = CCTimer::timerWithTarget(half.get(), "step", 0.5f);
    s->scheduleTimer(t0.get());
    s->scheduleTimer(t1.get());
    // For the half-second timer the first tick only sets its count to 0. The count then goes 0.2,
    // 0.4, 0.6 and fires on tick 4, and does the same again up to tick 7, which gives two calls.
    for (int i = 0; i < 7; ++i) s->tick(0.2f);
    // Interval 0: 0 on the first call, the delta afterwards.
    ASSERT_EQ(every->args.size(), 7u);
    EXPECT_FLOAT_EQ(every->args[0], 0.0f);
    EXPECT_FLOAT_EQ(every->args[1], 0.2f);
    // Interval 0.5 with 0.2 steps: the fourth tick fires with 0.6, then from 0 again.
    ASSERT_EQ(half->args.size(), 2u);
    EXPECT_NEAR(half->args[0], 0.6f, 1e-6);
    // The second count also begins at 0 and not at the 0.1 left over from the first.
    EXPECT_NEAR(half->args[1], 0.6f, 1e-6);
}

TEST_F(SchedulerTest, QueuedAdditionsAndRemovals) {
    auto* s = CCScheduler::sharedScheduler();
    std::vector<std::string> log;
    auto a = recorder(&log, "a");
    auto ta = CCTimer::timerWithTarget(a.get(), "step");
    s->scheduleTimer(ta.get());
    // Moves the queued timer among the live ones, so the next two calls act on a live timer.
    s->tick(0.1f);

    // Unschedule + schedule of a live timer in one frame: it stays live, no gap.
    s->unscheduleTimer(ta.get());
    s->scheduleTimer(ta.get());
    s->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));

    // Schedule + unschedule of a new timer in one frame: never fires.
    auto b = recorder(&log, "b");
    auto tb = CCTimer::timerWithTarget(b.get(), "step");
    s->scheduleTimer(tb.get());
    s->unscheduleTimer(tb.get());
    s->tick(0.1f);
    EXPECT_TRUE(b->args.empty());
    EXPECT_FALSE(s->isScheduled(tb.get()));
    // Only the first timer is left, and the one that was added and cancelled left no trace.
    EXPECT_EQ(s->scheduledMethods().count(), 1);
}

TEST_F(SchedulerTest, ChangesDuringATickTakeEffectNextTickInLiveOrder) {
    auto* s = CCScheduler::sharedScheduler();
    std::vector<std::string> log;
    auto first = recorder(&log, "first");
    auto second = recorder(&log, "second");
    auto late = recorder(&log, "late");
    auto t1 = CCTimer::timerWithTarget(first.get(), "step");
    auto t2 = CCTimer::timerWithTarget(second.get(), "step");
    auto t3 = CCTimer::timerWithTarget(late.get(), "step");
    s->scheduleTimer(t1.get());
    s->scheduleTimer(t2.get());
    // A tick with delta 0 makes both timers live. Their entries from it are then cleared away.
    s->tick(0);
    log.clear();
    // The first timer unschedules the second and schedules a third.
    first->during = [&] {
        s->unscheduleTimer(t2.get());
        s->scheduleTimer(t3.get());
        first->during = nullptr;
    };
    s->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));  // second still fires this tick
    log.clear();
    s->tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(SchedulerTest, MisuseRaises) {
    auto* s = CCScheduler::sharedScheduler();
    auto a = recorder(nullptr, "a");
    auto t = CCTimer::timerWithTarget(a.get(), "step");
    s->scheduleTimer(t.get());
    EXPECT_THROW(s->scheduleTimer(t.get()), NSException);  // pending
    // After this tick the timer is live instead of pending, and scheduling it twice must raise in
    // both states.
    s->tick(0);
    EXPECT_THROW(s->scheduleTimer(t.get()), NSException);  // live
    // The target and selector are the same but the timer object is new, so a timer is recognised
    // by identity and not by what it calls.
    auto other = CCTimer::timerWithTarget(a.get(), "step");
    try {
        s->unscheduleTimer(other.get());
        // Reached only if nothing was thrown, so a missing exception fails the test.
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "SchedulerTimerNotFound");
    }
    // A timer cannot be made without a target and selector, so the plain init raises.
    EXPECT_THROW(CCTimer::alloc()->init(), NSException);
    ASSERT_FALSE(h.logLines().empty());
    EXPECT_EQ(h.logLines().back(), "Scheduler.unscheduleTimer: timer not scheduled");
}

TEST_F(SchedulerTest, PurgeGivesAnEmptySchedulerAndReleasesTargets) {
    auto a = recorder(nullptr, "a");
    auto t = CCTimer::timerWithTarget(a.get(), "step");
    CCScheduler::sharedScheduler()->scheduleTimer(t.get());
    EXPECT_GT(a->refCount(), 1);  // held while scheduled
    CCScheduler::purgeSharedScheduler();
    // The count is back to 1 although the timer object still exists, so after the purge the timer
    // no longer holds its target.
    EXPECT_EQ(a->refCount(), 1);
    // The shared scheduler has to be fetched again, because the purge ended the previous one.
    auto* fresh = CCScheduler::sharedScheduler();
    EXPECT_EQ(fresh->scheduledMethods().count() + fresh->methodsToAdd().count(), 0);
    fresh->tick(0.1f);
    EXPECT_TRUE(a->args.empty());
}

TEST_F(SchedulerTest, TimeScaleMultipliesTheDelta) {
    auto* s = CCScheduler::sharedScheduler();
    auto a = recorder(nullptr, "a");
    auto t = CCTimer::timerWithTarget(a.get(), "step");
    s->scheduleTimer(t.get());
    s->setTimeScale(0.5f);
    s->tick(0.2f);
    s->tick(0.2f);
    ASSERT_EQ(a->args.size(), 2u);
    // The first call gets 0 as usual, so the scaled delta shows in the second: 0.2 × 0.5 = 0.1.
    EXPECT_FLOAT_EQ(a->args[1], 0.1f);
}

// Node-level scheduling: timers live only while the node runs.
TEST_F(SchedulerTest, NodeSelectorsFollowTheRunningState) {
    std::vector<std::string> log;
    auto n = LogNode::make(&log, "n");
    n->schedule("tickA", 0.25f);
    n->schedule("tickA", 0);  // already scheduled: the first interval stays
    ASSERT_EQ(n->scheduledSelectors()->count(), 1);
    // The node keeps its timers in a dictionary under the selector name, so a second schedule call
    // finds the first entry and changes nothing.
    EXPECT_FLOAT_EQ(n->scheduledSelectors()->objectForKey("tickA")->interval, 0.25f);
    auto* s = CCScheduler::sharedScheduler();
    s->tick(1);
    EXPECT_TRUE(n->args.empty());  // not running: nothing is live

    n->onEnter();
    // The first tick starts the count at 0, and each of the next two adds 0.25. Reaching the
    // interval exactly is enough to fire, so two calls are recorded.
    for (int i = 0; i < 3; ++i) s->tick(0.25f);  // start counting, then fire at 0.25 twice
    EXPECT_EQ(n->args.size(), 2u);
    n->onExit();
    s->tick(0.25f);
    s->tick(0.25f);
    EXPECT_EQ(n->args.size(), 2u);

    // The selector is still stored after onExit, so it has to be unscheduled by name. Unknown and
    // empty names have no effect.
    n->unschedule("tickA");
    n->unschedule("never");  // ignored
    n->unschedule("");
    EXPECT_EQ(n->scheduledSelectors()->count(), 0);
    n->cleanup();
}

TEST_F(SchedulerTest, NodeUnscheduledFromItsOwnStepStopsNextTick) {
    std::vector<std::string> log;
    auto n = LogNode::make(&log, "n");
    n->schedule("tickA");
    n->schedule("tickB");
    n->onEnter();
    // Drops the entry written by onEnter, so the sizes below count steps only.
    log.clear();
    LogNode* raw = n.get();
    // Both steps run this hook, so it also runs when tickB is already unscheduled, which is
    // ignored.
    n->onTick = [raw] { raw->unschedule("tickB"); };
    auto* s = CCScheduler::sharedScheduler();
    s->tick(0.1f);
    int firstTick = static_cast<int>(log.size());
    s->tick(0.1f);
    // The dictionary is key-ordered: A fires first and removes B, which still
    // fires in that tick and never again.
    EXPECT_EQ(firstTick, 2);
    EXPECT_EQ(log.back(), "n:A");
    // Two entries from the first tick and one from the second.
    EXPECT_EQ(log.size(), 3u);
    n->onTick = nullptr;
    n->onExit();
    n->cleanup();
}

}  // namespace
}  // namespace rt
