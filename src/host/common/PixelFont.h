// The pixel font of the text draw objects: GNU Unifont's 16-pixel glyphs (8 or
// 16 wide) read from its .hex file. Covers Latin with accents, kana and the
// CJK ideographs of both Chinese scripts, so every language of the game shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class System;

// Where a string lands around the draw object's origin, in logical units.
struct TextLayout {
    float scale = 1;              // logical units per font pixel
    float left = 0, bottom = 0;   // the block's lower-left corner relative to the origin
    float width = 0, height = 0;  // the block's size
    int pixelWidth = 0;           // of the rasterised block, in font pixels
    int pixelHeight = 0;
    int lines = 0;
};

class PixelFont {
public:
    static constexpr int kGlyphHeight = 16;

    struct Glyph {
        uint8_t width = 0;  // 8 or 16
        int8_t offset = 0;  // combining marks are drawn shifted and take no room
        bool combining = false;
        std::array<uint16_t, 16> rows{};  // bit 15 is the leftmost pixel
    };

    PixelFont() = default;

    // Reads a Unifont .hex file (and the combining-mark table beside it when
    // present). False, with the font left empty, when it cannot be read.
    bool load(const std::string& hexPath);
    // Takes .hex text directly (tests, or a font shipped as an asset).
    void loadHexText(const std::string& text);
    void loadCombiningText(const std::string& text);
    bool empty() const { return index_.empty(); }
    size_t glyphCount() const { return glyphCount_; }

    // Where the system's Unifont lives, first match of the usual Debian paths;
    // empty when none is installed.
    static std::string findSystemFont();
    // One font for the process, loaded on first use from findSystemFont();
    // logs once through log when it cannot be found.
    static const PixelFont& shared(System* log = nullptr);

    // The glyph of a code point: U+FFFD's (or a hollow box) when the font has
    // none; control characters have width 0. Reads it on first use, so one
    // font is for one thread at a time.
    const Glyph& glyph(char32_t cp) const;
    // The advance of a code point in font pixels.
    int advance(char32_t cp) const;

    // Line widths in font pixels ('\n' breaks lines, nothing wraps).
    std::vector<int> lineWidths(const std::string& utf8) const;
    // The block of the string at fontSize (logical units of a 16-pixel glyph's
    // height), placed by alignment: 0..8 = upper/middle/lower × left/centre/right,
    // the named point of the block on the origin.
    TextLayout layout(const std::string& utf8, int fontSize, int alignment) const;
    // White RGBA8 pixels (alpha = ink), rows top to bottom, of the block at
    // 1 font pixel per pixel; each line placed in the block by the alignment's
    // column. w, h receive the size (at least 1 × 1).
    std::vector<uint8_t> rasterize(const std::string& utf8, int alignment, int& w, int& h) const;

    static std::vector<char32_t> decodeUtf8(const std::string& s);

private:
    // A glyph's line of the .hex text: its bits start at `at` and run `len` digits.
    struct Line {
        char32_t cp;
        uint32_t at, len;
    };
    void indexText();
    // The glyph parsed from its line on first use; width 0 when it has none.
    const Glyph& parsed(char32_t cp) const;

    // Unifont holds some 57,000 glyphs and a screen shows a few hundred: the
    // text is kept and indexed, and a glyph is read from it when first drawn.
    std::string text_;
    std::vector<Line> index_;  // by code point, file order within one
    size_t glyphCount_ = 0;
    std::unordered_map<char32_t, int8_t> combining_;  // combining marks and their shift
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph missing_;
    Glyph control_;
};

}  // namespace host
