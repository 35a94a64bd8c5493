// Draws through a real window and GL context and reads the pixels back. Runs
// only with a display (xvfb-run gives one); skips itself otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DesktopWindowFixture.h"
#include "host/common/FileAssets.h"
#include "host/common/PixelFont.h"
#include "host/common/gl/GlRenderer.h"
#include "host/desktop/DesktopHost.h"

namespace fs = std::filesystem;
using host::Color;
using host::DrawKind;
using host::DrawObject;

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const {
        return std::abs(r - o.r) <= 2 && std::abs(g - o.g) <= 2 && std::abs(b - o.b) <= 2;
    }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

class DesktopWindow : public test_support::DesktopWindowFixture {
protected:
    void SetUp() override {
        DesktopWindowFixture::SetUp();
        if (!IsSkipped()) openWindow("jv-desktop", 480);  // wider than the canvas: bars left and right
    }

    DrawObject* rect(const char* name, float x0, float y0, float x1, float y1, Color c, int queue) {
        DrawObject* o = h->draw().create(name, DrawKind::Mesh);
        // The bridge's one-quad layout: corners tl, tr, bl, br and the outline (0, 1, 3, 2).
        o->mesh.positions = {{x0, y1, 0}, {x1, y1, 0}, {x0, y0, 0}, {x1, y0, 0}};
        o->mesh.uvs = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        o->mesh.indices = {0, 1, 3, 2};
        o->mesh.topology = host::Topology::Quads;
        o->material.color = c;
        o->setOrder(queue);
        return o;
    }

    void grab() {
        ASSERT_TRUE(h->readPixels(w, hgt, px));
        box = host::fitAspect(w, hgt, 360, 640);
    }
    // The colour at a logical point (y up), through the letterbox.
    Rgb at(float lx, float ly) const {
        int x = box.x + static_cast<int>(lx * float(box.w) / 360.0f);
        int yUp = box.y + static_cast<int>(ly * float(box.h) / 640.0f);
        return rawAt(x, hgt - 1 - yUp);
    }
    Rgb rawAt(int x, int yDown) const {
        size_t i = (static_cast<size_t>(yDown) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }

    int w = 0, hgt = 0;
    std::vector<uint8_t> px;
    host::PixelRect box;
};

// A sprite sheet's mesh (the quad index pattern, byte colours) draws through
// the static index list: more quads than one 16-bit list reaches go in two
// pieces, a tinted material still multiplies, and the pixels are those of the
// same triangles drawn from their own index list.
TEST_F(DesktopWindow, SheetMeshesDrawThroughTheStaticIndexListInPieces) {
    auto sheet = [&](const char* name, int quads, int queue) {
        DrawObject* o = h->draw().create(name, DrawKind::Mesh);
        host::Mesh& m = o->mesh;
        for (int q = 0; q < quads; ++q) {
            // Off screen but for the last two quads: two squares side by side.
            const float x0 = q >= quads - 2 ? 40.0f + 100.0f * float(q - (quads - 2)) : -50.0f, y0 = 300;
            const float x1 = x0 + 80, y1 = y0 + 80;
            m.positions.insert(m.positions.end(), {{x0, y1, 0}, {x1, y1, 0}, {x0, y0, 0}, {x1, y0, 0}});
            m.uvs.insert(m.uvs.end(), 4, host::Vec2{});
            const host::ColorB c =
                q == quads - 1 ? host::ColorB{0, 0, 255, 255} : host::ColorB{255, 0, 0, 255};
            m.colorBytes.insert(m.colorBytes.end(), 4, c);
            const uint32_t b = uint32_t(q) * 4;
            m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b + 3, b + 2, b + 1});
        }
        m.quadPattern = true;
        o->setOrder(queue);
        return o;
    };
    sheet("big", 16383 + 5, 3000);
    DrawObject* tinted = sheet("tinted", 2, 3001);
    for (auto& p : tinted->mesh.positions) p.y -= 200;
    tinted->material.color = {1, 1, 1, 0.5f};  // half over black

    ASSERT_TRUE(h->runFrame());
    grab();
    EXPECT_EQ(at(80, 340), Rgb({255, 0, 0}));   // in the second piece
    EXPECT_EQ(at(180, 340), Rgb({0, 0, 255}));  // the very last quad
    EXPECT_EQ(at(250, 340), Rgb({0, 0, 0}));
    EXPECT_EQ(at(80, 140), Rgb({128, 0, 0}));
    EXPECT_EQ(at(180, 140), Rgb({0, 0, 128}));
    // Same texture and blend: one batch of 16,390 quads, drawn in two pieces.
    EXPECT_EQ(h->drawCalls(), 2);
    EXPECT_EQ(h->uploadBytes(), size_t(16383 + 5 + 2) * 4 * 20);
}

