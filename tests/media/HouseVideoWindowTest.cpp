// The house video in a real window through the game's wrapper: it covers the
// game, keeps the mouse from it, and ends skipped or watched. Runs only with a
// display (xvfb-run gives one); skips itself otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "DesktopWindowFixture.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/GlRenderer.h"
#include "host/desktop/HouseVideo.h"
#include "media/Ads.h"

namespace fs = std::filesystem;
using host::HouseVideo;

namespace {

class HouseVideoWindow : public test_support::DesktopWindowFixture {
protected:
    void SetUp() override {
        openWindow("jv-house-video", 360);
        if (IsSkipped() || HasFatalFailure()) return;
        h->host().clock->setTargetFrameRate(0);  // unpaced: the video counts frames, not seconds

        // The game: a green field under everything, and a step that sees the touches.
        host::DrawObject* g = h->draw().create("game", host::DrawKind::Mesh);
        g->mesh.positions = {{0, 0, 0}, {360, 0, 0}, {360, 640, 0}, {0, 640, 0}};
        g->mesh.indices = {0, 1, 2, 0, 2, 3};
        g->material.color = {0, 1, 0, 1};
        g->setOrder(3000);
        h->host().frames->add([this] {
            for (const auto& t : h->host().touches->touches()) gameTouches.push_back(t);
        });

        ads = Ads::create();
        ads->Initialize();
        ads->LoadRewardedAds();
        for (int i = 0; i < 5 && !ads->isReady; ++i) ASSERT_TRUE(h->runFrame());
        ASSERT_TRUE(ads->isInitialized);
        ASSERT_TRUE(ads->isReady);
    }
    void TearDown() override {
        ads = nullptr;
        DesktopWindowFixture::TearDown();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(h->runFrame());
    }
    // A click at a logical point, through the window's letterbox.
    void click(float lx, float ly) {
        int ww = 0, wh = 0;
        h->windowSize(ww, wh);
        host::PixelRect b = host::fitAspect(ww, wh, 360, 640);
        float wx = float(b.x) + lx * float(b.w) / 360.0f, wy = float(wh - b.y) - ly * float(b.h) / 640.0f;
        h->simulateMouse(true, wx, wy);
        h->simulateMouse(false, wx, wy);
    }
    // The share of sampled pixels that show the game's green.
    double greenShare() {
        int w = 0, hh = 0;
        std::vector<uint8_t> px;
        EXPECT_TRUE(h->readPixels(w, hh, px));
        int green = 0, n = 0;
        for (int y = 5; y < hh; y += 10)
            for (int x = 5; x < w; x += 10, ++n) {
                size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                green += px[i] < 40 && px[i + 1] > 215 && px[i + 2] < 40;
            }
        return n ? double(green) / n : 0;
    }
    void show() {
        ads->ShowRewardedAds([this](int o) { outcomes.push_back(o); });
    }

    Ref<Ads> ads;
    std::vector<host::Touch> gameTouches;
    std::vector<int> outcomes;
};

TEST_F(HouseVideoWindow, CoversTheGameKeepsTheMouseAndIsSkippedAfterFiveSeconds) {
    EXPECT_GT(greenShare(), 0.99);
    show();
    EXPECT_FALSE(ads->isReady);
    frames(1);
    HouseVideo& video = h->houseVideo();
    ASSERT_TRUE(video.showing());
    EXPECT_LT(greenShare(), 0.01);  // drawn over all of the game
    if (const char* keep = std::getenv("JOVARIN_KEEP_HOUSE_VIDEO")) {
        frames(48);  // a stroke that lights the sky, the title grown
        h->screenshot(std::string(keep) + "-start.png");
    }

    gameTouches.clear();
    click(180, 320);
    const HouseVideo::Box skip = video.skipBox();
    click(skip.midX(), skip.midY());  // not there yet
    frames(4);
    EXPECT_TRUE(gameTouches.empty());
    EXPECT_TRUE(video.showing());

    while (!video.skipVisible()) frames(1);
    EXPECT_EQ(video.playedFrames(), HouseVideo::kSkipAfterFrames);
    if (const char* keep = std::getenv("JOVARIN_KEEP_HOUSE_VIDEO"))
        h->screenshot(std::string(keep) + "-skip.png");
    click(skip.midX(), skip.midY());
    for (int i = 0; i < 4 && outcomes.empty(); ++i) frames(1);
    EXPECT_EQ(outcomes, std::vector<int>{Ads::SKIPPED});
    EXPECT_TRUE(gameTouches.empty());
    EXPECT_FALSE(video.showing());
    frames(1);
    EXPECT_GT(greenShare(), 0.99);  // gone, and the game is seen again

    click(100, 100);  // and the game has the mouse back
    frames(3);
    ASSERT_EQ(gameTouches.size(), 2u);
    EXPECT_EQ(gameTouches[0].phase, host::TouchPhase::Began);
    EXPECT_EQ(gameTouches[1].phase, host::TouchPhase::Ended);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(HouseVideoWindow, WatchedToTheEndCompletes) {
    show();
    frames(HouseVideo::kLengthFrames);  // its first frame up to its last
    EXPECT_TRUE(outcomes.empty());
    EXPECT_LT(greenShare(), 0.01);
    frames(1);
    EXPECT_EQ(outcomes, std::vector<int>{Ads::COMPLETED});
    EXPECT_FALSE(h->houseVideo().showing());
    frames(30);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_GT(greenShare(), 0.99);
}

}  // namespace
