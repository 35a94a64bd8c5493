/*
 * Settles the screen's size, where the game's request beats the run's fixed size and that beats
 * the live canvas, and hands a shape to present() to be placed.
 */
#include "host/common/CanvasScreen.h"

namespace host {

int CanvasScreen::width() const { return requestedW_ > 0 ? requestedW_ : fixedW_ > 0 ? fixedW_ : live_().w; }
int CanvasScreen::height() const { return requestedH_ > 0 ? requestedH_ : fixedH_ > 0 ? fixedH_ : live_().h; }

void CanvasScreen::setResolution(int w, int h, bool) {
    // A size that is not positive is ignored, and an earlier request stays in force.
    if (w <= 0 || h <= 0) return;
    requestedW_ = w;
    requestedH_ = h;
}

Presentation CanvasScreen::presentation(int dw, int dh, const DrawWorld* world, ScaleMode mode,
                                        int maxSide) const {
    float lw = world ? world->logicalWidth() : 0, lh = world ? world->logicalHeight() : 0;
    // If either logical side is unusable both are replaced, so the shape never mixes two sources.
    if (!(lw > 0) || !(lh > 0)) {
        lw = float(width());
        lh = float(height());
    }
    return present(dw, dh, lw, lh, mode, maxSide);
}

}  // namespace host
