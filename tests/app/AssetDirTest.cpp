// Where the game looks for its assets without --assets: the build's folder for
// a binary in its build tree, the installed folder beside any other.
#include <gtest/gtest.h>

#include "app/AssetDir.h"

namespace {

TEST(AssetDir, BuildTreeBinariesUseTheBuildAndOthersTheFolderBesideThem) {
    struct Case {
        const char* exe;
        const char* expect;
    };
    const char* build = "/src/jv/build/release";
    const char* baked = "/src/jv/build/release/assets";
    const Case cases[] = {
        {"/src/jv/build/release/src/jovarin", baked},
        {"/src/jv/build/release/tests/app/test_app", baked},
        {"/usr/bin/jovarin", "/usr/share/jovarin"},
        {"/opt/moved/prefix/bin/jovarin", "/opt/moved/prefix/share/jovarin"},
        // A prefix beside the build folder, or sharing its name's start, is not inside it.
        {"/src/jv/build/release-root/usr/bin/jovarin", "/src/jv/build/release-root/usr/share/jovarin"},
        {"/src/jv/build/stage/bin/jovarin", "/src/jv/build/stage/share/jovarin"},
        {"", baked},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::assetDirFor(c.exe, build, baked, "../share/jovarin").string(), c.expect) << c.exe;
}

TEST(AssetDir, TheRunningBinaryIsKnown) {
    const auto exe = app::runningExecutable();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.filename(), "test_app");
}

}  // namespace
