/*
 * Reads the text sources of the art, palettes and picture files, and offers the operations that
 * build frames from them. Palette::load must come first, because Library::loadFile checks drawn
 * chars against the palette. Loading goes line by line with one shared index: a directive consumes
 * its block up to "end" and stores the result under a name. Frames are put together from earlier
 * pictures by flipping, recolouring and stamping, and outlined last. Bad input throws, mostly with
 * path and line number.
 */
#include "sources.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace art {

namespace {

[[noreturn]] void fail(const std::string& where, int line, const std::string& what) {
    throw std::runtime_error(where + ":" + std::to_string(line) + ": " + what);
}

// Drops the folders and the last extension: "art/hero.txt" becomes "hero". A name without a dot is
// returned whole.
std::string stemOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

int toInt(const std::string& s, const std::string& where, int line) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        // std::stoi stops at the first char it can't use, so this rejects "12x". The exception is
        // caught just below and reported like any other bad number, with its place.
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        fail(where, line, "not a number: " + s);
    }
}

// True for blank lines as well, so callers can skip both with one test.
bool isComment(const std::string& s) {
    for (char c : s) {
        if (c == '#') return true;
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return true;  // blank
}

}  // namespace

std::string trimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(0, e);
}

// Splits at white space. A quoted string stays one token and keeps its quotes; a quote in the
// middle of a word has no special meaning.
std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // '#' opens a comment, except inside a token such as a colour "#RRGGBB".
        if (i >= line.size()) break;
        // A '#' ends the line if it comes first or stands before a space or the line end. In "r
        // red #FF0000" it is followed by a digit or letter, so the colour survives as a token.
        if (line[i] == '#' && (out.empty() || i + 1 >= line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]))))
            break;
        if (line[i] == '"') {
            size_t e = line.find('"', i + 1);
            if (e == std::string::npos) throw std::runtime_error("unterminated string: " + line);
            out.push_back(line.substr(i, e - i + 1));
            i = e + 1;
        } else {
            size_t s = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            out.push_back(line.substr(s, i - s));
        }
    }
    return out;
}

Palette Palette::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    Palette p;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (isComment(line)) continue;
        auto t = tokenize(line);
        // The length test comes before the first char is read, and the exact number of digits is
        // checked further down.
        if (t.size() != 3 || t[0].size() != 1 || t[2].size() < 7 || t[2][0] != '#')
            fail(path, n, "expected: <char> <name> #RRGGBB[AA]");
        const std::string hex = t[2].substr(1);
        if (hex.size() != 6 && hex.size() != 8) fail(path, n, "bad colour " + t[2]);
        // Reads two hex digits from position i, so the colour parts start at 0, 2, 4 and, if
        // given, 6. Without the last pair the colour is opaque.
        auto byte = [&](size_t i) { return static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)); };
        Rgba c{byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : std::uint8_t(255)};
        // A repeated char is an error, whereas a repeated name just points to the latest char.
        if (p.colour.count(t[0][0])) fail(path, n, "char used twice: " + t[0]);
        p.colour[t[0][0]] = c;
        p.byName[t[1]] = t[0][0];
    }
    // Guarantees an entry for the clear char, transparent unless the file defined its own, so rows
    // containing it pass the palette check.
    if (!p.has(kClear)) p.colour[kClear] = Rgba{};
    return p;
}

Rgba Palette::get(char c) const {
    auto it = colour.find(c);
    if (it == colour.end()) throw std::runtime_error(std::string("colour not in palette: '") + c + "'");
    return it->second;
}

// The clear char is left alone first of all, otherwise the '*' entry would fill the background. An
// exact entry wins over '*', and a char with neither stays as it is.
char Recolour::apply(char c) const {
    if (c == kClear) return c;
    auto it = map.find(c);
    if (it != map.end()) return it->second;
    auto any = map.find('*');
    return any != map.end() ? any->second : c;
}

Pic flipX(const Pic& p) {
    Pic o(p.w, p.h);
    // Column 0 moves to w - 1, so in a picture 3 wide, columns 0, 1, 2 land on 2, 1, 0.
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) o.set(p.w - 1 - x, y, p.at(x, y));
    return o;
}

Pic applyRecolour(const Pic& p, const Recolour& t) {
    Pic o = p;
    for (char& c : o.cells) c = t.apply(c);
    return o;
}

