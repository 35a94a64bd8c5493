// The headless driver: feeds scripted or recorded input, records the run's
// input, and writes the state dump.
#pragma once

#include <cstdio>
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
    bool wantsStop() const { return false; }
    // Writes the final state dump.
    void finish();
    // After finish: whether every state dump reached its file (a full disk
    // and /dev/full show only here); says so on standard error when not.
    bool finishedWriting();

    // The state as one JSON object (no trailing newline).
    static std::string stateJson(uint64_t frame);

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
};

// The class name of an object, without namespaces.
std::string className(const void* obj, const std::type_info& type);

}  // namespace app
