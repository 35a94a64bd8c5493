/*
 * Reads the palette, tileset and map sources and turns map characters into tile numbers. A file is
 * first loaded whole as lines; the tileset and map loaders then walk it with a cursor, reading
 * keyword lines and taking pixel or layer rows straight after them. Blocks are packed into the
 * sheet grid as they are read, which fixes their tile numbers. Map loading checks just the map
 * file; resolving comes later, once the tilesets are loaded, and links the legend to the packed
 * blocks.
 */
#include "sources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace world {
namespace {

// Holds a whole file with a cursor. Loaders advance next themselves and keep the index of a line,
// so that a later error can still point at it.
struct Lines {
    std::string path;
    std::vector<std::string> text;
    size_t next = 0;

    explicit Lines(const std::string& p) : path(p) {
        std::ifstream in(p);
        if (!in) throw SourceError(p + ": cannot open");
        std::string line;
        while (std::getline(in, line)) {
            // Trailing blanks go along with the carriage return of CRLF files, so a space can
            // never be the last pixel or cell of a row.
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            text.push_back(line);
        }
    }
    bool done() const { return next >= text.size(); }
    const std::string& peek() const { return text[next]; }
    [[noreturn]] void fail(size_t lineIndex, const std::string& msg) const {
        throw SourceError(path + ":" + std::to_string(lineIndex + 1) + ": " + msg);
    }
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool isBlankOrComment(const std::string& line) {
    auto pos = line.find_first_not_of(" \t");
    return pos == std::string::npos || line[pos] == '#';
}

int toInt(const Lines& l, size_t at, const std::string& s, int lo, int hi) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        // stoi stops at the first character it cannot use, so the count of used characters catches
        // "12px". The throw lands in the handler below, which gives syntax, overflow and range
        // errors one message.
        if (used != s.size() || v < lo || v > hi) throw std::out_of_range(s);
        return v;
    } catch (const std::exception&) {
        l.fail(at, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got '" +
                       s + "'");
    }
}