// Inks the clear cells that touch the shape on one of four sides; diagonal contact doesn't count.
// It reads p and writes to a copy, so fresh ink can't grow more ink. The size stays the same, so a
// shape at the border gets no line there.
Pic addOutline(const Pic& p, char ink) {
    Pic o = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (!p.opaque(x, y) &&
                (p.opaque(x - 1, y) || p.opaque(x + 1, y) || p.opaque(x, y - 1) || p.opaque(x, y + 1)))
                o.set(x, y, ink);
    return o;
}

// Clear cells of src are skipped, so lower layers show through them.
void stamp(Pic& dst, const Pic& src, int dx, int dy) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            if (src.at(x, y) != kClear) dst.set(dx + x, dy + y, src.at(x, y));
}

const Pic& Library::pic(const std::string& name) const {
    auto it = pics.find(name);
    if (it == pics.end()) throw std::runtime_error("unknown picture: " + name);
    return it->second;
}

const GlyphSet& Library::font(const std::string& name) const {
    auto it = fonts.find(name);
    if (it == fonts.end()) throw std::runtime_error("unknown glyph set: " + name);
    return it->second;
}

const Recolour& Library::recolour(const std::string& name) const {
    auto it = recolours.find(name);
    if (it == recolours.end()) throw std::runtime_error("unknown recolour table: " + name);
    return it->second;
}

