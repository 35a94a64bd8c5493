// Turns pointer events (mouse button and motion, touch-screen fingers) into
// the frame's touches: one touch per held finger per frame, Began / Moved /
// Stationary / Ended / Cancelled. A finger that would change phase twice in
// one frame (a click shorter than a frame) keeps the rest of its events, and
// every event after them, for the next frame, so no press is ever lost.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "host/Host.h"

namespace host {

class TouchTracker {
public:
    enum class Kind { Down, Move, Up, Cancel };
    struct Event {
        Kind kind;
        int finger;
        float x, y;  // canvas pixels from the bottom-left
        int taps = 1;
    };

    void push(const Event& e) { queue_.push_back(e); }
    // Every held finger is cancelled (the window lost the focus).
    void cancelAll();
    // The touches of the next frame.
    void buildFrame(std::vector<Touch>& out);
    bool isDown(int finger) const;
    size_t pending() const { return queue_.size(); }

private:
    struct Finger {
        float x = 0, y = 0;
        int taps = 1;
    };
    std::deque<Event> queue_;
    std::map<int, Finger> down_;
};

}  // namespace host