// Accepts #RRGGBB, made opaque, and #RRGGBBAA: "#10203080" gives 16, 32, 48 with alpha 128. The
// length is tested first so that the fixed indexes below stay inside the string.
std::optional<Rgba> parseHex(const std::string& s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    auto hex = [&](size_t i) -> int {
        auto d = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = d(s[i]), lo = d(s[i + 1]);
        return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
    };
    int r = hex(1), g = hex(3), b = hex(5), a = s.size() == 9 ? hex(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return std::nullopt;
    return Rgba{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}

}  // namespace

Palette Palette::load(const std::string& path) {
    Lines lines(path);
    Palette p;
    for (size_t i = 0; i < lines.text.size(); ++i) {
        auto w = words(lines.text[i]);
        // Lines that do not read as one-character key, name and hex colour are skipped without an
        // error, which lets headings and notes stand in the file.
        if (w.size() < 3 || w[0].size() != 1) continue;
        auto c = parseHex(w[2]);
        if (!c) continue;
        if (w[0] == ".") c->a = 0;  // '.' is transparent whatever its colour says
        p.entries.push_back({w[0][0], w[1], *c});
    }
    if (p.entries.empty()) throw SourceError(path + ": no colours found");
    return p;
}

const Palette::Entry* Palette::byName(const std::string& name) const {
    for (const auto& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

Rgba ColorResolver::resolve(const std::string& colourRef) const {
    const auto at = colourRef.find('@');
    const std::string name = colourRef.substr(0, at);
    const auto* e = palette_.byName(name);
    if (!e) throw SourceError("unknown palette colour '" + name + "'");
    Rgba c = e->color;
    if (at != std::string::npos) {
        const std::string alpha = colourRef.substr(at + 1);
        if (alpha.empty() || alpha.size() > 3 || alpha.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(alpha) > 255)
            throw SourceError("bad opacity in '" + colourRef + "' (expected 0 to 255)");
        // The opacity scales the palette's own alpha instead of replacing it: @128 on alpha 255
        // gives 128, on alpha 128 gives 64, and a transparent colour stays transparent.
        c.a = static_cast<uint8_t>(std::stoi(alpha) * c.a / 255);
    }
    return c;
}

Tileset Tileset::load(const std::string& path, const ColorResolver& colors) {
    Lines l(path);
    Tileset ts;
    // '.' is transparent from the start, so a colors list that names it is refused as a repeat.
    std::map<char, Rgba> key{{'.', Rgba{}}};
    bool inColors = false;
    std::vector<std::vector<bool>> used;  // occupancy grid for packing, [row][col]

    // First fit, rows from the top and columns from the left. In 4 columns, a 2x2 block lands at
    // column 0, row 0, a 3x1 block then goes to row 2, and a later 1x1 fills column 2 of row 0.
    // Tile numbers follow from these positions, so reordering or resizing blocks in the source can
    // renumber others.
    auto place = [&](TileBlock& b, size_t at) {
        if (b.w > ts.columns) l.fail(at, "block wider than the sheet's columns");
        // No end condition is needed: the grid grows as r rises, and a block no wider than the
        // sheet fits in the first untouched row.
        for (int r = 0;; ++r) {
            while (static_cast<int>(used.size()) < r + b.h) used.emplace_back(ts.columns, false);
            for (int c = 0; c + b.w <= ts.columns; ++c) {
                bool free = true;
                for (int y = 0; y < b.h && free; ++y)
                    for (int x = 0; x < b.w && free; ++x) free = !used[r + y][c + x];
                if (!free) continue;
                for (int y = 0; y < b.h; ++y)
                    for (int x = 0; x < b.w; ++x) used[r + y][c + x] = true;
                b.col = c, b.row = r;
                return;
            }
        }
    };

    while (!l.done()) {
        size_t at = l.next++;
        const std::string& line = l.text[at];
        if (isBlankOrComment(line)) continue;
        auto w = words(line);
        // Checked before the keywords, since inside the list a one-character word is a colour key.
        // The first line of another shape closes the list.
        if (inColors && w[0].size() == 1 && w.size() == 2) {
            if (key.count(w[0][0])) l.fail(at, "colour key '" + w[0] + "' given twice");
            try {
                key[w[0][0]] = colors.resolve(w[1]);
            } catch (const SourceError& e) {
                l.fail(at, e.what());
            }
            continue;
        }
        inColors = false;
        const std::string& kw = w[0];
        if (kw == "tileset" && w.size() == 2) {
            ts.name = w[1];
        } else if (kw == "tilesize" && w.size() == 3) {
            ts.tileW = toInt(l, at, w[1], 1, 256);
            ts.tileH = toInt(l, at, w[2], 1, 256);
        } else if (kw == "columns" && w.size() == 2) {
            ts.columns = toInt(l, at, w[1], 1, 256);
        } else if (kw == "margin" && w.size() == 2) {
            ts.margin = toInt(l, at, w[1], 0, 64);
        } else if (kw == "spacing" && w.size() == 2) {
            ts.spacing = toInt(l, at, w[1], 0, 64);
        } else if (kw == "colors" && w.size() == 1) {
            inColors = true;
        } else if (kw == "tile" && w.size() >= 2 && w.size() <= 4) {
            // Grid rows took their width from columns at the first tile; another value now would
            // make place() index them wrongly.
            if (!used.empty() && used[0].size() != static_cast<size_t>(ts.columns))
                l.fail(at, "columns must be set before the first tile");
            TileBlock b;
            b.name = w[1];
            if (ts.block(b.name)) l.fail(at, "tile '" + b.name + "' defined twice");
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i] == "stamp") {
                    b.mode = BlockMode::Stamp;
                } else if (w[i] == "pattern") {
                    b.mode = BlockMode::Pattern;
                } else if (auto x = w[i].find('x'); x != std::string::npos) {
                    b.w = toInt(l, at, w[i].substr(0, x), 1, 32);
                    b.h = toInt(l, at, w[i].substr(x + 1), 1, 32);
                } else {
                    l.fail(at, "expected 'stamp', 'pattern' or WxH, got '" + w[i] + "'");
                }
            }
            // A block is drawn as one picture: 2x3 tiles of 16x16 need 48 rows of 32 characters.
            const int pw = b.w * ts.tileW, ph = b.h * ts.tileH;
            b.pixels = Image(pw, ph);
            for (int y = 0; y < ph; ++y) {
                if (l.done()) l.fail(at, "tile '" + b.name + "' needs " + std::to_string(ph) + " rows");
                // Rows bypass the comment test, so a blank or '#' line between them is taken as
                // pixels and refused.
                size_t rowAt = l.next++;
                const std::string& row = l.text[rowAt];
                if (static_cast<int>(row.size()) != pw)
                    l.fail(rowAt, "row of tile '" + b.name + "' has " + std::to_string(row.size()) +
                                      " pixels, expected " + std::to_string(pw));
                for (int x = 0; x < pw; ++x) {
                    auto it = key.find(row[x]);
                    if (it == key.end()) l.fail(rowAt, std::string("no colour for '") + row[x] + "'");
                    b.pixels.set(x, y, it->second);
                }
            }
            place(b, at);
            ts.blocks.push_back(std::move(b));
        } else {
            l.fail(at, "cannot read '" + line + "'");
        }
    }
    if (ts.name.empty()) throw SourceError(path + ": missing 'tileset <name>'");
    if (ts.blocks.empty()) throw SourceError(path + ": no tiles");
    // place() adds no more rows than the chosen position needs, so the grid height is the sheet
    // height in tiles.
    ts.rows = static_cast<int>(used.size());
    return ts;
}

