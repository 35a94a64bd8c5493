// Art baker: turns the palette, the pixel-art sources and the layout file into
// the atlas PNGs the game loads, a labelled contact sheet and the list of
// named rectangles.
//
//   art_baker <asset-source-dir> <output-dir>
//
// Reads <src>/palette.txt and <src>/art/layout.txt (which loads the other art files).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "effects.h"
#include "image.h"
#include "sources.h"

using namespace art;

namespace {

// Position and size are in pixels of the target image, as written to the rectangle list; the
// contact sheet scales them itself.
struct Record {
    std::string name;
    int x, y, w, h;
    bool labelled;  // false for aliases of rectangles that are drawn already
};

// One PNG to write, named without its extension, and the rectangles recorded while it was drawn.
struct Target {
    std::string name;
    Image img;
    std::vector<Record> records;
};

// Interpreter for the layout: run() hands each line to exec(), which draws into the image begun
// last. Lines act in order, so a picture or font has to be loaded before a line uses it, and an
// image directive ends work on the one before it.
struct Baker {
    Palette pal;
    Library lib;
    std::string artDir;
    std::vector<Target> targets;
    std::string file;  // the layout being run, for error messages
    int line = 0;

    // run() adds the layout file and line to every error.
    [[noreturn]] static void fail(const std::string& what) { throw std::runtime_error(what); }
    // The reference points into targets and is good only until the next image directive adds an
    // element.
    Target& cur() {
        if (targets.empty()) fail("no 'image' before drawing");
        return targets.back();
    }
    static int num(const std::string& s) {
        try {
            size_t used = 0;
            int v = std::stoi(s, &used);
            // stoi stops at the first character it cannot use: "12px" gives 12 with used = 2, and
            // the length of 4 rejects it. Text without digits and values beyond int throw, and
            // reach the same message through the empty handler.
            if (used == s.size()) return v;
        } catch (const std::exception&) {
        }
        fail("not a number: " + s);
    }
    // Cells of a block are recorded as NAME#index.
    void record(const std::string& name, int x, int y, int w, int h, bool labelled = true) {
        Target& t = cur();
        // The right and bottom edges are exclusive: x = 48 with w = 16 just fits an image 64 wide.
        if (x < 0 || y < 0 || x + w > t.img.w || y + h > t.img.h) fail(name + " lies outside the image");
        t.records.push_back({name, x, y, w, h, labelled});
    }

    // Options of the form key=value plus bare flags; returns the remaining positional tokens.
    static std::vector<std::string> split(const std::vector<std::string>& tok, size_t from, Params& opts) {
        std::vector<std::string> pos;
        for (size_t i = from; i < tok.size(); ++i) {
            // A quoted token stays positional even if its text contains '='. Other tokens are cut
            // at the first '=', so a value may contain more of them, and a repeated key keeps its
            // last value.
            auto eq = tok[i].find('=');
            if (tok[i].front() != '"' && eq != std::string::npos)
                opts.kv[tok[i].substr(0, eq)] = tok[i].substr(eq + 1);
            else if (tok[i] == "flipx")
                opts.kv["flipx"] = "1";
            else
                pos.push_back(tok[i]);
        }
        return pos;
    }

    // A picture token is "name" or "name@table" (a recolour of its own).
    Pic prepared(const std::string& token, const Params& o) {
        // Without '@' the position is npos, and substr(0, npos) is the whole token.
        const auto at = token.find('@');
        Pic p = lib.pic(token.substr(0, at));
        if (at != std::string::npos) p = applyRecolour(p, lib.recolour(token.substr(at + 1)));
        // This table works on the result of the token's own one, so it has to name the colours
        // that exist after that first step.
        if (o.has("recolour")) p = applyRecolour(p, lib.recolour(o.str("recolour")));
        if (o.has("flipx")) p = flipX(p);
        return p;
    }

    // Clear pixels leave the target as it is, so a picture drawn later lies over what is already
    // there.
    void blit(const Pic& p, int x, int y) {
        for (int j = 0; j < p.h; ++j)
            for (int i = 0; i < p.w; ++i)
                if (p.at(i, j) != kClear) cur().img.set(x + i, y + j, pal.get(p.at(i, j)));
    }

    // Centres the picture in the cell; refuses pictures that do not fit.
    void blitCentred(const Pic& p, int x, int y, int w, int h, const std::string& what) {
        if (p.w > w || p.h > h) fail(what + " is larger than its cell");
        // An odd remainder goes to the right and bottom: a picture 5 wide in a cell of 8 starts at
        // (8 - 5) / 2 = 1, leaving 1 column before it and 2 after.
        blit(p, x + (w - p.w) / 2, y + (h - p.h) / 2);
    }

