// Where the game's portrait picture goes inside a window or a browser canvas,
// and how it is scaled there. Pure arithmetic, shared by the backends.
#pragma once

namespace host {

// A rectangle in drawable pixels, y from the bottom (as GL has it).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// How the logical screen is scaled up to the window.
enum class ScaleMode {
    Sharp,    // whole-multiple nearest, then one smooth step to fill the canvas
    Integer,  // the largest whole multiple that fits, black borders around it
};

// The game's own shape, 9:16, and the tallest shape a window may use whole
// (a phone's screen goes to about 9:21; taller than that is no phone).
constexpr double kGameAspect = 9.0 / 16.0;
constexpr double kTallestAspect = 9.0 / 21.0;

struct CanvasSize {
    int w = 0, h = 0;
};

// The canvas the game's screen is worked out from, for a drawable of w × h:
// portrait whatever the window. A window wider than 9:16 gives the largest
// 9:16 rectangle; a taller one is used whole, as a phone's screen would be,
// down to 9:21.
CanvasSize startCanvas(int drawableW, int drawableH);

// The screen a window reports to the game for a start canvas of w × h: the
// game rounds its screen down to multiples of 16 and picks its layout from the
// shape that leaves, so a window reports a rectangle that is already made of
// multiples of 16 and has the shape nearest to the canvas's (the largest such,
// within the canvas). A 9:16 window then keeps the 9:16 layout (540 × 960
// would round to 528 × 960, a taller shape) and its even texels.
CanvasSize roundedCanvas(CanvasSize canvas);

// The largest rectangle of aspect aspectW : aspectH centred in the drawable.
PixelRect fitAspect(int drawableW, int drawableH, double aspectW, double aspectH);

struct Presentation {
    PixelRect canvas;  // where the picture lands in the drawable
    int factor = 1;    // the whole multiple the logical screen is drawn at
};

// Where the logical screen (logicalW × logicalH units) is shown in the
// drawable and at which whole multiple it is drawn first. Sharp fills the
// fitted canvas from the next whole multiple up (one for a canvas of a pixel a
// point or less: a smooth step down keeps every texel row even, and a larger
// picture would only cost fill); Integer shows the largest whole multiple that
// fits, or falls back to Sharp in a window smaller than the logical screen.
// maxSide caps the off-screen picture's sides (the GPU's largest texture).
Presentation present(int drawableW, int drawableH, float logicalW, float logicalH, ScaleMode mode,
                     int maxSide);

// A drawable point (y down, fractional pixels) as a fraction of the canvas
// (0..1 each way, y up). False when the point is outside the canvas.
bool canvasFraction(const PixelRect& canvas, int drawableH, float px, float pyDown, float& fx, float& fy);

}  // namespace host
