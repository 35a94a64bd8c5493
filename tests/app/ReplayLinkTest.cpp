// Replay links carry a recorded script exactly, and say what is wrong with a
// link that cannot play the run it names.
#include <gtest/gtest.h>

#include <cstring>

#include "app/ReplayLink.h"
#include "host/Version.h"

// Three scripts make the trip: a long one with a seed note, an empty one and a single line. The
// empty one must still give a link that reads back, not an error.
TEST(ReplayLink, CarriesTheSeedAndTheScriptExactly) {
    std::string script = "# replay with: jovarin --headless --seed 42 --script FILE\n";
    for (int f = 0; f < 2000; f += 3)
        script +=
            std::to_string(f) + " move " + std::to_string(f % 3) + " " + std::to_string(f * 0.37) + " 12.5\n";
    for (const std::string& s : {script, std::string(), std::string("10 tap 1 2\n")}) {
        std::string fragment = app::replayFragment(42, s);
        ASSERT_EQ(fragment.rfind(std::string("#v=") + JOVARIN_VERSION + "&seed=42&input=", 0), 0u)
            << fragment;
        // The search starts 6 characters after the start of "input=", at the data itself, because
        // the equals signs of the fields before it are allowed.
        EXPECT_EQ(fragment.find_first_of(" +/=\n", fragment.find("input=") + 6), std::string::npos)
            << "the data must survive in an address unescaped";
        std::string error;
        // The address has a query of its own before the fragment, which must not disturb the
        // reading.
        auto link = app::readReplayLink("https://example.org/jovarin/?lang=J" + fragment, error);
        ASSERT_TRUE(link) << error;
        EXPECT_EQ(link->seed, 42u);
        EXPECT_EQ(link->script, s);
        EXPECT_TRUE(app::readReplayLink(fragment.substr(1), error)) << "the fragment alone reads too";
    }
    // The lines are much alike, so compression must bring the whole fragment, version and seed
    // included, under half the script's size.
    EXPECT_LT(app::replayFragment(1, script).size(), script.size() / 2) << "the input is not compressed";
    // The seed is found in the comment that opens the script; a script without such a note gives
    // no value rather than 0.
    EXPECT_EQ(app::notedSeed(script), 42u);
    EXPECT_EQ(app::notedSeed("10 tap 1 2\n"), std::nullopt);
}

