// The tablet layout through the built binary: which screens get it, the mode
// menu's two-player switch, and the bot playing both players in the
// two-player story, survival and versus modes on a 768 x 1024 screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunBinary.h"

namespace {

using namespace run_binary;

// The closing quote makes this match a whole text: "VERSUS" does not find "VERSUS MODE".
bool shows(const std::string& json, const std::string& text) {
    return json.find("{\"text\":\"" + text + "\"") != std::string::npos;
}

// Where a text's head glyph is on screen, from a dump line.
bool textAt(const std::string& json, const std::string& text, float& x, float& y) {
    // The text goes into the pattern unescaped, so it must hold no regex characters. When nothing
    // matches, x and y are left as they were.
    std::smatch m;
    std::regex re("\\{\"text\":\"" + text + "\",\"x\":(-?[0-9.]+),\"y\":(-?[0-9.]+)\\}");
    if (!std::regex_search(json, m, re)) return false;
    x = std::stof(m[1]);
    y = std::stof(m[2]);
    return true;
}

// The number of players in a dump line's field, 0 outside a play.
int players(const std::string& json) {
    // Counts the objects that open with an x field before the first closing bracket after the key,
    // so a player entry must not contain an array of its own.
    auto at = json.find("\"players\":[");
    if (at == std::string::npos) return 0;
    int n = 0;
    for (size_t p = json.find("{\"x\":", at); p != std::string::npos && p < json.find(']', at);
         p = json.find("{\"x\":", p + 1))
        ++n;
    return n;
}

// A missing field gives -1, which no real count can be; the versus test relies on it to keep
// looking for its first value.
int enemyMax(const std::string& json) {
    std::smatch m;
    if (!std::regex_search(json, m, std::regex("\"enemyMax\":([0-9]+)"))) return -1;
    return std::stoi(m[1]);
}

// The trailing space matters, since the other options are appended directly.
const std::string kTablet = "--headless --screen 768x1024 ";
const std::string kToMenu = "100 tap 200 305\n";  // any touch on the title, after its boot pattern

}  // namespace

// Width over height decides: 768x1024 and 480x640 give 0.75 and get the tablet layout, 360x640
// gives about 0.56 and does not, and 464x640 sits on the limit. An explicit phone or tablet layout
// overrides the shape, while auto leaves it to decide.
TEST(Tablet, LayoutFollowsTheScreenShapeUnlessChosen) {
    std::string script = tempPath("menu.txt");
    std::ofstream(script) << kToMenu;
    struct Case {
        const char* args;
        bool tablet;
    } cases[] = {
        {"--screen 768x1024", true},
        {"--screen 1024x768", true},
        {"--screen 768x1024 --layout phone", false},
        {"--screen 360x640", false},
        {"--screen 1080x1440 --layout auto", true},
        {"--screen 360x640 --layout tablet", true},
        {"--screen 464x640", false},  // exactly 0.725 is not yet tablet-shaped
        {"--screen 480x640", true},
    };
    for (const auto& c : cases) {
        Result r =
            jovarin(std::string("--headless --frames 200 --state-json - --script ") + script + " " + c.args);
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
        const std::string dump = r.out;
        EXPECT_EQ(field(dump, "scene"), "\"SelectScene\"") << c.args;
        // Compared with the expected flag rather than just required, so the phone rows also prove
        // that the switch and the two-player record are absent.
        EXPECT_EQ(shows(dump, "ENABLE 2P MODE"), c.tablet) << c.args;
        EXPECT_EQ(dump.find("\"hiscore2P\"") != std::string::npos, c.tablet) << c.args;
    }
    Result bad = jovarin("--headless --layout ipad");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("--layout takes phone, tablet or auto"), std::string::npos) << bad.err;

    // No screen is given here, and the default one gets the phone layout, so versus is refused
    // before any play.
    Result phone = jovarin("--headless --frames 5 --autoplay --autoplay-mode versus");
    EXPECT_EQ(phone.code, 2);
    EXPECT_NE(phone.err.find("needs the tablet layout"), std::string::npos) << phone.err;
}

