/*
 * Runs the game one frame at a time through a single shared director. Scene calls edit the stack
 * and leave the incoming scene in nextScene_; mainLoop, called by the frame timer, ticks the
 * scheduler, makes the pending switch, visits the running scene and swaps the buffers. The view is
 * created on first attach from the pixel and depth formats held at that moment, so these must be
 * chosen earlier. The end method tears down scenes, timer, shared managers and view in an order
 * its steps depend on.
 */
#include "runtime/CCDirector.h"

#include <cmath>

#include "foundation/NSAssert.h"
#include "foundation/NSLog.h"
#include "host/Host.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCScheduler.h"
#include "runtime/CCTouchDispatcher.h"
#include "runtime/OpenGL.h"

namespace Scene2D {

JV_SELECTOR_TABLE(CCDirector, NSObject) { JV_SEL(CCDirector, mainLoop); }

namespace {
// True just while sharedDirector allocates; both alloc methods accept either this flag or an empty
// shared slot.
bool creatingShared = false;

// Built on first use and never deleted, so hooks can be registered during static initialization
// and are not destroyed at program exit.
std::vector<std::function<void()>>& purgeHooks() {
    static auto* hooks = new std::vector<std::function<void()>>();
    return *hooks;
}

CGSize hostScreenSize() {
    const host::Screen& s = *host::current().screen;
    return CGSize(static_cast<float>(s.width()), static_cast<float>(s.height()));
}
}  // namespace

Ref<CCDirector>& CCDirector::sharedRef() {
    static auto* r = new Ref<CCDirector>();
    return *r;
}

CCDirector::CCDirector() : scenesStack_(NSMutableArray<Ref<CCScene>>::alloc()) {}

CCDirector::~CCDirector() = default;

CCDirector* CCDirector::sharedDirector() {
    auto& r = sharedRef();
    if (!r) {
        creatingShared = true;
        Ref<CCDirector> d = CCTimerDirector::alloc();
        creatingShared = false;
        // The slot is filled before init runs, so a sharedDirector call made during init finds
        // this object instead of creating a second one.
        r = d;
        d->init();
    }
    return r.get();
}

bool CCDirector::setDirectorType(ccDirectorType) {
    NS::NSAssert(!sharedRef(), "A Director was alloced. setDirectorType must be the first call to Director");
    sharedDirector();
    return true;
}

Ref<CCDirector> CCDirector::alloc() {
    NS::NSAssert(creatingShared || !sharedRef(), "Attempted to allocate a second instance of a singleton.");
    return makeRef<CCDirector>();
}

void CCDirector::purgeSharedDirector() {
    // This reference keeps the director alive after the shared slot is cleared, until the function
    // returns.
    Ref<CCDirector> d = sharedRef();
    if (!d) return;
    if (d->runningScene_ || d->openGLView_)
        d->end();
    else
        d->stopAnimation();
    // Needed for the branch that skips end: a scene pushed but never run leaves nextScene_ and the
    // stack filled while runningScene_ is still null.
    d->nextScene_ = nullptr;
    d->scenesStack_->removeAllObjects();
    sharedRef() = nullptr;
}

// Hooks stay registered after they run, so each later end() calls them again, and a hook added
// twice runs twice.
void CCDirector::addPurgeHook(std::function<void()> hook) { purgeHooks().push_back(std::move(hook)); }

// Resets view, formats, timing and scene state, but leaves logicalScreenSize_, visitsScenes_,
// projection_ and dt as they were.
CCDirector* CCDirector::init() {
    NSObject::init();
    openGLView_ = nullptr;
    animationInterval_ = oldAnimationInterval = 1.0 / CC::kDefaultFPS;
    pixelFormat_ = kPixelFormatRGB565;
    depthBufferFormat_ = kDepthBufferNone;
    deviceOrientation_ = CCDeviceOrientationPortrait;
    displayFPS_ = false;
    frames = 0;
    isPaused_ = false;
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    scenesStack_ = NSMutableArray<Ref<CCScene>>::arrayWithCapacity(10);
    return this;
}

void CCDirector::setPixelFormat(tPixelFormat format) {
    NS::NSAssert(!openGLView_, "Can't change the pixel format after the director was initialized");
    pixelFormat_ = format;
}

void CCDirector::setDepthBufferFormat(tDepthBufferFormat format) {
    NS::NSAssert(!openGLView_, "Can't change the depth buffer format after the director was initialized");
    depthBufferFormat_ = format;
}

// ---- the view -------------------------------------------------------------------------

bool CCDirector::attachInWindow(UIView* window) { return attachInView(window); }

bool CCDirector::attachInView(UIView* view) { return attachInView(view, view->bounds()); }

bool CCDirector::attachInView(UIView* view, CGRect withFrame) {
    initOpenGLViewWithView(view, withFrame);
    return true;
}

// Keeps openGLView_, so a later attach reuses the same view and only gives it a new frame.
bool CCDirector::detach() {
    if (openGLView_) openGLView_->removeFromSuperview();
    return true;
}

void CCDirector::initOpenGLViewWithView(UIView* view, CGRect frame) {
    NS::NSAssert(!(openGLView_ && openGLView_->superview()),
                 "FATAL: Can't re-attach the OpenGL View, because it is already attached. Detach it first");
    if (!openGLView_) {
        // The default kPixelFormatRGB565 passes 7, while kPixelFormatDefault passes 0. Depth
        // passes the bit count, so kDepthBuffer24 gives 24 and kDepthBufferNone gives 0.
        int32_t format = (pixelFormat_ == kPixelFormatRGB565 || pixelFormat_ == kPixelFormatRGBA8888) ? 7 : 0;
        int32_t depth = depthBufferFormat_ == kDepthBuffer16   ? 16
                        : depthBufferFormat_ == kDepthBuffer24 ? 24
                                                               : 0;
        openGLView_ = EAGLView::alloc();
        openGLView_->initWithFrame(frame, format, depth, false);
        NS::NSAssert(openGLView_ != nullptr, "FATAL: Could not alloc and init the OpenGL view. ");
    } else {
        openGLView_->setFrame(frame);
    }
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    openGLView_->setTouchDelegate(dispatcher);
    // The touch flags are copied at attach time for new and reused views alike; later changes on
    // the parent view do not follow.
    openGLView_->isUserInteractionEnabled_ = view->isUserInteractionEnabled_;
    dispatcher->setDispatchEvents(view->isUserInteractionEnabled_);
    openGLView_->isMultipleTouchEnabled_ = view->isMultipleTouchEnabled_;
    view->addSubview(openGLView_.get());
    NS::NSAssert(openGLView_->superview() != nullptr, "FATAL: Director: Could not attach OpenGL view");
    // Must come after the view exists and has its frame, because the projection is computed from
    // displaySize.
    initGLDefaultValues();
}

void CCDirector::initGLDefaultValues() {
    NS::NSAssert(openGLView_ != nullptr, "openGLView_ must be initialized");
    setAlphaBlending(true);
    setProjection(CCDirectorProjection3D);
}

// ---- sizes and coordinates -----------------------------------------------------------------

CGSize CCDirector::displaySize() const { return openGLView_ ? openGLView_->frame().size : hostScreenSize(); }

// A 320 by 480 view reports 480 by 320 in either landscape orientation.
CGSize CCDirector::winSize() const {
    CGSize s = displaySize();
    if (deviceOrientation_ == CCDeviceOrientationLandscapeLeft ||
        deviceOrientation_ == CCDeviceOrientationLandscapeRight)
        std::swap(s.width, s.height);
    return s;
}

CGSize CCDirector::logicalScreenSize() const {
    // Both dimensions must be positive; a size with just one of them set counts as unset.
    if (logicalScreenSize_.width > 0 && logicalScreenSize_.height > 0) return logicalScreenSize_;
    return displaySize();
}

CGPoint CCDirector::convertToGL(CGPoint uiPoint) const {
    CGSize screen = hostScreenSize();
    CGSize logical = logicalScreenSize();
    // With a 640 by 960 host screen and a 320 by 480 logical size both ratios are 2, so (100, 200)
    // becomes (50, 100).
    return CGPoint(uiPoint.x / (screen.width / logical.width), uiPoint.y / (screen.height / logical.height));
}

CGPoint CCDirector::convertToUI(CGPoint glPoint) const {
    CGSize s = winSize();
    float x = glPoint.x, y = glPoint.y;
    // For a 320 by 480 view in landscape left, winSize is 480 by 320, so (100, 50) maps to (50,
    // 380); landscape right gives (270, 100). Only mirrored coordinates are truncated to whole
    // numbers.
    switch (deviceOrientation_) {
        case CCDeviceOrientationPortrait:
            return CGPoint(x, y);
        case CCDeviceOrientationPortraitUpsideDown:
            return CGPoint(std::trunc(s.width - x), std::trunc(s.height - y));
        case CCDeviceOrientationLandscapeLeft:
            return CGPoint(y, std::trunc(s.width - x));
        case CCDeviceOrientationLandscapeRight:
            return CGPoint(std::trunc(s.height - y), x);
    }
    return CGPointZero;
}

void CCDirector::setDeviceOrientation(ccDeviceOrientation o) {
    if (o == deviceOrientation_) return;
    // An unknown value is stored too and then logged; convertToUI answers the zero point for it.
    deviceOrientation_ = o;
    if (o < CCDeviceOrientationPortrait || o > CCDeviceOrientationLandscapeRight)
        NS::NSLog("Director: Unknown device orientation");
}

void CCDirector::setProjection(ccDirectorProjection p) {
    CGSize s = displaySize();
    // Only the 3D projection places the camera: above the view's centre, looking straight down at
    // it. A height of 480 puts the eye about 415 units away. Other values are just recorded.
    if (p == CCDirectorProjection3D) {
        OpenGL::GL::gluLookAt(s.width / 2, s.height / 2, s.height / 1.1566f, s.width / 2, s.height / 2, 0, 0,
                              1, 0);
    }
    projection_ = p;
}

// Repeats the eye distance used in setProjection, so the two expressions must change together.
float CCDirector::getZEye() const { return displaySize().height / 1.1566f; }

// ---- scenes ----------------------------------------------------------------------------------

void CCDirector::runWithScene(const Ref<CCScene>& scene) {
    NS::NSAssert(scene != nullptr, "Argument must be non-nil");
    NS::NSAssert(runningScene_ == nullptr,
                 "You can't run an scene if another Scene is running. Use replaceScene or pushScene instead");
    // The scene is only queued here; runningScene_ stays null until the first mainLoop makes the
    // switch.
    pushScene(scene);
    startAnimation();
}

void CCDirector::pushScene(const Ref<CCScene>& scene) {
    NS::NSAssert(scene != nullptr, "Argument must be non-nil");
    // The covered scene stays on the stack and can come back through popScene, so it must keep its
    // actions and timers.
    sendCleanupToScene_ = false;
    scenesStack_->addObject(scene);
    nextScene_ = scene;
}

// Needs a scene on the stack, since the top entry is overwritten. That entry will not return, so
// it is marked for cleanup. If called twice before a frame, the last scene wins and the first is
// never entered.
void CCDirector::replaceScene(const Ref<CCScene>& scene) {
    NS::NSAssert(scene != nullptr, "Argument must be non-nil");
    sendCleanupToScene_ = true;
    scenesStack_->replaceObjectAtIndex(scenesStack_->count() - 1, scene);
    nextScene_ = scene;
}

void CCDirector::popScene() {
    NS::NSAssert(runningScene_ != nullptr, "A running Scene is needed");
    if (scenesStack_->count() > 0) scenesStack_->removeLastObject();
    // Popping the last scene ends the director at once, without waiting for the next frame.
    if (scenesStack_->count() == 0)
        end();
    else
        nextScene_ = scenesStack_->lastObject();
}

void CCDirector::end() {
    Ref<CCDirector> self(this);
    if (Ref<CCScene> running = runningScene_) {
        // A node's onExit and cleanup use the shared scheduler and action manager, so this must
        // come before both are purged.
        running->onExit();
        running->cleanup();
        running->release();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    scenesStack_->removeAllObjects();
    CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
    stopAnimation();
    if (openGLView_) openGLView_->removeFromSuperview();
    CCScheduler::purgeSharedScheduler();
    CCActionManager::purgeSharedManager();
    for (const auto& hook : purgeHooks())
        if (hook) hook();
    // The view is given up after the hooks, so they can still reach it through openGLView().
    if (openGLView_) openGLView_->release();
    openGLView_ = nullptr;
}

void CCDirector::setNextScene() {
    Ref<CCScene> old = runningScene_;
    Ref<CCScene> next = nextScene_;
    bool runningIsTransition = old && old->isTransition();
    bool newIsTransition = next->isTransition();
    // A transition coming in leaves the old scene without onExit here, and one going out leaves
    // the new scene without onEnter. Going from A through transition T to B, the first switch
    // enters T only and the second exits T only.
    if (!newIsTransition && old) {
        old->onExit();
        if (sendCleanupToScene_) old->cleanup();
    }
    runningScene_ = next;
    // Cleared before onEnter, so a switch requested from there survives and is made in the next
    // frame.
    nextScene_ = nullptr;
    if (!runningIsTransition) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void CCDirector::pause() {
    // A second pause would otherwise save 0.25 as the interval to restore. While paused the loop
    // still switches scenes and draws, four times a second, but does not tick the scheduler.
    if (isPaused_) return;
    oldAnimationInterval = animationInterval_;
    setAnimationInterval(0.25);
    isPaused_ = true;
}

void CCDirector::resume() {
    if (!isPaused_) return;
    setAnimationInterval(oldAnimationInterval);
    isPaused_ = false;
    dt = 0;
}

void CCDirector::calculateDeltaTime() { dt = static_cast<float>(host::current().clock->deltaTime()); }

void CCDirector::mainLoop() {
    // Keeps the director alive if a callback purges it during the frame. The later steps test
    // their pointers because end() may have cleared them by then.
    Ref<CCDirector> self(this);
    calculateDeltaTime();
    // Ticking first lets a scene change requested by a timer take effect in the same frame.
    if (!isPaused_) CCScheduler::sharedScheduler()->tick(dt);
    if (nextScene_) setNextScene();
    if (runningScene_ && visitsScenes_) runningScene_->visit();
    if (openGLView_) openGLView_->swapBuffers();
}

// ---- CCTimerDirector ---------------------------------------------------------------------------

Ref<CCTimerDirector> CCTimerDirector::alloc() {
    NS::NSAssert(creatingShared || !sharedRef(), "Attempted to allocate a second instance of a singleton.");
    return makeRef<CCTimerDirector>();
}

CCTimerDirector::~CCTimerDirector() {
    if (animationTimer_) animationTimer_->invalidate();
}

void CCTimerDirector::startAnimation() {
    NS::NSAssert(animationTimer_ == nullptr, "animationTimer must be nil. Calling startAnimation twice?");
    // A second timer would run the main loop twice per interval.
    if (animationTimer_) animationTimer_->invalidate();
    // The timer takes the interval once, which is why setAnimationInterval has to restart it.
    animationTimer_ =
        NSTimer::scheduledTimerWithTimeInterval(animationInterval_, this, "mainLoop", nullptr, true);
}

void CCTimerDirector::stopAnimation() {
    if (animationTimer_) animationTimer_->invalidate();
    // Cleared so that the assertion in startAnimation holds on the next start.
    animationTimer_ = nullptr;
}

void CCTimerDirector::setAnimationInterval(double interval) {
    animationInterval_ = interval;
    // With no timer running the value is just stored and used by the next startAnimation; changing
    // it never starts the loop.
    if (animationTimer_) {
        stopAnimation();
        startAnimation();
    }
}

}  // namespace Scene2D
