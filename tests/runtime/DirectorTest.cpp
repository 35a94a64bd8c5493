/*
 * Drives the director through a headless host and checks scene switches, pausing, frame timers,
 * touches, coordinates and shutdown. SetUp attaches the director to a window, and h.runFrame then
 * advances one host frame, in which the director ticks the scheduler, carries out a requested
 * scene switch and draws, in that order. Scene calls only leave a request, so a test makes the
 * call, runs a frame and then compares the log its scenes and nodes share. Clearing the log
 * between frames limits a comparison to the step being tested.
 */
#include <cmath>

#include "LogScene.h"
#include "RuntimeFixture.h"
#include "runtime/NSTimer.h"
#include "runtime/UIView.h"

namespace rt {
namespace {

using test_support::LogScene;

class DirectorTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        test_support::DirectorSetup setup;
        // A host frame lasts 1/30 s, longer than this interval, so the director's loop runs on
        // every host frame.
        setup.animationInterval = 1.0 / 60;
        window = test_support::attachDirector(setup);
        director = CCDirector::sharedDirector();
    }
    void TearDown() override {
        // The runtime is purged while the window still exists, since the director's view is a
        // subview of it.
        RuntimeTest::TearDown();
        window = nullptr;
    }
    // Compares whole entries such as "a:draw", so the scene name and the event must both match.
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }

    std::vector<std::string> log;
    Ref<UIWindow> window;
    // Not owned. It is fetched again in each SetUp because the purge in TearDown ends the shared
    // director's life.
    CCDirector* director = nullptr;
};

TEST_F(DirectorTest, AttachingBuildsTheViewAndPlacesTheWindow) {
    EXPECT_NE(director->openGLView(), nullptr);
    EXPECT_EQ(director->openGLView()->superview(), window.get());
    EXPECT_EQ(director->winSize(), CGSize(360, 640));
    EXPECT_EQ(director->projection(), CCDirectorProjection3D);
    EXPECT_FLOAT_EQ(h.draw().logicalWidth(), 360);
    EXPECT_FLOAT_EQ(h.draw().logicalHeight(), 640);
    EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->dispatchEvents());
    EXPECT_EQ(director->openGLView()->format(), 7);
    // The eye distance follows from the window height: 640 / 1.1566 is about 553.35.
    EXPECT_NEAR(director->getZEye(), 640 / 1.1566f, 1e-3);
}

TEST_F(DirectorTest, MainLoopRunsEveryHostFrameAndTheFirstFrameEntersTheScene) {
    auto a = LogScene::make(&log, "a");
    director->runWithScene(a);
    EXPECT_EQ(director->runningScene(), nullptr);  // not inside the call
    h.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:didFinish", "a:draw"}));
    h.runFrame();
    h.runFrame();
    EXPECT_EQ(count("a:draw"), 3);
    EXPECT_EQ(director->runningScene(), a);
}

TEST_F(DirectorTest, ReplaceSceneTwiceInAFrameRunsOnlyTheSecond) {
    auto a = LogScene::make(&log, "a");
    auto b = LogScene::make(&log, "b");
    auto c = LogScene::make(&log, "c");
    director->runWithScene(a);
    h.runFrame();
    log.clear();
    director->replaceScene(b);
    // The second request overwrites the first before a frame has run. So b never enters, and c
    // takes the single place on the stack.
    director->replaceScene(c);
    h.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "a:cleanup", "c:enter", "c:didFinish", "c:draw"}));
    EXPECT_EQ(director->scenesStack().count(), 1);
    EXPECT_EQ(director->scenesStack().lastObject(), c);
}

TEST_F(DirectorTest, SwitchRequestedDuringTheTickHappensAfterIt) {
    auto a = LogScene::make(&log, "a");
    auto b = LogScene::make(&log, "b");
    auto stepper = LogNode::make(&log, "step");
    a->addChild(stepper);
    stepper->schedule("tickA");
    CCDirector* d = director;
    CCScene* next = b.get();
    // The hook holds plain pointers, and b stays alive through the test's own reference.
    stepper->onTick = [d, next] { d->replaceScene(Ref<CCScene>(next)); };
    director->runWithScene(a);
    h.runFrame();  // enter: the step becomes live, fires from the next tick
    log.clear();
    // The step fires first and asks for b, the switch follows the tick, and b is drawn in the same
    // frame. That is why a is not drawn here.
    h.runFrame();
    stepper->onTick = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"step:A", "a:exit", "step:exit", "a:cleanup", "step:cleanup",
                                             "b:enter", "b:didFinish", "b:draw"}));
}

TEST_F(DirectorTest, TransitionScenesAreNeitherExitedIntoNorEnteredOutOf) {
    auto a = LogScene::make(&log, "a");
    // The flag makes this scene count as a transition, which changes whether the director calls
    // exit and enter around a switch.
    auto t = LogScene::make(&log, "t", {.transition = true});
    auto b = LogScene::make(&log, "b");
    director->runWithScene(a);
    h.runFrame();
    log.clear();
    director->replaceScene(t);
    h.runFrame();
    // The old scene gets no exit from the director when a transition comes in.
    EXPECT_EQ(log, (std::vector<std::string>{"t:enter", "t:didFinish", "t:draw"}));
    log.clear();
    director->replaceScene(b);
    h.runFrame();
    // After a transition the new scene is not entered again by the director.
    EXPECT_EQ(log, (std::vector<std::string>{"t:exit", "t:cleanup", "b:draw"}));
    // The director left a entered when the transition came in, so the test exits and cleans it up
    // by hand.
    a->onExit();
    a->cleanup();
}

