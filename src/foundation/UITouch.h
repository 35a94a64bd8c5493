#pragma once

#include "foundation/CGGeometry.h"
#include "foundation/NSObject.h"
#include "host/Host.h"

// One finger for one frame, copied from the host's touch record.
class UITouch : public NSObject {
public:
    host::Touch touch_;
    int view = 0;

    static Ref<UITouch> withHostTouch(const host::Touch& t) {
        auto u = makeRef<UITouch>();
        u->touch_ = t;
        return u;
    }
    // Pixels from the bottom-left corner; the argument is ignored.
    CGPoint locationInView(const void* = nullptr) const { return {touch_.x, touch_.y}; }
    int tapCount() const { return touch_.tapCount; }
    void forceIncrementTapCount(int count) { touch_.tapCount += count; }
    int fingerId() const { return touch_.fingerId; }
    host::TouchPhase phase() const { return touch_.phase; }
};