// A phone-shaped screen keeps the phone layout whatever the setting's default
// decides: the same play, frame for frame.
TEST(Tablet, PhoneScreenPlaysTheSameAsThePhoneLayout) {
    const std::string common = "--headless --autoplay --seed 2 --frames 3000 --state-every 50 --state-json ";
    std::string a = tempPath("auto.json"), b = tempPath("phone.json");
    ASSERT_EQ(jovarin(common + a).code, 0);
    ASSERT_EQ(jovarin(common + b + " --layout phone").code, 0);
    EXPECT_EQ(slurp(a), slurp(b));
    // Two empty dumps would be equal as well; 3000 frames at one line per 50 should give about 60
    // lines.
    EXPECT_GT(lines(slurp(a)).size(), 50u);
}

// Three runs, each starting again from frame 0 with a longer script. The tap positions come from
// the previous run's dump, so the test does not depend on where the menu places its entries.
TEST(Tablet, TwoPlayerSwitchOpensVersusAndTheSecondPlayer) {
    std::string script = tempPath("menu.txt");
    std::ofstream(script) << kToMenu;
    Result menu = jovarin(kTablet + "--frames 200 --state-json - --script " + script);
    ASSERT_EQ(menu.code, 0) << menu.err;
    float x = 0, y = 0;
    ASSERT_TRUE(textAt(menu.out, "ENABLE 2P MODE", x, y)) << menu.out;
    EXPECT_FALSE(shows(menu.out, "VERSUS MODE"));

    // Two taps on the switch (select, then choose), then two on "VERSUS MODE".
    std::ostringstream s;
    // The first run stopped at frame 200, so the new taps start where its dump was taken. The
    // position found is that of the first glyph, and 16 to the right lands further along the text.
    s << kToMenu << "200 tap " << x + 16 << ' ' << y << "\n215 tap " << x + 16 << ' ' << y << '\n';
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // binary reads it; opening it again replaces the old script.
    std::ofstream(script) << s.str();
    Result on = jovarin(kTablet + "--frames 240 --state-json - --script " + script);
    ASSERT_EQ(on.code, 0) << on.err;
    EXPECT_EQ(field(on.out, "is2P"), "true");
    EXPECT_TRUE(shows(on.out, "TO 1P MODE"));
    float vx = 0, vy = 0;
    ASSERT_TRUE(textAt(on.out, "VERSUS MODE", vx, vy)) << on.out;

    // Appended to the same stream, so the script still holds the title tap and the switch taps
    // that these two depend on.
    s << "250 tap " << vx + 16 << ' ' << vy << "\n265 tap " << vx + 16 << ' ' << vy << '\n';
    std::ofstream(script) << s.str();
    Result versus = jovarin(kTablet + "--frames 320 --state-json - --script " + script);
    ASSERT_EQ(versus.code, 0) << versus.err;
    EXPECT_EQ(field(versus.out, "scene"), "\"FieldScene\"");
    EXPECT_EQ(field(versus.out, "isVersusMode"), "true");
    EXPECT_EQ(field(versus.out, "currentLife"), "[9,9]") << "versus lives on NORMAL";
    EXPECT_EQ(players(versus.out), 2);
}

// From the mode menu to the result and the hint scene, the bot playing both.
TEST(Tablet, VersusStartsWithOneBallAddsMoreAndEndsWithAWinner) {
    Result r = jovarin(kTablet +
                       "--autoplay --autoplay-mode versus --difficulty PHANTASM --seed 1 "
                       "--frames 6000 --state-every 10 --state-json -");
    ASSERT_EQ(r.code, 0) << r.err;
    bool ready = false, won = false, hint = false;
    int firstBalls = -1, mostBalls = 0;
    for (const auto& l : lines(r.out)) {
        // Field lines without players are skipped, so the count of 2 is required only once a play
        // is set up.
        if (field(l, "scene") == "\"FieldScene\"" && players(l) > 0) {
            EXPECT_EQ(players(l), 2);
            // Set once, from the first line with a ball limit; the later maximum then shows that
            // balls were added.
            if (firstBalls < 0) firstBalls = enemyMax(l);
            mostBalls = std::max(mostBalls, enemyMax(l));
            ready = ready || shows(l, "READY TO FIGHT?");
            won = won || shows(l, "BLUE WON!") || shows(l, "PINK WON!");
        }
        if (field(l, "scene") == "\"HintScene\"") {
            // The lines are in time order, so a winner must have been shown on an earlier one.
            EXPECT_TRUE(won) << "the hint scene follows the result";
            hint = true;
            break;
        }
    }
    EXPECT_TRUE(ready);
    EXPECT_EQ(firstBalls, 1);
    EXPECT_GT(mostBalls, 10);
    EXPECT_TRUE(won);
    EXPECT_TRUE(hint);
}

