/*
 * Drives the game without a display: attachDirector hangs the shared director on a new 360 × 640
 * window, and the other helpers advance it one host frame at a time. Time moves only when a helper
 * calls runFrame, so a test decides how many frames pass. purgeRuntime comes last and drops the
 * singletons before another test starts.
 */
#include "HeadlessDirector.h"

#include "render/CCSpriteFrame.h"
#include "render/CCTextureCache.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCScheduler.h"
#include "runtime/CCTouchDispatcher.h"

using namespace Scene2D;

namespace test_support {

Ref<UIWindow> attachDirector(const DirectorSetup& setup) {
    Ref<UIWindow> window = UIWindow::alloc();
    window->initWithFrame(CGRect(0, 0, 360, 640));
    if (setup.userInteraction) window->setIsUserInteractionEnabled(true);
    if (setup.multipleTouch) window->setIsMultipleTouchEnabled(true);
    CCDirector* director = CCDirector::sharedDirector();
    if (setup.projection) director->setProjection(*setup.projection);
    if (setup.animationInterval) director->setAnimationInterval(*setup.animationInterval);
    director->attachInView(window.get());
    // Comes after attachInView, so that winSize is asked of a director that already has its
    // window.
    if (setup.logicalScreenSize) director->setLogicalScreenSize(director->winSize());
    return window;
}

void purgeRuntime(bool renderCaches) {
    CCDirector::purgeSharedDirector();
    CCScheduler::purgeSharedScheduler();
    CCActionManager::purgeSharedManager();
    CCTouchDispatcher::purgeSharedDispatcher();
    if (!renderCaches) return;
    CCTextureCache::purgeSharedTextureCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
}

void runFrames(host::HeadlessHost& h, int n) {
    for (int i = 0; i < n; ++i) h.runFrame();
}

bool runUntil(host::HeadlessHost& h, const std::function<bool()>& pred, int max) {
    for (int i = 0; i < max; ++i) {
        if (pred()) return true;
        h.runFrame();
    }
    // Looks once more after the last frame: with max 1, a pred that the single frame makes true
    // still counts.
    return pred();
}

void touchFrame(host::HeadlessHost& h, host::TouchPhase phase, CGPoint at, int tapCount) {
    host::Touch t;
    t.fingerId = 0;
    t.phase = phase;
    t.x = at.x;
    t.y = at.y;
    t.tapCount = tapCount;
    h.queueTouch(t);
    h.runFrame();
}

}  // namespace test_support
