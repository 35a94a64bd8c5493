// A player's maps folder in front of the shipped assets: its arena is the one
// the field draws, and one that does not read gives way to the shipped one.
#include <filesystem>
#include <fstream>

#include "FieldFixture.h"
#include "TempDir.h"
#include "tilemap/CheckMap.h"

namespace field_test {
namespace {

// A 15 × 24 arena as Tiled saves it by default (CSV layer) over a 32 × 16
// tileset of the player's own, every tile the tileset's second.
std::string ownArena() {
    std::string csv;
    for (int i = 0; i < 15 * 24; ++i) csv += std::string(i ? "," : "") + ((i + 1) % 15 ? "2" : "2\n");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.0\" orientation=\"orthogonal\" width=\"15\" height=\"24\" tilewidth=\"16\" "
           "tileheight=\"16\">\n"
           " <tileset firstgid=\"1\" name=\"mine\" tilewidth=\"16\" tileheight=\"16\">\n"
           "  <image source=\"mine.png\" width=\"32\" height=\"16\"/>\n </tileset>\n"
           " <layer name=\"floor\" width=\"15\" height=\"24\">\n  <data encoding=\"csv\">\n" +
           csv + "</data>\n </layer>\n</map>\n";
}

class CustomMapTest : public FieldTest {
protected:
    void SetUp() override {
        if (!hasMaps()) GTEST_SKIP() << "the arenas are not baked";
        FieldTest::SetUp();
        folder_ = test_support::makeTempDir("jv_maps");
        ASSERT_FALSE(folder_.empty());
        host::writePng(folder_ + "/mine.png", 32, 16, std::vector<uint8_t>(32 * 16 * 4, 200));
        custom_ = std::make_unique<host::CustomMapAssets>(*host_.host().assets, folder_, Scene2D::mapRefusal,
                                                          &system_);
        host_.host().assets = custom_.get();
    }
    void TearDown() override {
        if (!custom_) return;
        FieldTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    void putMap(const std::string& name, const std::string& text) {
        std::ofstream(folder_ + "/" + name + ".tmx", std::ios::binary) << text;
    }
    // The quads drawn with the image of that name.
    size_t quadsWith(const std::string& image) {
        size_t n = 0;
        for (const auto& o : host_.draw().all())
            if (o->active && o->material.texture && o->material.texture->name() == image)
                n += (o->mesh.positions.size() + o->mesh.quads.size()) / 4;  // a sheet packs its quads
        return n;
    }
    size_t logLinesWith(const std::string& part) const {
        return size_t(std::count_if(host_.logLines().begin(), host_.logLines().end(),
                                    [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    std::string folder_;
    std::unique_ptr<host::CustomMapAssets> custom_;
};

TEST_F(CustomMapTest, TheFoldersArenaIsTheOneTheFieldDraws) {
    putMap("scene0", ownArena());
    EXPECT_EQ(custom_->customMaps(), std::vector<std::string>{"scene0"});
    start(0);
    frames(2);
    EXPECT_EQ(quadsWith("mine"), 15u * 24u);
    EXPECT_EQ(quadsWith("house"), 0u);  // the shipped arena's tileset
    EXPECT_EQ(logLinesWith("using the player's map"), 1u);
}

TEST_F(CustomMapTest, AMapThatDoesNotReadGivesWayToTheShippedOne) {
    for (const char* broken : {"<map version=\"1.0\"><layer",
                               "<map version=\"1.0\" width=\"15\" height=\"24\" "
                               "tilewidth=\"16\" tileheight=\"16\"/>"}) {
        putMap("scene0", broken);
        EXPECT_TRUE(custom_->customMaps().empty()) << broken;
    }
    start(0);
    frames(2);
    EXPECT_EQ(quadsWith("mine"), 0u);
    EXPECT_GT(quadsWith("house"), 0u);
    EXPECT_EQ(logLinesWith("does not read"), 1u);
    EXPECT_EQ(logLinesWith("\"scene0\""), 1u);  // the reader of the refused map said nothing itself
}

}  // namespace
}  // namespace field_test
