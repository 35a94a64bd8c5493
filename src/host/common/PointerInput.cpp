/*
 * Each handler asks view_ for the current geometry, maps the drawable point with toCanvas and
 * pushes one event into tracker_. Only a press tests whether the point is inside and counts taps;
 * moves and ends depend on mouseDown_ or an entry in fingers_, so they are dropped unless a press
 * was accepted first. Mouse and fingers share lastPress_, so a tap count can carry over from one
 * to the other.
 */
#include "host/common/PointerInput.h"

#include <algorithm>
#include <cmath>

namespace host {

PointerInput::Point PointerInput::toCanvas(const View& v, float px, float py) const {
    float fx = 0, fy = 0;
    Point p;
    p.inside = canvasFraction(v.shown.canvas, v.drawableH, px, py, fx, fy);
    // The clamp keeps a held pointer on the canvas edge: a fraction of 1.2 on a screen 800 wide
    // gives x = 800, while inside is still decided from the unclamped point.
    p.x = std::clamp(fx, 0.0f, 1.0f) * float(v.screenW);
    p.y = std::clamp(fy, 0.0f, 1.0f) * float(v.screenH);
    return p;
}

int PointerInput::tapsFor(const View& v, const Point& p, double seconds) {
    // In logical units, so a denser screen does not shrink the tap's reach.
    const float sx = v.logicalW > 0 && v.screenW > 0 ? v.logicalW / float(v.screenW) : 1.0f;
    const float sy = v.logicalH > 0 && v.screenH > 0 ? v.logicalH / float(v.screenH) : 1.0f;
    const float lx = p.x * sx, ly = p.y * sy;
    const bool near = std::fabs(lx - lastPress_.x) < kTapUnits && std::fabs(ly - lastPress_.y) < kTapUnits;
    // The initial time of -1 makes the very first press start at 1, and so does a clock that ran
    // backwards.
    const bool soon =
        lastPress_.time >= 0 && seconds >= lastPress_.time && seconds - lastPress_.time < kTapSeconds;
    const int taps = soon && near ? lastPress_.taps + 1 : 1;
    // Stored for every press, so the next one is measured from this one: presses on one spot at 0,
    // 0.3 and 0.6 s count 1, 2, 3.
    lastPress_ = {seconds, lx, ly, taps};
    return taps;
}

int PointerInput::fingerFor(FingerKey key, bool create) {
    auto it = fingers_.find(key);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // With ids 1 and 3 held, the next finger gets 2.
    for (int id = 1;; ++id) {  // the mouse is 0
        bool used = false;
        for (const auto& [k, held] : fingers_) used = used || held == id;
        if (!used) return fingers_[key] = id;
    }
}

void PointerInput::mouseDown(float px, float py, double seconds) {
    const View v = view_();
    const Point p = toCanvas(v, px, py);
    if (mouseDown_ || !p.inside) return;
    mouseDown_ = true;
    tracker_.push({TouchTracker::Kind::Down, 0, p.x, p.y, tapsFor(v, p, seconds)});
}

void PointerInput::mouseMove(float px, float py) {
    if (!mouseDown_) return;
    const Point p = toCanvas(view_(), px, py);
    tracker_.push({TouchTracker::Kind::Move, 0, p.x, p.y, 1});
}

void PointerInput::mouseUp(float px, float py) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    const Point p = toCanvas(view_(), px, py);
    tracker_.push({TouchTracker::Kind::Up, 0, p.x, p.y, 1});
}

void PointerInput::fingerDown(FingerKey key, float px, float py, double seconds) {
    const View v = view_();
    const Point p = toCanvas(v, px, py);
    if (!p.inside) return;
    // The id is taken only after the inside test, so a press on the bars leaves no entry and its
    // later moves are ignored.
    const int id = fingerFor(key, true);
    tracker_.push({TouchTracker::Kind::Down, id, p.x, p.y, tapsFor(v, p, seconds)});
}

void PointerInput::fingerMove(FingerKey key, float px, float py) {
    const int id = fingerFor(key, false);
    if (id < 0) return;
    const Point p = toCanvas(view_(), px, py);
    tracker_.push({TouchTracker::Kind::Move, id, p.x, p.y, 1});
}

void PointerInput::fingerUp(FingerKey key, float px, float py, bool cancelled) {
    const int id = fingerFor(key, false);
    if (id < 0) return;
    const Point p = toCanvas(view_(), px, py);
    tracker_.push({cancelled ? TouchTracker::Kind::Cancel : TouchTracker::Kind::Up, id, p.x, p.y, 1});
    // Frees the id for the next finger that goes down.
    fingers_.erase(key);
}

void PointerInput::cancelAll() {
    tracker_.cancelAll();
    fingers_.clear();
    mouseDown_ = false;
}

}  // namespace host
