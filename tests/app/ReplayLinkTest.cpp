// Replay links carry a recorded script exactly, and say what is wrong with a
// link that cannot play the run it names.
#include <gtest/gtest.h>

#include "app/ReplayLink.h"
#include "host/Version.h"

TEST(ReplayLink, CarriesTheSeedAndTheScriptExactly) {
    std::string script = "# replay with: jovarin --headless --seed 42 --script FILE\n";
    // Steps of 3 up to 1998 give 667 lines, a long and repetitive script for the compression check
    // at the end of the test.
    for (int f = 0; f < 2000; f += 3)
        script +=
            std::to_string(f) + " move " + std::to_string(f % 3) + " " + std::to_string(f * 0.37) + " 12.5\n";
    // The empty script and the one-line script cover the short end, where there is little or
    // nothing to compress.
    for (const std::string& s : {script, std::string(), std::string("10 tap 1 2\n")}) {
        std::string fragment = app::replayFragment(42, s);
        // With position 0, rfind can match only at the very start, so this is a prefix test and
        // fixes the order version, seed, input.
        ASSERT_EQ(fragment.rfind(std::string("#v=") + JOVARIN_VERSION + "&seed=42&input=", 0), 0u)
            << fragment;
        // The + 6 steps over "input=" itself, whose own equals sign would otherwise be found.
        EXPECT_EQ(fragment.find_first_of(" +/=\n", fragment.find("input=") + 6), std::string::npos)
            << "the data must survive in an address unescaped";
        std::string error;
        // The address has its own query ahead of the fragment, so the reader has to find the
        // replay fields after the hash sign.
        auto link = app::readReplayLink("https://example.org/jovarin/?lang=J" + fragment, error);
        ASSERT_TRUE(link) << error;
        EXPECT_EQ(link->seed, 42u);
        EXPECT_EQ(link->script, s);
        EXPECT_TRUE(app::readReplayLink(fragment.substr(1), error)) << "the fragment alone reads too";
    }
    EXPECT_LT(app::replayFragment(1, script).size(), script.size() / 2) << "the input is not compressed";
    EXPECT_EQ(app::notedSeed(script), 42u);
    EXPECT_EQ(app::notedSeed("10 tap 1 2\n"), std::nullopt);
}

TEST(ReplayLink, RefusesLinksItCannotPlayFaithfully) {
    std::string good = app::replayFragment(5, "10 tap 100 100\n");
    std::string input = good.substr(good.find("input=") + 6);
    // Each `says` is looked for as a part of the error text, so the wording around it may change.
    // The first row relies on JOVARIN_VERSION being something other than 0.9.0.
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
