// Runs of the built binary: reproducible dumps, script errors, the start
// options and the bot's play.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunBinary.h"

namespace {

using namespace run_binary;

int intField(const std::string& json, const std::string& key) { return std::stoi(field(json, key)); }

}  // namespace

// A person's way into a story play and a few strokes across the field.
TEST(Run, SameSeedAndScriptGiveIdenticalDumps) {
    std::string script = tempPath("script.txt");
    spit(script,
         "100 tap 200 305\n"                   // title
         "160 tap 210 513\n175 tap 210 513\n"  // STORY MODE, highlighted then started
         "260 tap 200 300\n"                   // skip the announcement
         "400 down 0 100 200\n430 move 0 150 260\n460 up 0 150 260\n"
         "500 down 0 300 500\n540 up 0 80 80\n"
         "600 down 0 60 600\n660 move 0 350 100\n700 up 0 350 100\n");
    std::string args =
        "--headless --seed 7 --frames 900 --state-every 30 --script " + script + " --state-json ";
    std::string a = tempPath("a.json"), b = tempPath("b.json");
    ASSERT_EQ(jovarin(args + a).code, 0);
    ASSERT_EQ(jovarin(args + b).code, 0);
    std::string first = slurp(a);
    EXPECT_EQ(first, slurp(b));
    EXPECT_EQ(lines(first).size(), 30u);
    EXPECT_NE(first.find("\"scene\":\"FieldScene\""), std::string::npos) << "the script did not reach a play";
}

// Runs the binary with its standard output on a one-page pipe that is read a
// line at a time with a pause after each: the run can get no further ahead of
// the reader than a few lines.
std::string slowRun(const std::string& args, int pauseMs) {
    int fd[2];
    if (pipe(fd) != 0) return "";
    fcntl(fd[1], F_SETPIPE_SZ, 4096);
    pid_t child = fork();
    if (child == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        std::string cmd = std::string(JOVARIN_BINARY) + " " + args + " 2>/dev/null";
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fd[1]);
    std::FILE* in = fdopen(fd[0], "r");
    std::string out;
    char* line = nullptr;
    size_t cap = 0;
    while (getline(&line, &cap, in) > 0) {
        out += line;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    std::free(line);
    std::fclose(in);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

// Achievement banners stack by the real-time clock; headless, that clock is
// the frame clock, so a run held back by a slow reader plays the same game as
// one at full speed. (The bot's first banner comes after about 140 s of game,
// which a fast run plays in well under 3 s of wall time, the slow one in more.)
TEST(Run, SlowAndFastRunsGiveTheSameDump) {
    std::string args = "--headless --autoplay --seed 1 --frames 7300 --state-every 30 --state-json -";
    Result fast = jovarin(args);
    ASSERT_EQ(fast.code, 0) << fast.err;
    std::string slow = slowRun(args, 30);
    ASSERT_FALSE(slow.empty());
    EXPECT_NE(fast.out.find("NOVICE RESCUER"), std::string::npos) << "the run no longer shows a banner";
    EXPECT_EQ(lines(slow).size(), lines(fast.out).size());
    EXPECT_TRUE(slow == fast.out) << "the dumps differ";
}

// A recording becomes a replay link and back; the link plays the same run.
TEST(Run, AReplayLinkPlaysTheRecordedRun) {
    std::string script = tempPath("script.txt"), rec = tempPath("rec.txt");
    spit(script,
         "100 tap 200 305\n160 tap 210 513\n175 tap 210 513\n260 tap 200 300\n"
         "400 down 0 100 200\n430 move 0 150 260\n460 up 0 150 260\n");
    Result played =
        jovarin("--headless --seed 7 --frames 600 --state-json - --script " + script + " --record " + rec);
    ASSERT_EQ(played.code, 0) << played.err;
    Result link = jovarin("--replay-link " + rec);
    ASSERT_EQ(link.code, 0) << link.err;
    std::string url = lines(link.out).at(0);
    EXPECT_NE(url.find("seed=7&"), std::string::npos) << url;
    Result replayed = jovarin("--headless --frames 600 --state-json - --play-link '" + url + "'");
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out);
    Result back = jovarin("--script-from-link '" + url + "'");
    ASSERT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(back.out, slurp(rec));
    Result other = jovarin("--headless --play-link '" + url.replace(url.find("#v=") + 3, 1, "0") + "'");
    EXPECT_EQ(other.code, 2);
    EXPECT_NE(other.err.find("would play a different run"), std::string::npos) << other.err;
}

// A script that can be read only once (a pipe, a FIFO, standard input) plays
// as the same script in a file does; one that never ends a line is refused
// after a line's worth of it.
TEST(Run, AScriptFromAPipeOrAFifoPlaysAsFromAFile) {
    const std::string script = tempPath("script.txt"), fifo = tempPath("fifo");
    // The way into a play, with lines out of frame order.
    spit(script, "100 tap 200 305\n175 tap 210 513\n160 tap 210 513\n260 tap 200 300\n"
                 "400 down 0 100 200\n460 up 0 150 260\n430 move 0 150 260\n");
    const std::string args = "--headless --seed 7 --frames 520 --state-every 20 --state-json - --script ";
    const Result fromFile = jovarin(args + script);
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;
    ASSERT_NE(fromFile.out.find("\"scene\":\"FieldScene\""), std::string::npos);
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A run that waits for good on a FIFO counts as hung.
    const std::string bin = "timeout -k 10 " + std::to_string(kRunLimitSeconds) + " " + JOVARIN_BINARY,
                      out = tempPath("out"), err = tempPath("err");
    const std::string ways[] = {
        "cat " + script + " | " + bin + " " + args + "/dev/stdin",
        "(cat " + script + " > " + fifo + " &) ; " + bin + " " + args + fifo,
        "bash -c '" + bin + " " + args + "<(cat " + script + ")'",
    };
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        const int status = std::system((way + " > " + out + " 2> " + err).c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
        EXPECT_EQ(slurp(out), fromFile.out);
    }
    std::remove(fifo.c_str());
    // Endless bytes without a newline: one line too long, and no more is read.
    const Result zero = jovarin("--headless --frames 5 --script /dev/zero");
    EXPECT_EQ(zero.code, 2);
    EXPECT_NE(zero.err.find("/dev/zero:1: the line is longer than 4096 characters"), std::string::npos) << zero.err;
    // A long token in a bad line is cut in the message.
    spit(script, "0 tap 1 1\n" + std::string(4000, '7') + "x tap 1 1\n");
    const Result longToken = jovarin("--headless --frames 5 --script " + script);
    EXPECT_EQ(longToken.code, 2);
    EXPECT_NE(longToken.err.find(script + ":2:"), std::string::npos) << longToken.err.substr(0, 300);
    EXPECT_LT(longToken.err.size(), 300u) << longToken.err.substr(0, 300);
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
    Result r = jovarin(
        "--headless --autoplay --seed 1 --difficulty NORMAL --frames 30000 --state-every 1000 --state-json "
        "-");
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
    std::string rec = tempPath("rec.txt"), a = tempPath("a.json"), b = tempPath("b.json"),
                c = tempPath("c.json");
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
    ASSERT_EQ(jovarin("--autoplay --headless --seed 4 --frames 4000 --state-every 40 --state-json " + d).code,
              0);
    EXPECT_NE(played, slurp(d));
}

TEST(Autoplay, PlaysSurvivalFromFieldToField) {
    Result r =
        jovarin("--headless --autoplay --autoplay-mode survival --seed 2 --frames 3000 --state-json -");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = lines(r.out);
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(field(dump[0], "isSurvivalMode"), "true");
    EXPECT_GE(intField(dump[0], "stageNumber"), 2) << dump[0];
}

namespace {

// A 15 × 24 arena in Tiled's default CSV layer format, drawn from the game's
// own "house" tileset.
std::string csvArena() {
    std::string csv;
    for (int i = 0; i < 15 * 24; ++i) csv += std::string(i ? "," : "") + "2";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.0\" orientation=\"orthogonal\" width=\"15\" height=\"24\" tilewidth=\"16\" "
           "tileheight=\"16\">\n <tileset firstgid=\"1\" name=\"house\" tilewidth=\"16\" tileheight=\"16\" "
           "spacing=\"1\" margin=\"1\">\n  <image source=\"house.png\" width=\"171\" height=\"137\"/>\n "
           "</tileset>\n"
           " <layer name=\"floor\" width=\"15\" height=\"24\">\n  <data encoding=\"csv\">" +
           csv + "</data>\n </layer>\n</map>\n";
}

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> v;
    for (const auto& l : lines(text))
        if (l.find(part) != std::string::npos) v.push_back(l);
    return v;
}

}  // namespace

