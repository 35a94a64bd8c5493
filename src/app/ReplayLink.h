// Replay links: a run's seed and recorded input (an input script, deflated,
// base64url) in the fragment of the page's address, with the version of the
// game that made it, so a link plays the same run as --script does:
//   <page>#v=VERSION&seed=N&input=DATA
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct ReplayLink {
    std::string version;
    uint64_t seed = 1;
    std::string script;  // input script text
};

// The fragment (from '#') for a run of this version of the game.
std::string replayFragment(uint64_t seed, const std::string& script);
// Reads a link (a whole address or its fragment). Null with a reason when it
// is malformed or was made by another version of the game.
std::optional<ReplayLink> readReplayLink(const std::string& link, std::string& error);
// The seed a recording notes ("--seed N" in a comment), if any.
std::optional<uint64_t> notedSeed(const std::string& script);

}  // namespace app
