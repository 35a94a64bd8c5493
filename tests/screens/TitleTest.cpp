// The title: the first launch's boot pattern, the logo, the taps that leave it
// and the five taps of the hidden mode.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "game/JV.h"
#include "host/MemoryStore.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"

using namespace Scene2D;

namespace screens_test {
namespace {

class TitleTest : public ScreensTest {
protected:
    TitleScene* startTitle() {
        start(TitleScene::scene());
        return running<TitleScene>();
    }
    // Runs until the title is shown (the boot pattern of a first launch is over).
    void untilTitleShown(TitleScene* t) {
        ASSERT_TRUE(runUntil([&] { return t->isTitleShown(); }, 100));
    }
    const CGPoint anywhere{180, 200};
};

TEST_F(TitleTest, FirstLaunchShowsTheBootPatternForNinetyFramesThenTheLogo) {
    ASSERT_TRUE(JV::isFirstBoot);
    TitleScene* t = startTitle();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(JV::isFirstBoot);
    EXPECT_TRUE(t->isDispROMCheck());
    // 23 columns × 40 rows of 16-point cells cover 360 × 640.
    EXPECT_EQ(t->checkPatternSprites().count(), 23 * 40);
    EXPECT_FALSE(t->isTitleShown());
    EXPECT_FALSE(textShown("TAP TO START"));

    int steps = 0;  // the first frame only switched to the scene
    while (!t->isTitleShown() && steps < 200) {
        frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, TitleScene::kRomCheckFrames);
    EXPECT_EQ(t->romCheckCount(), -1);
    EXPECT_EQ(t->checkPatternSprites().count(), 0);
    EXPECT_TRUE(textShown("TAP TO START"));
    EXPECT_TRUE(textShown("HI 0000000000"));

    // The logo slides in to (a, b) in a second, a being the middle less half
    // the shadow's 18-point offset (the two are centred together).
    const CGPoint home(171, 384);
    EXPECT_NE(t->titleSprite()->position(), home);
    frames(35);
    EXPECT_EQ(t->titleSprite()->position(), home);
}

TEST_F(TitleTest, ALaterTitleShowsTheLogoAtOnce) {
    JV::isFirstBoot = false;
    TitleScene* t = startTitle();
    EXPECT_FALSE(t->isDispROMCheck());
    EXPECT_TRUE(t->isTitleShown());
    EXPECT_EQ(t->romCheckCount(), -1);
    EXPECT_EQ(t->checkPatternSprites().count(), 0);
    EXPECT_TRUE(textShown("TAP TO START"));
    EXPECT_FALSE(textShown("CUSTOM MAPS"));
}

// The host's assets, reporting a player's map in use.
struct WithACustomMap : host::Assets {
    explicit WithACustomMap(host::Assets& a) : inner(a) {}
    host::ImageRef loadImage(const std::string& n) override { return inner.loadImage(n); }
    std::optional<std::string> loadText(const std::string& n) override { return inner.loadText(n); }
    std::optional<std::string> loadMap(const std::string& n) override { return inner.loadMap(n); }
    void unloadUnused() override { inner.unloadUnused(); }
    std::string root() const override { return inner.root(); }
    std::vector<std::string> customMaps() const override { return {"scene3"}; }
    host::Assets& inner;
};

TEST_F(TitleTest, ASmallLineSaysSoWhileAPlayersMapsAreInUse) {
    JV::isFirstBoot = false;
    WithACustomMap custom(*h.host().assets);
    h.host().assets = &custom;
    TitleScene* t = startTitle();
    ASSERT_TRUE(t->customMapsText());
    EXPECT_TRUE(textShown("CUSTOM MAPS"));
    // Half the font's size, centred, below the logo and "TAP TO START".
    const Ref<CCSprite>& head = t->customMapsText()->sprite();
    EXPECT_FLOAT_EQ(head->scale(), 1);
    EXPECT_FLOAT_EQ(head->position().x, 180 - 4 * 10);
    EXPECT_LT(head->position().y, 100);
    h.host().assets = &custom.inner;
}

TEST_F(TitleTest, LightningFiresFromTheLogoAtRandomIntervals) {
    JV::isFirstBoot = false;
    TitleScene* t = startTitle();
    EXPECT_EQ(t->lightningTiming(), 20);
    jvLightning* bolt = t->lightning().get();
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->sprite->parent(), t);
    EXPECT_EQ(bolt->sprite->zOrder(), 1900);
    EXPECT_TRUE(bolt->isDead);
    frames(20);
    EXPECT_FALSE(bolt->isDead);
    EXPECT_FLOAT_EQ(bolt->lifeTime, 20);  // strength 20
    EXPECT_EQ(t->lightningBall()->sprite->parent(), t);
    EXPECT_GE(t->lightningTiming(), 20);
    EXPECT_LT(t->lightningTiming(), 380);
}

TEST_F(TitleTest, TapToStartBlinksOnceEveryTwoSeconds) {
    JV::isFirstBoot = false;
    startTitle();
    int shown = 0, hidden = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        (textShown("TAP TO START") ? shown : hidden) += 1;
    }
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20);
}