TEST(CheckMap, WarningsExitZeroUnlessStrictAndAMapThatDoesNotReadExitsOne) {
    std::string dir = tempPath("maps");
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    std::string map = dir + "/scene0.tmx";
    spit(map, csvArena());
    Result r = jovarin("--check-map " + map);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"floor\" size 15x24 visible yes opacity 255 tiles 360"), std::string::npos)
        << r.out;
    // The CSV layer and the tileset image Tiled would not find beside the map.
    auto warnings = linesWith(r.err, map + ": warning: ");
    ASSERT_EQ(warnings.size(), 2u) << r.err;
    EXPECT_NE(r.err.find("Tile Layer Format → Base64 (gzip compressed)"), std::string::npos);
    EXPECT_NE(r.err.find("the game draws it from its own image \"house\""), std::string::npos);
    EXPECT_EQ(jovarin("--check-map " + map + " --strict").code, 1);

    spit(map, "<map version=\"1.0\"><layer");
    r = jovarin("--check-map " + map);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("malformed XML"), std::string::npos) << r.err;
}

TEST(CustomMaps, TheMapsFolderIsUsedAndABrokenMapFallsBackWithOneLogLine) {
    std::string dir = tempPath("maps");
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    const std::string run = "--headless --maps " + dir + " --start-stage 1 --frames 40 --verbose";
    spit(dir + "/scene0.tmx", csvArena());
    Result used = jovarin(run);
    ASSERT_EQ(used.code, 0) << used.err;
    EXPECT_EQ(linesWith(used.err, "map \"scene0\": using the player's map from " + dir).size(), 1u)
        << used.err;

    spit(dir + "/scene0.tmx", "<map version=\"1.0\"><layer");
    Result broken = jovarin(run);
    ASSERT_EQ(broken.code, 0) << broken.err;
    auto said = linesWith(broken.err, "scene0");
    ASSERT_EQ(said.size(), 1u) << broken.err;
    EXPECT_NE(said[0].find("does not read (malformed XML"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("the game uses its own"), std::string::npos) << said[0];
}
