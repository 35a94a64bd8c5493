// The map checker: one warning per thing the game draws otherwise than Tiled,
// errors for maps that do not read, and the layer formats Tiled writes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "MapEncoding.h"
#include "host/headless/HeadlessHost.h"
#include "tilemap/CheckMap.h"

using namespace Scene2D;

namespace {

using namespace map_encoding;

// The <data> element of a layer in one of the formats Tiled writes.
std::string data(const std::vector<uint32_t>& gids, const std::string& format, int width) {
    // A comma follows each gid but the last, and a line break each row: 1, 2, 3, 4 at width 2
    // become "1,2," and then "3,4".
    if (format == "csv") {
        std::string s;
        for (size_t i = 0; i < gids.size(); ++i)
            s += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "") + ((i + 1) % width ? "" : "\n");
        return "<data encoding=\"csv\">\n" + s + "</data>";
    }
    if (format == "xml") {
        std::string s;
        for (uint32_t g : gids) s += g ? "<tile gid=\"" + std::to_string(g) + "\"/>" : "<tile/>";
        return "<data>" + s + "</data>";
    }
    // The other formats are the gids as bytes in base64. A name that matches none below, such as
    // "raw", leaves comp empty: the bytes go in unpacked and no compression attribute is written.
    auto raw = bytesOf(gids);
    std::string bytes(raw.begin(), raw.end()), comp;
    if (format == "gzip" || format == "zlib") {
        // In zlib's window bits 15 asks for a zlib wrapper, 15 + 16 for a gzip one.
        bytes = deflated(raw, format == "gzip" ? 15 + 16 : 15);
        comp = format;
    } else if (format == "zstd") {
        bytes = zstd(raw);
        comp = "zstd";
    } else if (format == "lzma") {
        comp = "lzma";  // no such Tiled format: any bytes
    }
    return "<data encoding=\"base64\"" + (comp.empty() ? "" : " compression=\"" + comp + "\"") + ">\n   " +
           base64(bytes) + "\n  </data>";
}

// A 13 × 24 map of 16-pixel tiles (just covers the arena screen), one layer.
struct MapCase {
    // 13 × 16 = 208 by 24 × 16 = 384 pixels, just over the 203 × 369 the checker asks of "scene0".
    int w = 13, h = 24;
    std::string format = "gzip";
    // A 64 × 64 image holds 4 × 4 tiles of 16 pixels: gids 1 to 16. That is why a second tileset
    // in the tests starts at 17.
    std::string tilesets =
        "<tileset firstgid=\"1\" name=\"floor\" tilewidth=\"16\" tileheight=\"16\">"
        "<image source=\"floor.png\" width=\"64\" height=\"64\"/></tileset>";
    std::vector<uint32_t> gids;  // empty: every tile gid 1
    // Pasted straight after an attribute, so the text must begin with a blank; the same holds for
    // layerAttrs.
    std::string mapAttrs;
    std::string layerAttrs;
    std::string more;  // elements after the layer

    // Each setter returns the case itself, so a table row can build its map in one expression. The
    // size goes to both the map and its layer; gids given by withGids must match it.
    MapCase& size(int width, int height) {
        w = width, h = height;
        return *this;
    }
    MapCase& stored(const std::string& f) {
        format = f;
        return *this;
    }
    MapCase& withTilesets(const std::string& t) {
        tilesets = t;
        return *this;
    }
    // One gid per tile, w × h in all, row by row. An empty list means the default fill.
    MapCase& withGids(std::vector<uint32_t> g) {
        gids = std::move(g);
        return *this;
    }
    MapCase& withMapAttrs(const std::string& a) {
        mapAttrs = a;
        return *this;
    }
    MapCase& withLayerAttrs(const std::string& a) {
        layerAttrs = a;
        return *this;
    }
    MapCase& then(const std::string& elements) {
        more = elements;
        return *this;
    }

