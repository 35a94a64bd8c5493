/*
 * Picks the asset folder by whether the resolved executable path lies under the build directory.
 */
#include "app/AssetDir.h"

#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

// Compares whole path components: /b/game relative to /b is game, so inside; /bx/game gives
// ../bx/game, so outside.
bool inside(const fs::path& p, const fs::path& dir) {
    const fs::path rel = p.lexically_relative(dir);
    return !rel.empty() && *rel.begin() != "..";
}

fs::path canonicalOrSelf(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

}  // namespace

fs::path assetDirFor(const fs::path& exe, const fs::path& buildDir, const fs::path& buildAssets,
                     const fs::path& installedRelative) {
    if (exe.empty()) return buildAssets;
    const fs::path e = canonicalOrSelf(exe);
    if (!buildDir.empty() && inside(e, canonicalOrSelf(buildDir))) return buildAssets;
    // With /opt/bin/game and ../share this gives /opt/share.
    return (e.parent_path() / installedRelative).lexically_normal();
}

fs::path runningExecutable() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

}  // namespace app