TEST_F(TitleTest, OneTapOpensTheModeMenuTenFramesLater) {
    JV::isFirstBoot = false;
    TitleScene* t = startTitle();
    tap(anywhere);  // touch-down frame, then the release frame
    EXPECT_EQ(t->tapCount(), 1);
    EXPECT_FALSE(t->isLeaving());
    frames(7);
    EXPECT_FALSE(t->isLeaving());
    frames(2);
    EXPECT_TRUE(t->isLeaving());
    SelectScene* menu = waitFor<SelectScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->selectedItem(), JV::kMenuStoryMode);
    EXPECT_FALSE(JV::isUra);
}

TEST_F(TitleTest, FiveTapsDuringTheBootPatternDoNotSwitchMode) {
    TitleScene* t = startTitle();
    for (int n = 1; n <= 5; ++n) touch(host::TouchPhase::Began, anywhere, n);
    EXPECT_FALSE(JV::isUra);
    EXPECT_EQ(t->tapInterval(), 30 - 1);  // the tap frame's own step counted one
    EXPECT_NE(waitFor<SelectScene>(), nullptr);
    EXPECT_FALSE(JV::isUra);
}

TEST_F(TitleTest, FiveTapsOnTheShownTitleSwitchToTheHiddenModeAndWaitForAnotherTap) {
    TitleScene* t = startTitle();
    untilTitleShown(t);
    for (int n = 1; n <= 5; ++n) touch(host::TouchPhase::Began, anywhere, n);
    EXPECT_TRUE(JV::isUra);
    EXPECT_EQ(t->titleSprite()->textureRect(), JV::rectTitleRam);
    EXPECT_EQ(t->tapInterval(), 60 - 1);

    frames(30);
    tap(anywhere);  // too early: still within the 60 frames
    frames(100);
    EXPECT_FALSE(t->isLeaving());
    EXPECT_EQ(running<TitleScene>(), t);

    tap(anywhere);
    EXPECT_TRUE(t->isLeaving());
    EXPECT_NE(waitFor<SelectScene>(), nullptr);
}

TEST_F(TitleTest, SaysSoWhileTheRecordsCannotBeSaved) {
    struct Unwritable : host::MemoryStore {
        host::StoreState state() const override {
            return failing ? host::StoreState::Unwritable : host::StoreState::Ok;
        }
        bool failing = true;
    } store;
    h.setStore(&store);
    JV::isFirstBoot = false;
    startTitle();
    frames(2);
    EXPECT_TRUE(textShown("CANNOT SAVE RECORDS"));

    store.failing = false;  // a later save landed: the next title says nothing
    CCDirector::sharedDirector()->replaceScene(TitleScene::scene());
    frames(2);
    EXPECT_FALSE(textShown("CANNOT SAVE RECORDS"));
    EXPECT_TRUE(textShown("HI 0000000000"));
    h.setStore(nullptr);
}

}  // namespace
}  // namespace screens_test