TEST_F(DirectorTest, PushAndPopScene) {
    auto a = LogScene::make(&log, "a");
    auto b = LogScene::make(&log, "b");
    director->runWithScene(a);
    h.runFrame();
    director->pushScene(b);
    h.runFrame();
    EXPECT_EQ(director->scenesStack().count(), 2);
    EXPECT_EQ(count("a:cleanup"), 0);  // pushed over, not cleaned up
    // b goes away and a, still below it on the stack, runs again. Its second enter comes from
    // here, the first from runWithScene.
    director->popScene();
    h.runFrame();
    EXPECT_EQ(director->runningScene(), a);
    EXPECT_EQ(count("a:enter"), 2);
}

TEST_F(DirectorTest, PauseKeepsTheFirstIntervalAndSlowsTheLoop) {
    director->setAnimationInterval(1.0 / 30);
    director->pause();
    // A second pause must not store the slowed 0.25 as the interval to return to, or resume would
    // leave the loop slow.
    director->pause();
    EXPECT_DOUBLE_EQ(director->animationInterval(), 0.25);
    director->resume();
    EXPECT_DOUBLE_EQ(director->animationInterval(), 1.0 / 30);
    EXPECT_FALSE(director->isPaused());
    director->setAnimationInterval(1.0 / 60);

    auto a = LogScene::make(&log, "a");
    auto stepper = LogNode::make(&log, "step");
    a->addChild(stepper);
    stepper->schedule("tickA");
    director->runWithScene(a);
    h.runFrame();
    director->pause();
    log.clear();
    // 0.25 s at 1/30 s per frame: the loop runs on every eighth frame, draws and
    // switches, but does not tick the scheduler.
    for (int i = 0; i < 16; ++i) h.runFrame();
    // 0.25 s is 7.5 frames of 1/30 s, so the timer passes zero on frame 8, starts again from the
    // full 0.25 and passes zero on frame 16: two draws.
    EXPECT_EQ(count("a:draw"), 2);
    EXPECT_EQ(count("step:A"), 0);
    director->resume();
    // The delta restarts at 0, so the time spent paused does not reach the scheduler as one large
    // step.
    EXPECT_FLOAT_EQ(director->deltaTime(), 0);
    h.runFrame();
    EXPECT_EQ(count("step:A"), 1);
}

// A timer target that counts its calls and can invalidate the timer from inside one of them.
struct Ticker : NSObject {
    JV_SELECTORS(Ticker)
public:
    int calls = 0;
    // Not owned. The test's own reference keeps the timer alive.
    NSTimer* stopAt = nullptr;
    void fire() {
        ++calls;
        if (stopAt) stopAt->invalidate();
    }
};
// The table makes the method reachable by the string "fire", which is how the timer names what it
// calls.
JV_SELECTOR_TABLE(Ticker, NSObject) { JV_SEL(Ticker, fire); }

TEST_F(DirectorTest, FrameTimerFiresOnlyBelowZero) {
    auto ticker = makeRef<Ticker>();
    // An interval of exactly one host frame: the first frame leaves 0, which does
    // not fire; the next goes below 0. The overshoot is dropped.
    auto t = NSTimer::scheduledTimerWithTimeInterval(1.0 / 30, ticker.get(), "fire", nullptr, true);
    std::vector<int> calls;
    for (int i = 0; i < 4; ++i) {
        h.runFrame();
        calls.push_back(ticker->calls);
    }
    // The time left after each frame is 0, then −1/30, which fires and resets to 1/30, then 0
    // again, then −1/30, which fires the second time.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 1, 2}));
    // Invalidated from inside its own call: inert from then on, target released.
    t->init(1.0 / 60, ticker.get(), "fire", nullptr, true);
    ticker->stopAt = t.get();
    // With an interval of 1/60 the first frame goes straight to −1/60 and fires, bringing the
    // count to 3. The call invalidates the timer, so the next frame adds nothing.
    h.runFrame();
    h.runFrame();
    EXPECT_EQ(ticker->calls, 3);
    EXPECT_FALSE(t->isValid());
    EXPECT_EQ(t->target(), nullptr);
    // Only the test's own reference is left, so the invalidated timer no longer holds its target.
    EXPECT_EQ(ticker->refCount(), 1);
}