// Packed sheet quads: at the screen's own frame they are streamed straight
// from the mesh, after the frame's other vertices, and still draw in queue
// order between the objects around them; a placement or a tint goes through
// the renderer's own buffer; another index list draws its triangles.
TEST_F(DesktopWindow, PackedSheetQuadsDrawInOrderPlacedAndTinted) {
    auto packed = [&](const char* name, float x0, float y0, host::ColorB c, int queue) {
        DrawObject* o = h->draw().create(name, DrawKind::Mesh);
        const float x1 = x0 + 60, y1 = y0 + 60;
        o->mesh.quads = {{x0, y1, 0, 0, c}, {x1, y1, 0, 0, c}, {x0, y0, 0, 0, c}, {x1, y0, 0, 0, c}};
        o->mesh.indices = {0, 1, 2, 3, 2, 1};
        o->mesh.quadPattern = true;
        o->setOrder(queue);
        return o;
    };
    rect("under", 0, 500, 360, 600, {0, 1, 0, 1}, 2999);
    packed("asIs", 20, 520, {255, 0, 0, 255}, 3000);
    rect("over", 50, 500, 360, 600, {0, 0, 1, 1}, 3001);  // covers the right part of asIs
    DrawObject* moved = packed("moved", 20, 300, {255, 0, 0, 255}, 3002);
    moved->placement.tx = 200;
    moved->material.color = {1, 1, 1, 0.5f};  // half over black
    DrawObject* other = packed("other", 20, 100, {0, 255, 0, 255}, 3003);
    other->mesh.quadPattern = false;
    other->mesh.indices = {0, 1, 2, 9, 9, 9};  // one triangle, then one out of range

    ASSERT_TRUE(h->runFrame());
    grab();
    EXPECT_EQ(at(30, 550), Rgb({255, 0, 0}));  // the sheet over the green beneath
    EXPECT_EQ(at(70, 550), Rgb({0, 0, 255}));  // the later rectangle over the sheet
    EXPECT_EQ(at(10, 550), Rgb({0, 255, 0}));
    EXPECT_EQ(at(30, 330), Rgb({0, 0, 0}));     // moved away
    EXPECT_EQ(at(230, 330), Rgb({128, 0, 0}));  // and tinted
    EXPECT_EQ(at(25, 155), Rgb({0, 255, 0}));   // the triangle next to tl
    EXPECT_EQ(at(75, 105), Rgb({0, 0, 0}));     // the other half not drawn
    // 4 + 4 + 3 streamed vertices and the two rectangles' six each.
    EXPECT_EQ(h->uploadBytes(), size_t(4 + 4 + 3 + 12) * 20);
}

