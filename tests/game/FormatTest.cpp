/*
 * Checks the text formatter against tables of pattern, arguments and expected output, then the
 * score helpers of JV. The rows pass through run, which turns the stored arguments into a call. A
 * failing row prints its pattern, so one loop can serve a whole table.
 */
#include <gtest/gtest.h>

#include "game/JV.h"
#include "game/jvFormat.h"

namespace {

struct FormatCase {
    const char* format;
    std::vector<jvFormatArg> args;
    const char* expected;
};

std::string run(const FormatCase& c) {
    // The argument list is written out by length, so a row can use at most two arguments; a third
    // would be dropped here.
    switch (c.args.size()) {
        case 0: return jvFormat(c.format, {});
        case 1: return jvFormat(c.format, {c.args[0]});
        default: return jvFormat(c.format, {c.args[0], c.args[1]});
    }
}

TEST(Format, DisplayStringsOfTheGame) {
    // Halves round up, as 2.25 to 2.3 with F1. A positive width pads on the left and a negative
    // one on the right; a minus sign is not counted among the padded digits.
    const FormatCase cases[] = {
        {"{0:00000000}00", {0}, "0000000000"},
        {"{0:00000000}00", {10}, "0000001000"},
        {"{0:00000000}00", {123456789}, "12345678900"},  // wider than the pattern: nothing cut
        {"HI {0:00000000}00", {42}, "HI 0000004200"},
        {"TOTAL {0:D}00", {720}, "TOTAL 72000"},
        {"TOTAL {0:D}00", {0}, "TOTAL 000"},
        {"{0:D3}", {-7}, "-007"},
        {"{0:00000000}", {-5}, "-00000005"},
        {"SCENE {0} READY?", {12}, "SCENE 12 READY?"},
        {"stage{0}enemy{1}count", {7, 1}, "stage7enemy1count"},
        {"{0} % {1,4} SCENES", {"1ST", 12}, "1ST %   12 SCENES"},
        {"[{0,-4}]", {"AB"}, "[AB  ]"},
        {"{0} % {1:00000000}00 PTS", {"2ND", 5}, "2ND % 0000000500 PTS"},
        {"{0:0.00}%", {12.345}, "12.35%"},
        {"{0:0.00}%", {100}, "100.00%"},
        {"{0:0.00}", {0.005}, "0.01"},
        {"{0:F1}", {2.25f}, "2.3"},
        {"{0:0.##}", {1.5}, "1.5"},
        {"{0}", {1.5}, "1.5"},
        {"{0} (2P)", {"LB"}, "LB (2P)"},
        {"{{0}} {0}", {3}, "{0} 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c), c.expected) << c.format;
}

TEST(Format, MalformedItemsStayVisible) {
    const FormatCase cases[] = {
        {"A {1} B", {5}, "A {1} B"},         // no such argument
        {"A {x} B", {5}, "A {x} B"},         // not an index
        {"A {0:Q} B", {5}, "A {0:Q} B"},     // unknown format
        {"A {0", {5}, "A {0"},               // unclosed
        {"A } B", {}, "A } B"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c), c.expected) << c.format;
}

TEST(Format, ScoreHelpersAppendTheTwoZeros) {
    EXPECT_EQ(JV::scoreText(0), "0000000000");
    EXPECT_EQ(JV::scoreText(10), "0000001000");
    // The zeros are appended as text, so the result may exceed what an int can hold.
    EXPECT_EQ(JV::scoreText(99999999), "9999999900");
    EXPECT_EQ(JV::hiScoreText(3), "HI 0000000300");
    EXPECT_EQ(JV::totalScoreText(720), "TOTAL 72000");
}

}  // namespace
