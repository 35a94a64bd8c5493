/*
 * Feeds CCTMXMapInfo maps written as strings and checks what it keeps. The helpers pack known tile
 * ids into layer data with the functions of MapEncoding.h, so the decoded grid can be compared
 * cell by cell. A complete map is checked field by field; damaged or oversized ones must report
 * that they are not ok and leave either nothing or a layer of zeros. The headless host collects
 * the log lines that the bad-input cases count, so which host is installed matters there.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "MapEncoding.h"
#include "host/headless/HeadlessHost.h"
#include "tilemap/CCTMXXMLParser.h"

using namespace Scene2D;

namespace {

using namespace map_encoding;

// Runs the reader's steps backwards: ids to four bytes each, then gzip, then base64 text.
std::string layerData(const std::vector<uint32_t>& gids) { return base64(gzip(bytesOf(gids))); }

// The size is written as given and not compared with the data, which lets a test declare 5000 ×
// 5000 over six tiles. extra follows a closing quote directly, so it must begin with a space.
std::string layerXml(const std::string& name, int w, int h, const std::string& data,
                     const std::string& extra = "") {
    // The line breaks and blanks around the data are deliberate: the reader has to skip them
    // before decoding. GzipBombIsRefusedWithinTheLayerSize also searches for this exact spacing.
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"" + extra + "><data encoding=\"base64\" compression=\"gzip\">\n   " + data +
           "\n  </data></layer>\n";
}

// A map as the Tiled editor saves it: DOCTYPE, embedded tileset with spacing
// and margin, several layers, an object group and properties.
std::string sampleMap() {
    // The picture size fits the tileset: 72 = 2 × 1 margin + 4 × 16 tiles + 3 × 2 spacing, so four
    // tiles a row.
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE map SYSTEM \"http://mapeditor.org/dtd/1.0/map.dtd\">\n"
               "<map version=\"1.0\" orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"16\" "
               "tileheight=\"16\">\n"
               " <properties><property name=\"a\" value=\"1\"/><property name=\"b\" "
               "value=\"2\"/></properties>\n"
               " <tileset firstgid=\"1\" name=\"floor\" tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" "
               "margin=\"1\">\n"
               "  <image source=\"floor.png\" width=\"72\" height=\"72\"/>\n </tileset>\n") +
           layerXml("ground", 3, 2, layerData({1, 2, 3, 4, 5, 6})) +
           layerXml("hidden", 3, 2, layerData({0, 0, 7, 0, 0, 0}), " visible=\"0\" opacity=\"0.5\"") +
           " <objectgroup name=\"spawn\" width=\"3\" height=\"2\">\n"
           "  <object name=\"p1\" type=\"start\" x=\"8\" y=\"4\" width=\"16\" height=\"8\">"
           "<properties><property name=\"dir\" value=\"up\"/></properties></object>\n"
           " </objectgroup>\n</map>\n";
}

class MapReader : public ::testing::Test {
protected:
    // Installed before each test body, so whatever the reader logs has a host to go to.
    MapReader() : h_(host::HeadlessHost::Options{}) { h_.install(); }
    host::HeadlessHost h_;
    bool logged(const std::string& part) const {
        for (const auto& l : h_.logLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(MapReader, ReadsATiledMapWhole) {
    auto m = CCTMXMapInfo::formatWithXML("sample", sampleMap());
    ASSERT_TRUE(m->ok()) << m->errors().front();
    EXPECT_EQ(m->mapSize_, CGSize(3, 2));
    EXPECT_EQ(m->tileSize_, CGSize(16, 16));
    EXPECT_EQ(m->orientation_, CCTMXOrientationOrtho);
    ASSERT_EQ(m->tilesets_.size(), 1u);
    EXPECT_EQ(m->tilesets_[0]->spacing_, 2);
    EXPECT_EQ(m->tilesets_[0]->margin_, 1);
    EXPECT_EQ(m->tilesets_[0]->sourceImage_, "floor.png");
    ASSERT_EQ(m->layers_.size(), 2u);
    EXPECT_EQ(m->layers_[0]->tiles_, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(m->layers_[0]->visible_);
    EXPECT_EQ(m->layers_[0]->opacity_, 255);
    EXPECT_FALSE(m->layers_[1]->visible_);  // read, grid included, but flagged
    // 0.5 × 255 = 127.5, cut down and not rounded up.
    EXPECT_EQ(m->layers_[1]->opacity_, 127);
    EXPECT_EQ(m->layers_[1]->tiles_[2], 7u);
    EXPECT_EQ(m->properties_.at("a"), "1");
    EXPECT_EQ(m->properties_.at("b"), "2");
    ASSERT_EQ(m->objectGroups_.size(), 1u);
    const TMXObject* o = m->objectGroups_[0]->objectNamed("p1");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->at("x"), "8");
    EXPECT_EQ(o->at("y"), "20");  // 2 × 16 − 4 − 8: bottom edge from the map's bottom
    // An object's own properties land in the same table as its attributes, so both are looked up
    // with at().
    EXPECT_EQ(o->at("dir"), "up");
}

TEST_F(MapReader, RectForGIDWithSpacingAndMargin) {
    CCTMXTilesetInfo t;
    t.tileSize_ = CGSize(16, 16);
    t.firstGid_ = 1;
    t.imageSize_ = CGSize(128, 128);
    // Id 10 is the tenth tile, index 9. A 128 px row holds 8, so it is column 1, row 1.
    EXPECT_EQ(t.rectForGID(10), CGRect(16, 16, 16, 16));
    t.margin_ = 1;
    t.spacing_ = 2;
    t.imageSize_ = CGSize(72, 72);
    // Index 5 with 4 tiles a row is again column 1, row 1. Each step is 16 + 2 and the margin
    // comes first: 1 + 18 = 19.
    EXPECT_EQ(t.rectForGID(6), CGRect(19, 19, 16, 16));
    t.imageSize_ = CGSize(0, 0);  // no tiles per row: row 0
    // A zero width gives no tiles per row, which must not be divided by. Only the margin is left
    // in y.
    EXPECT_EQ(t.rectForGID(3).origin.y, 1);
}

TEST_F(MapReader, BadInputLeavesEmptyMapOrZeroLayerWithOneLogLine) {
    std::string good = layerData({1, 2, 3, 4, 5, 6});
    std::string head =
        "<map version=\"1.0\" orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"16\" "
        "tileheight=\"16\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image "
        "source=\"t.png\"/></tileset>";
    // A gzip header alone takes 10 bytes, so 12 leave two bytes of the compressed stream and no
    // trailer.
    std::string truncated = base64(gzip({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}).substr(0, 12));
    // wholeMap tells the two outcomes apart: true means that no layer or tileset survives, false
    // that the layer stays with its tiles zero. logPart is a piece of the expected message, so
    // rewording a message in the reader means changing it here too.
    struct Case {
        const char* what;
        std::string xml;
        bool wholeMap;
        const char* logPart;
    } cases[] = {
        {"malformed xml", "<map><layer", true, "malformed XML"},
        {"missing map size", "<map version=\"1.0\" tilewidth=\"16\" tileheight=\"16\"/>", true,
         "needs width"},
        {"bad base64", head + layerXml("l", 3, 2, "!!!!") + "</map>", false, "bad base64"},
        {"not gzip", head + layerXml("l", 3, 2, base64("plain bytes here")) + "</map>", false, "gzip"},
        {"truncated gzip", head + layerXml("l", 3, 2, truncated) + "</map>", false, "gzip"},
        {"huge layer", head + layerXml("l", 5000, 5000, good) + "</map>", true, "larger than"},
        {"huge map",
         "<map version=\"1.0\" width=\"4000\" height=\"4000\" tilewidth=\"16\" tileheight=\"16\"/>", true,
         "larger than"},
        {"external tileset without a first gid",
         "<map version=\"1.0\" width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"><tileset "
         "source=\"x.tsx\"/></map>",
         true, "separate file"},
    };
    for (const auto& c : cases) {
        // A fresh host per case starts with an empty log, so the count of one line below belongs
        // to this case alone.
        host::HeadlessHost h(host::HeadlessHost::Options{});
        h.install();
        auto m = CCTMXMapInfo::formatWithXML("broken", c.xml);
        EXPECT_FALSE(m->ok()) << c.what;
        if (c.wholeMap) {
            EXPECT_TRUE(m->layers_.empty()) << c.what;
            EXPECT_TRUE(m->tilesets_.empty()) << c.what;
        } else {
            ASSERT_EQ(m->layers_.size(), 1u) << c.what;
            for (uint32_t g : m->layers_[0]->tiles_) EXPECT_EQ(g, 0u) << c.what;
        }
        ASSERT_EQ(h.logLines().size(), 1u) << c.what;
        // The name passed to formatWithXML must appear in quotes, so that a log line tells which
        // map was bad.
        EXPECT_NE(h.logLines()[0].find("\"broken\""), std::string::npos) << c.what;
        EXPECT_NE(h.logLines()[0].find(c.logPart), std::string::npos) << c.what << ": " << h.logLines()[0];
    }
    // The hosts installed in the loop are gone by now, so the fixture's own is put back for the
    // rest of the test's life.
    h_.install();
}

TEST_F(MapReader, GzipBombIsRefusedWithinTheLayerSize) {
    // 4 MB of zeros compresses to a few KB; the 3 × 2 layer holds 24 bytes.
    std::vector<uint8_t> bomb(4 << 20, 0);
    std::string xml =
        "<map version=\"1.0\" width=\"3\" height=\"2\" tilewidth=\"16\" tileheight=\"16\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image "
        "source=\"t.png\"/></tileset>" +
        layerXml("l", 3, 2, base64(gzip(bomb))) + "</map>";
    auto m = CCTMXMapInfo::formatWithXML("bomb", xml);
    EXPECT_FALSE(m->ok());
    ASSERT_EQ(m->layers_.size(), 1u);
    // The refused layer still has its full 3 × 2 grid, so code that indexes cells by the map size
    // stays in range.
    EXPECT_EQ(m->layers_[0]->tiles_, std::vector<uint32_t>(6, 0));
    // The same through Zstandard, and a zstd frame cut short.
    std::string zbomb = xml;
    // Must repeat the text of layerXml to the letter, indentation included. If find() missed,
    // replace() would throw on the npos position. Packing the same bytes again gives the same
    // text, which is why the search works.
    const std::string gz = "compression=\"gzip\">\n   " + base64(gzip(bomb));
    zbomb.replace(zbomb.find(gz), gz.size(), "compression=\"zstd\">\n   " + base64(zstd(bomb)));
    auto z = CCTMXMapInfo::formatWithXML("bomb", zbomb);
    EXPECT_FALSE(z->ok());
    EXPECT_EQ(z->layers_[0]->tiles_, std::vector<uint32_t>(6, 0));
    // These 24 bytes are exactly what the layer needs, so the size is right and only the cut can
    // cause the failure.
    std::string cut = zstd(bytesOf({1, 2, 3, 4, 5, 6}));
    std::string zcut = zbomb;
    const std::string zb = base64(zstd(bomb));
    // The last three bytes go before base64 is applied, so the text itself stays well formed and
    // the error comes from the zstd step.
    zcut.replace(zcut.find(zb), zb.size(), base64(cut.substr(0, cut.size() - 3)));
    auto c = CCTMXMapInfo::formatWithXML("cut", zcut);
    EXPECT_FALSE(c->ok());
    EXPECT_NE(c->errors().front().find("zstd data is corrupt, truncated"), std::string::npos) << c->errors().front();
}

TEST_F(MapReader, OrientationsAndMissingAsset) {
    // An orientation the reader does not know, here "staggered", falls back to orthogonal. At
    // least one entry has to spell out std::pair, because bare braces give the compiler no element
    // type to deduce.
    for (auto [name, want] : {std::pair{"isometric", CCTMXOrientationIso},
                              {"hexagonal", CCTMXOrientationHex},
                              {"staggered", CCTMXOrientationOrtho}}) {
        auto m = CCTMXMapInfo::formatWithXML(
            "o", std::string("<map version=\"1.0\" orientation=\"") + name +
                     "\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"/>");
        EXPECT_EQ(m->orientation_, want) << name;
    }
    // A missing file still yields an object to look into, with nothing in it, and not a null
    // reference.
    auto missing = CCTMXMapInfo::formatWithTMXFile("no_such_map");
    EXPECT_TRUE(missing->layers_.empty());
    EXPECT_TRUE(missing->tilesets_.empty());
    // A name that climbs out of the asset folder ends the same way, with no layers.
    auto escape = CCTMXMapInfo::formatWithTMXFile("../etc/passwd");
    EXPECT_TRUE(escape->layers_.empty());
}

}  // namespace
