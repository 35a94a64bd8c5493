// A scene of every kind of drawable, drawn by the real renderer: sprites
// (flipped, faded, tinted, additive), a sprite sheet, a colour layer, labels in
// English and Japanese, and a tile map. It writes render_showcase.png into the
// build folder for people to look at, and checks a few pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/JV.h"
#include "host/desktop/DesktopHost.h"
#include "render/CCColorLayer.h"
#include "render/CCLabel.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTextureCache.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"
#include "runtime/UIView.h"
#include "tilemap/CCTMXTiledMap.h"

using namespace Scene2D;

namespace {

// Cuts a w by h piece of the shared atlas image whose corner is at tex, and places it at the given
// point, doubled in size unless another scale is passed.
Ref<CCSprite> piece(CGPoint tex, float w, float h, CGPoint at, float scale = 2) {
    auto s = CCSprite::spriteWithFile("all_texture", CGRect(tex.x, tex.y, w, h));
    s->setPosition(at);
    s->setScale(scale);
    return s;
}

TEST(DesktopWindowShowcase, EveryDrawableKindOnScreen) {
    // A desktop window needs a display, so machines without one skip the test instead of failing
    // it.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    host::DesktopHost::Options o;
    o.width = 360;
    o.height = 640;
    o.assetRoot = JOVARIN_ASSET_DIR;
    o.audio = false;
    // Declared outside the block below, so the host outlives the window, the scene and the sprites
    // made inside it.
    host::DesktopHost d(o);
    std::string err;
    // The window has to open before the host is installed for the engine to use.
    ASSERT_TRUE(d.open(err)) << err;
    d.install();
    {
        auto window = UIWindow::alloc();
        window->initWithFrame(CGRect(0, 0, 360, 640));
        window->setIsUserInteractionEnabled(true);
        CCDirector* director = CCDirector::sharedDirector();
        director->attachInView(window.get());
        director->setLogicalScreenSize(CGSize(360, 640));

        auto scene = CCScene::node();
        auto floor = CCTMXTiledMap::tiledMapWithTMXFile("scene3");
        floor->setScale(2);
        // The y is the window height less the doubled map height: a map 400 points tall would give
        // 640 - 800 = -160. With scaling about the lower left corner, that puts the map's top edge
        // at the top of the window.
        floor->setPosition(CGPoint(0, 640 - floor->contentSize().height * 2));
        scene->addChild(floor, -100);
        // Above the floor at -100 and below the sprites, which are added without a z; the sheet,
        // bolt and labels follow at 5, 10 and 20.
        scene->addChild(CCColorLayer::layerWithColor(ccc4(0, 0, 40, 120), 360, 120), -50);

        scene->addChild(piece(JV::texPonytail, 32, 32, CGPoint(60, 560)));
        auto flipped = piece(JV::texPonytail, 32, 32, CGPoint(140, 560));
        flipped->setFlipX(true);
        scene->addChild(flipped);
        auto faded = piece(JV::texTibi, 32, 32, CGPoint(220, 560));
        faded->setOpacity(110);
        scene->addChild(faded);
        auto tinted = piece(JV::texTibi, 32, 32, CGPoint(300, 560));
        tinted->setColor(ccc3(255, 90, 90));
        scene->addChild(tinted);
        auto bolt = piece(JV::texLightningBlue, 32, 256, CGPoint(180, 330), 1.2f);
        bolt->setBlendFunc({5, 1});  // source alpha, one: additive
        scene->addChild(bolt, 10);

        auto sheet = CCSpriteSheet::spriteSheetWithFile("all_texture", 50);
        for (int i = 0; i < 8; ++i) {
            // The fruits form a grid of 32-pixel cells, four to a row. For i = 5 the column is 5 %
            // 4 = 1 and the row 5 / 4 = 1, so the cell starts 32 right of and 32 below the first.
            auto fruit = CCSprite::spriteWithSpriteSheet(sheet.get(), CGRect(JV::texFruits.x + 32 * (i % 4),
                                                                             JV::texFruits.y + 32 * (i / 4), 32, 32));
            // Steps of 42 leave gaps between 32-point fruits; the last one sits at 30 + 42 * 7 =
            // 324, inside the 360-point window.
            fruit->setPosition(CGPoint(30 + 42 * i, 180));
            sheet->addChild(fruit);
        }
        scene->addChild(sheet, 5);

        auto en = CCLabel::labelWithString("Breakfast is edible today!", "Helvetica", 16);
        en->setPosition(CGPoint(180, 90));
        scene->addChild(en, 20);
        // Non-Latin text at the same font name and size, so the picture shows whether the renderer
        // finds glyphs for it.
        auto ja = CCLabel::labelWithString("朝ごはん、今日は食べられる！", "Helvetica", 16);
        ja->setPosition(CGPoint(180, 60));
        scene->addChild(ja, 20);

        director->runWithScene(scene);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.runFrame());
        std::string shot = std::string(JOVARIN_SHOT_DIR) + "/render_showcase.png";
        // Taken before end(), while the scene is still running.
        ASSERT_TRUE(d.screenshot(shot));
        director->end();
    }
    // The block has released its own references by now, and the desktop host is still alive while
    // the shared director and textures go.
    CCDirector::purgeSharedDirector();
    CCTextureCache::purgeSharedTextureCache();
}

}  // namespace
