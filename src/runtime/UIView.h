// Thin view shims the director attaches to. A view's subviews are owned by it
// (as host objects own their children); superview is a back reference.
#pragma once

#include <vector>

#include "foundation/CGGeometry.h"
#include "foundation/NSObject.h"

// Events are always passed as null; the field is never read.
class UIEvent : public NSObject {
public:
    int dummy = 0;
};

class UIView : public NSObject {
public:
    static Ref<UIView> alloc() { return makeRef<UIView>(); }
    ~UIView() override;

    // Virtual operations, in slot order.
    // Stores the frame as bounds; returns the view.
    virtual UIView* initWithFrame(CGRect frame);
    virtual CGRect bounds() const { return bounds_; }
    virtual void setBounds(CGRect rect) { bounds_ = rect; }

    bool isUserInteractionEnabled() const { return isUserInteractionEnabled_; }
    void setIsUserInteractionEnabled(bool v) { isUserInteractionEnabled_ = v; }
    bool isMultipleTouchEnabled() const { return isMultipleTouchEnabled_; }
    void setIsMultipleTouchEnabled(bool v) { isMultipleTouchEnabled_ = v; }

    // Makes view a child of this view unless it already is one (moving it from
    // any other parent).
    void addSubview(UIView* view);
    // The parent view, or null.
    UIView* superview() const { return superview_; }
    // Leaves the parent (the parent drops its reference).
    virtual void removeFromSuperview();
    const std::vector<Ref<UIView>>& subviews() const { return subviews_; }

    CGRect bounds_;
    bool isUserInteractionEnabled_ = false;
    bool isMultipleTouchEnabled_ = false;

private:
    UIView* superview_ = nullptr;
    std::vector<Ref<UIView>> subviews_;
};

class UIWindow : public UIView {
public:
    static Ref<UIWindow> alloc() { return makeRef<UIWindow>(); }
    // Also sets the host draw world's logical size to the frame's size: the draw
    // objects are placed in window space (logical units, origin bottom-left).
    UIWindow* initWithFrame(CGRect frame) override;
    void makeKeyAndVisible() {}
};
