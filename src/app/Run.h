#pragma once

#include "app/Options.h"

namespace app {
// Picks the backend, starts the game and runs it; returns the exit code.
int run(const Options& options);
// The launch and the take-down of the game on the installed host, as run()
// does them (for in-process tests and benchmarks).
void launchGame(const Options& o);
void shutdownGame();
// The asset folder when --assets does not say: the build's own for a binary
// in its build tree, else the installed one relative to the binary.
std::string defaultAssetDir();
}  // namespace app
