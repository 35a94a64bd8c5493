// Two headless runs on one data folder: the second starts with the first one's
// records, the score of its unfinished run entered into the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

long field(const std::string& json, const std::string& key) {
    std::smatch m;
    std::regex re("\"" + key + "\":\\[?(-?[0-9]+)");
    if (!std::regex_search(json, m, re)) return -999;
    return std::stol(m[1]);
}

int run(const std::string& args) {
    std::string cmd = std::string(JOVARIN_BINARY) + " --headless " + args + " > /dev/null 2>&1";
    return std::system(cmd.c_str());
}

TEST(Persistence, SecondRunShowsTheFirstRunsRecords) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "jv_persist";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string first = (dir / "first.json").string(), second = (dir / "second.json").string();

    ASSERT_EQ(run("--autoplay --seed 1 --frames 4000 --data " + dir.string() + " --state-json " + first), 0);
    std::string a = readFile(first);
    ASSERT_GT(field(a, "score"), 0) << a;  // the bot scored in the unfinished run
    ASSERT_TRUE(fs::exists(dir / "save.db"));

    ASSERT_EQ(run("--frames 2 --data " + dir.string() + " --state-json " + second), 0);
    std::string b = readFile(second);
    EXPECT_EQ(field(b, "maxCombo"), field(a, "maxCombo")) << b;
    EXPECT_EQ(field(b, "rescuedCount"), field(a, "rescuedCount")) << b;
    // The unfinished run's score as of its last cleared stage, rescued into the table.
    EXPECT_GT(field(b, "hiscore"), 0) << b;
    EXPECT_LE(field(b, "hiscore"), field(a, "score")) << b;

    // Without --data a headless run keeps nothing.
    std::string third = (dir / "third.json").string();
    ASSERT_EQ(run("--frames 2 --state-json " + third), 0);
    EXPECT_EQ(field(readFile(third), "hiscore"), 0);
}

}  // namespace