TEST(Tablet, BotPlaysTwoPlayerStoryAndSurvivalToAClearAndAGameOver) {
    struct Case {
        const char* mode;
        const char* clearScene;  // where a cleared stage goes
        const char* record;      // the two-player table the game over fills
    } cases[] = {{"story2p", "StageClearScene", "hiscore2P"},
                 {"survival2p", "FieldScene", "survivaledScenes2P"}};
    for (const auto& c : cases) {
        Result r =
            jovarin(kTablet + "--autoplay --difficulty PHANTASM --seed 1 --frames 12000 --state-every 30 " +
                    "--state-json - --autoplay-mode " + c.mode);
        ASSERT_EQ(r.code, 0) << c.mode << "\n" << r.err;
        bool twoInPlay = false, cleared = false, totals = false;
        std::string lastRecord;
        for (const auto& l : lines(r.out)) {
            const std::string scene = field(l, "scene");
            if (scene == "\"FieldScene\"" && players(l) == 2) twoInPlay = true;
            // stageNumber counts from 0, so any value above 0 means a stage was cleared. The field
            // has to be on every line, because stoi throws on an empty string.
            if (std::stoi(field(l, "stageNumber")) > 0) cleared = true;
            if (scene == "\"TotalResultScene\"") {
                totals = true;
                lastRecord = field(l, c.record);
                EXPECT_EQ(field(l, "is2P"), "true") << c.mode;
                // Stops at the first game over, so a later play cannot replace the record just
                // read.
                break;
            }
        }
        EXPECT_TRUE(twoInPlay) << c.mode;
        EXPECT_TRUE(cleared) << c.mode;
        EXPECT_NE(r.out.find(std::string("\"scene\":\"") + c.clearScene + "\""), std::string::npos) << c.mode;
        ASSERT_TRUE(totals) << c.mode << ": no game over";
        // A table that begins with "[0," has nothing in its first place; the game over must have
        // put a value there.
        EXPECT_NE(lastRecord.substr(0, 3), "[0,") << c.mode << " " << lastRecord;
    }
}

// The bot's two-player story started on a stage of the player's choice plays
// both players there, as the menu's two-player start does; the other modes
// cannot start on a story stage and say so.
TEST(Tablet, TwoPlayerStoryFromAChosenStagePlaysBothPlayers) {
    Result r = jovarin(kTablet + "--autoplay --autoplay-mode story2p --start-stage 3 --seed 1 --frames 200 " +
                       "--state-every 50 --state-json -");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = lines(r.out);
    ASSERT_FALSE(dump.empty());
    const std::string& last = dump.back();
    EXPECT_EQ(field(last, "scene"), "\"FieldScene\"");
    EXPECT_EQ(field(last, "stageNumber"), "2");
    EXPECT_EQ(field(last, "is2P"), "true");
    EXPECT_EQ(players(last), 2);
    EXPECT_EQ(field(last, "currentLife"), "[2,2]");

    for (const char* mode : {"survival", "survival2p", "versus"}) {
        Result refused =
            jovarin(kTablet + "--autoplay --autoplay-mode " + mode + " --start-stage 3 --frames 10");
        EXPECT_EQ(refused.code, 2) << mode;
        EXPECT_EQ(lines(refused.err).size(), 1u) << refused.err;
        EXPECT_NE(refused.err.find("--start-stage"), std::string::npos) << refused.err;
    }
}
