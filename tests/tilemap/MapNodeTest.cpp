/*
 * Checks the nodes that CCTMXTiledMap builds from a read map: which layers get one, where tiles
 * sit and which quads are drawn. Most of the small maps come from mapInfo, which reads an XML
 * frame and then fills in the tiles by hand. The MapNodes fixture installs a headless host whose
 * asset root is a temporary folder holding the tileset picture, and empties the shared texture
 * cache after each test. The last test sets up a host of its own to load the real maps.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "host/common/FileAssets.h"
#include "host/headless/HeadlessHost.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "tilemap/CCTMXTiledMap.h"

using namespace Scene2D;

namespace {

std::string tempAssets() {
    // One folder a process: ctest runs each test in its own process at once, and a
    // tileset half written by another would read as no texture.
    auto dir = std::filesystem::path(::testing::TempDir()) / ("jv_map_nodes_" + std::to_string(::getpid()));
    // An existing folder is no error, so further tests in the same process reuse it and write the
    // picture again.
    std::filesystem::create_directories(dir);
    // A 48 × 32 tileset: 3 × 2 tiles of 16 px.
    std::vector<uint8_t> px(48 * 32 * 4, 200);
    // The file name has to match the image source in mapInfo. With firstgid 1 the six tiles make
    // ids 1 to 6 usable.
    host::writePng((dir / "tiles.png").string(), 48, 32, px);
    return dir.string();
}

// Plain CSV-free maps: the reader takes base64 + gzip only, so tiles are set
// on the layer info directly after reading the frame of the map.
Ref<CCTMXMapInfo> mapInfo(int w, int h, std::vector<std::vector<uint32_t>> layers, std::vector<bool> visible,
                          const char* orientation = "orthogonal") {
    std::string xml =
        std::string("<map version=\"1.0\" orientation=\"") + orientation + "\" width=\"" + std::to_string(w) +
        "\" height=\"" + std::to_string(h) +
        "\" tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" "
        "tileheight=\"16\"><image source=\"tiles.png\"/></tileset>";
    // Layers are named by their index, hidden ones included, so the names do not shift when a
    // layer is invisible. The visible list is indexed alongside and needs an entry for each layer.
    for (size_t i = 0; i < layers.size(); ++i)
        xml += "<layer name=\"l" + std::to_string(i) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"" + (visible[i] ? "" : " visible=\"0\"") + "/>";
    xml += "</map>";
    auto info = CCTMXMapInfo::formatWithXML("m", xml);
    // Relies on the reader keeping one entry per layer element, in document order, even with no
    // data inside. Each grid is given row by row, w × h ids long.
    for (size_t i = 0; i < layers.size(); ++i) info->layers_[i]->tiles_ = layers[i];
    return info;
}

class MapNodes : public ::testing::Test {
protected:
    // opts() runs while h_ is being initialised, so the picture is on disk before the host is
    // built on that folder.
    MapNodes() : h_(opts()) { h_.install(); }
    // This body runs before the member h_ is destroyed, so the textures are released while the
    // host still exists.
    ~MapNodes() override { CCTextureCache::purgeSharedTextureCache(); }
    static host::HeadlessHost::Options opts() {
        host::HeadlessHost::Options o;
        o.assetRoot = tempAssets();
        return o;
    }
    host::HeadlessHost h_;
};

// Tag and z order count only the layers that got a node: l2 is third in the map but has 1 for
// both, because l1 is hidden.
TEST_F(MapNodes, OneLayerNodePerVisibleLayerWithTheMapsZOrder) {
    auto map = CCTMXTiledMap::alloc();
    map->initWithMapInfo(
        mapInfo(3, 2, {{1, 2, 3, 4, 5, 6}, {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}, {true, false, true}));
    ASSERT_EQ(map->children()->count(), 2);  // the invisible layer gets no node
    auto* first = dynamic_cast<CCTMXLayer*>(map->children()->objectAtIndex(0).get());
    auto* second = dynamic_cast<CCTMXLayer*>(map->children()->objectAtIndex(1).get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->zOrder(), 0);
    EXPECT_EQ(first->tag(), 0);
    EXPECT_EQ(second->zOrder(), 1);
    EXPECT_EQ(second->tag(), 1);
    EXPECT_EQ(second->layerName(), "l2");
    EXPECT_EQ(second->textureAtlas()->totalQuads(), 0);  // all-zero layer: a node drawing nothing
    EXPECT_EQ(map->contentSize(), CGSize(48, 32));
    EXPECT_EQ(map->layerNamed("l0"), first);
    EXPECT_EQ(map->layerNamed("l1"), nullptr);

    // The new value replaces each layer's own z order instead of being added to it, so 0 and 1
    // both become -100.
    map->_setZOrder(-100);
    EXPECT_EQ(first->zOrder(), -100);
    EXPECT_EQ(second->zOrder(), -100);
}

// The grid reads 1 0 3 in the top row and 0 5 6 in the bottom one.
TEST_F(MapNodes, TilePositionsAndQuads) {
    auto map = CCTMXTiledMap::alloc();
    map->initWithMapInfo(mapInfo(3, 2, {{1, 0, 3, 0, 5, 6}}, {true}));
    auto* layer = map->layerNamed("l0");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->positionAt(CGPoint(0, 0)), CGPoint(0, 16));  // row 0 is the top row
    // Positions have y pointing up, so the bottom row sits at 0: x = 2 × 16, y = (2 − 1 − 1) × 16.
    EXPECT_EQ(layer->positionAt(CGPoint(2, 1)), CGPoint(32, 0));
    // One entry per non-empty cell, numbered column + row × 3 and kept in rising order. Tile 5 at
    // column 1, row 1 is therefore 4.
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<int32_t>{0, 2, 4, 5}));
    ASSERT_EQ(layer->textureAtlas()->totalQuads(), 4);
    EXPECT_EQ(layer->tileGIDAt(CGPoint(2, 0)), 3u);
    EXPECT_EQ(layer->tileGIDAt(CGPoint(7, 9)), 0u);  // outside: no tile, no crash

    auto tile = layer->tileAt(CGPoint(2, 0));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->position(), CGPoint(32, 16));
    EXPECT_EQ(layer->tileAt(CGPoint(2, 0)).get(), tile.get());  // made once
    // An empty cell gives a null tile instead of a blank sprite.
    EXPECT_FALSE(layer->tileAt(CGPoint(1, 0)));

    layer->removeTileAt(CGPoint(0, 0));
    EXPECT_EQ(layer->tileGIDAt(CGPoint(0, 0)), 0u);
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<int32_t>{2, 4, 5}));
    // Filling an empty cell must insert its index in sorted place: cell 1 goes ahead of 2, not at
    // the end.
    layer->setTileGID(2, CGPoint(1, 0));
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(layer->tileGIDAt(CGPoint(1, 0)), 2u);
}

TEST_F(MapNodes, IsometricAndHexagonalPositions) {
    auto iso = CCTMXTiledMap::alloc();
    iso->initWithMapInfo(mapInfo(3, 2, {{1, 1, 1, 1, 1, 1}}, {true}, "isometric"));
    EXPECT_EQ(iso->layerNamed("l0")->positionAt(CGPoint(0, 0)), CGPoint(16, 16));  // 8·(0+3−0−1), 8·(4−0−0−2)
    auto hex = CCTMXTiledMap::alloc();
    hex->initWithMapInfo(mapInfo(3, 2, {{1, 1, 1, 1, 1, 1}}, {true}, "hexagonal"));
    // Columns step by three quarters of a tile, so x = 12. Row 0 of two starts at y = 16 and loses
    // 8 for the odd column.
    EXPECT_EQ(hex->layerNamed("l0")->positionAt(CGPoint(1, 0)),
              CGPoint(12, 8));  // odd column drops half a tile
}

TEST_F(MapNodes, MissingMapIsAnEmptyNode) {
    auto map = CCTMXTiledMap::tiledMapWithTMXFile("no_such_map");
    // children() may be null on a node that never had a child, so it is tested before count() is
    // called.
    EXPECT_FALSE(map->children() && map->children()->count() > 0);
    EXPECT_EQ(map->contentSize(), CGSizeZero);
}

TEST_F(MapNodes, TilesetImageCannotLeaveTheAssetFolder) {
    // One path is absolute, one goes up at once, and one enters a folder and then goes up twice,
    // ending above its start.
    for (const char* src : {"/etc/passwd.png", "../secret.png", "a/../../b.png"}) {
        auto info = CCTMXMapInfo::formatWithXML(
            "m",
            std::string(
                "<map version=\"1.0\" width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
                "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image source=\"") +
                src + "\"/></tileset></map>");
        // The whole tileset is dropped, not kept with an empty image name.
        EXPECT_TRUE(info->tilesets_.empty()) << src;
    }
}

// The game's own maps: every one reads, and the arenas cover the screen when
// drawn at scale 2 from the top-left.
TEST(GameMaps, EveryMapLoadsAndArenasCoverTheScreen) {
    // A plain TEST with its own host, since the fixture's asset root holds just the generated
    // tileset.
    host::HeadlessHost::Options o;
    o.assetRoot = JOVARIN_ASSET_DIR;
    host::HeadlessHost h(o);
    h.install();
    for (const char* name :
         {"scene0", "scene1", "scene2", "scene3", "scene4", "scene5", "scene6", "scene_hint", "sky1", "sky2",
          "sky3", "silhouette", "pause", "pauseQueryAgain", "window"}) {
        auto info = CCTMXMapInfo::formatWithTMXFile(name);
        // The message is evaluated only when the check fails, so front() is not called on the
        // empty error list of a good map.
        ASSERT_TRUE(info->ok()) << name << ": " << info->errors().front();
        auto map = CCTMXTiledMap::alloc();
        map->initWithMapInfo(info);
        ASSERT_TRUE(map->children() && map->children()->count() > 0) << name;
        for (const auto& c : map->children()->list()) {
            auto* layer = dynamic_cast<CCTMXLayer*>(c.get());
            ASSERT_NE(layer->texture(), nullptr) << name;
        }
        // rfind with position 0 can match only at the start, which makes it a prefix test. It
        // picks scene0 to scene6; skies, windows and the hint need not fill the screen.
        if (std::string(name).rfind("scene", 0) == 0 && std::string(name) != "scene_hint") {
            // At scale 2 the smallest map that passes is 180 × 370.
            EXPECT_GE(map->contentSize().width * 2, 360) << name;
            EXPECT_GE(map->contentSize().height * 2, 740) << name;
        }
    }
    // Read once after the loop, so it covers loading and node building for all the maps. A line
    // containing either text counts as a failure, even if the map reported ok.
    for (const auto& line : h.logLines()) {
        EXPECT_EQ(line.find("map \""), std::string::npos) << line;
        EXPECT_EQ(line.find("asset \""), std::string::npos) << line;
    }
    // There is no fixture destructor here, so the cache is emptied by hand while h is still in
    // scope.
    CCTextureCache::purgeSharedTextureCache();
}

}  // namespace
