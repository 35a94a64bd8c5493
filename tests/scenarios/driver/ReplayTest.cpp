// Runs that describe themselves: a recording made under any settings replays
// through its link, with no flags, to the same state; a link with one item
// changed plays another game or is refused; --verify reports what the live
// run reported; tampered and oversized links are refused in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "RunBinary.h"
#include "app/Driver.h"
#include "app/ReplayLink.h"
#include "app/Run.h"
#include "app/SessionLink.h"
#include "app/Sha256.h"
#include "app/Verify.h"
#include "game/JV.h"
#include "host/Version.h"
#include "host/common/Deflate.h"
#include "records/jvGameCenter.h"
#include "screens/TotalResultScene.h"

namespace {

using namespace run_binary;

// The link's field set to value (added when missing), or removed with "".
std::string withField(std::string link, const std::string& key, const std::string& value, bool remove = false) {
    std::regex re("([#&])" + key + "=[^&]*");
    if (remove) return std::regex_replace(link, re, "$1x" + key + "=");
    if (std::regex_search(link, re)) return std::regex_replace(link, re, "$1" + key + "=" + value);
    return link + "&" + key + "=" + value;
}

enum class Changed { Departs, Refused, SameRules };

struct Setting {
    const char* name;
    std::string flags;  // of the live run, besides the bot and its length
    const char* field;  // one item of the link changed...
    const char* to;
    Changed outcome;    // ...plays another game, is refused, or only shows other texts
};

std::string recordsFolder() {
    // Saved records of an earlier session, for the run that starts from them.
    static std::string dir = [] {
        std::string d = ::testing::TempDir() + "/replay-records-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        Result r = jovarin("--headless --autoplay --seed 5 --frames 8000 --data " + d);
        EXPECT_EQ(r.code, 0) << r.err;
        return d;
    }();
    return dir;
}

void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

class Described : public ::testing::TestWithParam<Setting> {};

TEST_P(Described, ARecordingReplaysThroughItsLinkAndOneChangedItemDeparts) {
    const Setting& s = GetParam();
    std::string flags = s.flags;
    if (flags.find("RECORDS") != std::string::npos) flags.replace(flags.find("RECORDS"), 7, recordsFolder());
    const std::string rec = tempPath("rec.txt"), linkFile = tempPath("link.txt");
    const std::string dumps = " --state-every 200 --state-json -";
    Result live = jovarin("--headless --autoplay --frames 4000 " + flags + " --record " + rec + dumps);
    ASSERT_EQ(live.code, 0) << live.err;
    Result link = jovarin("--replay-link " + rec);
    ASSERT_EQ(link.code, 0) << link.err;
    spit(linkFile, link.out);

    // No flag but the link: the link says the rest.
    Result replayed = jovarin("--headless --play-link " + linkFile + dumps);
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_TRUE(replayed.out == live.out) << "the replay departed from the run";
    Result script = jovarin("--headless --script " + rec + dumps);
    ASSERT_EQ(script.code, 0) << script.err;
    EXPECT_TRUE(script.out == live.out) << "the recording replayed departs from the run";

    spit(linkFile, withField(lines(link.out).at(0), s.field, s.to));
    Result changed = jovarin("--headless --play-link " + linkFile + dumps);
    if (s.outcome == Changed::Refused) {
        EXPECT_EQ(changed.code, 2) << changed.err;
        EXPECT_EQ(lines(changed.err).size(), 1u) << changed.err;
        EXPECT_TRUE(changed.out.empty());
    } else if (s.outcome == Changed::Departs) {
        ASSERT_EQ(changed.code, 0) << changed.err;
        EXPECT_FALSE(changed.out == live.out) << s.field << "=" << s.to << " played the same game";
    } else {
        // Texts in another language are decorations to the rules: the same game, other words.
        ASSERT_EQ(changed.code, 0) << changed.err;
        EXPECT_TRUE(changed.out == live.out) << s.field << "=" << s.to << " changed the rules' game";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Described,
    ::testing::Values(Setting{"phone", "--seed 3 --screen 360x640", "scr", "720x1280", Changed::Departs},
                      Setting{"japanese", "--seed 4 --screen 1080x1920 --lang J", "lang", "E", Changed::SameRules},
                      Setting{"tablet", "--seed 2 --screen 540x960 --layout tablet", "lay", "phone", Changed::Departs},
                      Setting{"pad", "--seed 6 --relative-pad", "pad", "0", Changed::Departs},
                      Setting{"adsFail", "--seed 5 --ads fail --frames 9000", "ads", "house", Changed::Departs},
                      Setting{"records", "--seed 7 --data RECORDS", "rec", "AwA", Changed::Departs},
                      Setting{"startStage", "--seed 8 --start-stage 3 --difficulty HARD", "st", "2", Changed::Departs},
                      Setting{"otherAssets", "--seed 1", "a", "00000000000000000000000000000000", Changed::Refused},
                      Setting{"otherVersion", "--seed 1", "v", "0.0.1", Changed::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

// Broken, tampered and oversized links: one line and exit 2, bounded in
// memory (the sanitizer build's limits show a blow-up) and time.
TEST(ReplayLinks, TamperedOrOversizedLinksAreRefusedInOneLine) {
    const std::string rec = tempPath("rec.txt");
    ASSERT_EQ(jovarin("--headless --autoplay --seed 2 --frames 1500 --record " + rec).code, 0);
    Result made = jovarin("--replay-link " + rec);
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string link = lines(made.out).at(0);
    std::string in = std::regex_replace(link, std::regex(".*[#&]in=([^&]*).*"), "$1");
    ASSERT_FALSE(in.empty());
    std::string editedInput = in;
    editedInput[editedInput.size() / 2] = editedInput[editedInput.size() / 2] == 'A' ? 'B' : 'A';
    const std::string bomb = app::base64url(host::deflateRaw(std::string(64u << 20, '\0')));
    struct Case {
        const char* name;
        std::string link;
        const char* says;
    } cases[] = {
        {"input cut", withField(link, "in", in.substr(0, in.size() / 2)), "damaged"},
        {"input edited", withField(link, "in", editedInput), ""},
        {"no seed", withField(link, "seed", "", true), "seed"},
        {"no screen", withField(link, "scr", "", true), "scr"},
        {"no records", withField(link, "rec", "", true), "rec"},
        {"bad screen", withField(link, "scr", "9x99999"), "scr"},
        {"other version", withField(link, "v", "0.0.1"), "version 0.0.1"},
        {"deflate bomb", withField(link, "in", bomb), "too large"},
        {"records bomb", withField(link, "rec", bomb), "too large"},
        {"50 MB", link + std::string(50u << 20, 'A'), "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tempPath("tampered.txt");
        spit(file, c.link);
        for (const char* flag : {"--headless --play-link ", "--verify ", "--script-from-link "}) {
            Result r = jovarin(flag + file);
            if (std::string(c.name) == "input edited" && r.code == 0) continue;  // may still read as input
            EXPECT_EQ(r.code, 2) << flag << r.err;
            EXPECT_EQ(lines(r.err).size(), 1u) << flag << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << flag << r.err;
            if (std::string(flag) != "--headless --play-link ") {
                EXPECT_TRUE(r.out.empty()) << flag << r.out;
            }
        }
    }
    // A file that never ends is read with a bound.
    for (const char* flag : {"--play-link", "--verify", "--script-from-link", "--replay-link"}) {
        Result r = jovarin(std::string(flag) + " /dev/zero");
        EXPECT_EQ(r.code, 2) << flag << r.err;
        EXPECT_NE(r.err.find("too large"), std::string::npos) << flag << r.err;
    }
}

// A link's script prints whole (past NUL bytes and all) and plays as the link does.
TEST(ReplayLinks, AScriptFromALinkPlaysAsTheLinkDoes) {
    const std::string rec = tempPath("rec.txt"), linkFile = tempPath("link.txt"), back = tempPath("back.txt");
    ASSERT_EQ(jovarin("--headless --autoplay --seed 4 --frames 2500 --screen 720x1280 --record " + rec).code, 0);
    Result made = jovarin("--replay-link " + rec);
    ASSERT_EQ(made.code, 0);
    spit(linkFile, made.out);
    Result script = jovarin("--script-from-link " + linkFile);
    ASSERT_EQ(script.code, 0) << script.err;
    EXPECT_EQ(script.out, slurp(rec));
    spit(back, script.out);
    Result a = jovarin("--headless --play-link " + linkFile + " --state-json -");
    Result b = jovarin("--headless --script " + back + " --state-json -");
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // An earlier-form link with a NUL in its script is refused, not cut short.
    std::string nul = "10 tap 1 2\n";
    nul += '\0';
    nul += "20 tap 3 4\n";
    spit(linkFile, app::replayFragment(1, nul));
    Result r = jovarin("--script-from-link " + linkFile);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_TRUE(r.out.empty());
}

// What --verify prints is what the live run reported, in order, with the
// saved records it ended with; and a run too long for --max-frames is refused.
TEST(Verify, ReportsWhatTheLiveRunReported) {
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 5;
    o.frames = 11000;  // the bot's first totals come at about frame 9300
    uint64_t frame = 0;
    app::ReportLog live(&frame);
    TotalResultScene::onTableEntry = [&live](bool survival, int64_t value) { live.tableEntry(survival, value); };
    std::string link, endHash;
    app::HeadlessRun extra;
    extra.achievements = &live;
    extra.frame = &frame;
    extra.beforeQuit = [&] { link = app::sessionLink(); };
    extra.atEnd = [&](host::KeyValueStore& store) { endHash = app::sha256Hex(app::recordsText(store)); };
    ASSERT_EQ(app::runHeadless(o, app::defaultAssetDir(), app::ScriptPlayer(), nullptr, {}, extra), 0);
    TotalResultScene::onTableEntry = nullptr;
    EXPECT_EQ(app::sessionLink(), "") << "no session after the run";
    ASSERT_FALSE(link.empty());

    const std::string file = tempPath("link.txt");
    spit(file, link);
    Result v = jovarin("--verify " + file);
    ASSERT_EQ(v.code, 0) << v.err;
    ASSERT_EQ(lines(v.out).size(), 1u);
    std::string expected;
    for (const app::RunReport& r : live.reports)
        expected += "{\"frame\":" + std::to_string(r.frame) + ",\"kind\":\"" + r.kind + "\",\"board\":\"" + r.board +
                    "\",\"value\":" + std::to_string(r.value) + ",\"mode\":\"" + r.mode +
                    "\",\"difficulty\":\"" + r.difficulty + "\"},";
    ASSERT_GT(live.reports.size(), 3u) << "the bot's run reported nothing";
    EXPECT_NE(expected.find("\"kind\":\"totals\""), std::string::npos) << "the run never reached the totals";
    expected.pop_back();
    EXPECT_NE(v.out.find("\"reports\":[" + expected + "]"), std::string::npos) << v.out.substr(0, 3000);
    EXPECT_NE(v.out.find("\"end_hash\":\"" + endHash + "\""), std::string::npos);
    EXPECT_NE(v.out.find("\"frames\":11000,\"seed\":5,"), std::string::npos);
    EXPECT_NE(v.out.find(std::string("\"version\":\"") + JOVARIN_VERSION + "\""), std::string::npos);
    EXPECT_EQ(std::count(v.out.begin(), v.out.end(), '{') - std::count(v.out.begin(), v.out.end(), '}'), 0);

    // The next session chains on: it starts from the records this one ended with.
    Result tooLong = jovarin("--verify " + file + " --max-frames 10999");
    EXPECT_EQ(tooLong.code, 2);
    EXPECT_NE(tooLong.err.find("11000 frames"), std::string::npos) << tooLong.err;
    EXPECT_TRUE(tooLong.out.empty());
    Result earlier = jovarin("--verify '" + app::replayFragment(1, "10 tap 1 2\n") + "'");
    EXPECT_EQ(earlier.code, 2);
    EXPECT_NE(earlier.err.find("earlier form"), std::string::npos) << earlier.err;
}

// Banners are decorations: a run with them and the same run without end in
// the same state.
void bannersShownOrNot() {
    std::string states[2];
    bool sawBanner = false;
    for (bool shown : {true, false}) {
        // In-process: what an earlier run in this process left (a rescue
        // already counted, an achievement already complete) must not decide
        // whether this one shows a banner.
        JV::resetAll();
        jvGameCenter::resetAll();
        jvGameCenter::bannersShown = shown;
        app::Options o;
        o.headless = true;
        o.autoplay = true;
        o.seed = 1;
        o.frames = 9000;
        app::HeadlessRun extra;
        extra.beforeQuit = [&] {
            std::string s = app::Driver::stateJson(o.frames.value());
            states[shown] = std::regex_replace(s, std::regex("\"texts\":\\[[^\\]]*\\]"), "");
        };
        app::FrameHooks hooks;
        hooks.after = [&](uint64_t f) {
            if (f % 15 == 0 && app::Driver::stateJson(f).find("NOVICE RESCUER") != std::string::npos) {
                EXPECT_TRUE(shown) << "a banner showed while they were left out";
                sawBanner = true;
            }
        };
        ASSERT_EQ(app::runHeadless(o, app::defaultAssetDir(), app::ScriptPlayer(), nullptr, hooks, extra), 0);
    }
    jvGameCenter::bannersShown = true;
    EXPECT_TRUE(sawBanner) << "the run no longer shows a banner";
    EXPECT_EQ(states[0], states[1]);
}

TEST(Replay, BannersShownOrNotEndInTheSameState) {
    // In a process of its own (the test program started afresh for it): the
    // two in-process runs are compared from a fresh start, whatever other tests
    // of this program ran before in the same process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bannersShownOrNot();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Headless too, no silent play without assets; and no screenshot without a window.
TEST(Replay, MissingAssetsAndHeadlessScreenshotsAreRefused) {
    const std::string empty = tempPath("empty");
    std::filesystem::create_directories(empty);
    Result r = jovarin("--headless --frames 30 --assets " + empty);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    for (const char* what : {"all_texture.png", "scene0.tmx", "story_text.txt"})
        EXPECT_NE(r.err.find(what), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(empty), std::string::npos) << r.err;
    Result shot = jovarin("--headless --frames 30 --screenshot 10:" + tempPath("x.png"));
    EXPECT_EQ(shot.code, 2);
    EXPECT_NE(shot.err.find("--screenshot"), std::string::npos) << shot.err;
    EXPECT_FALSE(std::filesystem::exists(tempPath("x.png")));
}

}  // namespace

namespace {

// A run on custom maps is marked with their hash: its replay needs the same maps.
TEST(Replay, ARunOnCustomMapsNeedsThoseMaps) {
    const std::string maps = tempPath("maps"), other = tempPath("other"), rec = tempPath("rec.txt");
    std::filesystem::create_directories(maps);
    std::filesystem::create_directories(other);
    std::filesystem::copy_file(app::defaultAssetDir() + "/scene0.tmx", maps + "/scene0.tmx",
                               std::filesystem::copy_options::overwrite_existing);  // a second run of the test
    spit(other + "/scene0.tmx", slurp(maps + "/scene0.tmx") + "\n");
    Result live = jovarin("--headless --autoplay --seed 3 --frames 1500 --maps " + maps + " --record " + rec +
                          " --state-json -");
    ASSERT_EQ(live.code, 0) << live.err;
    const std::string link = tempPath("link.txt");
    spit(link, jovarin("--replay-link " + rec).out);
    EXPECT_NE(slurp(link).find("&maps="), std::string::npos);
    for (const std::string& flags : {std::string(), " --maps " + other}) {
        Result r = jovarin("--headless --play-link " + link + flags);
        EXPECT_EQ(r.code, 2) << flags;
        EXPECT_NE(r.err.find("custom maps"), std::string::npos) << r.err;
        EXPECT_EQ(jovarin("--verify " + link + flags).code, 2) << flags;
    }
    Result same = jovarin("--headless --play-link " + link + " --maps " + maps + " --state-json -");
    ASSERT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.out, live.out);
    EXPECT_EQ(jovarin("--verify " + link + " --maps " + maps).code, 0);
}

}  // namespace
