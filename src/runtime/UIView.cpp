/*
 * Links and unlinks views by changing the child's back pointer and the parent's list together, and
 * sizes the host's drawing space from the window frame.
 */
#include "runtime/UIView.h"

#include <algorithm>

#include "host/Host.h"

UIView::~UIView() {
    // A child kept alive by another reference would otherwise point back at a destroyed parent.
    for (const auto& v : subviews_)
        if (v->superview_ == this) v->superview_ = nullptr;
}

UIView* UIView::initWithFrame(CGRect frame) {
    NSObject::init();
    bounds_ = frame;
    return this;
}

void UIView::addSubview(UIView* view) {
    if (!view || view->superview_ == this) return;
    Ref<UIView> keep(view);
    if (view->superview_) view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(keep);
}

void UIView::removeFromSuperview() {
    UIView* parent = superview_;
    if (!parent) return;
    // Erasing the parent's reference could otherwise destroy this view before the method ends.
    Ref<UIView> keep(refCount() > 0 ? this : nullptr);
    superview_ = nullptr;
    std::erase_if(parent->subviews_, [this](const Ref<UIView>& v) { return v.get() == this; });
}

UIWindow* UIWindow::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    host::current().draw->setLogicalSize(frame.size.width, frame.size.height);
    return this;
}
