// Runs of the built binary: reproducible dumps, script errors, the start
// options and the bot's play.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int code = -1;
    std::string out, err;
};

std::string tempPath(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "/" + info->name() + "_" + name;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

Result jovarin(const std::string& args) {
    std::string out = tempPath("stdout"), err = tempPath("stderr");
    std::string cmd = std::string(JOVARIN_BINARY) + " " + args + " >" + out + " 2>" + err;
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) v.push_back(l);
    return v;
}

// The value of a top-level number or string field of one dump line.
std::string field(const std::string& json, const std::string& key) {
    std::smatch m;
    std::regex re("\"" + key + "\":(\"[^\"]*\"|-?[0-9]+|true|false|\\[[^\\]]*\\])");
    if (!std::regex_search(json, m, re)) return "";
    return m[1];
}

int intField(const std::string& json, const std::string& key) { return std::stoi(field(json, key)); }

}  // namespace

// A person's way into a story play and a few strokes across the field.
TEST(Run, SameSeedAndScriptGiveIdenticalDumps) {
    std::string script = tempPath("script.txt");
    spit(script,
         "100 tap 200 305\n"                         // title
         "160 tap 210 513\n175 tap 210 513\n"        // STORY MODE, highlighted then started
         "260 tap 200 300\n"                         // skip the announcement
         "400 down 0 100 200\n430 move 0 150 260\n460 up 0 150 260\n"
         "500 down 0 300 500\n540 up 0 80 80\n"
         "600 down 0 60 600\n660 move 0 350 100\n700 up 0 350 100\n");
    std::string args = "--headless --seed 7 --frames 900 --state-every 30 --script " + script + " --state-json ";
    std::string a = tempPath("a.json"), b = tempPath("b.json");
    ASSERT_EQ(jovarin(args + a).code, 0);
    ASSERT_EQ(jovarin(args + b).code, 0);
    std::string first = slurp(a);
    EXPECT_EQ(first, slurp(b));
    EXPECT_EQ(lines(first).size(), 30u);
    EXPECT_NE(first.find("\"scene\":\"FieldScene\""), std::string::npos) << "the script did not reach a play";
}

TEST(Run, MalformedScriptLineExitsTwoNamingTheLine) {
    std::string script = tempPath("bad.txt");
    spit(script, "10 tap 100 100\n# a comment\n20 down 0 12 nowhere\n30 up 0 1 1\n");
    Result r = jovarin("--headless --frames 50 --script " + script);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(script + ":3:"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST(Run, StartOptionsSetUpTheRun) {
    struct Case {
        const char* args;
        const char* scene;
        int stageNumber, difficulty;
        const char* text;  // shown on the first frames
    } cases[] = {
        {"--start-stage 12 --difficulty LUNATIC", "FieldScene", 11, 3, "SCENE 12 READY?"},
        {"--start-stage 1", "FieldScene", 0, 1, "SCENE 1 READY?"},
        {"--difficulty EASY", "TitleScene", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        Result r = jovarin(std::string("--headless --frames 3 --state-json - ") + c.args);
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
        auto dump = lines(r.out);
        ASSERT_EQ(dump.size(), 1u) << c.args;
        const std::string& s = dump[0];
        EXPECT_EQ(field(s, "scene"), std::string("\"") + c.scene + "\"") << c.args;
        EXPECT_EQ(intField(s, "stageNumber"), c.stageNumber) << c.args;
        EXPECT_EQ(intField(s, "selectedDifficulty"), c.difficulty) << c.args;
        if (c.text) {
            EXPECT_EQ(field(s, "score"), "0") << c.args;
            EXPECT_EQ(field(s, "currentLife"), "[2,0]") << c.args;
            EXPECT_EQ(field(s, "isSurvivalMode"), "false") << c.args;
            EXPECT_NE(s.find(c.text), std::string::npos) << c.args;
        }
    }
}

TEST(Autoplay, ClearsTheFirstThreeStoryStagesOnNormal) {
    Result r = jovarin("--headless --autoplay --seed 1 --difficulty NORMAL --frames 30000 --state-every 1000 --state-json -");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = lines(r.out);
    ASSERT_EQ(dump.size(), 30u);
    const std::string& last = dump.back();
    EXPECT_EQ(field(last, "isSurvivalMode"), "false");
    EXPECT_EQ(intField(last, "selectedDifficulty"), 1);
    EXPECT_GE(intField(last, "stageNumber"), 3) << last;
}

// The same seed gives the same play, and the recording of it replays it.
TEST(Autoplay, SameSeedSamePlayAndTheRecordingReplaysIt) {
    std::string rec = tempPath("rec.txt"), a = tempPath("a.json"), b = tempPath("b.json"), c = tempPath("c.json");
    const std::string common = "--headless --seed 3 --frames 4000 --state-every 40 --state-json ";
    ASSERT_EQ(jovarin("--autoplay --record " + rec + " " + common + a).code, 0);
    ASSERT_EQ(jovarin("--autoplay " + common + b).code, 0);
    ASSERT_EQ(jovarin("--script " + rec + " " + common + c).code, 0);
    std::string played = slurp(a);
    EXPECT_EQ(played, slurp(b));
    EXPECT_EQ(played, slurp(c));
    EXPECT_GT(lines(slurp(rec)).size(), 100u);
    EXPECT_GE(intField(lines(played).back(), "stageNumber"), 1);

    // Another seed is another play.
    std::string d = tempPath("d.json");
    ASSERT_EQ(jovarin("--autoplay --headless --seed 4 --frames 4000 --state-every 40 --state-json " + d).code, 0);
    EXPECT_NE(played, slurp(d));
}

TEST(Autoplay, PlaysSurvivalFromFieldToField) {
    Result r = jovarin("--headless --autoplay --autoplay-mode survival --seed 2 --frames 3000 --state-json -");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = lines(r.out);
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(field(dump[0], "isSurvivalMode"), "true");
    EXPECT_GE(intField(dump[0], "stageNumber"), 2) << dump[0];
}
