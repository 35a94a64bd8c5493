#include <gtest/gtest.h>

#include "host/common/PixelFont.h"

using host::PixelFont;

namespace {

// 'A' is 8 wide with its top row full and the rest empty except a left column;
// U+3042 is 16 wide.
const char* kHex =
    "0041:FF808080808080808080808080808080\n"
    "3042:FFFF8000800080008000800080008000800080008000800080008000800080FF\n"
    "FFFD:00007E424242424242424242427E0000\n";

PixelFont smallFont() {
    PixelFont f;
    f.loadHexText(kHex);
    return f;
}

TEST(PixelFont, AlignmentPutsTheNamedPointOfTheBlockOnTheOrigin) {
    PixelFont f = smallFont();
    struct Case {
        int alignment;
        float left, bottom;
    };
    // "AA" at size 32: 16 × 16 font pixels, scale 2 → 32 × 32 units.
    const Case cases[] = {{0, 0, -32},   {1, -16, -32}, {2, -32, -32}, {3, 0, -16}, {4, -16, -16},
                          {5, -32, -16}, {6, 0, 0},     {7, -16, 0},   {8, -32, 0}, {42, -16, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        host::TextLayout t = f.layout("AA", 32, c.alignment);
        EXPECT_FLOAT_EQ(t.scale, 2);
        EXPECT_FLOAT_EQ(t.width, 32);
        EXPECT_FLOAT_EQ(t.height, 32);
        EXPECT_FLOAT_EQ(t.left, c.left);
        EXPECT_FLOAT_EQ(t.bottom, c.bottom);
    }
    host::TextLayout t18 = f.layout("A", 18, 7);
    EXPECT_FLOAT_EQ(t18.height, 18);
    EXPECT_FLOAT_EQ(t18.width, 9);
}

TEST(PixelFont, LinesBreakOnlyAtNewlinesAndAlignInTheBlock) {
    PixelFont f = smallFont();
    host::TextLayout t = f.layout("A\nAAA\r\n", 16, 0);
    EXPECT_EQ(t.lines, 3);
    EXPECT_EQ(t.pixelWidth, 24);
    EXPECT_FLOAT_EQ(t.bottom, -48);

    int w = 0, h = 0;
    auto px = f.rasterize("A\nAAA", 2, w, h);  // right-aligned lines
    ASSERT_EQ(w, 24);
    ASSERT_EQ(h, 32);
    auto alpha = [&](int x, int y) {
        return px[(static_cast<size_t>(y) * 24 + static_cast<size_t>(x)) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0);     // the short first line sits at the right
    EXPECT_EQ(alpha(16, 0), 255);  // its top row
    EXPECT_EQ(alpha(16, 1), 255);  // its left column
    EXPECT_EQ(alpha(17, 1), 0);
    EXPECT_EQ(alpha(0, 16), 255);         // the second line starts at the left
    EXPECT_EQ(px[0 + 16 * 24 * 4], 255);  // ink is white
}

TEST(PixelFont, WideGlyphsMissingGlyphsAndBrokenUtf8) {
    PixelFont f = smallFont();
    EXPECT_EQ(f.lineWidths("\xE3\x81\x82"
                           "A"),
              std::vector<int>{24});
    // Unknown code points and malformed bytes both show the replacement box.
    EXPECT_EQ(f.lineWidths("Z\xC3"), std::vector<int>{16});
    EXPECT_EQ(f.layout("", 18, 7).width, 0);
    int w = 0, h = 0;
    EXPECT_EQ(f.rasterize("", 7, w, h).size(), 4u);
}

// Glyphs are read from the text when first asked for: a file out of order, a
// code point given twice (the last line that reads wins) and broken lines
// give what reading it through line by line gives.
TEST(PixelFont, GlyphsReadOnDemandMatchTheFileReadThrough) {
    PixelFont f;
    f.loadHexText(
        "0042:FF000000000000000000000000000000\n"
        "0041:01000000000000000000000000000000\n"
        "0041:02000000000000000000000000000000\n"  // replaces the line before
        "0042:ZZ000000000000000000000000000000\n"  // broken: the first 'B' stays
        "0043:0300\n"                               // too short: no 'C'
        "XYZ:04000000000000000000000000000000\n");
    EXPECT_EQ(f.glyphCount(), 2u);
    struct Case {
        char32_t cp;
        uint16_t top;
    };
    for (const Case& c : {Case{'A', 0x0200}, Case{'B', 0xFF00}}) {
        EXPECT_EQ(f.glyph(c.cp).width, 8) << char(c.cp);
        EXPECT_EQ(f.glyph(c.cp).rows[0], c.top) << char(c.cp);
    }
    EXPECT_EQ(&f.glyph('C'), &f.glyph(0x10FFFD)) << "no glyph: the replacement box";
    EXPECT_EQ(f.lineWidths("ABC"), std::vector<int>{24});
}

TEST(PixelFont, UnifontCoversEveryLanguageOfTheGame) {
    std::string path = PixelFont::findSystemFont();
    if (path.empty()) GTEST_SKIP() << "GNU Unifont is not installed (package unifont)";
    PixelFont f;
    ASSERT_TRUE(f.load(path));
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"SCENE 7", 56},
        {"Caf\xC3\xA9 \xC3\xBC\xC3\xB1", 56},  // Café üñ: accents keep the 8-pixel cell
        {"e\xCC\x81", 8},                      // a combining accent takes no room
        {"\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF", 80},  // こんにちは
        {"\xE4\xBD\xA0\xE5\xA5\xBD", 32},                                      // 你好
        {"\xE8\xAA\xAA\xE6\x98\x8E", 32},                                      // 說明
        {"\xEF\xBC\x81", 16},  // a full-width exclamation mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.lineWidths(c.text), std::vector<int>{c.width});
    }
    // Every glyph of a Japanese line is drawn, not the replacement box.
    int w = 0, h = 0;
    auto jp = f.rasterize("\xE3\x81\x82", 7, w, h);
    auto box = f.rasterize("\xEF\xBF\xBD", 7, w, h);
    EXPECT_NE(jp, box);
}

}  // namespace
