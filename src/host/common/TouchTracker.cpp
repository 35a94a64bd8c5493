#include "host/common/TouchTracker.h"

namespace host {

void TouchTracker::cancelAll() {
    for (const auto& [id, f] : down_) queue_.push_back({Kind::Cancel, id, f.x, f.y, f.taps});
}

bool TouchTracker::isDown(int finger) const { return down_.count(finger) != 0; }

void TouchTracker::buildFrame(std::vector<Touch>& out) {
    out.clear();
    std::map<int, size_t> seen;  // finger -> its touch in out
    // Fingers already cancelled or ended by queued events still count as down
    // until those events are consumed, so follow the queue in order.
    while (!queue_.empty()) {
        const Event& e = queue_.front();
        auto held = down_.find(e.finger);
        auto touched = seen.find(e.finger);
        if (e.kind == Kind::Down) {
            if (held != down_.end()) {  // a second press of a held finger: treat as a move
                Event m = e;
                m.kind = Kind::Move;
                queue_.front() = m;
                continue;
            }
            if (touched != seen.end()) break;  // it ended this frame: begin again next frame
            down_[e.finger] = {e.x, e.y, e.taps};
            seen[e.finger] = out.size();
            out.push_back({e.finger, TouchPhase::Began, e.x, e.y, e.taps});
        } else if (e.kind == Kind::Move) {
            if (held != down_.end()) {
                held->second.x = e.x;
                held->second.y = e.y;
                if (touched != seen.end()) {
                    Touch& t = out[touched->second];
                    t.x = e.x;
                    t.y = e.y;
                    if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
                } else {
                    seen[e.finger] = out.size();
                    out.push_back({e.finger, TouchPhase::Moved, e.x, e.y, held->second.taps});
                }
            }
        } else {  // Up or Cancel
            if (held != down_.end()) {
                TouchPhase phase = e.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
                if (touched != seen.end()) {
                    Touch& t = out[touched->second];
                    if (t.phase == TouchPhase::Began) break;  // let the press be seen for a frame first
                    t.phase = phase;
                    t.x = e.x;
                    t.y = e.y;
                } else {
                    seen[e.finger] = out.size();
                    out.push_back({e.finger, phase, e.x, e.y, held->second.taps});
                }
                down_.erase(held);
            }
        }
        queue_.pop_front();
    }
    for (const auto& [id, f] : down_)
        if (!seen.count(id)) out.push_back({id, TouchPhase::Stationary, f.x, f.y, f.taps});
}

}  // namespace host
