// The view the director draws into: every host frame it gathers the touches by
// phase and hands them to the touch dispatcher.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/CGGeometry.h"
#include "foundation/NSArray.h"
#include "foundation/UITouch.h"
#include "host/Host.h"
#include "runtime/UIView.h"

namespace Scene2D {
class CCTouchDispatcher;
}

class EAGLView : public UIView {
public:
    static Ref<EAGLView> alloc() { return makeRef<EAGLView>(); }
    ~EAGLView() override;

    using UIView::initWithFrame;
    // Records width and height truncated to integers, the format and the depth;
    // registers the per-frame touch step. Returns the view.
    EAGLView* initWithFrame(CGRect withFrame, int32_t pixelFormat, int32_t depthFormat,
                            bool preserveBackbuffer);
    // As initWithFrame, keeping format and depth.
    void setFrame(CGRect frame);
    CGRect frame() const { return frame_; }
    // Stores the dispatcher and makes the touch set and the four phase lists.
    void setTouchDelegate(Scene2D::CCTouchDispatcher* dispatcher);
    Scene2D::CCTouchDispatcher* touchDelegate() const;
    void setAutoresizesEAGLSurface(bool) {}
    void swapBuffers() {}
    // Leaves the window and stops gathering touches.
    void removeFromSuperview() override;
    // Destroys the render target, when there is one.
    void release() override;

    // The per-frame step: the frame's host touches, by phase, to the dispatcher.
    void frameStep();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t depth() const { return depth_; }
    int32_t format() const { return format_; }

private:
    void unregisterStep();

    bool renderTexture_ = false;  // never created in this system
    CGRect frame_;
    int32_t width_ = 0, height_ = 0, depth_ = 0, format_ = 0;
    Ref<NSObject> dispatcher_;  // the shared CCTouchDispatcher
    Ref<NSSet<Ref<UITouch>>> touches_;
    std::vector<Ref<UITouch>> touchesBegan_, touchesMoved_, touchesEnded_, touchesCancelled_;
    // Touch objects nothing else holds any more are filled anew instead of
    // made: one object per finger and frame would otherwise be allocated.
    std::vector<Ref<UITouch>> touchPool_;
    Ref<UITouch> touchFor(const host::Touch& t);

    host::FrameCallbacks* frames_ = nullptr;
    host::FrameCallbacks::Id stepId_ = 0;
};
