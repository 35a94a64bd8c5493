#pragma once

#include <cstdint>
#include <functional>

#include "app/Options.h"
#include "host/Host.h"

namespace app {
// Called with a headless frame's number just before and just after the host
// runs it (benchmarks measure the game's frames, not the input driver's work).
struct FrameHooks {
    std::function<void(uint64_t frame)> before, after;
};
// Picks the backend, starts the game and runs it; returns the exit code.
int run(const Options& options, const FrameHooks& hooks = {});
// The launch and the take-down of the game on the installed host, as run()
// does them (for in-process tests and benchmarks).
void launchGame(const Options& o);
void shutdownGame();
// The asset folder when --assets does not say: the build's own for a binary
// in its build tree, else the installed one relative to the binary.
std::string defaultAssetDir();
// The language of a --lang code (its first letter); English when unknown.
host::Language languageFromCode(const std::string& code);
}  // namespace app
