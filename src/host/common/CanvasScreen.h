// The game's screen in a window or a browser canvas: the canvas the
// drawable's shape gives, unless the run fixes one or the game asked for one,
// and where that canvas is shown in the drawable.
#pragma once

#include <functional>
#include <vector>

#include "host/DrawWorld.h"
#include "host/Host.h"
#include "host/common/CanvasFit.h"

namespace host {

class CanvasScreen : public Screen {
public:
    // live: the canvas for the drawable as it is now. fixedW/H: the run's
    // screen in pixels (0: the live canvas's).
    CanvasScreen(std::function<CanvasSize()> live, int fixedW, int fixedH)
        : live_(std::move(live)), fixedW_(fixedW), fixedH_(fixedH) {}

    int width() const override;
    int height() const override;
    // No notch: the canvas is the whole "display".
    std::vector<Resolution> resolutions() const override { return {{width(), height()}}; }
    SafeArea safeArea() const override { return {0, 0, float(width()), float(height())}; }
    // The window stays as it is: the full-screen flag is the phone's.
    void setResolution(int w, int h, bool) override;
    bool hasCanvasScaler() const override { return true; }
    Vec2 referenceResolution() const override { return reference_; }
    void setReferenceResolution(Vec2 size) override { reference_ = size; }

    // Where the canvas is shown in a drawable of dw × dh: the logical
    // screen's shape decides once the game set it, before that the canvas's.
    Presentation presentation(int dw, int dh, const DrawWorld* world, ScaleMode mode, int maxSide) const;

private:
    std::function<CanvasSize()> live_;
    int fixedW_, fixedH_;
    int requestedW_ = 0, requestedH_ = 0;
    Vec2 reference_{360, 640};
};

}  // namespace host
