// What drives a run on any backend besides the player: the touches of a
// script, a replay link or the bot, fed frame by frame; the recording of the
// touches it feeds; and the state dumps (--state-json, --state-every).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "app/Options.h"
#include "host/Host.h"

namespace app {

class Bot;

class Driver {
public:
    Driver(const Options& o, host::Host& h, ScriptPlayer script, InputRecorder* recorder);
    ~Driver();

    // The touches to deliver with frame f (frames count from 0).
    std::vector<host::Touch> touchesFor(uint64_t f);
    // After frame f ran: periodic state dumps.
    void afterFrame(uint64_t f);
    // Writes the final state dump.
    void finish();
    // After finish: whether every state dump reached its file (a full disk
    // and /dev/full show only here); says so on standard error when not.
    bool finishedWriting();

    // The state as one JSON object (no trailing newline).
    static std::string stateJson(uint64_t frame);
    // The class of the screen shown (the running scene's first layer).
    static std::string shownScene();

private:
    void writeState(uint64_t frame);
    void updateScale();

    Options o_;
    host::Host& h_;
    ScriptPlayer script_;
    TouchSynth synth_;
    InputRecorder* recorder_;
    std::unique_ptr<Bot> bot_;  // with --autoplay its touches replace the script's
    std::FILE* state_ = nullptr;
    bool stateToStdout_ = false;
    bool stateFailed_ = false;
    int writeErrno_ = 0;  // of the first state dump that could not be written
    uint64_t lastFrame_ = 0;
    bool ranAny_ = false;
    float sx_ = 1, sy_ = 1;
};

// Pixels per logical unit on the host's screen (1 before the game sized it).
struct PixelScale {
    float x = 1, y = 1;
};
PixelScale pixelScale(const host::Host& h);

// The player's own touches, recorded each frame in logical units into the
// session (its replay link) and the recorder when there is one. Registered
// before the game's steps, so it sees each frame's touches first; frame
// gives the number of the frame being run.
void recordPlayerTouches(host::Host& h, InputRecorder* recorder, std::function<uint64_t()> frame);

// The class name of an object, without namespaces.
std::string className(const void* obj, const std::type_info& type);

}  // namespace app