TEST_F(DesktopWindow, DrawsInQueueOrderWithTexturesBlendingAndText) {
    const Rgb black{0, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    // 2 × 2 image, rows top to bottom: red green / blue white.
    auto img = std::make_shared<host::MemoryImage>(
        "checker", 2, 2,
        std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    DrawObject* tex = rect("tex", 0, 0, 200, 200, {1, 1, 1, 1}, 3000);
    tex->material.texture = img;
    DrawObject* add = rect("add", 0, 100, 100, 300, {0, 0, 1, 1}, 3001);
    add->material.blendSrc = 1;  // ONE, ONE: adds
    add->material.blendDst = 1;
    DrawObject* high1 = rect("high1", 250, 0, 350, 100, {0, 1, 0, 1}, 3000);
    rect("high2", 300, 0, 350, 100, {0, 0, 1, 1}, 3000);
    rect("low", 250, 0, 350, 100, {1, 0, 0, 1}, 2999);
    DrawObject* tint = h->draw().create("tint", DrawKind::Mesh);
    tint->mesh.positions = {{250, 200, 0}, {350, 200, 0}, {250, 300, 0}, {350, 300, 0}};
    tint->mesh.colors.assign(4, Color{1, 0.5f, 0, 1});
    tint->mesh.indices = {0, 1, 2, 2, 1, 3};
    tint->material.color = {1, 1, 1, 0.5f};  // half over black
    DrawObject* hidden = rect("hidden", 0, 560, 360, 640, {1, 0, 0, 1}, 3005);
    hidden->active = false;
    DrawObject* text = h->draw().create("text", DrawKind::Text);
    text->text.text = "HI";
    text->text.fontSize = 32;
    text->text.alignment = 4;
    text->placement.tx = 180;
    text->placement.ty = 500;
    text->material.color = {1, 1, 0, 1};
    text->setOrder(3002);
    high1->setOrder(3000);  // updated last among the ties: drawn over high2

    ASSERT_TRUE(h->runFrame());
    grab();
    EXPECT_EQ(at(50, 150), Rgb({255, 0, 255}));  // red texel + blue added
    EXPECT_EQ(at(150, 150), green);              // the image's top row is at the top
    EXPECT_EQ(at(50, 50), blue);
    EXPECT_EQ(at(150, 50), white);
    EXPECT_EQ(at(50, 250), blue);   // added onto black
    EXPECT_EQ(at(275, 50), green);  // the low queue is covered
    EXPECT_EQ(at(325, 50), green);  // the later-updated tie wins
    EXPECT_EQ(at(300, 250), Rgb({128, 64, 0}));
    EXPECT_EQ(at(180, 600), black);               // inactive
    EXPECT_EQ(rawAt(box.x / 2, hgt / 2), black);  // the bars
    EXPECT_EQ(rawAt(box.x + box.w + box.x / 2, hgt / 2), black);

    // Consecutive objects with the same texture and blend share a draw call:
    // low | tex | high2 tint high1 | add | text.
    EXPECT_EQ(h->drawCalls(), 5);

    if (!host::PixelFont::findSystemFont().empty()) {
        // "HI" at size 32 is 32 × 32 units centred on (180, 500).
        int inside = 0, outside = 0;
        for (int y = 460; y < 540; ++y)
            for (int x = 140; x < 220; ++x) {
                bool yellow = at(float(x) + 0.5f, float(y) + 0.5f) == Rgb({255, 255, 0});
                bool in = x >= 164 && x < 196 && y >= 484 && y < 516;
                (in ? inside : outside) += yellow;
            }
        EXPECT_GT(inside, 40);
        EXPECT_EQ(outside, 0);
    }

    std::string png = dir + "/shot.png";
    ASSERT_TRUE(h->screenshot(png));
    std::ifstream in(png, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    int pw = 0, ph = 0;
    std::vector<uint8_t> decoded;
    std::string err;
    ASSERT_TRUE(host::decodePng(bytes.str(), pw, ph, decoded, err)) << err;
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, hgt);
    EXPECT_EQ(decoded, px);
    if (const char* keep = std::getenv("JOVARIN_KEEP_SCREENSHOT"))
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
}

TEST_F(DesktopWindow, TheMouseIsFingerZeroInCanvasPixelsFromTheBottom) {
    std::vector<host::Touch> seen;
    h->host().frames->add([&] {
        for (const auto& t : h->host().touches->touches()) seen.push_back(t);
    });
    int ww = 0, wh = 0;
    h->windowSize(ww, wh);
    host::PixelRect b = host::fitAspect(ww, wh, 360, 640);  // in window units
    auto press = [&](bool down, float cx, float cy) {
        h->simulateMouse(down, float(b.x) + cx * float(b.w) / 360.0f,
                         float(wh - b.y) - cy * float(b.h) / 640.0f);
    };
    press(true, 100, 200);
    press(false, 100, 200);
    ASSERT_TRUE(h->runFrame());
    ASSERT_TRUE(h->runFrame());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].fingerId, 0);
    EXPECT_EQ(seen[0].phase, host::TouchPhase::Began);
    EXPECT_NEAR(seen[0].x, 100, 1.5);
    EXPECT_NEAR(seen[0].y, 200, 1.5);
    EXPECT_EQ(seen[1].phase, host::TouchPhase::Ended);
    EXPECT_EQ(h->host().screen->width(), 360);
    EXPECT_EQ(h->host().screen->height(), 640);

    bool quitting = false;
    h->host().events->onQuitting([&] { quitting = true; });
    h->requestQuit();
    EXPECT_FALSE(h->runFrame());
    EXPECT_TRUE(quitting);
    EXPECT_FALSE(h->runFrame());
}

