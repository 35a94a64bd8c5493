// The pointer of a windowed backend: the mouse and touch-screen fingers, as
// raw events in drawable pixels, become the tracker's finger events in canvas
// pixels. The mouse is finger 0; each touch-screen finger takes the smallest
// id from 1 that no held finger has. A press on the bars around the canvas is
// no touch; a finger that began on the canvas moves and ends held at its edge.
//
// Taps are counted by one rule for every pointer and pixel density: a press
// within kTapSeconds of the last press and within kTapUnits logical units of
// it (each way) continues its count; any other press starts at 1.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "host/common/CanvasFit.h"
#include "host/common/TouchTracker.h"

namespace host {

class PointerInput {
public:
    static constexpr double kTapSeconds = 0.4;
    static constexpr float kTapUnits = 24;

    // How a drawable point reaches the game, asked at each event.
    struct View {
        Presentation shown;                // where the canvas is in the drawable
        int drawableH = 0;                 // pixels
        int screenW = 0, screenH = 0;      // the game's screen, canvas pixels
        float logicalW = 0, logicalH = 0;  // the draw world's units (0: the screen's pixels)
    };
    explicit PointerInput(std::function<View()> view) : view_(std::move(view)) {}

    // Points are drawable pixels from the top-left; seconds is the time of a
    // press on any one clock.
    void mouseDown(float px, float py, double seconds);
    void mouseMove(float px, float py);
    void mouseUp(float px, float py);  // also the mouse leaving the canvas
    // A touch-screen finger by the platform's (device, finger) pair.
    using FingerKey = std::pair<int64_t, int64_t>;
    void fingerDown(FingerKey key, float px, float py, double seconds);
    void fingerMove(FingerKey key, float px, float py);
    void fingerUp(FingerKey key, float px, float py, bool cancelled = false);
    // Every held finger is cancelled (the focus went).
    void cancelAll();

    TouchTracker& tracker() { return tracker_; }

private:
    struct Point {
        float x = 0, y = 0;  // canvas pixels from the bottom-left
        bool inside = false;
    };
    Point toCanvas(const View& v, float px, float py) const;
    int tapsFor(const View& v, const Point& p, double seconds);
    int fingerFor(FingerKey key, bool create);

    std::function<View()> view_;
    TouchTracker tracker_;
    std::map<FingerKey, int> fingers_;
    bool mouseDown_ = false;
    struct {
        double time = -1;
        float x = 0, y = 0;  // logical units
        int taps = 0;
    } lastPress_;
};

}  // namespace host
