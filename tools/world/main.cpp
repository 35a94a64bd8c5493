// World baker: turns the tileset art and map layouts under assets/world/ into the
// TMX maps and tileset sheets the game loads, plus PNG previews for people.
//
//   jovarin_world_baker --src assets/world --palette assets/palette.txt --out DIR [--previews]
//
// Tile art names its colours from the shared palette of the game's art.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "image.h"
#include "sources.h"
#include "tmx.h"

namespace fs = std::filesystem;
using namespace world;

namespace {

// Looks in dir itself without descending, and treats a missing dir as empty. The extension
// includes its dot.
std::vector<fs::path> filesWithExtension(const fs::path& dir, const std::string& ext) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    // Directory order is unspecified, so sorting keeps the processing order the same from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

void writeText(const fs::path& path, const std::string& text) {
    // Binary mode stops newline translation, so the bytes do not depend on the platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The map as the game draws it (layers in order), over a checkerboard so that
// transparent parts show; guides are outlined on top.
Image preview(const MapSource& map, const std::vector<TilesetRef>& refs,
              const std::map<std::string, Image>& sheets) {
    const int w = map.width * map.tileW, h = map.height * map.tileH;
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            img.set(x, y, dark ? Rgba{90, 90, 96, 255} : Rgba{130, 130, 138, 255});
        }
    for (const auto& layer : map.layers) {
        if (layer.tileset.empty()) continue;
        // refs must hold the tileset of each layer that has one, since ts is dereferenced at the
        // first non-empty tile.
        const Tileset* ts = nullptr;
        for (const auto& r : refs)
            if (r.tileset->name == layer.tileset) ts = r.tileset;
        const Image& sheet = sheets.at(layer.tileset);
        for (int ty = 0; ty < map.height; ++ty)
            for (int tx = 0; tx < map.width; ++tx) {
                uint32_t t = layer.tiles[static_cast<size_t>(ty) * map.width + tx];
                if (t == 0) continue;
                // Tile values are the sheet id plus one, with 0 for an empty cell. In an 8-column
                // sheet of 16-pixel tiles with margin 1 and spacing 2, value 12 is id 11, column
                // 3, row 1, so sx is 1 + 3 * 18 = 55 and sy is 19. This must match the layout in
                // Tileset::sheet().
                int id = static_cast<int>(t - 1);
                int sx = ts->margin + (id % ts->columns) * (ts->tileW + ts->spacing);
                int sy = ts->margin + (id / ts->columns) * (ts->tileH + ts->spacing);
                img.draw(sheet, sx, sy, ts->tileW, ts->tileH, tx * map.tileW, ty * map.tileH);
            }
    }
    const int factor = w < 200 ? 3 : 2;
    Image big = img.scaled(factor);
    // Drawn after scaling, with scaled coordinates, so the lines stay one pixel thin. Parts
    // outside the map are clipped by blend().
    for (const auto& g : map.guides)
        big.outline(g.x * factor, g.y * factor, g.w * factor, g.h * factor, Rgba{255, 0, 200, 255}, true);
    return big;
}

int run(int argc, char** argv) {
    fs::path src, sharedPalette, out;
    bool previews = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            // Advancing i here keeps the loop from reading the value as an option.
            return argv[++i];
        };
        if (a == "--src")
            src = value();
        else if (a == "--palette")
            sharedPalette = value();
        else if (a == "--out")
            out = value();
        else if (a == "--previews")
            previews = true;
        else
            throw std::runtime_error("unknown option " + a);
    }
    if (src.empty() || out.empty())
        throw std::runtime_error("usage: --src DIR --palette FILE --out DIR [--previews]");

    if (sharedPalette.empty()) throw std::runtime_error("--palette FILE is required");
    ColorResolver colors(Palette::load(sharedPalette.string()));

    std::map<std::string, Tileset> tilesets;
    std::map<std::string, Image> sheets;
    for (const auto& p : filesWithExtension(src / "tilesets", ".tiles")) {
        Tileset ts = Tileset::load(p.string(), colors);
        // Maps refer to tilesets by this name and the sheet file is named after it. Tying it to
        // the file name also keeps two tilesets from sharing one.
        if (ts.name != p.stem().string())
            throw SourceError(p.string() + ": tileset name '" + ts.name + "' must match the file name");
        sheets[ts.name] = ts.sheet();
        tilesets.emplace(ts.name, std::move(ts));
    }

    // Writing starts once all tilesets have loaded, so a bad .tiles file stops the run before any
    // output. Maps are then written one at a time, and a failing one leaves the earlier ones on
    // disk.
    fs::create_directories(out);
    if (previews) fs::create_directories(out / "previews");
    for (const auto& [name, sheet] : sheets) sheet.writePng((out / (name + ".png")).string());

    for (const auto& p : filesWithExtension(src / "maps", ".map")) {
        MapSource map = MapSource::load(p.string());
        if (map.name != p.stem().string())
            throw SourceError(p.string() + ": map name '" + map.name + "' must match the file name");
        // Must run before preview(), which reads the tile numbers and layer tilesets filled in
        // here.
        map.resolve(tilesets);
        auto refs = tilesetsOf(map, tilesets);
        writeText(out / (map.name + ".tmx"), tmxText(map, refs));
        if (previews) preview(map, refs, sheets).writePng((out / "previews" / (map.name + ".png")).string());
    }
    return 0;
}

}  // namespace

// Standard exceptions from run() end here as one message on stderr and exit status 1.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "world baker: " << e.what() << "\n";
        return 1;
    }
}