TEST_F(DesktopWindow, MTurnsAllSoundOffAndTheSettingIsKept) {
    EXPECT_FALSE(h->soundOff());
    h->simulateKey("M");
    ASSERT_TRUE(h->runFrame());
    EXPECT_TRUE(h->soundOff());
    EXPECT_EQ(h->host().store->getInt(host::DesktopHost::kMutedKey, 0), 1);
    // The next run starts silent; M gives the sound back.
    test_support::pinLoadedLibraries();
    h.reset();
    openWindow("jv-desktop", 480);
    EXPECT_TRUE(h->soundOff());
    h->simulateKey("M");
    ASSERT_TRUE(h->runFrame());
    EXPECT_FALSE(h->soundOff());
    EXPECT_EQ(h->host().store->getInt(host::DesktopHost::kMutedKey, 1), 0);
}

// One logical column of rows alternating white and black, like the scan-line
// overlay, over the whole 360 × 640 screen.
class DesktopWindowScaling : public test_support::DesktopWindowFixture {
protected:
    // The shown column through the canvas's middle, top to bottom, as
    // whiteness 0..1.
    std::vector<float> stripesColumn(int width, int height, host::ScaleMode mode, bool offscreen) {
        openWindow("jv-scaling", width, height, mode);
        std::vector<uint8_t> rows;
        for (int y = 0; y < 640; ++y)
            for (int c = 0; c < 4; ++c) rows.push_back(c == 3 || y % 2 == 0 ? 255 : 0);
        DrawObject* o = h->draw().create("stripes", DrawKind::Mesh);
        o->mesh.positions = {{0, 640, 0}, {360, 640, 0}, {0, 0, 0}, {360, 0, 0}};
        o->mesh.uvs = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        o->mesh.indices = {0, 1, 3, 2};
        o->mesh.topology = host::Topology::Quads;
        o->material.texture = std::make_shared<host::MemoryImage>("stripes", 1, 640, rows);
        o->setOrder(3000);
        EXPECT_TRUE(h->runFrame());
        EXPECT_EQ(h->drewOffscreen(), offscreen);
        int w, hh;
        std::vector<uint8_t> px;
        EXPECT_TRUE(h->readPixels(w, hh, px));
        canvas = h->presentation().canvas;
        std::vector<float> col;
        int x = canvas.x + canvas.w / 2;
        for (int y = hh - canvas.y - canvas.h; y < hh - canvas.y; ++y)
            col.push_back(float(px[(size_t(y) * size_t(w) + size_t(x)) * 4]) / 255.0f);
        // Everything beside the canvas is black.
        if (canvas.x > 0) {
            for (int y = 0; y < hh; y += 7)
                EXPECT_EQ(px[size_t(y) * size_t(w) * 4], 0) << "left bar, row " << y;
        }
        return col;
    }
    // The whiteness each white logical row gets, the rows at the edges left out:
    // the sums between runs of pure black.
    static std::vector<float> whiteShares(const std::vector<float>& col) {
        std::vector<float> out;
        float acc = 0;
        for (float v : col) {
            if (v < 0.02f) {
                if (acc > 0) out.push_back(acc);
                acc = 0;
            } else {
                acc += v;
            }
        }
        if (out.size() > 2) out = std::vector<float>(out.begin() + 1, out.end() - 1);
        return out;
    }
    host::PixelRect canvas;
};

