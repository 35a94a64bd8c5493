// The browser's start: the web backend driven by the page's animation frames.
#pragma once

#include <vector>

#include "app/InputScript.h"
#include "app/Options.h"

namespace app {
// Starts the game in the page and returns at once; the page's animation
// frames run it from then on. Non-zero when it cannot start.
// scripted: the player plays a script or a replay link.
int runInBrowser(const Options& o, const std::string& assets, uint64_t seed, ScriptPlayer script,
                 bool scripted);
}  // namespace app
