// The desktop game repeats itself: it steps a fixed 1/30 s whatever real time
// does, so two windowed runs of the same seed and input end alike and a
// windowed recording replays headless to the same state. Runs only with a
// display (xvfb-run gives one).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int run(const std::string& args, const std::string& err) {
    std::string cmd = "timeout -k 10 300 " + std::string(JOVARIN_BINARY) + " " + args + " >/dev/null 2>" + err;
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DesktopWindowReplay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no $DISPLAY (run under xvfb-run for this test)";
        dir = test_support::makeTempDir("jv-window-replay");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(DesktopWindowReplay, TwoWindowedRunsAndTheirHeadlessReplayEndAlike) {
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        std::filesystem::create_directories(dir + "/data" + n);
        ASSERT_EQ(run("--autoplay --frames 600 --seed 1 --window 360x640 --ads off --data " + dir + "/data" + n +
                          " --state-every 100 --state-json " + dir + "/w" + n + ".json --record " + dir + "/w" + n +
                          ".txt",
                      dir + "/err"),
                  0)
            << slurp(dir + "/err");
        dumps[i] = slurp(dir + "/w" + n + ".json");
    }
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_TRUE(dumps[0] == dumps[1]) << "two windowed runs of one seed differ";
    // The recording says the window's screen, ads mode and records: no flag needed.
    ASSERT_EQ(run("--headless --script " + dir + "/w0.txt --state-every 100 --state-json " + dir + "/h.json",
                  dir + "/err"),
              0)
        << slurp(dir + "/err");
    EXPECT_TRUE(slurp(dir + "/h.json") == dumps[0]) << "the headless replay departs from the window's run";
}

// On stage 49 the bot loses early and watches the house video to continue:
// fifteen seconds of frames in which the video holds the pointer. The
// headless replay (and so the verifier) must watch it the same way.
TEST_F(DesktopWindowReplay, ARunThatWatchedTheVideoReplaysHeadlessAlike) {
    std::filesystem::create_directories(dir + "/data");
    ASSERT_EQ(run("--autoplay --frames 1300 --seed 1 --window 360x640 --ads house --start-stage 49 --difficulty "
                  "PHANTASM --data " + dir + "/data --state-every 50 --state-json " + dir + "/w.json --record " + dir +
                      "/w.txt",
                  dir + "/err"),
              0)
        << slurp(dir + "/err");
    const std::string window = slurp(dir + "/w.json");
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(run("--headless --script " + dir + "/w.txt --state-every 50 --state-json " + dir + "/h.json",
                  dir + "/err"),
              0)
        << slurp(dir + "/err");
    EXPECT_TRUE(slurp(dir + "/h.json") == window) << "the headless replay departs from the window's run";
}

TEST_F(DesktopWindowReplay, AWindowWithoutAssetsSaysWhatIsMissing) {
    std::filesystem::create_directories(dir + "/empty");
    EXPECT_EQ(run("--frames 30 --assets " + dir + "/empty --data " + dir, dir + "/err"), 2);
    const std::string said = slurp(dir + "/err");
    EXPECT_NE(said.find(dir + "/empty"), std::string::npos) << said;
    EXPECT_NE(said.find("all_texture.png"), std::string::npos) << said;
}

}  // namespace