TEST(ReplayLink, RefusesLinksItCannotPlayFaithfully) {
    std::string good = app::replayFragment(5, "10 tap 100 100\n");
    // The data of a good link is reused in most cases, so that only the version, the seed or the
    // changed data can be the reason for the refusal.
    std::string input = good.substr(good.find("input=") + 6);
    const struct {
        std::string link;
        const char* says;
    } cases[] = {
        {"#v=0.9.0&seed=5&input=" + input, "recorded by version 0.9.0"},
        {std::string("#v=") + JOVARIN_VERSION + "&input=" + input, "not a replay link"},
        {std::string("#v=") + JOVARIN_VERSION + "&seed=x&input=" + input, "not a replay link"},
        {"https://example.org/", "not a replay link"},
        {std::string("#v=") + JOVARIN_VERSION + "&seed=5&input=" + input.substr(0, input.size() / 2),
         "damaged"},
        {std::string("#v=") + JOVARIN_VERSION + "&seed=5&input=" + input + "*", "damaged"},
        {std::string("#v=") + JOVARIN_VERSION + "&seed=5&input=AAAA", "damaged"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(app::readReplayLink(c.link, error)) << c.link;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.link << ": " << error;
    }
}

// The described form: every setting and every event comes back exactly, and
// a link built by hand from a description reads as it was written.
TEST(ReplayLink, ADescribedRunComesBackExactly) {
    std::vector<app::InputEvent> events;
    const float coords[] = {0.0f, -0.0f, 1e-30f, 359.999969f, 200.000015f, -12.5f, 99999.9f, 3.0e-5f};
    uint64_t frame = 0;
    for (int i = 0; i < 400; ++i) {
        app::InputEvent e;
        // Frames never go down, but they repeat and leap: the first four events fall on 1000000,
        // 1000001, 1000003 and 1000003 again.
        frame += uint64_t(i % 7 == 0 ? 1000000 : i % 3);
        e.frame = frame;
        e.kind = app::InputEvent::Kind(i % 3);
        e.finger = i % 16;
        e.x = coords[i % 8] + float(i % 5) * 0.37f;
        e.y = coords[(i * 3) % 8];
        events.push_back(e);
    }
    app::RunSettings s;
    s.version = JOVARIN_VERSION;
    s.assets = "0123456789abcdef0123456789abcdef";
    // The largest 64-bit value, which a signed or floating point step on the way would not keep.
    s.seed = 18446744073709551615u;
    s.screenW = 1536;
    s.screenH = 2048;
    s.layout = "tablet";
    s.lang = "T";
    s.relativePad = true;
    s.ads = "fail";
    s.allWeapons = true;
    s.startStage = 49;
    s.difficulty = "PHANTASM";
    s.bot = "survival2p";
    s.maps = "fedcba0123";
    // The text holds a backslash followed by the letter n as well as a real line break, and the
    // two must not be confused on the way back.
    s.records = "version=5\nachievements=AC_A:AC_A/100,x\\\\y\\n\n";
    s.frames = 123456;
    std::string error;
    // The seed in the query differs from the one in the fragment; the check on the seed below
    // holds only if the fragment's is used.
    auto link = app::readReplayLink("https://example.org/?seed=3" + app::replayFragment(s, events), error);
    ASSERT_TRUE(link) << error;
    ASSERT_TRUE(link->described);
    const app::RunSettings& r = link->settings;
    EXPECT_EQ(app::settingsFields(r), app::settingsFields(s));
    EXPECT_EQ(r.records, s.records);
    EXPECT_EQ(r.seed, s.seed);
    ASSERT_EQ(link->events.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const auto &a = events[i], &b = link->events[i];
        // Coordinates are compared by their bytes because -0.0 == 0.0 would hide a lost sign.
        // Event 3 has such a y: 3 * 3 % 8 is 1, the place of -0.0 in the table.
        EXPECT_TRUE(a.frame == b.frame && a.kind == b.kind && a.finger == b.finger &&
                    std::memcmp(&a.x, &b.x, 4) == 0 && std::memcmp(&a.y, &b.y, 4) == 0)
            << "event " << i;
    }
    // The events print as a script that reads back to the same events.
    app::ScriptError err;
    auto again = app::parseScript(app::scriptText(events), err);
    ASSERT_TRUE(again) << err.message;
    EXPECT_EQ(app::encodeEvents(*again), app::encodeEvents(events));
    // Damaged event bytes are refused, never read past.
    std::string bytes = app::encodeEvents(events);
    // Even zero bytes are refused. An empty list of events has an encoding of its own, which the
    // last check of this test reads back.
    for (size_t cut : {size_t(0), size_t(1), size_t(3), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(app::decodeEvents(bytes.substr(0, cut))) << cut;
    EXPECT_FALSE(app::decodeEvents(bytes + '\0')) << "bytes after the last event";
    std::string badKind = bytes;
    badKind[6] = char(3);  // the first event's kind (after the count and its frame): 3 is none
    EXPECT_FALSE(app::decodeEvents(badKind));
    EXPECT_TRUE(app::decodeEvents(app::encodeEvents({})));
}

// A logical coordinate a replay scales back to the very pixel a touch had.
TEST(ReplayLink, LogicalUnitsScaleBackToTheTouchedPixel) {
    // Dividing and multiplying again can miss the pixel by a rounding step, so the result may
    // differ slightly from the quotient to make the product exact. EXPECT_FLOAT_EQ allows that
    // small difference; where the product still misses, the result must be the plain quotient.
    for (float scale : {1.0f, 1.5f, 2.0f, 3.0f, 1.4666667f, 0.5f})
        for (float px = 0.25f; px < 2000; px = px * 1.37f + 0.61f) {
            float e = app::logicalUnits(px, scale);
            EXPECT_FLOAT_EQ(e, px / scale);
            if (e * scale != px) {
                // None near: the plain quotient, as before.
                EXPECT_EQ(e, px / scale);
            }
        }
    EXPECT_EQ(app::logicalUnits(301.0f, 1.5f) * 1.5f, 301.0f);
}
