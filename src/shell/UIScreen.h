// The logical screen worked out from the host's pixel size and canvas scaler.
#pragma once

#include "foundation/CGGeometry.h"
#include "foundation/NSObject.h"

class UIScreen : public NSObject {
public:
    // A fresh screen from the host's metrics on every call.
    static Ref<UIScreen> mainScreen();

    const CGRect& bounds() const { return bounds_; }
    float topSafeArea() const { return topSafeArea_; }
    float bottomSafeArea() const { return bottomSafeArea_; }
    // The tablet-shaped branch was taken (the caller records it in the game state).
    bool isiPadSize() const { return isiPadSize_; }

    CGRect bounds_;
    float topSafeArea_ = 0;
    float bottomSafeArea_ = 0;
    bool isiPadSize_ = false;
};
