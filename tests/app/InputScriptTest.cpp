/*
 * Feeds short touch scripts to the parser, plays the events one frame at a time through a player
 * and a touch synthesizer, and checks the touches that come out. The player hands over the events
 * of one frame, and the synthesizer remembers which fingers are down between calls, so the loops
 * visit every frame upward from 0, empty ones included. Touches written out by the recorder must
 * replay to the same touches, and a script read from disk as it plays must match the same text
 * parsed whole. The command line test checks which flags are refused and how.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/InputScript.h"
#include "app/Options.h"

using namespace app;

TEST(InputScript, MalformedLinesReportTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"x down 0 1 2", 1},
        {"# comment\n\n10 jump 0 1 2", 3},
        {"1 down 0 1", 1},
        {"1 tap 5", 1},
        {"1 down 99 1 2", 1},
        {"1 down 0 a 2", 1},
        {"1 up 0 1 2\n2 move 0 nan 3", 2},
        {"-5 tap 1 1", 1},
    };
    for (const auto& c : cases) {
        // A fresh error for each case, so a line or message left by the case before cannot satisfy
        // the checks.
        ScriptError err;
        EXPECT_FALSE(parseScript(c.text, err).has_value()) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_FALSE(err.message.empty());
    }
}

TEST(InputScript, TapsExpandAndFingersStayHeldBetweenEvents) {
    ScriptError err;
    auto ev = parseScript("5 tap 10 20  # comment\n1 down 1 3 4\n3 up 1 3 4\n", err);
    ASSERT_TRUE(ev.has_value());
    // The tap becomes two events, a down on frame 5 and an up on frame 6; with the down and up of
    // finger 1 that makes four.
    ASSERT_EQ(ev->size(), 4u);
    EXPECT_EQ((*ev)[0].frame, 1u);  // sorted by frame

    ScriptPlayer player(*ev);
    TouchSynth synth;
    std::vector<std::vector<host::Touch>> frames;
    // Frames without events must be passed on as well: the touch expected on frame 2 comes from no
    // script line, only from the finger held since frame 1.
    for (uint64_t f = 0; f < 8; ++f) frames.push_back(synth.frameTouches(f, player.eventsAt(f)));
    ASSERT_EQ(frames[1].size(), 1u);
    EXPECT_EQ(frames[1][0].phase, host::TouchPhase::Began);
    ASSERT_EQ(frames[2].size(), 1u);
    EXPECT_EQ(frames[2][0].phase, host::TouchPhase::Stationary);
    EXPECT_EQ(frames[3][0].phase, host::TouchPhase::Ended);
    // An ended touch is reported on the frame of its up and is gone on the next.
    EXPECT_TRUE(frames[4].empty());
    EXPECT_EQ(frames[5][0].phase, host::TouchPhase::Began);
    EXPECT_EQ(frames[6][0].phase, host::TouchPhase::Ended);
    EXPECT_EQ(frames[6][0].fingerId, 0);
    EXPECT_TRUE(player.finished());
}

// Taps on frames 0, 4 and 8 land within two units of each other and count 1, 2, 3. The tap on
// frame 60 is back at the first position, so it is the long pause that starts the count again at
// 1.
TEST(InputScript, ConsecutiveTapsCountUp) {
    ScriptError err;
    auto ev = parseScript("0 tap 50 50\n4 tap 52 50\n8 tap 50 51\n60 tap 50 50\n", err);
    ASSERT_TRUE(ev);
    ScriptPlayer player(*ev);
    TouchSynth synth;
    std::vector<int> counts;
    for (uint64_t f = 0; f < 70; ++f)
        for (const auto& t : synth.frameTouches(f, player.eventsAt(f)))
            if (t.phase == host::TouchPhase::Began) counts.push_back(t.tapCount);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1}));
}

TEST(InputScript, RecordingReplaysToTheSameTouches) {
    // The process id keeps test processes running side by side from writing the same file.
    std::string path = ::testing::TempDir() + "/jv_rec_" + std::to_string(getpid()) + ".txt";
    ScriptError err;
    // These fractions are exact in binary floating point, so the positions can be compared for
    // equality after the trip through text.
    auto ev = parseScript("2 down 0 10.25 20.5\n3 move 0 11.125 22\n6 up 0 11.125 22\n9 tap 100 200\n", err);
    ASSERT_TRUE(ev);
    std::vector<std::vector<host::Touch>> first;
    {
        // The recorder lives only in this block, so it is destroyed before the file is read back.
        InputRecorder rec;
        ASSERT_TRUE(rec.open(path));
        // The recorder gets the synthesizer's scale because the file must hold unscaled positions:
        // the replay below scales by 2 again, and positions stored already scaled would be scaled
        // twice.
        rec.setScale(2, 2);
        ScriptPlayer p(*ev);
        TouchSynth s;
        s.setScale(2, 2);
        for (uint64_t f = 0; f < 12; ++f) {
            first.push_back(s.frameTouches(f, p.eventsAt(f)));
            rec.record(f, first.back());
        }
    }
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    auto again = parseScript(ss.str(), err);
    ASSERT_TRUE(again) << err.line << ": " << err.message;
    ScriptPlayer p(*again);
    TouchSynth s;
    s.setScale(2, 2);
    for (uint64_t f = 0; f < 12; ++f) {
        auto t = s.frameTouches(f, p.eventsAt(f));
        ASSERT_EQ(t.size(), first[f].size()) << f;
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].phase, first[f][i].phase);
            EXPECT_EQ(t[i].x, first[f][i].x);
            EXPECT_EQ(t[i].y, first[f][i].y);
            // The script lines carry no tap count; the replay has to arrive at it again from the
            // frames and positions.
            EXPECT_EQ(t[i].tapCount, first[f][i].tapCount);
        }
    }
}

TEST(CommandLine, BadFlagsExitTwoWithOneLine) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "ten"},
        {"--window", "540"},
        {"--lang", "X"},
        {"--headless=yes"},
        {"--screenshot", "12"},
        {"--difficulty", "EXTREME"},
        {"--start-stage", "50"},
        {"--scale", "smooth"},
        {"--strict"},  // a warning fails only a map check
        {"--autoplay-mode", "versus", "--start-stage", "3"},
        {"--", "extra"},  // no operands, even after the options' end
    };
    for (const auto& args : bad) {
        auto r = parseCommandLine(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        // Only the part before an equals sign is looked for, so --headless=yes must be named as
        // --headless. Without one, find gives npos and substr keeps the whole argument.
        EXPECT_NE(r.message.find(args[0].substr(0, args[0].find('='))), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos);
    }
    auto ok = parseCommandLine({"--headless", "--frames", "300", "--seed=7", "--screenshot", "10:a.png",
                                "--window", "600x900", "--scale", "integer"});
    // An exit code of -1 means the command line was accepted and the program goes on.
    EXPECT_EQ(ok.exitCode, -1);
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(*ok.options.frames, 300u);
    EXPECT_EQ(*ok.options.seed, 7u);
    ASSERT_EQ(ok.options.screenshots.size(), 1u);
    EXPECT_EQ(ok.options.screenshots[0].frame, 10u);
    EXPECT_EQ(ok.options.windowW, 600);
    EXPECT_EQ(ok.options.scale, host::ScaleMode::Integer);
    auto ended = parseCommandLine({"--headless", "--"});
    EXPECT_EQ(ended.exitCode, -1) << ended.message;
    EXPECT_TRUE(ended.options.headless);
    // The same --strict that is refused on its own above is accepted next to --check-map.
    EXPECT_EQ(parseCommandLine({"--check-map", "m.tmx", "--strict"}).exitCode, -1);
    EXPECT_EQ(parseCommandLine({"-h"}).message, parseCommandLine({"--help"}).message);
    auto help = parseCommandLine({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* flag :
         {"--headless", "--frames", "--seed", "--window", "--fullscreen", "--script", "--state-json"})
        EXPECT_NE(help.message.find(flag), std::string::npos) << flag;
}

TEST(InputScript, AScriptFileReadAsItPlaysGivesWhatTheWholeScriptGives) {
    const char* scripts[] = {
        // In frame order, with taps whose ups share a frame with later lines.
        "0 tap 1 1\n0 tap 2 2\n1 down 3 5 5\n1 tap 3 3\n# note\n\n2 move 3 6 6\n2 up 3 6 6\n9 tap 4 4\n",
        // Out of frame order: merged from the stretches that are in order.
        "5 tap 1 1\n2 down 1 2 2\n5 up 1 2 2\n0 tap 3 3\n",
        "3 tap 1 1\n3 tap 2 2\n1 tap 5 5\n4 down 2 1 1\n0 down 3 1 1\n4 tap 9 9\n2 tap 1 1\n2 up 3 0 0\n"
        "# a comment between\n1 tap 6 6\n3 move 2 4 4\n0 tap 7 7",
        "",
    };
    const std::string path = ::testing::TempDir() + "/jv_script_" + std::to_string(getpid()) + ".txt";
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the text is fully written
        // before the file is opened for reading. It also replaces the script of the previous
        // round.
        std::ofstream(path) << text;
        ScriptError err;
        auto whole = parseScript(text, err);
        ASSERT_TRUE(whole);
        ScriptFile file;
        ASSERT_TRUE(file.open(path, err)) << err.message;
        ScriptPlayer player(*whole);
        for (uint64_t f = 0; f < 12; ++f) {
            // Events are compared by index, so events sharing a frame must come in the same order
            // from both readers. Twelve frames reach past the last event, the up on frame 10 of
            // the tap on frame 9.
            std::vector<InputEvent> a = player.eventsAt(f), b = file.eventsAt(f);
            ASSERT_EQ(a.size(), b.size()) << "frame " << f;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].frame, b[i].frame);
                EXPECT_EQ(a[i].kind, b[i].kind);
                EXPECT_EQ(a[i].finger, b[i].finger);
                EXPECT_EQ(a[i].x, b[i].x);
            }
        }
    }
    // A bad line is found at open, before anything plays; so are paths that are no script.
    std::ofstream(path) << "0 tap 1 1\n\n7 jump\n";
    ScriptError err;
    EXPECT_FALSE(ScriptFile().open(path, err));
    EXPECT_EQ(err.line, 3);
    for (const std::string& bad : {::testing::TempDir(), std::string("/nonexistent/script.txt")}) {
        ScriptError e;
        EXPECT_FALSE(ScriptFile().open(bad, e)) << bad;
        EXPECT_EQ(e.line, 0);
        EXPECT_FALSE(e.message.empty());
    }
    std::remove(path.c_str());
}
