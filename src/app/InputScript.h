// Input scripts: one touch event a line, replayed frame by frame in headless
// runs, and written by --record from any run.
//   FRAME down FINGER X Y | FRAME move FINGER X Y | FRAME up FINGER X Y | FRAME tap X Y
// Coordinates are logical units from the bottom-left; frames count from 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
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

// One line of a script: appends its events (none for a blank or comment line)
// to out, or returns false with the reason.
bool parseScriptLine(const std::string& line, std::vector<InputEvent>& out, std::string& error);

// A script file read as it plays: open() checks every line once, and the
// events are then read a frame at a time, so a long script costs a buffer
// and the events of a frame, not its size several times over. A script whose
// lines are not in frame order is held in memory, sorted, instead.
class ScriptFile {
public:
    // False with the reason (and its line, 0 for the file itself).
    bool open(const std::string& path, ScriptError& error);
    // The events up to and including frame, in the order parseScript gives.
    std::vector<InputEvent> eventsAt(uint64_t frame);
    // What a recording says of its run: the fields of its "# run: " line and
    // the frames of its "# frames: N" line ("" and 0 when it has none).
    const std::string& runFields() const { return runFields_; }
    uint64_t runFrames() const { return runFrames_; }

private:
    bool readLine();  // one more line into pending_; false at the end
    std::ifstream in_;
    std::map<std::pair<uint64_t, uint64_t>, InputEvent> pending_;  // (frame, order) -> event
    uint64_t order_ = 0;
    bool atEnd_ = false;
    bool readAny_ = false;
    uint64_t lastLineFrame_ = 0;  // of the last line read
    std::vector<InputEvent> scratch_;
    std::string runFields_;
    uint64_t runFrames_ = 0;
};

// Reads a recording's "# run: " and "# frames: " comment lines into fields and frames.
void readRunComment(const std::string& line, std::string& fields, uint64_t& frames);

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

// Feeds events frame by frame from a parsed script or a script file.
class ScriptPlayer {
public:
    ScriptPlayer() = default;  // no script
    explicit ScriptPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}
    explicit ScriptPlayer(std::unique_ptr<ScriptFile> file) : file_(std::move(file)) {}
    std::vector<InputEvent> eventsAt(uint64_t frame);
    bool finished() const { return !file_ && next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
    std::unique_ptr<ScriptFile> file_;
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
    // Closes the file: false when any of it could not be written.
    bool close();
    ~InputRecorder();

private:
    std::FILE* f_ = nullptr;
    float sx_ = 1, sy_ = 1;
};

}  // namespace app