    // An ink or shadow of 0 means none; without ink the glyphs keep the colours they were loaded
    // with.
    Pic renderText(const std::string& text, const GlyphSet& font, int spacing, char ink, char shadow) {
        const int n = static_cast<int>(text.size());
        const int sw = shadow ? 1 : 0;
        // No spacing follows the last glyph: three glyphs 5 wide with spacing 1 take 3 × 6 - 1 =
        // 17 columns, or 18 with a shadow. Empty text would give -1, hence the lower bound of 0.
        Pic out(std::max(0, n * (font.w + spacing) - spacing) + sw, font.h + sw);
        int x = 0;
        for (char ch : text) {
            auto it = font.glyph.find(ch);
            // A space needs no glyph in the font; it then just moves x on. Any other character
            // without one stops the bake.
            if (it == font.glyph.end() && ch != ' ') fail(std::string("glyph missing: '") + ch + "'");
            if (it != font.glyph.end()) {
                Pic g = it->second;
                if (ink) {
                    Recolour r;
                    r.map['*'] = ink;
                    g = applyRecolour(g, r);
                }
                if (shadow) {
                    // The shadow is a copy one pixel to the right and down, which is what the
                    // extra column and row of out are for.
                    Recolour r;
                    r.map['*'] = shadow;
                    stamp(out, applyRecolour(g, r), x + 1, 1);
                }
                // Stamped after the shadow so that the glyph lies on top where the two overlap.
                stamp(out, g, x, 0);
            }
            x += font.w + spacing;
        }
        return out;
    }

