// Where the game finds its assets when --assets does not say.
#pragma once

#include <filesystem>
#include <string>

namespace app {

// A binary inside its build tree uses that build's baked assets; any other
// (an installed one, wherever its prefix was moved) uses the folder at
// installedRelative from its own directory. An unknown exe path counts as the
// build's.
std::filesystem::path assetDirFor(const std::filesystem::path& exe, const std::filesystem::path& buildDir,
                                  const std::filesystem::path& buildAssets,
                                  const std::filesystem::path& installedRelative);

// The running binary's path, empty when the system does not say.
std::filesystem::path runningExecutable();

}  // namespace app
