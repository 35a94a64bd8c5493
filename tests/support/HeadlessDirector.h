// The launch's window and director on an installed headless host, the frames
// and touches that drive it, and the tear-down that leaves no singleton behind.
#pragma once

#include <functional>
#include <optional>

#include "host/headless/HeadlessHost.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"
#include "runtime/UIView.h"

namespace test_support {

// What to set on the window and the director; unset means the runtime's default.
struct DirectorSetup {
    bool userInteraction = true;
    bool multipleTouch = true;
    std::optional<Scene2D::ccDirectorProjection> projection;
    std::optional<double> animationInterval;
    // The logical screen the size of the window, as the launch sets it.
    bool logicalScreenSize = false;

    // As the launch sets them: a 2D projection, 60 frames a second, the logical screen.
    static DirectorSetup launch() {
        DirectorSetup s;
        s.projection = Scene2D::CCDirectorProjection2D;
        s.animationInterval = 1.0 / 60;
        s.logicalScreenSize = true;
        return s;
    }
};

// A 360 × 640 window with the shared director attached to it. The caller keeps
// the window until the director is purged.
Ref<UIWindow> attachDirector(const DirectorSetup& setup = {});

// Drops the director, scheduler, action manager and touch dispatcher and, with
// renderCaches, the texture and sprite-frame caches.
void purgeRuntime(bool renderCaches = true);

void runFrames(host::HeadlessHost& h, int n);
// Runs frames until pred holds; false if it still does not after max frames.
bool runUntil(host::HeadlessHost& h, const std::function<bool()>& pred, int max);
// Queues one touch of finger 0 and runs the frame that delivers it.
void touchFrame(host::HeadlessHost& h, host::TouchPhase phase, CGPoint at, int tapCount = 1);

// The first child of the running scene as T, or null while a transition runs.
template <class T>
T* runningLayer() {
    Ref<Scene2D::CCScene> s = Scene2D::CCDirector::sharedDirector()->runningScene();
    if (!s || s->isTransition() || !s->children() || s->children()->count() == 0) return nullptr;
    return dynamic_cast<T*>(s->children()->objectAtIndex(0).get());
}

}  // namespace test_support