const TileBlock* Tileset::block(const std::string& name) const {
    for (const auto& b : blocks)
        if (b.name == name) return &b;
    return nullptr;
}

Image Tileset::sheet() const {
    Image img(imageWidth(), imageHeight());
    for (const auto& b : blocks)
        for (int ty = 0; ty < b.h; ++ty)
            for (int tx = 0; tx < b.w; ++tx) {
                // Cells are copied one by one because spacing pulls apart tiles that touch in the
                // block's picture. The gaps stay transparent.
                int dx = margin + (b.col + tx) * (tileW + spacing);
                int dy = margin + (b.row + ty) * (tileH + spacing);
                img.draw(b.pixels, tx * tileW, ty * tileH, tileW, tileH, dx, dy);
            }
    return img;
}

MapSource MapSource::load(const std::string& path) {
    Lines l(path);
    MapSource m;
    bool inLegend = false;
    while (!l.done()) {
        size_t at = l.next++;
        const std::string& line = l.text[at];
        if (isBlankOrComment(line)) continue;
        auto w = words(line);
        if (inLegend && w[0].size() == 1 && w.size() == 2) {
            char c = w[0][0];
            if (m.legend.count(c)) l.fail(at, "legend entry '" + w[0] + "' given twice");
            LegendEntry e;
            std::string ref = w[1];
            if (ref == "empty") {
                e.empty = true;
            } else {
                // The first dot splits the reference: "grass.turf[1,0]" is tileset grass, block
                // turf, cell (1, 0). Without brackets the cell stays unset and resolve() picks one
                // from the position.
                auto dot = ref.find('.');
                if (dot == std::string::npos || dot == 0)
                    l.fail(at, "expected 'empty' or tileset.tile, got '" + ref + "'");
                e.tileset = ref.substr(0, dot);
                e.block = ref.substr(dot + 1);
                if (auto br = e.block.find('['); br != std::string::npos) {
                    auto comma = e.block.find(',', br), end = e.block.find(']', br);
                    if (comma == std::string::npos || end != e.block.size() - 1)
                        l.fail(at, "expected tile[x,y], got '" + e.block + "'");
                    e.cell = {toInt(l, at, e.block.substr(br + 1, comma - br - 1), 0, 31),
                              toInt(l, at, e.block.substr(comma + 1, end - comma - 1), 0, 31)};
                    e.block = e.block.substr(0, br);
                }
            }
            m.legend[c] = e;
            continue;
        }
        inLegend = false;
        const std::string& kw = w[0];
        if (kw == "map" && w.size() == 2) {
            m.name = w[1];
        } else if (kw == "tilesize" && w.size() == 3) {
            m.tileW = toInt(l, at, w[1], 1, 256);
            m.tileH = toInt(l, at, w[2], 1, 256);
        } else if (kw == "size" && w.size() == 3) {
            m.width = toInt(l, at, w[1], 1, 1024);
            m.height = toInt(l, at, w[2], 1, 1024);
        } else if (kw == "property" && w.size() >= 3) {
            // The value is cut from the line, not joined from words, so spacing inside it
            // survives. The search for the name starts after the keyword, or a name such as "pro"
            // would be found inside "property". Having three or more words guarantees that a value
            // is left.
            auto rest = line.substr(line.find(w[1], line.find("property") + 8) + w[1].size());
            rest = rest.substr(rest.find_first_not_of(" \t"));
            for (const auto& p : m.properties)
                if (p.first == w[1]) l.fail(at, "property '" + w[1] + "' given twice");
            m.properties.emplace_back(w[1], rest);
        } else if (kw == "guide" && w.size() == 5) {
            m.guides.push_back({toInt(l, at, w[1], -4096, 4096), toInt(l, at, w[2], -4096, 4096),
                                toInt(l, at, w[3], 1, 4096), toInt(l, at, w[4], 1, 4096)});
        } else if (kw == "legend" && w.size() == 1) {
            inLegend = true;
        } else if (kw == "layer" && w.size() == 2) {
            // 'size' sets width and height together, so testing one is enough.
            if (m.width == 0) l.fail(at, "'size' must come before the first layer");
            MapLayer layer;
            layer.name = w[1];
            for (const auto& other : m.layers)
                if (other.name == layer.name) l.fail(at, "layer '" + layer.name + "' given twice");
            for (int y = 0; y < m.height; ++y) {
                if (l.done())
                    l.fail(at, "layer '" + layer.name + "' needs " + std::to_string(m.height) + " rows");
                size_t rowAt = l.next++;
                const std::string& row = l.text[rowAt];
                if (static_cast<int>(row.size()) != m.width)
                    l.fail(rowAt, "row has " + std::to_string(row.size()) + " tiles, expected " +
                                      std::to_string(m.width));
                // Checking here means the legend has to precede the layers using it, and lets
                // resolve() count on finding each character.
                for (char c : row)
                    if (!m.legend.count(c)) l.fail(rowAt, std::string("no legend entry for '") + c + "'");
                layer.rows.push_back(row);
            }
            m.layers.push_back(std::move(layer));
        } else {
            l.fail(at, "cannot read '" + line + "'");
        }
    }
    if (m.name.empty()) throw SourceError(path + ": missing 'map <name>'");
    if (m.layers.empty()) throw SourceError(path + ": no layers");
    return m;
}

