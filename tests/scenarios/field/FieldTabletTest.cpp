// The tablet layout's arenas: one map per arena from the screen's top-left
// corner, and the versus court centred across the screen.
#include <tuple>

#include "FieldFixture.h"
#include "tilemap/CCTMXTiledMap.h"

namespace field_test {
namespace {

// Each parameter is a stage number and a versus flag. The single versus entry plays stage 0, and
// stage 13 checks that the numbering wraps.
class FieldTabletArenaTest : public FieldTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(FieldTabletArenaTest, EveryArenaHasATabletMapAndOnlyTheCourtIsCentred) {
    // The arenas are a build product, so a tree without them skips instead of failing.
    if (!hasMaps()) GTEST_SKIP() << "the arenas are not baked";
    const auto [stage, versus] = GetParam();
    JV::isiPad = true;
    JV::is2P = versus;
    JV::isVersusMode = versus;
    FieldScene* f = start(stage);
    CCTMXTiledMap* map = nullptr;
    for (const auto& c : f->children()->list())
        if (c->zOrder() == -100) map = dynamic_cast<CCTMXTiledMap*>(c.get());
    ASSERT_NE(map, nullptr);
    // Versus play has one court whatever the stage. Otherwise seven arenas repeat: stage 13 gives
    // 13 % 7 = 6 and expects scene6_pad.
    const std::string name = versus ? "scene0_vs_pad" : "scene" + std::to_string(stage % 7) + "_pad";
    Ref<CCTMXTiledMap> expected = CCTMXTiledMap::tiledMapWithTMXFile(name);
    // Checked before the comparisons, which would prove nothing against a map that failed to load.
    ASSERT_NE(expected->children(), nullptr) << name << " did not load";
    EXPECT_EQ(map->properties(), expected->properties());
    EXPECT_EQ(map->mapSize(), expected->mapSize());
    EXPECT_FLOAT_EQ(map->scale(), 2);
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const CGSize size = map->contentSize();
    // contentSize is unscaled, so the drawn height is twice it. The position is the lower left
    // corner with y upwards: a 600-point map on a 1024-point screen sits at 1024 - 1200 = -176.
    EXPECT_FLOAT_EQ(map->position().y, H - 2 * size.height) << "top edge at the screen's top";
    // The court hangs over both sides equally: 1024 drawn points on a 768-point screen give x =
    // -128. The other arenas start at the left edge.
    EXPECT_FLOAT_EQ(map->position().x, versus ? -(2 * size.width - W) / 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, FieldTabletArenaTest,
                         ::testing::Values(std::tuple{0, false}, std::tuple{1, false}, std::tuple{2, false},
                                           std::tuple{3, false}, std::tuple{4, false}, std::tuple{5, false},
                                           std::tuple{13, false}, std::tuple{0, true}));

}  // namespace
}  // namespace field_test