    std::string xml() const {
        std::vector<uint32_t> g = gids;
        if (g.empty()) g.assign(size_t(w * h), 1);
        // XML allows an attribute once per element: the default orientation is left out when
        // mapAttrs brings its own, or the isometric case would be malformed XML.
        const std::string orientation =
            mapAttrs.find("orientation=") == std::string::npos ? " orientation=\"orthogonal\"" : "";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\"" + orientation +
               " renderorder=\"right-down\" width=\"" +
               std::to_string(w) + "\" height=\"" + std::to_string(h) +
               "\" tilewidth=\"16\" tileheight=\"16\"" + mapAttrs + ">\n " + tilesets +
               "\n <layer id=\"1\" name=\"floor\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"" + layerAttrs + ">\n  " + data(g, format, w) + "\n </layer>\n" + more + "</map>\n";
    }
};

// A w × h grid filled with fill, with single cells set by index, which must be below w × h.
// Indexes run row by row: at width 13, index 14 is the second cell of the second row, and 311 is
// the last of 13 × 24 = 312.
std::vector<uint32_t> grid(int w, int h, std::initializer_list<std::pair<size_t, uint32_t>> set,
                           uint32_t fill = 1) {
    std::vector<uint32_t> g(size_t(w * h), fill);
    for (auto [i, v] : set) g[i] = v;
    return g;
}

// Answers for the disk and for the game's images. besideMap is asked with a path such as
// "floor.png", gameImage with a bare name such as "floor". Both functions hold their own copy of
// the set, so they stay usable after the arguments are gone.
MapFiles filesBeside(std::set<std::string> present, std::set<std::string> gameImages = {}) {
    MapFiles f;
    f.besideMap = [present](const std::string& p) { return present.count(p) > 0; };
    f.gameImage = [gameImages](const std::string& n) { return gameImages.count(n) > 0; };
    return f;
}

// A fresh headless host for each test, installed before the body runs, so that a test can read
// from h_ what was logged.
class CheckMapTest : public ::testing::Test {
protected:
    CheckMapTest() : h_(host::HeadlessHost::Options{}) { h_.install(); }
    host::HeadlessHost h_;
};

