#pragma once

#include <cstdint>
#include <functional>

#include "app/InputScript.h"
#include "app/Options.h"
#include "app/ReplayLink.h"
#include "host/Host.h"

namespace app {
// Called with a headless frame's number just before and just after the host
// runs it (benchmarks measure the game's frames, not the input driver's work).
struct FrameHooks {
    std::function<void(uint64_t frame)> before, after;
};
// Does what the command line asks: the commands that need no game, else
// the game on the backend it names (headless, or this build's window or
// page); returns the exit code.
int run(const Options& options, const FrameHooks& hooks = {});
// What every backend's run does, once its host is installed:
// The game launched and its session begun (records: the saved data before
// the launch); a recorder's first lines describe the run.
RunSettings startGame(const Options& o, const std::string& assets, uint64_t seed, const std::string& records,
                      InputRecorder* recorder);
// After startGame: the checks and the start options (--difficulty,
// --start-stage). An exit code, having said why, when the run cannot go on; else -1.
int startChecks(const Options& o);
// The game taken down and its session ended.
void endGame();
// The launch and the take-down of the game on the installed host, as run()
// does them (for in-process tests and benchmarks).
void launchGame(const Options& o);
void shutdownGame();
// What a headless run lets its caller see (the verifier, tests).
struct HeadlessRun {
    host::AchievementsService* achievements = nullptr;  // instead of the stand-in
    uint64_t* frame = nullptr;                          // set to each frame before it runs
    std::function<void()> beforeQuit;                   // after the last frame
    std::function<void(host::KeyValueStore&)> atEnd;    // after the quit's save, before the take-down
    bool unseen = false;  // nobody looks (the verifier): scenes are stepped, not visited
};
int runHeadless(const Options& o, const std::string& assets, ScriptPlayer player, InputRecorder* recorder,
                const FrameHooks& hooks, const HeadlessRun& extra);
// A run's description as it starts on the installed host (records: the saved
// data before the launch), all but the assets' hash, which the session takes
// when first asked (hashing them is most of a start's cost).
RunSettings describeRun(const Options& o, const std::string& assets, uint64_t seed, const std::string& records);
// Makes o replay the described run; false with a one-line reason (other
// assets, custom maps missing).
bool applyDescription(Options& o, const RunSettings& s, const std::string& assets, std::string& error);
// The player's maps folder a run uses: --maps, else the window's or the
// page's own ("" headless, or for a replay of a run on the game's maps).
std::string mapsFolderOf(const Options& o);
// False, after one line naming the folder and what it lacks, when the game
// cannot play on these assets.
bool assetsComplete(const std::string& assets);
// The asset folder when --assets does not say: the build's own for a binary
// in its build tree, else the installed one relative to the binary.
std::string defaultAssetDir();
// The language of a --lang code (its first letter); English when unknown.
host::Language languageFromCode(const std::string& code);
}  // namespace app
