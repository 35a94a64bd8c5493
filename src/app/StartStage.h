// --start-stage and --difficulty: a run that begins on a story stage of the
// player's choice instead of the title, set up the way the mode menu starts a
// story play.
#pragma once

#include <string>

#include "app/Options.h"

namespace app {

// The difficulty index of a name ("EASY" ... "PHANTASM"), -1 when unknown.
int difficultyFromName(const std::string& name);

// Sets up a story play of stage index `stage` (0-based) on `difficulty` and
// puts that stage's field in place of the running scene, without a fade.
// False when no field scene is registered.
bool startStoryStage(int stage, int difficulty);

// After the launch: --difficulty sets the run's difficulty; --start-stage N
// then starts story stage N directly. False when the stage could not start.
bool applyStartOptions(const Options& o);

}  // namespace app