// File syntax (line based, '#' starts a comment line):
//   outline <char>                      every later 'frame' gets this outline
//   grid <name> ... end                 rows of palette chars
//   frame <name> <w> <h> ... end        layers: use <part> <dx> <dy> [flipx] [recolour=<table>]
//   frame <name> fit ... end            as above, sized to the first layer plus a 1-pixel margin
//   glyphs <name> <w> <h> ... end       'glyph <c>' followed by <h> rows, repeated
//   recolour <name> ... end             '<from> <to>' pairs
void Library::loadFile(const std::string& path, const Palette& pal) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    // Pictures and glyph sets are stored as "<stem>.<name>", which lets two files with different
    // stems use the same short names.
    const std::string prefix = stemOf(path) + ".";
    std::vector<std::string> lines;
    // Trimming makes the comparison with "end" work despite trailing blanks or a carriage return.
    // Rows shortened by it are handled in toPic.
    for (std::string l; std::getline(in, l);) lines.push_back(trimRight(l));

    // Zero means no outline. The setting affects frames that follow it, so its place in the file
    // matters.
    char outline = 0;
    std::map<std::string, Pic> unoutlined;  // frames of this file before their outline, for reuse
    size_t i = 0;
    auto lineNo = [&](size_t k) { return static_cast<int>(k + 1); };
    auto checkRow = [&](const std::string& row, size_t k) {
        for (char c : row)
            if (!pal.has(c)) fail(path, lineNo(k), std::string("colour not in palette: '") + c + "'");
    };
    // Works in two ways: up to "end", which is consumed too, or for a fixed number of rows.
    // Comments aren't skipped here, so a row starting with '#' is picture data. The caller's index
    // is moved past what was read.
    auto readRows = [&](size_t& k, size_t count, bool untilEnd) {
        std::vector<std::string> rows;
        while (k < lines.size() && (untilEnd ? lines[k] != "end" : rows.size() < count)) {
            checkRow(lines[k], k);
            rows.push_back(lines[k]);
            ++k;
        }
        if (untilEnd) {
            if (k >= lines.size()) fail(path, lineNo(k), "missing 'end'");
            ++k;
        } else if (rows.size() < count) {
            fail(path, lineNo(k), "glyph has too few rows");
        }
        return rows;
    };
    // A width or height of 0 means measure it from the rows. Shorter rows leave the rest of the
    // line unset, and longer ones are cut.
    auto toPic = [](const std::vector<std::string>& rows, int w, int h) {
        if (w == 0)
            for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
        if (h == 0) h = static_cast<int>(rows.size());
        Pic p(w, h);
        for (int y = 0; y < h && y < static_cast<int>(rows.size()); ++y)
            for (int x = 0; x < w && x < static_cast<int>(rows[y].size()); ++x) p.set(x, y, rows[y][x]);
        return p;
    };
    // Looks for a frame of this file without its outline first, then a picture of this file, then
    // a full name from any loaded file. Using the plain version avoids outlining a part twice.
    auto resolve = [&](const std::string& name) -> const Pic& {
        if (auto raw = unoutlined.find(name); raw != unoutlined.end()) return raw->second;
        auto it = pics.find(prefix + name);
        return it != pics.end() ? it->second : pic(name);
    };

    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (isComment(line)) {
            ++i;
            continue;
        }
        // Blank and comment lines are gone by now, so at least one token exists and t[0] can be
        // read.
        auto t = tokenize(line);
        // Keeps the directive's own line for error messages, as i moves on to the block.
        const size_t at = i++;
        if (t[0] == "outline" && t.size() == 2 && t[1].size() == 1) {
            checkRow(t[1], at);
            outline = t[1][0];
        } else if (t[0] == "grid" && t.size() == 2) {
            auto rows = readRows(i, 0, true);
            if (rows.empty()) fail(path, lineNo(at), "empty grid");
            pics[prefix + t[1]] = toPic(rows, 0, 0);
        } else if (t[0] == "frame" && (t.size() == 4 || (t.size() == 3 && t[2] == "fit"))) {
            // "fit": sized to the first layer plus a one-pixel margin for the outline.
            const bool fit = t.size() == 3;
            Pic f;
            if (!fit) f = Pic(toInt(t[2], path, lineNo(at)), toInt(t[3], path, lineNo(at)));
            const int margin = fit ? 1 : 0;
            for (; i < lines.size() && lines[i] != "end"; ++i) {
                if (isComment(lines[i])) continue;
                auto u = tokenize(lines[i]);
                if (u.size() < 4 || u[0] != "use") fail(path, lineNo(i), "expected: use <part> <dx> <dy> [flipx] [recolour=t]");
                // Must be a copy, because the options below replace it and the stored picture has
                // to stay unchanged. They apply in the order written.
                Pic part = resolve(u[1]);
                for (size_t k = 4; k < u.size(); ++k) {
                    if (u[k] == "flipx")
                        part = flipX(part);
                    else if (u[k].rfind("recolour=", 0) == 0)
                        part = applyRecolour(part, recolour(u[k].substr(9)));
                    else
                        fail(path, lineNo(i), "unknown option " + u[k]);
                }
                // A width of 0 marks a frame that isn't sized yet. With "fit", a first part of 10
                // x 12 gives 12 x 14, and the margin shifts offset 0, 0 to 1, 1.
                if (f.w == 0) f = Pic(part.w + 2 * margin, part.h + 2 * margin);
                stamp(f, part, toInt(u[2], path, lineNo(i)) + margin, toInt(u[3], path, lineNo(i)) + margin);
            }
            if (i >= lines.size()) fail(path, lineNo(i), "missing 'end'");
            ++i;
            // Both versions are kept: the plain one for later frames of this file, the outlined
            // one for everybody else.
            unoutlined[t[1]] = f;
            pics[prefix + t[1]] = outline ? addOutline(f, outline) : f;
        } else if (t[0] == "glyphs" && t.size() == 4) {
            GlyphSet g;
            g.w = toInt(t[2], path, lineNo(at));
            g.h = toInt(t[3], path, lineNo(at));
            while (i < lines.size() && lines[i] != "end") {
                if (isComment(lines[i]) && lines[i].rfind("glyph", 0) != 0) {
                    ++i;
                    continue;
                }
                // Six chars for "glyph " plus the key make 7, so the key is exactly one char at
                // index 6.
                if (lines[i].rfind("glyph ", 0) != 0 || lines[i].size() != 7)
                    fail(path, lineNo(i), "expected: glyph <char>");
                const char key = lines[i][6];
                ++i;
                g.glyph[key] = toPic(readRows(i, static_cast<size_t>(g.h), false), g.w, g.h);
            }
            if (i >= lines.size()) fail(path, lineNo(i), "missing 'end'");
            ++i;
            fonts[prefix + t[1]] = g;
        } else if (t[0] == "recolour" && t.size() == 2) {
            Recolour r;
            for (; i < lines.size() && lines[i] != "end"; ++i) {
                if (isComment(lines[i])) continue;
                auto u = tokenize(lines[i]);
                if (u.size() != 2 || u[0].size() != 1 || u[1].size() != 1) fail(path, lineNo(i), "expected: <from> <to>");
                // The wildcard needn't be a palette colour, but the char it maps to is checked
                // like the others.
                if (u[0] != "*") checkRow(u[0], i);
                checkRow(u[1], i);
                r.map[u[0][0]] = u[1][0];
            }
            if (i >= lines.size()) fail(path, lineNo(i), "missing 'end'");
            ++i;
            // Unlike pictures and glyph sets, tables are stored without the file prefix, so all
            // files share their names and a later table replaces an earlier one.
            recolours[t[1]] = r;
        } else {
            fail(path, lineNo(at), "unknown directive: " + line);
        }
    }
}

}  // namespace art
