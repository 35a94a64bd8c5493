// Drawables in a scene run by the director, frame by frame on the headless host.
#include <gtest/gtest.h>

#include "HeadlessDirector.h"
#include "RenderFixture.h"
#include "render/CCColorLayer.h"
#include "render/CCLabel.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"
#include "runtime/CCScheduler.h"
#include "runtime/CCTouchDispatcher.h"
#include "runtime/UIView.h"

using namespace Scene2D;
using render_test::RenderTest;

namespace {

// Runs real director frames on the headless host. The director is attached to a window in SetUp,
// and the runtime is purged in TearDown before the base destructor drops the render caches and the
// host.
class SceneDrawing : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        test_support::DirectorSetup setup;
        setup.userInteraction = false;
        setup.multipleTouch = false;
        window_ = test_support::attachDirector(setup);
        director_ = CCDirector::sharedDirector();
    }
    void TearDown() override {
        // The fixture's own destructor drops the render caches.
        test_support::purgeRuntime(/*renderCaches=*/false);
        // Released after the purge, so the window outlives the teardown of the director attached
        // to it.
        window_ = nullptr;
    }
    // Render queues in the order the host draws, which is how the test reads z-order from outside.
    std::vector<int> queues() {
        std::vector<int> q;
        for (const host::DrawObject* o : host_.draw().drawOrder()) q.push_back(o->material.renderQueue);
        return q;
    }

    Ref<UIWindow> window_;
    CCDirector* director_ = nullptr;
};

TEST_F(SceneDrawing, EachDrawableOrdersByItsOwnZAndLeavesWithItsScene) {
    // Writes the PNG as well as caching it, so the sheet below can load the same name by file.
    Ref<CCTexture2D> tex = texture("all_texture", 64, 64);
    Ref<CCScene> scene = CCScene::node();
    Ref<CCNode> layer = CCNode::node();
    scene->addChild(layer, 1);
    Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithFile("all_texture", 0);
    sheet->addChild(CCSprite::spriteWithTexture(tex, CGRect(0, 0, 8, 8)),
                    50);  // z inside the sheet: no effect
    // Each drawable's expected queue is 3000 plus the z it was added with: the sheet 3002, the
    // sprite 2997, the label 3009 and the colour layer 3000. Neither the layer's z of 1 nor the 50
    // inside the sheet is added to these.
    layer->addChild(sheet, 2);
    layer->addChild(CCSprite::spriteWithTexture(tex, CGRect(8, 0, 8, 8)), -3);
    layer->addChild(CCLabel::labelWithString("hint", "Helvetica", 16), 9);
    scene->addChild(CCColorLayer::layerWithColor({0, 0, 0, 128}), 0);

    director_->runWithScene(scene);
    host_.runFrame();
    // The colour layer's z is its own (0); the layer's z (1) counts for nobody.
    EXPECT_EQ(queues(), (std::vector<int>{2997, 3000, 3002, 3009}));
    // Second in draw order is queue 3000, the colour layer.
    const host::DrawObject* fill = host_.draw().drawOrder()[1];
    EXPECT_FLOAT_EQ(fill->placement.a, 361.0f);  // no size given: the whole window
    EXPECT_FLOAT_EQ(fill->placement.d, 641.0f);

    // The new scene is empty, so after one more frame an object still held by the host would be a
    // leftover of the old scene.
    director_->replaceScene(CCScene::node());
    host_.runFrame();
    EXPECT_EQ(host_.draw().size(), 0u);
}

TEST_F(SceneDrawing, EndingTheDirectorPurgesTheRenderCaches) {
    // Fills the texture cache; the frame added next fills the frame cache, so both have something
    // to lose.
    texture("all_texture", 8, 8);
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::frameWithTexture(CCTextureCache::sharedTextureCache()->addImage("all_texture"),
                                        CGRect(0, 0, 1, 1)),
        "f");
    // Kept only to compare addresses after end(); it must not be dereferenced then.
    CCTextureCache* before = CCTextureCache::sharedTextureCache();
    director_->runWithScene(CCScene::node());
    host_.runFrame();
    director_->end();
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("f"), nullptr);
    CCTextureCache* after = CCTextureCache::sharedTextureCache();
    // end() must have dropped the old cache, so the accessor hands out a different, empty one.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->textures()->count(), 0);
}

}  // namespace
