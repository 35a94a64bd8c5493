// Editable art sources: the palette, indexed pictures (one palette char per
// pixel), glyph sets and recolour tables, read from plain text files.
#pragma once

#include "image.h"

#include <map>
#include <string>
#include <vector>

namespace art {

constexpr char kClear = '.';

struct Palette {
    std::map<char, Rgba> colour;
    std::map<std::string, char> byName;

    static Palette load(const std::string& path);
    bool has(char c) const { return colour.count(c) != 0; }
    Rgba get(char c) const;  // throws for an unknown char
};

// An indexed picture: palette chars, '.' transparent.
struct Pic {
    int w = 0, h = 0;
    std::string cells;

    Pic() = default;
    Pic(int width, int height) : w(width), h(height), cells(static_cast<size_t>(width) * height, kClear) {}
    char at(int x, int y) const { return cells[static_cast<size_t>(y) * w + x]; }
    void set(int x, int y, char c) {
        if (x >= 0 && y >= 0 && x < w && y < h) cells[static_cast<size_t>(y) * w + x] = c;
    }
    bool opaque(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && at(x, y) != kClear; }
};

// Maps palette chars to palette chars; '*' as the source matches every opaque char
// not listed explicitly.
struct Recolour {
    std::map<char, char> map;
    char apply(char c) const;
};

struct GlyphSet {
    int w = 0, h = 0;
    std::map<char, Pic> glyph;
};

struct Library {
    std::map<std::string, Pic> pics;
    std::map<std::string, GlyphSet> fonts;
    std::map<std::string, Recolour> recolours;

    // Reads one art file; names it defines are prefixed with "<stem>.".
    void loadFile(const std::string& path, const Palette& pal);
    const Pic& pic(const std::string& name) const;
    const GlyphSet& font(const std::string& name) const;
    const Recolour& recolour(const std::string& name) const;
};

Pic flipX(const Pic& p);
Pic applyRecolour(const Pic& p, const Recolour& t);
// Adds a one-pixel ring of `ink` around every opaque region (4-neighbourhood).
Pic addOutline(const Pic& p, char ink);
// Draws `src` onto `dst` at (dx, dy); transparent source pixels keep dst.
void stamp(Pic& dst, const Pic& src, int dx, int dy);

std::vector<std::string> tokenize(const std::string& line);  // whitespace split, "quoted strings" kept whole
std::string trimRight(const std::string& s);

}  // namespace art