    // The picture with a one-pixel margin filled with `edge` wherever it
    // touches an opaque pixel, diagonals included.
    static Pic ringed(const Pic& p, char edge) {
        Pic out(p.w + 2, p.h + 2);
        stamp(out, p, 1, 1);
        // Neighbours are looked up in out while the ring is written to r. With a single picture,
        // new ring pixels would count as opaque and the ring would keep growing during the scan.
        Pic r = out;
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x) {
                if (out.opaque(x, y)) continue;
                bool near = false;
                // At the border this asks for coordinates one step outside the picture, so it
                // relies on opaque() accepting them.
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) near = near || out.opaque(x + dx, y + dy);
                if (near) r.set(x, y, edge);
            }
        return r;
    }

    static std::string unquote(const std::string& s) {
        // Both quotes must be there; a token that is a single quote character is returned as it
        // is.
        return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
    }

    void run(const std::string& layoutPath) {
        std::ifstream in(layoutPath);
        if (!in) throw std::runtime_error("cannot open " + layoutPath);
        file = layoutPath;
        for (std::string raw; std::getline(in, raw);) {
            // Counted before parsing, and for blank lines too, so the number matches the line an
            // editor shows, starting at 1.
            ++line;
            try {
                auto tok = tokenize(raw);
                if (!tok.empty()) exec(tok);
            } catch (const std::exception& e) {
                // An error raised while an art file is being loaded also gets this position, that
                // of the load line in the layout.
                throw std::runtime_error(file + ":" + std::to_string(line) + ": " + e.what());
            }
        }
    }

    void exec(const std::vector<std::string>& tok) {
        const std::string& op = tok[0];
        Params o;
        auto pos = split(tok, 1, o);
        // Counts positional arguments only; options and the flipx flag have been taken out by
        // split() and may stand anywhere after the directive.
        auto need = [&](size_t n) {
            if (pos.size() < n) fail(op + ": too few arguments");
        };
        if (op == "load") {
            need(1);
            lib.loadFile(artDir + "/" + pos[0], pal);
        } else if (op == "image") {
            need(3);
            targets.push_back({pos[0], Image(num(pos[1]), num(pos[2])), {}});
        } else if (op == "sprite") {  // sprite NAME X Y W H PIC
            need(6);
            const int x = num(pos[1]), y = num(pos[2]), w = num(pos[3]), h = num(pos[4]);
            // Recording comes before drawing because record() rejects a rectangle outside the
            // image. blitCentred() then keeps the picture within that rectangle.
            record(pos[0], x, y, w, h);
            blitCentred(prepared(pos[5], o), x, y, w, h, pos[5]);
        } else if (op == "mark") {  // mark NAME X Y W H: a second name for a drawn rectangle
            need(5);
            // Nothing is drawn. The rectangle still goes into the list and gets a frame on the
            // contact sheet, but no label.
            record(pos[0], num(pos[1]), num(pos[2]), num(pos[3]), num(pos[4]), false);
        } else if (op == "tile") {  // tile NAME X Y W H PIC
            need(6);
            const int x = num(pos[1]), y = num(pos[2]), w = num(pos[3]), h = num(pos[4]);
            record(pos[0], x, y, w, h);
            // The picture is repeated from the top left corner of the rectangle and cut at its
            // right and bottom edges: with a picture 16 wide, column 33 takes its pixel from
            // column 33 % 16 = 1.
            const Pic p = prepared(pos[5], o);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    if (char c = p.at(i % p.w, j % p.h); c != kClear) cur().img.set(x + i, y + j, pal.get(c));
        } else if (op == "block" || op == "chara") {
            // block NAME X Y CW CH COLS PIC...   chara NAME X Y SIZE SOURCE
            std::vector<std::string> pics;
            int x, y, cw, ch, cols;
            if (op == "block") {
                need(7);
                x = num(pos[1]), y = num(pos[2]), cw = num(pos[3]), ch = num(pos[4]), cols = num(pos[5]);
                // The six values before the pictures are the name, position, cell size and column
                // count; need(7) ensures that at least one picture follows.
                pics.assign(pos.begin() + 6, pos.end());
            } else {
                need(5);
                // The list below has four directions per step, so with 4 columns index 5 (back1)
                // falls in column 1, row 1, right under back0 at index 1. Changing the order
                // changes the #index of the cells.
                x = num(pos[1]), y = num(pos[2]), cw = ch = num(pos[3]), cols = 4;
                // One column per direction, the two steps below each other.
                for (const char* f :
                     {"front0", "back0", "left0", "right0", "front1", "back1", "left1", "right1"})
                    pics.push_back(pos[4] + "." + f);
            }
            for (size_t i = 0; i < pics.size(); ++i) {
                const int cx = x + cw * static_cast<int>(i % cols), cy = y + ch * static_cast<int>(i / cols);
                record(pos[0] + "#" + std::to_string(i), cx, cy, cw, ch);
                blitCentred(prepared(pics[i], o), cx, cy, cw, ch, pics[i]);
            }
        } else if (op == "text") {  // text NAME X Y W H "TEXT"
            need(6);
            const int x = num(pos[1]), y = num(pos[2]), w = num(pos[3]), h = num(pos[4]);
            record(pos[0], x, y, w, h);
            const Pic p =
                renderText(unquote(pos[5]), lib.font(o.str("font")), static_cast<int>(o.num("spacing", 1)),
                           o.colour("ink", 0), o.colour("shadow", 0));
            // Left-aligned text is centred only vertically and starts at the left edge of its
            // rectangle.
            if (o.str("align") == "left")
                blit(p, x, y + (h - p.h) / 2);
            else
                blitCentred(p, x, y, w, h, "text " + pos[5]);
        } else if (op == "glyphcells") {  // glyphcells NAME X Y CW CH COLS "CHARS"; a space is a blank cell
            need(7);
            const int x = num(pos[1]), y = num(pos[2]), cw = num(pos[3]), ch = num(pos[4]),
                      cols = num(pos[5]);
            const std::string chars = unquote(pos[6]);
            const GlyphSet& font = lib.font(o.str("font"));
            for (size_t i = 0; i < chars.size(); ++i) {
                const int cx = x + cw * static_cast<int>(i % cols), cy = y + ch * static_cast<int>(i / cols);
                record(pos[0] + "#" + std::to_string(i), cx, cy, cw, ch);
                // The cell has been recorded already, so a space uses up an index and the
                // characters after it keep their place in the string as their number.
                if (chars[i] == ' ') continue;
                const Pic p =
                    renderText(std::string(1, chars[i]), font, 0, o.colour("ink", 0), o.colour("shadow", 0));
                // Glyphs are not centred here: dx and dy move them from the top left corner of the
                // cell.
                const int gx = cx + static_cast<int>(o.num("dx", 0)),
                          gy = cy + static_cast<int>(o.num("dy", 0));
                if (const char edge = o.colour("outline", 0)) {
                    // A ring of `edge` on all eight sides, kept inside the cell:
                    // the glyph reads on any background and never bleeds into a neighbour.
                    const Pic ring = ringed(p, edge);
                    for (int j = 0; j < ring.h; ++j)
                        for (int k = 0; k < ring.w; ++k) {
                            // The ring picture is one pixel larger on each side than the glyph, so
                            // it starts one up and left and the glyph itself still lands on gx,
                            // gy.
                            const int x = gx - 1 + k, y = gy - 1 + j;
                            if (ring.at(k, j) != kClear && x >= cx && y >= cy && x < cx + cw && y < cy + ch)
                                cur().img.set(x, y, pal.get(ring.at(k, j)));
                        }
                } else {
                    blit(p, gx, gy);
                }
            }
        } else if (op == "gen") {  // gen KIND NAME X Y CW CH COUNT [cols=N] params...
            need(7);
            const int x = num(pos[2]), y = num(pos[3]), cw = num(pos[4]), ch = num(pos[5]),
                      count = num(pos[6]);
            // Without cols all cells lie in one row. A count of 0 makes this 0 as well, but then
            // the loop that divides by it does not run.
            const int cols = static_cast<int>(o.num("cols", count));
            for (int i = 0; i < count; ++i) {
                const int cx = x + cw * (i % cols), cy = y + ch * (i / cols);
                // A single cell keeps its plain name, unlike a block of one picture, which is
                // recorded as NAME#0.
                if (count == 1)
                    record(pos[1], cx, cy, cw, ch);
                else
                    record(pos[1] + "#" + std::to_string(i), cx, cy, cw, ch);
                // The index and the count both go to the generator, so it can draw each cell
                // differently within the series.
                generate(pos[0], cur().img, cx, cy, cw, ch, i, count, o, pal);
            }
        } else {
            fail("unknown directive: " + op);
        }
    }
};

