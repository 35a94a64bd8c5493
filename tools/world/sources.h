// Readers for the world's text sources: the palette, tileset art and map layouts.
// Every reader throws SourceError with "file:line: message" on bad input.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "image.h"

namespace world {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One colour a line: "<char> <name> #RRGGBB[AA]". Lines of another shape are comments.
struct Palette {
    struct Entry {
        char ch;
        std::string name;
        Rgba color;
    };
    std::vector<Entry> entries;

    static Palette load(const std::string& path);
    const Entry* byName(const std::string& name) const;
};

// Colours of the tile art are palette names, optionally with an opacity:
// "ink@160" is the palette's ink at alpha 160 (window fills are translucent,
// the palette itself lists opaque colours only).
class ColorResolver {
public:
    explicit ColorResolver(Palette palette) : palette_(std::move(palette)) {}
    Rgba resolve(const std::string& colourRef) const;  // throws SourceError for unknown names

private:
    Palette palette_;
};

// A picture of w x h tiles. Stamps are placed as a whole (run-relative in a map
// grid); patterns repeat on the map's own grid, so floors stay seamless.
enum class BlockMode { Stamp, Pattern };

struct TileBlock {
    std::string name;
    BlockMode mode = BlockMode::Stamp;
    int w = 1, h = 1;      // in tiles
    Image pixels;          // w*tileW x h*tileH
    int col = 0, row = 0;  // placement in the sheet, in tiles
};

struct Tileset {
    std::string name;  // also the image file name without ".png"
    int tileW = 16, tileH = 16;
    int columns = 8;
    int rows = 0;
    int margin = 0, spacing = 0;
    std::vector<TileBlock> blocks;

    static Tileset load(const std::string& path, const ColorResolver& colors);
    const TileBlock* block(const std::string& name) const;
    int imageWidth() const { return 2 * margin + columns * tileW + (columns - 1) * spacing; }
    int imageHeight() const { return 2 * margin + rows * tileH + (rows - 1) * spacing; }
    int tileCount() const { return columns * rows; }
    Image sheet() const;
};

struct LegendEntry {
    bool empty = false;
    std::string tileset, block;
    std::optional<std::pair<int, int>> cell;  // explicit cell of a block
};

struct MapLayer {
    std::string name;
    std::vector<std::string> rows;
    std::string tileset;          // resolved: the one tileset this layer draws from
    std::vector<uint32_t> tiles;  // tile ids within that tileset, +1 (0 = empty)
};

struct Guide {
    int x, y, w, h;  // map pixels, preview only
};

struct MapSource {
    std::string name;
    int width = 0, height = 0;  // tiles
    int tileW = 16, tileH = 16;
    std::vector<std::pair<std::string, std::string>> properties;
    std::map<char, LegendEntry> legend;
    std::vector<MapLayer> layers;
    std::vector<Guide> guides;

    static MapSource load(const std::string& path);
    // Turns the character grids into tile ids against the loaded tilesets.
    void resolve(const std::map<std::string, Tileset>& tilesets);
};

}  // namespace world
