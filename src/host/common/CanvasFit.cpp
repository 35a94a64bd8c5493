/*
 * Turns a drawable's size into a portrait canvas, a screen size in steps of 16, a place to show
 * the picture and a pointer position within it. fitAspect does the centring for both startCanvas
 * and present, and the rectangle present returns is the kind canvasFraction expects. The functions
 * keep no state, and a drawable without area gives an empty result.
 */
#include "host/common/CanvasFit.h"

#include <algorithm>
#include <cmath>

namespace host {

CanvasSize startCanvas(int drawableW, int drawableH) {
    if (drawableW <= 0 || drawableH <= 0) return {};
    double aspect = double(drawableW) / double(drawableH);
    if (aspect >= kTallestAspect && aspect <= kGameAspect) return {drawableW, drawableH};
    // Only the shape is passed on, as width over a height of 1. A 1920 × 1080 window is too wide,
    // so it gives s = 1080 and a canvas of 608 × 1080 (607.5 rounded).
    PixelRect r = fitAspect(drawableW, drawableH, aspect > kGameAspect ? kGameAspect : kTallestAspect, 1.0);
    return {r.w, r.h};
}

CanvasSize roundedCanvas(CanvasSize c) {
    constexpr int kStep = 16;
    if (c.w < kStep || c.h < kStep) return c;
    const double aspect = double(c.w) / double(c.h);
    CanvasSize best{c.w / kStep * kStep, c.h / kStep * kStep};
    double bestError = std::fabs(double(best.w) / double(best.h) - aspect);
    // Starts from both sides rounded down and walks to lower heights until a shape matches. For
    // 540 × 960 the start is 528 × 960 (0.55 against 0.5625), and the walk ends at 432 × 768,
    // which is exact.
    for (int h = c.h / kStep * kStep; h >= kStep && bestError > 1e-9; h -= kStep) {
        // The two widths in steps of 16 either side of the shape, both within the canvas.
        const int lo = int(std::floor(aspect * h / kStep)) * kStep;
        for (int w : {lo, lo + kStep}) {
            if (w < kStep || w > c.w) continue;
            const double e = std::fabs(double(w) / double(h) - aspect);
            // Only a real improvement replaces the best, so on a tie the larger size, met first,
            // stays.
            if (e < bestError - 1e-12) {
                best = {w, h};
                bestError = e;
            }
        }
    }
    return best;
}

PixelRect fitAspect(int drawableW, int drawableH, double aspectW, double aspectH) {
    PixelRect r;
    if (drawableW <= 0 || drawableH <= 0) return r;
    // Written as negations so that NaN is caught too; such a shape fills the drawable.
    if (!(aspectW > 0) || !(aspectH > 0)) return {0, 0, drawableW, drawableH};
    double s = std::min(double(drawableW) / aspectW, double(drawableH) / aspectH);
    r.w = std::clamp(int(std::lround(aspectW * s)), 1, drawableW);
    r.h = std::clamp(int(std::lround(aspectH * s)), 1, drawableH);
    r.x = (drawableW - r.w) / 2;
    r.y = (drawableH - r.h) / 2;
    return r;
}

Presentation present(int drawableW, int drawableH, float logicalW, float logicalH, ScaleMode mode,
                     int maxSide) {
    Presentation p;
    if (drawableW <= 0 || drawableH <= 0) return p;
    if (!(logicalW >= 1) || !(logicalH >= 1)) {
        p.canvas = {0, 0, drawableW, drawableH};
        return p;
    }
    double lw = logicalW, lh = logicalH;
    // The largest multiple whose longer side stays within maxSide, but at least 1: a 360 × 640
    // screen with 4096 gives 6.
    int capped = std::max(1, int(double(std::max(maxSide, 1)) / std::max(lw, lh)));
    if (mode == ScaleMode::Integer) {
        int m = int(std::floor(std::min(drawableW / lw, drawableH / lh)));
        if (m >= 1) {
            int w = int(std::lround(lw * m)), h = int(std::lround(lh * m));
            p.canvas = {(drawableW - w) / 2, (drawableH - h) / 2, w, h};
            // The cap limits only the multiple drawn at; the canvas keeps its full size of m.
            p.factor = std::min(m, capped);
            return p;
        }
    }
    p.canvas = fitAspect(drawableW, drawableH, lw, lh);
    // A hair of tolerance so a canvas that is a whole multiple up to rounding
    // is drawn at that multiple and copied one to one.
    double scale = double(p.canvas.h) / lh;
    p.factor = std::clamp(int(std::ceil(scale - 1e-3)), 1, capped);
    return p;
}

bool canvasFraction(const PixelRect& canvas, int drawableH, float px, float pyDown, float& fx, float& fy) {
    if (canvas.w <= 0 || canvas.h <= 0) return false;
    // The rectangle counts y from the bottom and the pointer from the top. With a drawable 1000
    // high, y = 100 and h = 800, top is 100, and a pointer there gives fy = 1.
    float top = float(drawableH - canvas.y - canvas.h);  // the canvas's top edge, y down
    fx = (px - float(canvas.x)) / float(canvas.w);
    fy = 1.0f - (pyDown - top) / float(canvas.h);
    // Outside the canvas fx and fy are still written, beyond 0..1; only an empty canvas leaves
    // them untouched.
    return fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1;
}

}  // namespace host