void MapSource::resolve(const std::map<std::string, Tileset>& tilesets) {
    for (auto& layer : layers) {
        layer.tiles.assign(static_cast<size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const char c = layer.rows[y][x];
                const LegendEntry& e = legend.at(c);
                if (e.empty) continue;
                auto where = "map " + name + ", layer " + layer.name + " at (" + std::to_string(x) + ", " +
                             std::to_string(y) + "): ";
                auto ts = tilesets.find(e.tileset);
                if (ts == tilesets.end()) throw SourceError(where + "no tileset '" + e.tileset + "'");
                if (ts->second.tileW != tileW || ts->second.tileH != tileH)
                    throw SourceError(where + "tileset '" + e.tileset + "' has another tile size");
                // The first non-empty cell decides. A layer of empty cells gets no tileset here,
                // and preview() passes over a layer without one.
                if (layer.tileset.empty()) layer.tileset = e.tileset;
                // The game draws a whole layer from one tileset.
                if (layer.tileset != e.tileset)
                    throw SourceError(where + "mixes tilesets '" + layer.tileset + "' and '" + e.tileset +
                                      "'");
                const TileBlock* b = ts->second.block(e.block);
                if (!b) throw SourceError(where + "no tile '" + e.block + "' in '" + e.tileset + "'");
                int cx = 0, cy = 0;
                if (e.cell) {
                    cx = e.cell->first, cy = e.cell->second;
                } else if (b->mode == BlockMode::Pattern) {
                    // Patterns count from the map's corner, so separate areas line up: with a 2x2
                    // block, (5, 3) takes cell (1, 1).
                    cx = x % b->w, cy = y % b->h;
                } else {
                    // Stamps count from where the run of the same legend character begins, to the
                    // left and above. Four equal characters in a row with a 2-wide block give
                    // columns 0, 1, 0, 1. The character is compared, not the tile, so a second
                    // legend character for the same block starts a fresh copy beside the first.
                    int left = 0, up = 0;
                    while (x - left - 1 >= 0 && layer.rows[y][x - left - 1] == c) ++left;
                    while (y - up - 1 >= 0 && layer.rows[y - up - 1][x] == c) ++up;
                    cx = left % b->w, cy = up % b->h;
                }
                // Meant for a cell written in the legend, as the modulo keeps the other two cases
                // inside the block.
                if (cx >= b->w || cy >= b->h)
                    throw SourceError(where + "cell outside tile '" + b->name + "'");
                // Row-major number in the sheet: a block at column 2, row 1 of 8 columns, cell (1,
                // 0), gives 1 * 8 + 3 = 11, stored as 12 because 0 means empty.
                const int id = (b->row + cy) * ts->second.columns + (b->col + cx);
                layer.tiles[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(id + 1);
            }
    }
}

}  // namespace world