// Runs checkMap on a table of maps, each a variation of the default one, and wants either no
// warning or a single one with the given parts. A new row should depart from Tiled in one way
// only, as the count of one leaves no room for a second warning.
TEST_F(CheckMapTest, EachThingTiledShowsOtherwiseIsOneWarning) {
    const std::string embedded = MapCase().tilesets;
    const std::string second =
        "<tileset firstgid=\"17\" name=\"walls\" tilewidth=\"16\" tileheight=\"16\">"
        "<image source=\"walls.png\" width=\"64\" height=\"64\"/></tileset>";
    // name is the map's name as the game loads it, and it decides the size demanded: 4 × 4 tiles
    // pass as "scene3_pad" or "window", while 12 × 24 tiles, 192 pixels wide, fall short of the
    // 203 for "scene0".
    struct Case {
        const char* what;
        std::string name;
        MapCase map;
        std::vector<const char*> says;  // parts of the one warning; none: no warning at all
    } cases[] = {
        {"a map as the game's own", "scene0", MapCase(), {}},
        // Formats that draw just as Tiled shows them say nothing.
        {"CSV, Tiled's default", "scene0", MapCase().stored("csv"), {}},
        {"zlib", "scene0", MapCase().stored("zlib"), {}},
        {"zstd", "scene0", MapCase().stored("zstd"), {}},
        {"uncompressed", "scene0", MapCase().stored("raw"), {}},
        {"XML tiles", "scene0", MapCase().stored("xml"), {}},
        {"a tablet arena", "scene3_pad", MapCase().size(4, 4), {}},
        {"a transparent colour", "scene0",
         MapCase().withTilesets("<tileset firstgid=\"1\" name=\"floor\" tilewidth=\"16\" tileheight=\"16\">"
                                "<image source=\"floor.png\" trans=\"ff00ff\" width=\"64\" height=\"64\"/>"
                                "</tileset>"),
         {}},
        {"a hidden image layer", "scene0",
         MapCase().then("<imagelayer id=\"2\" name=\"sketch\" visible=\"0\"><image source=\"sketch.png\"/>"
                        "</imagelayer>"),
         {}},
        {"a visible image layer", "scene0",
         MapCase().then("<imagelayer id=\"2\" name=\"sketch\"><image source=\"sketch.png\"/></imagelayer>"),
         {"image layer \"sketch\": the game draws no image layers"}},
        {"a hidden group holding an offset layer", "scene0",
         MapCase().then("<group id=\"3\" name=\"old\" visible=\"0\"><layer id=\"4\" name=\"x\" width=\"1\" "
                        "height=\"1\" offsetx=\"5\"><data encoding=\"csv\">1</data></layer></group>"),
         {}},
        {"layer offsets, in a group too", "scene0",
         MapCase().withLayerAttrs(" offsetx=\"4\" offsety=\"-2\"")
             .then("<group id=\"3\" name=\"top\"><layer id=\"4\" name=\"deco\" width=\"1\" height=\"1\" "
                   "offsety=\"8\"><data encoding=\"csv\">1</data></layer></group>"),
         {"layers \"floor\", \"deco\" drawn at an offset: the game draws every layer in place"}},
        {"a tint", "scene0", MapCase().withLayerAttrs(" tintcolor=\"#ff0000\""), {"layer \"floor\" tinted"}},
        {"parallax", "scene0", MapCase().withLayerAttrs(" parallaxx=\"0.5\""),
         {"layer \"floor\" with a parallax factor"}},
        {"a translucent group", "scene0",
         MapCase().then("<group id=\"3\" name=\"glass\" opacity=\"0.5\"></group>"),
         {"group \"glass\" partly transparent"}},
        {"a tile offset", "scene0",
         MapCase().withTilesets("<tileset firstgid=\"1\" name=\"floor\" tilewidth=\"16\" tileheight=\"16\">"
                                "<tileoffset x=\"0\" y=\"4\"/><image source=\"floor.png\" width=\"64\" "
                                "height=\"64\"/></tileset>"),
         {"tileset \"floor\" drawn with a tile offset"}},
        {"an animated tile", "scene0",
         MapCase().withTilesets("<tileset firstgid=\"1\" name=\"floor\" tilewidth=\"16\" tileheight=\"16\">"
                                "<image source=\"floor.png\" width=\"64\" height=\"64\"/><tile id=\"0\">"
                                "<animation><frame tileid=\"0\" duration=\"100\"/><frame tileid=\"1\" "
                                "duration=\"100\"/></animation></tile></tileset>"),
         {"tileset \"floor\" with animated tiles"}},
        {"a collection of images", "scene0",
         MapCase().withTilesets(embedded +
                                "<tileset firstgid=\"17\" name=\"props\" tilewidth=\"32\" tileheight=\"32\" "
                                "columns=\"0\"><grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>"
                                "<tile id=\"0\"><image width=\"32\" height=\"32\" source=\"lamp.png\"/></tile>"
                                "</tileset>"),
         {"tileset \"props\" is a collection of images: the game draws nothing from it"}},
        {"an isometric map", "scene0", MapCase().withMapAttrs(" orientation=\"isometric\""),
         {"the map is isometric: the game draws every map orthogonal"}},
        {"an external tileset beside an embedded one",
         "scene0",
         MapCase().withTilesets(embedded + "<tileset firstgid=\"17\" source=\"walls.tsx\"/>"),
         {"tileset \"walls.tsx\" is kept in a separate file", "draw nothing", "Embed Tileset"}},
        {"two tilesets in one layer",
         "scene0",
         MapCase().withTilesets(embedded + second).withGids(grid(13, 24, {{5, 17}, {6, 18}})),
         {"layer \"floor\" uses tiles of 2 tilesets (\"floor\", \"walls\")", "here \"walls\""}},
        {"flip bits",
         "scene0",
         MapCase().withGids(grid(13, 24, {{0, 0x80000001u}, {1, 0x20000002u}})),
         {"layer \"floor\" has 2 flipped or rotated tiles"}},
        {"a map smaller than its screen",
         "scene0",
         MapCase().size(12, 24),
         {"192 × 384 pixels, smaller than the screen \"scene0\" must cover: at least 203 × 369"}},
        {"a hint map that stops short of the raised bottom",
         "scene_hint",
         MapCase(),
         {"smaller than the screen \"scene_hint\" must cover: at least 203 × 409"}},
        {"a window frame may be small", "window", MapCase().size(4, 4), {}},
        {"a name the game does not load", "scene7", MapCase(), {"the game loads no map named \"scene7\"", "scene0_pad"}},
    };
    // Flip bits sit above the gid in Tiled's format: 0x80000001 is gid 1 and 0x20000002 is gid 2,
    // each with one such bit set. The default map of 208 × 384 pixels is large enough for "scene0"
    // but not for "scene_hint", which asks for a height of 409.
    for (const auto& c : cases) {
        // Both tileset images are present, so a missing picture adds no warning of its own to the
        // one under test.
        MapCheck r = checkMap(c.name, c.map.xml(), filesBeside({"floor.png", "walls.png"}));
        // A warning must not stop the map from reading. The text after << is evaluated only when
        // the check fails, so front() is not called on an empty list.
        ASSERT_TRUE(r.reads()) << c.what << ": " << r.errors.front();
        if (c.says.empty()) {
            EXPECT_TRUE(r.warnings.empty()) << c.what << ": " << r.warnings.front();
            continue;
        }
        std::string all;
        for (const auto& w : r.warnings) all += "\n  " + w;
        ASSERT_EQ(r.warnings.size(), 1u) << c.what << ":" << all;
        for (const char* part : c.says)
            EXPECT_NE(r.warnings[0].find(part), std::string::npos) << c.what << ": " << r.warnings[0];
    }
}

