// The windowed backends' pointer: canvas mapping, finger ids, and one tap
// rule for the mouse and touch screens at any pixel density.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/PointerInput.h"

using host::PointerInput;
using host::TouchPhase;

namespace {

struct Density {
    const char* name;
    int drawableW, drawableH;  // the window's or canvas element's pixels
    int screenW, screenH;      // the game's screen
};

// Logical units (360 × 640) onto drawable pixels, y down, through the
// canvas shown in the drawable.
struct Rig {
    explicit Rig(const Density& d)
        : d(d),
          shown(host::present(d.drawableW, d.drawableH, 360, 640, host::ScaleMode::Sharp, 8192)),
          pointer([this] {
              return PointerInput::View{shown, this->d.drawableH, this->d.screenW, this->d.screenH, 360, 640};
          }) {}
    float px(float lx) const { return float(shown.canvas.x) + lx / 360.0f * float(shown.canvas.w); }
    float py(float ly) const {
        return float(d.drawableH) - (float(shown.canvas.y) + ly / 640.0f * float(shown.canvas.h));
    }
    std::vector<host::Touch> frame() {
        std::vector<host::Touch> out;
        pointer.tracker().buildFrame(out);
        return out;
    }
    Density d;
    host::Presentation shown;
    PointerInput pointer;
};

const Density kDensities[] = {
    {"one pixel a unit", 360, 640, 360, 640},
    {"two pixels a unit", 720, 1280, 720, 1280},
    {"a wide window with bars", 1600, 1280, 720, 1280},
};

TEST(PointerInput, OneTapRuleForTheMouseAndTouchAtEveryDensity) {
    struct Press {
        double at;   // seconds
        float x, y;  // logical units
        int taps;    // the count the press gets
    };
    // Five quick taps in place, then the ways a series breaks: too late, too far.
    const std::vector<Press> presses = {
        {0.00, 100, 300, 1}, {0.30, 105, 296, 2}, {0.60, 110, 300, 3}, {0.90, 100, 310, 4},
        {1.20, 100, 300, 5}, {1.65, 100, 300, 1}, {1.80, 100, 300, 2}, {2.00, 130, 300, 1},
        {2.10, 130, 326, 1}, {2.20, 150, 340, 2},
    };
    for (const Density& d : kDensities) {
        for (bool mouse : {true, false}) {
            SCOPED_TRACE(std::string(d.name) + (mouse ? ", mouse" : ", touch"));
            Rig r(d);
            for (size_t i = 0; i < presses.size(); ++i) {
                const Press& p = presses[i];
                SCOPED_TRACE(i);
                if (mouse) {
                    r.pointer.mouseDown(r.px(p.x), r.py(p.y), p.at);
                    r.pointer.mouseUp(r.px(p.x), r.py(p.y));
                } else {
                    r.pointer.fingerDown({3, 9}, r.px(p.x), r.py(p.y), p.at);
                    r.pointer.fingerUp({3, 9}, r.px(p.x), r.py(p.y));
                }
                auto began = r.frame();
                ASSERT_EQ(began.size(), 1u);
                EXPECT_EQ(began[0].phase, TouchPhase::Began);
                EXPECT_EQ(began[0].tapCount, p.taps);
                // Canvas pixels from the bottom-left, whatever the density.
                EXPECT_NEAR(began[0].x, p.x * float(d.screenW) / 360.0f, 1.0f);
                EXPECT_NEAR(began[0].y, p.y * float(d.screenH) / 640.0f, 1.0f);
                EXPECT_EQ(r.frame().at(0).phase, TouchPhase::Ended);
            }
        }
    }
}

TEST(PointerInput, BarsFingerIdsAndALostFocus) {
    Rig r(kDensities[2]);
    const float barX = float(r.shown.canvas.x) / 2;  // left of the canvas
    ASSERT_GT(r.shown.canvas.x, 0);
    r.pointer.mouseDown(barX, r.py(300), 0);  // a press on the bars is no touch
    r.pointer.fingerDown({1, 1}, barX, r.py(300), 0);
    r.pointer.mouseUp(r.px(10), r.py(10));
    EXPECT_TRUE(r.frame().empty());

    // The mouse is 0; fingers take the smallest free id from 1.
    r.pointer.fingerDown({1, 100}, r.px(10), r.py(10), 0);
    r.pointer.fingerDown({2, 100}, r.px(20), r.py(20), 0);
    r.pointer.mouseDown(r.px(30), r.py(30), 0);
    auto f = r.frame();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].fingerId, 1);
    EXPECT_EQ(f[1].fingerId, 2);
    EXPECT_EQ(f[2].fingerId, 0);
    r.pointer.fingerUp({1, 100}, r.px(10), r.py(10));
    // A finger dragged onto the bars is held at the canvas's edge.
    r.pointer.fingerMove({2, 100}, barX, r.py(20));
    r.pointer.fingerDown({5, 5}, r.px(40), r.py(40), 5);
    f = r.frame();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].phase, TouchPhase::Ended);
    EXPECT_EQ(f[1].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(f[1].x, 0);
    f = r.frame();  // the new press waits for the ended finger's frame
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].fingerId, 1) << "the freed id is taken again";
    EXPECT_EQ(f[0].phase, TouchPhase::Began);

    // The focus goes: every held finger and the mouse end as cancelled, and
    // their later events are nobody's.
    r.pointer.cancelAll();
    r.pointer.fingerUp({2, 100}, r.px(20), r.py(20));
    r.pointer.mouseUp(r.px(30), r.py(30));
    f = r.frame();
    ASSERT_EQ(f.size(), 3u);
    for (const auto& t : f) EXPECT_EQ(t.phase, TouchPhase::Cancelled);
    EXPECT_TRUE(r.frame().empty());
}

}  // namespace
