// Where the portrait canvas goes in a window of any shape and at which whole
// multiple the logical screen is drawn.
#include <gtest/gtest.h>

#include "host/common/CanvasFit.h"

namespace {

using host::PixelRect;
using host::ScaleMode;

void expectRect(const PixelRect& got, const PixelRect& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
}

TEST(CanvasFit, TheStartCanvasIsPortraitWhateverTheWindow) {
    struct Case {
        int w, h, cw, ch;
    };
    const Case cases[] = {
        {540, 960, 540, 960},     // the game's own 9:16
        {1280, 720, 405, 720},    // landscape: the tallest 9:16 strip
        {1920, 1080, 608, 1080},  // 607.5 rounds to the nearer pixel
        {1280, 1024, 576, 1024},
        {540, 1170, 540, 1170},  // a 9:19.5 phone shape is used whole
        {300, 1000, 300, 700},   // taller than 9:21 is no phone: bars above and below
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        host::CanvasSize s = host::startCanvas(c.w, c.h);
        EXPECT_EQ(s.w, c.cw);
        EXPECT_EQ(s.h, c.ch);
    }
}

TEST(CanvasFit, AWindowReportsMultiplesOf16OfItsOwnShape) {
    // The game rounds its screen down to multiples of 16 and picks its layout
    // from the shape left: the canvas is rounded first, keeping its shape.
    struct Case {
        int w, h, rw, rh;
    };
    const Case cases[] = {
        {540, 960, 432, 768},    // 9:16 stays 9:16 (540 alone would round to 528, a taller shape)
        {405, 720, 288, 512},    // the strip of a 1280 × 720 window
        {540, 1170, 480, 1040},  // 9:19.5
        {540, 1260, 528, 1232},  // 9:21
        {720, 1600, 720, 1600},  // 9:20, already multiples of 16
        {576, 1024, 576, 1024},
        {10, 20, 10, 20},  // too small to round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        host::CanvasSize r = host::roundedCanvas({c.w, c.h});
        EXPECT_EQ(r.w, c.rw);
        EXPECT_EQ(r.h, c.rh);
        if (c.w >= 16 && c.h >= 16) {
            EXPECT_EQ(r.w % 16, 0);
            EXPECT_EQ(r.h % 16, 0);
        }
        EXPECT_LE(r.w, c.w);
        EXPECT_LE(r.h, c.h);
    }
}

TEST(CanvasFit, FitsTheAspectCentred) {
    struct Case {
        int dw, dh, aw, ah;
        PixelRect want;
    };
    const Case cases[] = {
        {540, 960, 540, 960, {0, 0, 540, 960}},
        {1080, 960, 540, 960, {270, 0, 540, 960}},  // wide window: bars left and right
        {540, 1920, 540, 960, {0, 480, 540, 960}},  // tall window: bars above and below
        {540, 960, 528, 960, {6, 0, 528, 960}},
        {1920, 1080, 360, 640, {656, 0, 608, 1080}},
        {500, 500, 0, 0, {0, 0, 500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dw << "x" << c.dh << " aspect " << c.aw << ":" << c.ah);
        expectRect(host::fitAspect(c.dw, c.dh, c.aw, c.ah), c.want);
    }
}

TEST(CanvasFit, SharpDrawsAtTheNextWholeMultipleIntegerAtTheLargestThatFits) {
    struct Case {
        ScaleMode mode;
        int dw, dh;
        float lw, lh;
        int maxSide;
        PixelRect canvas;
        int factor;
    };
    const Case cases[] = {
        {ScaleMode::Sharp, 1280, 1024, 360, 640, 8192, {352, 0, 576, 1024}, 2},  // 1.6: drawn at 2, stepped
                                                                                 // down
        {ScaleMode::Sharp, 720, 1280, 360, 640, 8192, {0, 0, 720, 1280}, 2},  // exactly 2: copied one to one
        {ScaleMode::Sharp, 540, 960, 456, 830, 8192, {6, 0, 527, 960}, 2},
        {ScaleMode::Sharp, 4000, 8000, 360, 640, 2048, {0, 444, 4000, 7111}, 3},  // the GPU's limit
        // A pixel a point or less: one (a larger picture would only cost fill).
        {ScaleMode::Sharp, 360, 640, 360, 640, 8192, {0, 0, 360, 640}, 1},
        {ScaleMode::Sharp, 400, 720, 410, 738, 8192, {0, 0, 400, 720}, 1},
        {ScaleMode::Sharp, 180, 320, 360, 640, 8192, {0, 0, 180, 320}, 1},
        {ScaleMode::Sharp, 361, 642, 360, 640, 8192, {0, 0, 361, 642}, 2},  // just over one
        {ScaleMode::Integer, 1280, 1024, 360, 640, 8192, {460, 192, 360, 640}, 1},
        {ScaleMode::Integer, 1920, 1080, 360, 640, 8192, {780, 220, 360, 640}, 1},
        {ScaleMode::Integer, 1600, 2600, 360, 640, 8192, {80, 20, 1440, 2560}, 4},
        {ScaleMode::Integer, 180, 320, 360, 640, 8192, {0, 0, 180, 320}, 1},  // too small: filled as sharp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode == ScaleMode::Sharp ? "sharp " : "integer ") << c.dw << "x"
                                        << c.dh << " logical " << c.lw << "x" << c.lh);
        host::Presentation p = host::present(c.dw, c.dh, c.lw, c.lh, c.mode, c.maxSide);
        expectRect(p.canvas, c.canvas);
        EXPECT_EQ(p.factor, c.factor);
    }
}

TEST(CanvasFit, PointsOnTheBarsAreOffTheCanvas) {
    const PixelRect canvas{270, 0, 540, 960};  // a 1080 × 960 drawable
    struct Case {
        float x, yDown;
        bool inside;
        float fx, fy;
    };
    const Case cases[] = {
        {540, 480, true, 0.5f, 0.5f},  {270, 960, true, 0, 0},  {810, 0, true, 1, 1},
        {540, 240, true, 0.5f, 0.75f}, {269, 480, false, 0, 0}, {811, 480, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.yDown);
        float fx = -1, fy = -1;
        EXPECT_EQ(host::canvasFraction(canvas, 960, c.x, c.yDown, fx, fy), c.inside);
        if (c.inside) {
            EXPECT_FLOAT_EQ(fx, c.fx);
            EXPECT_FLOAT_EQ(fy, c.fy);
        }
    }
    // Above a canvas with bars above and below.
    float fx, fy;
    EXPECT_FALSE(host::canvasFraction({0, 480, 540, 960}, 1920, 270, 479, fx, fy));
    EXPECT_TRUE(host::canvasFraction({0, 480, 540, 960}, 1920, 270, 480, fx, fy));
}

}  // namespace
