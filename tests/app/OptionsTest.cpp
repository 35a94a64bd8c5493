/*
 * Checks how the command line parser turns argument strings into typed option fields, and the
 * exact words with which it refuses a bad one. Each accepted command line is paired with a
 * predicate that is run on the parsed options, and each refused one with its whole message. The
 * exit code tells the outcomes apart: -1 to go on, 2 for a refusal, and 0 when the request ends
 * the command line successfully.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Options.h"

using app::Options;
using app::parseCommandLine;

// Values are accepted both as the next argument and after an equals sign. Several cases sit on a
// limit that is still allowed, such as 2147483647 for --state-every and 1000000 for
// --bench-sprites. --frames takes 0, though --max-frames does not, and a repeated --screenshot
// adds to the list instead of replacing the first.
TEST(CommandLine, ValuesArriveTypedInTheirFields) {
    struct Case {
        std::vector<std::string> args;
        // The fields differ in type, so each case brings its own check instead of an expected
        // value.
        std::function<bool(const Options&)> holds;
    };
    const Case cases[] = {
        {{"--ads", "fail"}, [](const Options& o) { return o.ads == host::AdsMode::Fail; }},
        {{"--ads=off"}, [](const Options& o) { return o.ads == host::AdsMode::Off; }},
        {{"--layout", "tablet"}, [](const Options& o) { return o.layout == app::Layout::Tablet; }},
        {{"--layout=phone"}, [](const Options& o) { return o.layout == app::Layout::Phone; }},
        {{"--scale", "integer"}, [](const Options& o) { return o.scale == host::ScaleMode::Integer; }},
        {{"--screen", "400x700"}, [](const Options& o) { return o.screenW == 400 && o.screenH == 700; }},
        {{"--start-stage", "49", "--difficulty", "PHANTASM"},
         [](const Options& o) { return o.startStage == 49 && o.difficulty == "PHANTASM"; }},
        {{"--state-json", "-", "--state-every", "2147483647"},
         [](const Options& o) { return o.stateJson == "-" && o.stateEvery == 2147483647; }},
        {{"--bench-sprites", "1000000"}, [](const Options& o) { return o.benchSprites == 1000000; }},
        {{"--max-frames", "1"}, [](const Options& o) { return o.maxFrames == 1; }},
        {{"--frames", "0"}, [](const Options& o) { return o.frames == 0u; }},
        {{"--autoplay", "--autoplay-mode", "survival2p"},
         [](const Options& o) { return o.autoplay && o.autoplayMode == "survival2p"; }},
        {{"--screenshot", "1:a.png", "--screenshot=2:b.png"},
         [](const Options& o) { return o.screenshots.size() == 2 && o.screenshots[1].file == "b.png"; }},
        {{"--server", "http://127.0.0.1:1"}, [](const Options& o) { return o.server == "http://127.0.0.1:1"; }},
        {{"--relative-pad", "--all-weapons", "--verbose", "--fullscreen"},
         [](const Options& o) { return o.relativePad && o.allWeapons && o.verbose && o.fullscreen; }},
    };
    for (const auto& c : cases) {
        auto r = parseCommandLine(c.args);
        EXPECT_EQ(r.exitCode, -1) << c.args[0] << ": " << r.message;
        EXPECT_TRUE(c.holds(r.options)) << c.args[0];
    }
}

// A value of the wrong kind is answered with what the flag takes and a pointer to --help. A value
// given to a plain switch, and a flag lacking its companion, get their own wording: 5 is a fine
// count for --state-every, but not without --state-json.
TEST(CommandLine, ARefusedValueSaysWhatTheFlagTakes) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--frames"}, "jovarin: --frames takes N (see --help)"},
        {{"--ads", "on"}, "jovarin: --ads takes off, house or fail (see --help)"},
        {{"--layout", "desk"}, "jovarin: --layout takes phone, tablet or auto (see --help)"},
        {{"--bench-sprites", "0"}, "jovarin: --bench-sprites takes a sprite count N from 1 to 1000000 (see --help)"},
        {{"--max-frames=0"}, "jovarin: --max-frames takes a frame count N > 0 (see --help)"},
        // Beyond what the count is kept in: refused, not wrapped around.
        {{"--state-every", "2147483648"}, "jovarin: --state-every takes a frame count N > 0 (see --help)"},
        {{"--server", "ftp://x"}, "jovarin: --server takes a server address such as http://127.0.0.1:8080 (see --help)"},
        {{"--server", "http://a b"}, "jovarin: --server takes a server address such as http://127.0.0.1:8080 (see --help)"},
        {{"--assets="}, "jovarin: --assets takes a folder (see --help)"},
        {{"--verbose=1"}, "jovarin: --verbose takes no value"},
        {{"--state-every", "5"}, "jovarin: --state-every needs --state-json"},
    };
    for (const auto& [args, message] : cases) {
        auto r = parseCommandLine(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        // The whole text is compared, so changing a message in the parser means changing it here
        // too.
        EXPECT_EQ(r.message, message);
    }
    // --version ends the command line where it stands.
    auto v = parseCommandLine({"--version", "--bogus"});
    EXPECT_EQ(v.exitCode, 0);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(v.message.rfind("jovarin ", 0), 0u) << v.message;
}