TEST_F(DirectorTest, ViewDispatchesTheFrameTouchesByPhase) {
    auto a = LogScene::make(&log, "a");
    // Writes one entry for each touch callback, holding the phase and the finger ids of the
    // touches passed in.
    struct Probe : CCLayer {
        std::vector<std::string>* log = nullptr;
        bool ccTouchesBegan(CCTouchSet* t, UIEvent*) override { return put("began", t); }
        bool ccTouchesMoved(CCTouchSet* t, UIEvent*) override { return put("moved", t); }
        bool ccTouchesEnded(CCTouchSet* t, UIEvent*) override { return put("ended", t); }
        bool put(const std::string& what, CCTouchSet* t) {
            std::string f;
            // Ids are joined without a separator, so fingers 1 and 4 in one call give "14".
            for (const auto& touch : t->array()) f += std::to_string(touch->fingerId());
            log->push_back(what + ":" + f);
            return true;
        }
    };
    auto probe = makeRef<Probe>();
    probe->init();
    probe->log = &log;
    probe->setIsTouchEnabled(true);
    a->addChild(probe);
    director->runWithScene(a);
    h.runFrame();
    log.clear();
    h.queueTouch({1, host::TouchPhase::Stationary, 0, 0, 1});
    h.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"a:draw"}));  // stationary touches are not reported
    log.clear();
    // The touches are queued out of phase order on purpose. They arrive as one call per phase,
    // began, then moved, then ended, and within a phase in the order queued.
    h.queueTouch({3, host::TouchPhase::Ended, 0, 0, 1});
    h.queueTouch({1, host::TouchPhase::Began, 0, 0, 1});
    h.queueTouch({2, host::TouchPhase::Moved, 0, 0, 1});
    h.queueTouch({4, host::TouchPhase::Began, 0, 0, 1});
    h.runFrame();
    // The scene's draw entry is taken out so that the comparison covers touches alone.
    std::erase(log, "a:draw");
    EXPECT_EQ(log, (std::vector<std::string>{"began:14", "moved:2", "ended:3"}));
}

TEST_F(DirectorTest, CoordinateConversions) {
    EXPECT_EQ(director->convertToGL(ccp(100, 200)), ccp(100, 200));  // logical = frame size
    // Half the frame size in both directions, so a point is scaled by 180 / 360 = 0.5, and (100,
    // 200) becomes (50, 100). The y axis is not flipped.
    director->setLogicalScreenSize(CGSize(180, 320));
    EXPECT_EQ(director->convertToGL(ccp(100, 200)), ccp(50, 100));

    struct Row {
        ccDeviceOrientation o;
        CGSize win;
        CGPoint ui;
    };
    // The halves show where a fraction is lost. A mirrored coordinate is cut to a whole number, as
    // 360 − 10.5 = 349.5 gives 349, while one that is passed through keeps its .5.
    const CGPoint gl(10.5f, 20.5f);
    for (const Row& r : {Row{CCDeviceOrientationPortrait, {360, 640}, {10.5f, 20.5f}},
                         Row{CCDeviceOrientationPortraitUpsideDown, {360, 640}, {349, 619}},
                         Row{CCDeviceOrientationLandscapeLeft, {640, 360}, {20.5f, 629}},
                         Row{CCDeviceOrientationLandscapeRight, {640, 360}, {339, 10.5f}}}) {
        director->setDeviceOrientation(r.o);
        EXPECT_EQ(director->winSize(), r.win) << r.o;
        // Turning the device swaps width and height in winSize for the landscape rows, but
        // displaySize stays the same.
        EXPECT_EQ(director->displaySize(), CGSize(360, 640));
        EXPECT_EQ(director->convertToUI(gl), r.ui) << r.o;
    }
    // A value that matches none of the four orientations gives the zero point and a log line
    // instead of a converted point.
    director->setDeviceOrientation(static_cast<ccDeviceOrientation>(7));
    EXPECT_EQ(director->convertToUI(gl), CGPointZero);
    EXPECT_EQ(h.logLines().back(), "Director: Unknown device orientation");
}

TEST_F(DirectorTest, EndTearsEverythingDown) {
    int hooks = 0;
    // The hook's lambda captures nothing, so it reaches the current run's counter through this
    // static pointer.
    static int* hookCount = nullptr;
    hookCount = &hooks;
    static bool added = false;
    // The hook is added once per process. Adding it on every run would count end() more than once
    // when the test is repeated.
    if (!added) {
        CCDirector::addPurgeHook([] {
            if (hookCount) ++*hookCount;
        });
        added = true;
    }
    auto a = LogScene::make(&log, "a");
    auto layer = CCLayer::node();
    layer->setIsTouchEnabled(true);
    a->addChild(layer);
    director->runWithScene(a);
    h.runFrame();
    // The touch-enabled layer registered itself when its scene was entered. After end() the
    // handler list must be empty again.
    EXPECT_EQ(CCTouchDispatcher::sharedDispatcher()->standardHandlerList().count(), 1);
    log.clear();
    director->end();
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "a:cleanup"}));
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(director->openGLView(), nullptr);
    EXPECT_EQ(CCTouchDispatcher::sharedDispatcher()->standardHandlerList().count(), 0);
    EXPECT_EQ(hooks, 1);
    h.runFrame();  // the frame timer is gone
    EXPECT_EQ(count("a:draw"), 0);
    // The counter is a local variable while the hook stays registered, so the pointer is cleared
    // before a later purge could write through it.
    hookCount = nullptr;
}

}  // namespace
}  // namespace rt
