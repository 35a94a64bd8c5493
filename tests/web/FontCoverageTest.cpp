// The browser build ships part of Unifont: every code point of every baked
// text, in every language, and of printable ASCII must have its own glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host/common/PixelFont.h"

namespace {

// Binary mode hands the bytes to the UTF-8 decoder and the font loader unchanged.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(WebFont, TheSubsetCoversEveryText) {
    std::filesystem::path subset = JOVARIN_WEB_FONT;
    // Without a browser build there is no font to check, so the test is skipped, not failed.
    if (!std::filesystem::exists(subset))
        GTEST_SKIP() << "no browser build at " << subset << " (scripts/web --build)";
    host::PixelFont font;
    font.loadHexText(slurp(subset));
    // U+10FFFD is a private-use code point, so its glyph should be the shared fallback. A needed
    // code point that returns this same address has no glyph of its own, which is why addresses
    // and not pixels are compared.
    const host::PixelFont::Glyph* missing = &font.glyph(0x10FFFD);

    std::set<char32_t> needed;
    for (char32_t c = 0x20; c < 0x7F; ++c) needed.insert(c);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(JOVARIN_ASSET_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        ++files;
        for (char32_t c : host::PixelFont::decodeUtf8(slurp(entry.path())))
            if (c >= 0x20) needed.insert(c);
    }
    ASSERT_GE(files, 4) << "the baked texts are missing from " << JOVARIN_ASSET_DIR;
    EXPECT_GT(needed.size(), 300u) << "the texts look too few for eight languages";
    std::ostringstream gaps;
    int gapCount = 0;
    // Every gap is counted, but only the first ten are listed in the message.
    for (char32_t c : needed)
        if (&font.glyph(c) == missing && ++gapCount <= 10) gaps << " U+" << std::hex << uint32_t(c);
    EXPECT_EQ(gapCount, 0) << "no glyph for" << gaps.str();
}
