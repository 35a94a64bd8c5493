// Input scripts: one touch event a line, replayed frame by frame in headless
// runs, and written by --record from any run.
//   FRAME down FINGER X Y | FRAME move FINGER X Y | FRAME up FINGER X Y | FRAME tap X Y
// Coordinates are logical units from the bottom-left; frames count from 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace app {

struct InputEvent {
    enum class Kind { Down, Move, Up };
    uint64_t frame = 0;
    Kind kind = Kind::Down;
    int finger = 0;
    float x = 0, y = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses a whole script; taps become a down at FRAME and an up at FRAME + 1 on
// finger 0. Events are returned in frame order (stable within a frame).
std::optional<std::vector<InputEvent>> parseScript(const std::string& text, ScriptError& error);

// Turns input events into the host touches of each frame: keeps fingers held
// between events (reported as stationary), counts consecutive taps the way a
// touch screen does, and scales logical units to pixels.
class TouchSynth {
public:
    void setScale(float sx, float sy) {
        sx_ = sx;
        sy_ = sy;
    }
    // The touches for one frame from the events of that frame.
    std::vector<host::Touch> frameTouches(uint64_t frame, const std::vector<InputEvent>& events);

private:
    struct Held {
        float x, y;
        int tapCount;
        bool movedThisFrame;
    };
    std::map<int, Held> held_;
    float sx_ = 1, sy_ = 1;
    int64_t lastUpFrame_ = -1000;
    float lastUpX_ = 0, lastUpY_ = 0;
    int lastTapCount_ = 0;
};

// Feeds events frame by frame from a parsed script.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}
    std::vector<InputEvent> eventsAt(uint64_t frame);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

// Writes the host touches of a run back out as a script (logical units).
class InputRecorder {
public:
    bool open(const std::string& path);
    // A comment line in the recording (e.g. the seed to replay it with).
    void note(const std::string& text);
    void setScale(float sx, float sy) {
        sx_ = sx;
        sy_ = sy;
    }
    void record(uint64_t frame, const std::vector<host::Touch>& touches);
    ~InputRecorder();

private:
    std::FILE* f_ = nullptr;
    float sx_ = 1, sy_ = 1;
};

}  // namespace app