// The same maps with different answers from filesBeside: what counts is a file of the image's bare
// name beside the map, or else the game's own image, not the folders written in the map.
TEST_F(CheckMapTest, AMissingTilesetImageSaysWhetherTheGameHasOneOfThatName) {
    const std::string xml = MapCase().xml();
    MapCheck shipped = checkMap("scene0", xml, filesBeside({}, {"floor"}));
    ASSERT_EQ(shipped.warnings.size(), 1u);
    EXPECT_NE(shipped.warnings[0].find("image \"floor.png\" is not beside the map"), std::string::npos);
    EXPECT_NE(shipped.warnings[0].find("the game draws it from its own image \"floor\""), std::string::npos);
    MapCheck none = checkMap("scene0", xml, filesBeside({}));
    ASSERT_EQ(none.warnings.size(), 1u);
    EXPECT_NE(none.warnings[0].find("is missing: the game looks for \"floor.png\" beside the map, has no image "
                                    "\"floor\" of its own"),
              std::string::npos)
        << none.warnings[0];
    // Tiled's Save As into another folder writes a path out of it: the game
    // takes the file of that name beside the map, or its own image.
    const std::string away =
        MapCase()
            .withTilesets("<tileset firstgid=\"1\" name=\"floor\" tilewidth=\"16\" tileheight=\"16\">"
                          "<image source=\"../../usr/share/jovarin/floor.png\" width=\"64\" height=\"64\"/>"
                          "</tileset>")
            .xml();
    // filesBeside says yes to the long path, yet it is the own image "floor" that keeps this
    // quiet, as the check without it below shows.
    MapCheck saved = checkMap("scene0", away, filesBeside({"../../usr/share/jovarin/floor.png"}, {"floor"}));
    EXPECT_TRUE(saved.reads());
    EXPECT_TRUE(saved.warnings.empty()) << saved.warnings.front();
    EXPECT_EQ(saved.info->tilesets_[0]->sourceImage_, "floor.png");
    // The file still exists at the written path, but there is no own image now. The warning shows
    // that this path is not counted as beside the map.
    MapCheck lost = checkMap("scene0", away, filesBeside({"../../usr/share/jovarin/floor.png"}));
    ASSERT_EQ(lost.warnings.size(), 1u);
    EXPECT_NE(lost.warnings[0].find("is not beside the map: the game looks for \"floor.png\""), std::string::npos)
        << lost.warnings[0];
}

