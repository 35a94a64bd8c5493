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
#include <tuple>
#include <vector>

#include "host/Host.h"
#include "host/common/ReplayableFile.h"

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

// A script file read as it plays: open() reads it once, checking every line
// and noting where the lines go back in frames; the events are then read a
// frame at a time from the file, merged across those places, so a script of
// any length and order costs a few buffers, not its size. A pipe, a FIFO or
// standard input is copied to an unnamed temporary file as it is checked.
class ScriptFile {
public:
    static constexpr size_t kMaxLine = 4096;        // characters in one line
    static constexpr uint64_t kMaxBytes = 1ull << 30;  // the whole script
    static constexpr size_t kMaxRuns = 16384;       // stretches of lines in frame order

    ScriptFile() = default;
    ~ScriptFile();
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    // False with the reason (and its line, 0 for the file itself).
    bool open(const std::string& path, ScriptError& error);
    // The events up to and including frame, in the order parseScript gives.
    std::vector<InputEvent> eventsAt(uint64_t frame);

private:
    // Reads one stretch of lines in frame order from the file: either each
    // line's own event, or the ups of its taps (a frame later).
    struct Cursor {
        uint64_t at = 0, end = 0;  // file offsets of the next unread byte and of the stretch's end
        uint64_t line = 0;         // of the next line
        bool ups = false;
        std::string buf;
        size_t pos = 0;
        InputEvent next;
        uint64_t nextLine = 0;
        bool has = false;
    };
    bool advance(Cursor& c);
    bool nextLine(Cursor& c, std::string& line);

    std::unique_ptr<host::ReplayableFile> file_;
    size_t chunk_ = 65536;
    std::vector<Cursor> cursors_;
    // (frame, line, 0 for a line's event / 1 for a tap's up, cursor), smallest first
    using Key = std::tuple<uint64_t, uint64_t, int, size_t>;
    std::vector<Key> heap_;
    std::vector<InputEvent> scratch_;
};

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
