#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "LogScene.h"
#include "actions/CCTransitionScene.h"
#include "render/CCColorLayer.h"
#include "render/CCSprite.h"
#include "runtime/CCLayer.h"

using namespace Scene2D;
using Log = std::vector<std::string>;

namespace {

using test_support::LogScene;

class TouchLayer : public CCLayer {
public:
    static Ref<TouchLayer> make() {
        auto l = makeRef<TouchLayer>();
        l->init();
        l->setIsTouchEnabled(true);
        return l;
    }
    bool ccTouchesBegan(CCTouchSet* touches, UIEvent* withEvent) override {
        ++began;
        return true;
    }
    int began = 0;
};

class Transition : public actions_test::ActionsTest {
protected:
    Transition() {
        a = LogScene::make(&log, "A", {.draws = false});
        b = LogScene::make(&log, "B", {.draws = false});
        spriteA = CCSprite::spriteWithTexture(actions_test::blankTexture());
        spriteB = CCSprite::spriteWithTexture(actions_test::blankTexture());
        a->addChild(spriteA);
        b->addChild(spriteB);
        touchA = TouchLayer::make();
        touchB = TouchLayer::make();
        a->addChild(touchA);
        b->addChild(touchB);
    }
    ~Transition() override { shutDownRuntime(); }

    // Runs A for a frame, then asks for the fade to B.
    Ref<CCFadeTransition> startFade(ccColor3B colour = ccBLACK) {
        director = startDirector(a);
        h.runFrame();
        EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->dispatchEvents());
        auto t = CCFadeTransition::transitionWithDuration(1, b, colour);
        director->replaceScene(t);
        log.clear();
        return t;
    }

    CCColorLayer* fadeLayer(CCTransitionScene* t) {
        return dynamic_cast<CCColorLayer*>(t->getChildByTag(CC::kSceneFade).get());
    }

    bool drawObjectExists(uint64_t id) {
        for (const auto& o : h.draw().all())
            if (o->id() == id) return true;
        return false;
    }

    // The colour fill: the only object at render queue 3000 + 2600.
    const host::DrawObject* fillObject() {
        for (const auto& o : h.draw().all())
            if (o->material.renderQueue == 5600) return o.get();
        return nullptr;
    }

    Log log;
    Ref<LogScene> a, b;
    Ref<CCSprite> spriteA, spriteB;
    Ref<TouchLayer> touchA, touchB;
    CCDirector* director = nullptr;
};

TEST_F(Transition, FadeHalvesSwapAtTheMidpointAndHandOverWithoutASecondEnter) {
    Ref<CCFadeTransition> t = startFade();
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->dispatchEvents());
    EXPECT_EQ(t->getOutScene(), a);
    EXPECT_TRUE(t->isTransition());
    h.runFrame();  // the director installs the transition
    ASSERT_EQ(director->runningScene(), t);
    EXPECT_EQ(log, (Log{"B:enter"}));  // the outgoing scene was not exited
    CCColorLayer* layer = fadeLayer(t.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->zOrder(), 2600);

    b->setPosition(ccp(7, 7));
    b->setScale(2);
    struct {
        int opacity;
        bool outVisible, inVisible;
    } expected[] = {
        {0, true, false}, {127, true, false}, {255, false, true}, {127, false, true}, {0, false, true}};
    for (const auto& e : expected) {
        manager()->tick(0.25f);
        EXPECT_EQ(layer->opacity(), e.opacity);
        EXPECT_EQ(a->visible(), e.outVisible);
        EXPECT_EQ(b->visible(), e.inVisible);
    }
    // finish: reset, and the swap waits for the next frame.
    EXPECT_EQ(b->position(), CGPoint(0, 0));
    EXPECT_FLOAT_EQ(b->scaleX(), 1);
    EXPECT_EQ(director->runningScene(), t);
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->dispatchEvents());

    h.runFrame();
    EXPECT_EQ(director->runningScene(), b);
    EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->dispatchEvents());
    EXPECT_EQ(log, (Log{"B:enter", "A:exit", "B:didFinish", "A:cleanup"}));
    ASSERT_EQ(director->scenesStack().count(), 1);
    EXPECT_EQ(director->scenesStack().objectAtIndex(0), b);
    EXPECT_EQ(t->getChildByTag(CC::kSceneFade), nullptr);
    EXPECT_TRUE(b->isRunning());
    EXPECT_FALSE(a->isRunning());
}

TEST_F(Transition, HeadlessFadeFrameByFrame) {
    Ref<CCFadeTransition> t = startFade();
    ASSERT_NE(spriteA->hostDraw(), nullptr);
    uint64_t objectA = spriteA->hostDraw()->drawObject()->id();

    // Opacity of the fill after each frame at 1/30 s: frame 1 installs the
    // transition, frame 2 is the fade-in's progress-0 step, the scenes swap
    // under full colour in frame 17, finish runs in frame 32 and the incoming
    // scene takes over in frame 33. (The second half reads one lower than 17
    // steps because the summed frame times run slightly above the exact ones.)
    const int opacity[] = {0,   0,   17,  34,  51,  68,  85,  102, 119, 136, 153, 170, 187, 204, 221, 238,
                           255, 237, 220, 203, 186, 169, 152, 135, 118, 101, 84,  67,  50,  33,  16,  0};
    const int frames = int(sizeof opacity / sizeof opacity[0]);
    for (int frame = 1; frame <= frames + 2; ++frame) {
        if (frame == 10 || frame == frames + 2) h.queueTouch({0, host::TouchPhase::Began, 10, 10, 1});
        h.runFrame();
        SCOPED_TRACE("frame " + std::to_string(frame));
        const host::DrawObject* fill = fillObject();
        if (frame <= frames) {
            ASSERT_NE(fill, nullptr);
            EXPECT_EQ(std::lround(fill->material.color.a * 255), opacity[frame - 1]);
            EXPECT_EQ(fill->material.color.r, 0);  // black
            EXPECT_EQ(a->visible(), frame < 17);
            EXPECT_EQ(b->visible(), frame >= 17);
            EXPECT_EQ(director->runningScene(), t);
            EXPECT_TRUE(drawObjectExists(objectA));
        } else {
            EXPECT_EQ(fill, nullptr);
            EXPECT_EQ(director->runningScene(), b);
        }
    }
    // The touch during the fade reached nobody; the one after it reached B.
    EXPECT_EQ(touchA->began, 0);
    EXPECT_EQ(touchB->began, 1);

    // Only the incoming scene's drawing is left.
    ASSERT_NE(spriteB->hostDraw(), nullptr);
    uint64_t objectB = spriteB->hostDraw()->drawObject()->id();
    EXPECT_FALSE(drawObjectExists(objectA));
    for (const auto& o : h.draw().all()) EXPECT_EQ(o->id(), objectB) << o->name;
    EXPECT_TRUE(spriteB->hostDraw()->drawObject()->active);
    EXPECT_EQ(log, (Log{"B:enter", "A:exit", "B:didFinish", "A:cleanup"}));
}

TEST_F(Transition, FadesThroughTheGivenColour) {
    Ref<CCFadeTransition> t = startFade(ccWHITE);
    EXPECT_EQ(t->fadeColor(), ccc4(255, 255, 255, 0));
    for (int frame = 0; frame < 10; ++frame) h.runFrame();
    CCColorLayer* layer = fadeLayer(t.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->color(), ccWHITE);
    const host::DrawObject* fill = fillObject();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->material.color.r, 1);
    EXPECT_GT(fill->material.color.a, 0);
}

}  // namespace