TEST_F(DesktopWindowScaling, AWholeMultipleIsCopiedPixelForPixel) {
    // Drawn straight into the window: no off-screen picture to fill and copy.
    struct Case {
        int w, h;
        host::ScaleMode mode;
        host::PixelRect canvas;
        size_t factor;
    };
    for (const Case& c : {Case{720, 1280, host::ScaleMode::Sharp, {0, 0, 720, 1280}, 2},
                          Case{800, 1400, host::ScaleMode::Integer, {40, 60, 720, 1280}, 2},
                          Case{360, 640, host::ScaleMode::Sharp, {0, 0, 360, 640}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        std::vector<float> col = stripesColumn(c.w, c.h, c.mode, false);
        EXPECT_EQ(canvas.x, c.canvas.x);
        EXPECT_EQ(canvas.y, c.canvas.y);
        EXPECT_EQ(canvas.w, c.canvas.w);
        ASSERT_EQ(canvas.h, c.canvas.h);
        for (size_t i = 0; i < col.size(); ++i) {
            float want = (i / c.factor) % 2 == 0 ? 1.0f : 0.0f;  // each logical row `factor` pixel rows
            ASSERT_NEAR(col[i], want, 0.01) << "row " << i;
        }
        test_support::pinLoadedLibraries();
        h.reset();
    }
}

TEST_F(DesktopWindowScaling, BetweenWholeMultiplesEveryRowKeepsAnEvenShare) {
    // 2.11 pixel rows a logical row: nearest sampling alone gives rows of 2 and
    // 3 pixels; the off-screen picture at 3 and one smooth step give each row
    // its 2.11.
    std::vector<float> col = stripesColumn(760, 1400, host::ScaleMode::Sharp, true);
    ASSERT_EQ(canvas.w, 760);
    float s = float(canvas.h) / 640.0f;
    std::vector<float> shares = whiteShares(col);
    ASSERT_GT(shares.size(), 300u);
    float worst = 0;
    for (float v : shares) worst = std::max(worst, std::fabs(v - s));
    EXPECT_LT(worst, 0.35f) << "a white row's share is off by " << worst << " at scale " << s;
    // Crisp still: one blended pixel row at most between two logical rows.
    int run = 0, longest = 0;
    for (float v : col) {
        run = v > 0.02f && v < 0.98f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 1);
}

}  // namespace

namespace {

// Vertical stripes over the whole 360 × 640 screen, `period` columns of a
// 720-column texture each (one column is half a point, as the scan-line
// overlay's are), and the shown row through the canvas's middle as whiteness.
// By default white and black; `overlay` draws the scan lines' kind instead,
// black ink between clear white texels at a fifth of full strength, over white.
class DesktopWindowColumns : public test_support::DesktopWindowFixture {
protected:
    std::vector<float> stripesRow(int width, int height, int period, bool overlay = false) {
        openWindow("jv-columns", width, height, host::ScaleMode::Sharp);
        std::vector<uint8_t> cols;
        for (int x = 0; x < 720; ++x) {
            const bool light = (x / period) % 2 == 0;
            for (int c = 0; c < 4; ++c)
                cols.push_back(overlay ? (light ? (c == 3 ? 0 : 255) : (c == 3 ? 255 : 0))
                                       : (c == 3 || light ? 255 : 0));
        }
        if (overlay) {
            DrawObject* back = h->draw().create("white", DrawKind::Mesh);
            back->mesh.positions = {{0, 640, 0}, {360, 640, 0}, {0, 0, 0}, {360, 0, 0}};
            back->mesh.indices = {0, 1, 3, 2};
            back->mesh.topology = host::Topology::Quads;
            back->setOrder(2999);
        }
        DrawObject* o = h->draw().create("columns", DrawKind::Mesh);
        if (overlay) o->material.color = {1, 1, 1, 0.2f};
        o->mesh.positions = {{0, 640, 0}, {360, 640, 0}, {0, 0, 0}, {360, 0, 0}};
        o->mesh.uvs = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        o->mesh.indices = {0, 1, 3, 2};
        o->mesh.topology = host::Topology::Quads;
        o->material.texture = std::make_shared<host::MemoryImage>("columns", 720, 1, cols);
        o->setOrder(3000);
        EXPECT_TRUE(h->runFrame());
        int w, hh;
        std::vector<uint8_t> px;
        EXPECT_TRUE(h->readPixels(w, hh, px));
        canvas = h->presentation().canvas;
        std::vector<float> row;
        const int y = hh - canvas.y - canvas.h / 2;
        for (int x = canvas.x; x < canvas.x + canvas.w; ++x)
            row.push_back(float(px[(size_t(y) * size_t(w) + size_t(x)) * 4]) / 255.0f);
        return row;
    }
    host::PixelRect canvas;
};

TEST_F(DesktopWindowColumns, HalfPointColumnsEvenOutAndTexelStrokesKeepTheirWidth) {
    // 540 × 960: 1.5 pixels a point, drawn at 2 and stepped down; 360 × 640:
    // straight into the window at one pixel a point, the columns' image
    // averaged as it is drawn; 90 × 160: that at one off screen, then stepped
    // down by four.
    struct Case {
        int w, h;
        bool offscreen;
        float strokePixels;  // a two-point stroke's width
    };
    for (const Case& c : {Case{540, 960, true, 3}, Case{360, 640, false, 2}, Case{90, 160, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        std::vector<float> fine = stripesRow(c.w, c.h, 1);
        ASSERT_EQ(canvas.w, c.w);
        EXPECT_EQ(h->drewOffscreen(), c.offscreen);
        float lo = 1, hi = 0;
        for (size_t i = 2; i + 2 < fine.size(); ++i) {
            lo = std::min(lo, fine[i]);
            hi = std::max(hi, fine[i]);
        }
        EXPECT_LT(hi - lo, 0.05f) << "half-point columns beat into bands from " << lo << " to " << hi;
        EXPECT_NEAR((lo + hi) / 2, 0.5f, 0.05f) << "their tint is half white";
        test_support::pinLoadedLibraries();
        h.reset();

        // The scan lines over white: a tenth darker everywhere, the clear
        // texels' colour no part of it.
        std::vector<float> tint = stripesRow(c.w, c.h, 1, true);
        for (size_t i = 2; i + 2 < tint.size(); ++i) ASSERT_NEAR(tint[i], 0.9f, 0.015f) << "column " << i;
        test_support::pinLoadedLibraries();
        h.reset();
        if (c.strokePixels == 0) continue;

        // The art's texel (two points): every white stroke gets the same
        // pixels' worth, whichever column it starts on.
        std::vector<float> strokes = stripesRow(c.w, c.h, 4);
        std::vector<float> shares;
        float acc = 0;
        for (float v : strokes) {
            if (v < 0.02f) {
                if (acc > 0) shares.push_back(acc);
                acc = 0;
            } else {
                acc += v;
            }
        }
        ASSERT_GT(shares.size(), 80u);
        shares = std::vector<float>(shares.begin() + 1, shares.end() - 1);
        for (float v : shares) EXPECT_NEAR(v, c.strokePixels, 0.1f);
        test_support::pinLoadedLibraries();
        h.reset();
    }
}

}  // namespace
