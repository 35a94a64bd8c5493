// The director: owns the running scene and the scene stack, runs the frame loop
// (scheduler tick, pending scene switch, visit of the running scene) from its
// frame timer, and converts between host and runtime coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "runtime/CCScene.h"
#include "runtime/EAGLView.h"
#include "runtime/NSTimer.h"
#include "runtime/UIView.h"

namespace Scene2D {

enum tPixelFormat : int32_t {
    kPixelFormatRGB565,
    kPixelFormatRGBA8888,
    kPixelFormatDefault,
    kRGB565,
    kRGBA8
};
enum tDepthBufferFormat : int32_t { kDepthBufferNone, kDepthBuffer16, kDepthBuffer24 };
enum ccDirectorProjection : int32_t {
    CCDirectorProjection2D,
    CCDirectorProjection3D,
    CCDirectorProjectionCustom,
    CCDirectorProjectionDefault,
};
enum ccDirectorType : int32_t {
    CCDirectorTypeNSTimer,
    CCDirectorTypeMainLoop,
    CCDirectorTypeThreadMainLoop,
    CCDirectorTypeDisplayLink,
    CCDirectorTypeDefault,
};
enum ccDeviceOrientation : int32_t {
    CCDeviceOrientationPortrait = 1,
    CCDeviceOrientationPortraitUpsideDown = 2,
    CCDeviceOrientationLandscapeLeft = 3,
    CCDeviceOrientationLandscapeRight = 4,
};

class CCDirector : public NSObject {
    JV_SELECTORS(CCDirector)
public:
    // The one director; the first call makes a CCTimerDirector and runs init.
    static CCDirector* sharedDirector();
    // Makes the shared director whatever the type; returns true.
    static bool setDirectorType(ccDirectorType type);
    // Asserts: the director is a singleton.
    static Ref<CCDirector> alloc();
    // Stops the timer, forgets the scenes, the view and the director itself (the
    // next sharedDirector() makes a fresh one). For shutdown and tests.
    static void purgeSharedDirector();
    // Runs on end(), after the scheduler and the action manager are purged: the
    // layers above register their caches' purges here.
    static void addPurgeHook(std::function<void()> hook);

    CCDirector* init() override;

    // Virtual operations, in slot order.
    virtual double animationInterval() const { return animationInterval_; }
    virtual void setAnimationInterval(double value) {}
    virtual void preMainLoop() {}
    virtual void stopAnimation() {}
    virtual void startAnimation() {}

    // Accessors.
    Ref<CCScene> runningScene() const { return runningScene_; }
    Ref<CCScene> nextScene() const { return nextScene_; }
    bool displayFPS() const { return displayFPS_; }
    void setDisplayFPS(bool v) { displayFPS_ = v; }
    EAGLView* openGLView() const { return openGLView_.get(); }
    tPixelFormat pixelFormat() const { return pixelFormat_; }
    tDepthBufferFormat depthBufferFormat() const { return depthBufferFormat_; }
    bool nextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    void setNextDeltaTimeZero(bool v) { nextDeltaTimeZero_ = v; }
    ccDeviceOrientation deviceOrientation() const { return deviceOrientation_; }
    bool isPaused() const { return isPaused_; }
    void setIsPaused(bool v) { isPaused_ = v; }
    // Off, the main loop ticks and switches scenes but visits nothing: for a
    // run nobody sees (a verification), where drawing only costs.
    bool visitsScenes() const { return visitsScenes_; }
    void setVisitsScenes(bool v) { visitsScenes_ = v; }
    bool sendCleanupToScene() const { return sendCleanupToScene_; }
    ccDirectorProjection projection() const { return projection_; }
    const NSMutableArray<Ref<CCScene>>& scenesStack() const { return *scenesStack_; }
    // Delta time of the current frame, seconds.
    float deltaTime() const { return dt; }

    // Store only (asserting that no view is attached yet).
    void setPixelFormat(tPixelFormat format);
    void setDepthBufferFormat(tDepthBufferFormat format);

    bool attachInWindow(UIView* window);
    bool attachInView(UIView* view);
    bool attachInView(UIView* view, CGRect withFrame);
    bool detach();
    void initOpenGLViewWithView(UIView* view, CGRect frame);
    void initGLDefaultValues();

    // The view's frame size, swapped for the landscape orientations.
    CGSize winSize() const;
    // The view's frame size, unswapped.
    CGSize displaySize() const;
    // Host pixels (origin bottom-left) to logical units: a pure scale by the
    // logical screen size over the host screen size, no flip.
    CGPoint convertToGL(CGPoint uiPoint) const;
    CGPoint convertToUI(CGPoint glPoint) const;
    // The logical screen size convertToGL divides by (the shell sets it from the
    // game's screen size); until set, the view's frame size.
    void setLogicalScreenSize(CGSize size) { logicalScreenSize_ = size; }
    CGSize logicalScreenSize() const;

    void setDeviceOrientation(ccDeviceOrientation o);
    void setProjection(ccDirectorProjection p);
    float getZEye() const;

    void runWithScene(const Ref<CCScene>& scene);
    void pushScene(const Ref<CCScene>& scene);
    void replaceScene(const Ref<CCScene>& scene);
    void popScene();
    void end();
    void pause();
    void resume();

    // One runtime frame; called by name ("mainLoop") from the frame timer.
    void mainLoop();
    void setNextScene();
    void calculateDeltaTime();

    // No effect.
    void setAlphaBlending(bool) {}
    void setDepthTest(bool) {}
    void applyLandscape() {}
    void showFPS() {}

    CCDirector();
    ~CCDirector() override;

protected:
    static Ref<CCDirector>& sharedRef();

    Ref<EAGLView> openGLView_;
    double animationInterval_ = 1.0 / 60;
    double oldAnimationInterval = 1.0 / 60;
    tPixelFormat pixelFormat_ = kPixelFormatRGB565;
    tDepthBufferFormat depthBufferFormat_ = kDepthBufferNone;
    bool landscape = false;  // never read
    ccDeviceOrientation deviceOrientation_ = CCDeviceOrientationPortrait;
    bool displayFPS_ = false;
    int32_t frames = 0;
    float accumDt = 0, frameRate = 0;  // never read
    bool isPaused_ = false;
    bool visitsScenes_ = true;
    Ref<CCScene> runningScene_;
    Ref<CCScene> nextScene_;
    bool sendCleanupToScene_ = false;
    Ref<NSMutableArray<Ref<CCScene>>> scenesStack_;
    float dt = 0;
    bool nextDeltaTimeZero_ = false;
    ccDirectorProjection projection_ = CCDirectorProjectionDefault;
    CGSize logicalScreenSize_;  // zero: not set
};

// The director driven by a frame timer calling mainLoop.
class CCTimerDirector : public CCDirector {
public:
    static Ref<CCTimerDirector> alloc();
    ~CCTimerDirector() override;

    // Asserts that no timer runs; a fresh timer calling "mainLoop" every interval.
    void startAnimation() override;
    // Invalidates the timer.
    void stopAnimation() override;
    // Stores it; a running timer is replaced by a fresh one, a full interval away.
    void setAnimationInterval(double interval) override;

    NSTimer* animationTimer() const { return animationTimer_.get(); }

private:
    Ref<NSTimer> animationTimer_;
};

}  // namespace Scene2D
