#pragma once

#include "app/Options.h"

namespace app {
// Picks the backend, starts the game and runs it; returns the exit code.
int run(const Options& options);
// The folder of the assets the binary was built with.
std::string defaultAssetDir();
}  // namespace app