// Each map must fail in checkMap and in mapRefusal with the same first error, and without a line
// in the host's log.
TEST_F(CheckMapTest, MapsThatDoNotReadAreRefusedQuietly) {
    struct Case {
        const char* what;
        std::string xml;
        // A part of the first error. Two rows rest on counts: two layers of 400 × 400 tiles are
        // 160000 each but 320000 together, past 262144, and three CSV values do not fit a 2 × 1
        // layer.
        const char* why;
    } cases[] = {
        {"malformed XML", "<map><layer", "malformed XML"},
        {"only an external tileset",
         MapCase().withTilesets("<tileset firstgid=\"1\" source=\"floor.tsx\"/>").xml(),
         "no tileset is embedded"},
        {"no tileset", MapCase().withTilesets("").xml(), "no tileset"},
        // One line that says what is wrong, not one per layer that follows.
        {"an infinite map", MapCase().withMapAttrs(" infinite=\"1\"").stored("csv").xml(), "the map is infinite"},
        {"a compression Tiled does not write", MapCase().stored("lzma").xml(),
         "the compression \"lzma\" is not one the game reads"},
        {"a Tiled JSON map", "{ \"type\": \"map\", \"version\": \"1.8\" }", "File → Save As…"},
        // Each layer within its limit, but not all of them together.
        {"the layers together past the limit",
         "<map version=\"1.0\" width=\"400\" height=\"400\" tilewidth=\"16\" tileheight=\"16\">" +
             MapCase().tilesets + "<layer name=\"a\" width=\"400\" height=\"400\"/>"
             "<layer name=\"b\" width=\"400\" height=\"400\"/></map>",
         "the map's layers hold more than 262144 tiles in all"},
        {"CSV of the wrong length",
         "<map version=\"1.0\" width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">" +
             MapCase().tilesets +
             "<layer name=\"l\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2,3</data>"
             "</layer></map>",
         "not 2 comma-separated gids"},
    };
    for (const auto& c : cases) {
        MapCheck r = checkMap("scene0", c.xml);
        ASSERT_FALSE(r.reads()) << c.what;
        EXPECT_NE(r.errors.front().find(c.why), std::string::npos) << c.what << ": " << r.errors.front();
        auto refusal = mapRefusal("scene0", c.xml);
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_EQ(*refusal, r.errors.front()) << c.what;
    }
    EXPECT_TRUE(h_.logLines().empty()) << h_.logLines().front();
    EXPECT_FALSE(mapRefusal("scene0", MapCase().stored("csv").xml()));  // warnings do not refuse a map
}

TEST_F(CheckMapTest, EveryFormatTiledWritesGivesTheSameGrid) {
    // The cells probe the ends and the odd values: index 0 is the first cell and 311 the last, gid
    // 0 is an empty cell, and 0x80000002 carries a flip bit. As text that one is 2147483650, past
    // a signed 32-bit number, and must come back with the bit in place.
    const std::vector<uint32_t> gids = grid(13, 24, {{0, 3}, {14, 0}, {311, 9}, {100, 0x80000002u}});
    for (const char* format : {"gzip", "zlib", "zstd", "raw", "csv", "xml"}) {
        auto info = CCTMXMapInfo::formatWithXML("scene0", MapCase().stored(format).withGids(gids).xml());
        ASSERT_TRUE(info->ok()) << format << ": " << info->errors().front();
        ASSERT_EQ(info->layers_.size(), 1u) << format;
        EXPECT_EQ(info->layers_[0]->tiles_, gids) << format;
    }
    auto unknown = CCTMXMapInfo::formatWithXML("scene0", MapCase().stored("lzma").xml(), true);
    EXPECT_FALSE(unknown->ok());
    // A layer that could not be unpacked still has its full grid of 13 × 24 = 312 cells, all
    // empty, rather than none.
    EXPECT_EQ(unknown->layers_[0]->tiles_, std::vector<uint32_t>(13 * 24, 0));
}

}  // namespace