// 3 x 5 label font for the contact sheet only (not game art).
const char* labelGlyph(char c) {
    // Each string holds five rows of three pixels, top row first, and is read as g[row * 3 +
    // column], so a new glyph needs exactly 15 characters. There are no lower-case entries;
    // drawLabel() converts to upper case first.
    switch (c) {
        case 'A':
            return ".#.#.####.#.#.#";
        case 'B':
            return "##.#.###.#.###.";
        case 'C':
            return ".###..#..#...##";
        case 'D':
            return "##.#.##.##.###.";
        case 'E':
            return "####..##.#..###";
        case 'F':
            return "####..##.#..#..";
        case 'G':
            return ".###..#.##.#.##";
        case 'H':
            return "#.##.####.##.##";
        case 'I':
            return "###.#..#..#.###";
        case 'J':
            return "..#..#..##.#.#.";
        case 'K':
            return "#.##.###.#.##.#";
        case 'L':
            return "#..#..#..#..###";
        case 'M':
            return "#.####.##.##.##";
        case 'N':
            return "##.#.##.##.##.#";
        case 'O':
            return ".#.#.##.##.#.#.";
        case 'P':
            return "##.#.###.#..#..";
        case 'Q':
            return ".#.#.##.###.###";
        case 'R':
            return "##.#.###.#.##.#";
        case 'S':
            return ".###...#...###.";
        case 'T':
            return "###.#..#..#..#.";
        case 'U':
            return "#.##.##.##.#.##";
        case 'V':
            return "#.##.##.##.#.#.";
        case 'W':
            return "#.##.##.#####.#";
        case 'X':
            return "#.##.#.#.#.##.#";
        case 'Y':
            return "#.##.#.#..#..#.";
        case 'Z':
            return "###..#.#.#..###";
        case '0':
            return "####.##.##.####";
        case '1':
            return ".#.##..#..#.###";
        case '2':
            return "###..#####..###";
        case '3':
            return "###..###..#####";
        case '4':
            return "#.##.####..#..#";
        case '5':
            return "####..###..####";
        case '6':
            return "####..####.####";
        case '7':
            return "###..#..#..#..#";
        case '8':
            return "####.#####.####";
        case '9':
            return "####.####..####";
        case '#':
            return "#.####.#.####.#";
        case '.':
            return "............#..";
        case '_':
            return "............###";
        case '-':
            return "......###......";
        default:
            // A space and any character without an entry come out blank but still take up their
            // width.
            return "...............";
    }
}

void drawLabel(Image& img, int x, int y, const std::string& text) {
    // Each character takes 4 pixels, 3 for the glyph and 1 as a gap. Two characters give w = 9, so
    // the dark box spans columns -1 to 8 around glyphs in columns 0 to 6.
    const int w = static_cast<int>(text.size()) * 4 + 1;
    for (int j = -1; j < 6; ++j)
        for (int i = -1; i < w; ++i) img.blend(x + i, y + j, {0, 0, 0, 150});
    for (size_t k = 0; k < text.size(); ++k) {
        // toupper() is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast to unsigned char.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
        const char* g = labelGlyph(c);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (g[j * 3 + i] == '#')
                    img.set(x + static_cast<int>(k) * 4 + i, y + j, {255, 255, 255, 255});
    }
}

