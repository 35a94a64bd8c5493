// Runs the game's verifier (`jovarin --verify FILE`) on one link as a child
// process with limits on its processor time, memory, wall time and frames.
#pragma once

#include <cstdint>
#include <string>

#include "host/server/Store.h"

namespace server {

struct VerifierLimits {
    std::string command;        // the jovarin binary (or a stand-in with its interface)
    int64_t maxFrames = 300000;
    int seconds = 60;           // processor time; the wall clock allows twice that
    int64_t memoryMb = 2048;    // address space; 0 leaves it unlimited
};

Outcome runVerifier(const VerifierLimits& limits, const std::string& link);

// The folder of the running program, for finding jovarin beside jovarin-server.
std::string selfDirectory();

}  // namespace server
