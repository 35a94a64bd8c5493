/*
 * Each host frame, frameStep() sorts the host's touches into four phase lists and passes the
 * non-empty ones to the touch dispatcher through one reused set. initWithFrame registers that
 * step; setTouchDelegate must also have run, or the gathered touches go nowhere. Removal from the
 * superview and destruction both unregister the step, after which only another initWithFrame
 * starts it again.
 */
#include "runtime/EAGLView.h"

#include <cmath>

#include "runtime/CCTouchDispatcher.h"

using Scene2D::CCTouchDispatcher;

EAGLView::~EAGLView() { unregisterStep(); }

EAGLView* EAGLView::initWithFrame(CGRect withFrame, int32_t pixelFormat, int32_t depthFormat, bool) {
    UIView::initWithFrame(withFrame);
    format_ = pixelFormat;
    depth_ = depthFormat;
    setFrame(withFrame);
    // Guards a repeated init: a second registration would deliver every touch twice.
    if (!frames_) {
        frames_ = host::current().frames;
        stepId_ = frames_->add([this] { frameStep(); });
    }
    return this;
}

// The origin is discarded and fractions are cut toward zero: 320.7 by 480.2 at (10, 5) becomes 320
// by 480 at (0, 0).
void EAGLView::setFrame(CGRect frame) {
    width_ = static_cast<int32_t>(std::trunc(frame.size.width));
    height_ = static_cast<int32_t>(std::trunc(frame.size.height));
    frame_ = CGRect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
}

void EAGLView::setTouchDelegate(CCTouchDispatcher* dispatcher) {
    dispatcher_ = Ref<NSObject>(dispatcher);
    touches_ = makeRef<NSSet<Ref<UITouch>>>();
    for (auto* list : {&touchesBegan_, &touchesMoved_, &touchesEnded_, &touchesCancelled_}) {
        list->clear();
        list->reserve(4);
    }
}

CCTouchDispatcher* EAGLView::touchDelegate() const {
    return static_cast<CCTouchDispatcher*>(dispatcher_.get());
}

void EAGLView::removeFromSuperview() {
    UIView::removeFromSuperview();
    unregisterStep();
}

void EAGLView::release() { renderTexture_ = false; }

void EAGLView::unregisterStep() {
    // The id has meaning only to the object that issued it, so if the host now has another
    // callback list, nothing is removed. Nulling frames_ lets the destructor repeat this after
    // removeFromSuperview.
    if (frames_ && host::current().frames == frames_) frames_->remove(stepId_);
    frames_ = nullptr;
    stepId_ = 0;
}

void EAGLView::frameStep() {
    if (!isUserInteractionEnabled_) return;
    // A touch handler may drop the last outside reference to the view while this step is still
    // running.
    Ref<EAGLView> self(this);
    touchesBegan_.clear();
    touchesMoved_.clear();
    touchesEnded_.clear();
    touchesCancelled_.clear();
    for (const host::Touch& t : host::current().touches->touches()) {
        switch (t.phase) {
            case host::TouchPhase::Began:
                touchesBegan_.push_back(UITouch::withHostTouch(t));
                break;
            case host::TouchPhase::Moved:
                touchesMoved_.push_back(UITouch::withHostTouch(t));
                break;
            case host::TouchPhase::Ended:
                touchesEnded_.push_back(UITouch::withHostTouch(t));
                break;
            case host::TouchPhase::Cancelled:
                touchesCancelled_.push_back(UITouch::withHostTouch(t));
                break;
            case host::TouchPhase::Stationary:
                break;
        }
    }
    // Keeps the dispatcher alive through all four phases, even if a handler sets another one.
    Ref<NSObject> keep = dispatcher_;
    CCTouchDispatcher* d = touchDelegate();
    if (!d || !touches_) return;
    using Call = void (CCTouchDispatcher::*)(Scene2D::CCTouchSet*, UIEvent*);
    const std::pair<std::vector<Ref<UITouch>>*, Call> phases[] = {
        {&touchesBegan_, &CCTouchDispatcher::touchesBegan},
        {&touchesMoved_, &CCTouchDispatcher::touchesMoved},
        {&touchesEnded_, &CCTouchDispatcher::touchesEnded},
        {&touchesCancelled_, &CCTouchDispatcher::touchesCancelled},
    };
    for (const auto& [list, call] : phases) {
        if (list->empty()) continue;
        touches_->setArray(*list);
        (d->*call)(touches_.get(), nullptr);
    }
}