Image contactSheet(const Target& t) {
    constexpr int S = 2;
    Image sheet(t.img.w * S, t.img.h * S);
    for (int y = 0; y < sheet.h; ++y)
        for (int x = 0; x < sheet.w; ++x) {
            // The squares are 8 sheet pixels wide, which is 4 atlas pixels, and show through
            // wherever the atlas is transparent.
            const bool odd = ((x / 8) + (y / 8)) % 2;
            sheet.at(x, y) = odd ? Rgba{92, 88, 104, 255} : Rgba{70, 66, 80, 255};
        }
    for (int y = 0; y < sheet.h; ++y)
        for (int x = 0; x < sheet.w; ++x) sheet.blend(x, y, t.img.at(x / S, y / S));
    const Rgba frameColours[] = {
        {255, 64, 64, 255}, {64, 255, 96, 255}, {255, 220, 0, 255}, {0, 200, 255, 255}};
    size_t k = 0;
    // All frames are drawn before any label, so the frame of a later rectangle cannot cut through
    // the text of an earlier one.
    for (const Record& r : t.records) {
        const Rgba c = frameColours[k++ % 4];
        // x1 and y1 are the last pixels inside the rectangle: x = 16 with w = 16 gives columns 32
        // to 63 at scale 2, so neighbours have their frames side by side.
        const int x0 = r.x * S, y0 = r.y * S, x1 = (r.x + r.w) * S - 1, y1 = (r.y + r.h) * S - 1;
        for (int x = x0; x <= x1; ++x) {
            sheet.set(x, y0, c);
            sheet.set(x, y1, c);
        }
        for (int y = y0; y <= y1; ++y) {
            sheet.set(x0, y, c);
            sheet.set(x1, y, c);
        }
    }
    // Cells carry their index, the first cell of a block also the block name; labels
    // are cut to the width of their rectangle so neighbours stay readable.
    for (const Record& r : t.records) {
        if (!r.labelled) continue;
        const auto hash = r.name.find('#');
        std::string text = r.name;
        if (hash != std::string::npos) {
            const std::string index = r.name.substr(hash + 1);
            // "hero#0" becomes "hero 0", and "hero#5" just "5".
            text = index == "0" ? r.name.substr(0, hash) + " 0" : index;
        }
        // A rectangle 16 wide is 32 sheet pixels, which leaves room for (32 - 3) / 4 = 7
        // characters.
        const size_t fits = static_cast<size_t>(std::max(0, (r.w * S - 3) / 4));
        // A first-cell label that is too long gives up the block name and keeps its index: with
        // room for 7, "longname 0" becomes "0". Other labels lose their end, and with room for
        // none the text is empty and is not drawn.
        if (fits < text.size())
            text = hash != std::string::npos && text.find(' ') != std::string::npos && fits >= 1
                       ? text.substr(text.rfind(' ') + 1)
                       : text.substr(0, fits);
        if (!text.empty()) drawLabel(sheet, r.x * S + 2, r.y * S + 2, text);
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: art_baker <asset-source-dir> <output-dir>\n";
        // Wrong usage returns 2 and a failed bake returns 1, so a calling script can tell them
        // apart.
        return 2;
    }
    const std::string src = argv[1], out = argv[2];
    try {
        Baker b;
        // The palette has to be there before run(), since both loading art files and drawing use
        // it.
        b.pal = Palette::load(src + "/palette.txt");
        b.artDir = src + "/art";
        b.run(b.artDir + "/layout.txt");
        // Also protects front() below, which must not be called on an empty vector.
        if (b.targets.empty()) throw std::runtime_error("layout defines no image");
        // Images are written only after the whole layout has run, so an error in the layout leaves
        // the files of an earlier bake untouched.
        for (const Target& t : b.targets) writePng(out + "/" + t.name + ".png", t.img);
        // Only the first image of the layout gets a contact sheet and a rectangle list; later ones
        // are written as PNGs alone.
        const Target& atlas = b.targets.front();
        writePng(out + "/contact_sheet.png", contactSheet(atlas));
        std::ofstream rects(out + "/atlas_rects.txt");
        rects << "# " << atlas.name << ".png: name x y w h\n";
        for (const Record& r : atlas.records)
            rects << r.name << ' ' << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h << '\n';
        // One check at the end is enough for opening and writing: a failed open sets the error
        // state, and it stays set through the writes that follow.
        if (!rects) throw std::runtime_error("cannot write atlas_rects.txt");
    } catch (const std::exception& e) {
        std::cerr << "art_baker: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
