// The house video without a window: its timeline, what it draws, which touches
// it keeps from the game, and the modes. The window test shows it for real.
#include <gtest/gtest.h>

#include <optional>

#include "host/common/FileAssets.h"
#include "host/common/HouseVideo.h"

using host::AdResult;
using host::AdsMode;
using host::HouseVideo;
using host::Touch;
using host::TouchPhase;

namespace {

// Canvas pixels twice the logical units, so touches must be scaled.
class TwiceScreen : public host::Screen {
public:
    int width() const override { return 720; }
    int height() const override { return 1280; }
    std::vector<host::Resolution> resolutions() const override { return {{720, 1280}}; }
    host::SafeArea safeArea() const override { return {0, 0, 720, 1280}; }
    void setResolution(int, int, bool) override {}
    bool hasCanvasScaler() const override { return true; }
    host::Vec2 referenceResolution() const override { return {360, 640}; }
    void setReferenceResolution(host::Vec2) override {}
};

class HouseVideoPlayback : public ::testing::Test {
protected:
    HouseVideoPlayback() { world.setLogicalSize(360, 640); }

    // One host frame: the video takes its touches, the game gets the rest.
    std::vector<Touch> frame(std::vector<Touch> touches = {}) {
        video.frame(touches);
        return touches;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A touch at a logical point.
    static Touch at(int finger, TouchPhase phase, float lx, float ly) {
        return {finger, phase, lx * 2, ly * 2, 1};
    }
    void loadAndShow() {
        video.load("Rewarded_Android", [this](bool ok, const std::string&) { loadedOk = ok; });
        frames(HouseVideo::kLoadFrames);
        ASSERT_EQ(loadedOk, true);
        video.show("Rewarded_Android", [this](AdResult r) { results.push_back(r); });
    }
    const host::DrawObject* named(const std::string& name) const {
        for (const auto& o : world.all())
            if (o->name == name) return o.get();
        return nullptr;
    }
    size_t videoObjects() const {
        size_t n = 0;
        for (const auto& o : world.all()) n += o->material.renderQueue > 6000;
        return n;
    }

    host::DrawWorld world;
    TwiceScreen screen;
    HouseVideo video{world, screen, nullptr};
    std::optional<bool> loadedOk;
    std::vector<AdResult> results;
};

TEST_F(HouseVideoPlayback, LoadsInTwoFramesPlaysFifteenSecondsOverTheGameAndCompletes) {
    video.load("Rewarded_Android", [this](bool ok, const std::string&) { loadedOk = ok; });
    frame();
    EXPECT_FALSE(loadedOk.has_value());
    frame();
    ASSERT_EQ(loadedOk, true);
    EXPECT_TRUE(video.loaded());

    world.create("game", host::DrawKind::Mesh)->setOrder(3100);
    video.show("Rewarded_Android", [this](AdResult r) { results.push_back(r); });
    EXPECT_FALSE(video.loaded());
    EXPECT_EQ(videoObjects(), 0u);  // it begins with the next frame
    frame();
    ASSERT_TRUE(video.showing());
    EXPECT_GE(videoObjects(), 5u);
    // The backdrop covers the whole window, above the game.
    const host::DrawObject* base = named("house-video");
    ASSERT_NE(base, nullptr);
    ASSERT_GE(base->mesh.positions.size(), 4u);
    EXPECT_FLOAT_EQ(base->mesh.positions[0].x, 0);
    EXPECT_FLOAT_EQ(base->mesh.positions[2].x, 360);
    EXPECT_FLOAT_EQ(base->mesh.positions[2].y, 640);
    EXPECT_EQ(base->mesh.colors[0].a, 1);
    EXPECT_EQ(world.drawOrder().back()->material.renderQueue > 6000, true);
    EXPECT_EQ(named("house-video-title")->text.text, "JOVARIN");
    EXPECT_EQ(named("house-video-line")->text.text, "WATCH TO CONTINUE");
    EXPECT_EQ(named("house-video-countdown")->text.text, "15");
    EXPECT_EQ(named("house-video-skip")->text.text, "SKIP IN 5");

    frames(HouseVideo::kSkipAfterFrames - 1);
    EXPECT_FALSE(video.skipVisible());
    EXPECT_EQ(named("house-video-skip")->text.text, "SKIP IN 1");
    frame();
    EXPECT_TRUE(video.skipVisible());
    EXPECT_EQ(named("house-video-skip")->text.text, "SKIP \u25B6");
    EXPECT_EQ(named("house-video-countdown")->text.text, "10");

    frames(HouseVideo::kLengthFrames - HouseVideo::kSkipAfterFrames - 1);  // its last frame
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(named("house-video-countdown")->text.text, "1");
    frame();
    EXPECT_EQ(results, std::vector<AdResult>{AdResult::Completed});
    EXPECT_FALSE(video.showing());
    EXPECT_EQ(videoObjects(), 0u);
    EXPECT_EQ(world.size(), 1u);  // the game's object is all that is left
    frames(30);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(HouseVideoPlayback, TheSkipButtonTakesATapOnItAfterFiveSeconds) {
    loadAndShow();
    frame();
    const HouseVideo::Box b = video.skipBox();
    EXPECT_GT(b.x, 180);  // the top right corner
    EXPECT_GT(b.y, 560);
    // Too early: a tap on where the button will be does nothing.
    frame({at(0, TouchPhase::Began, b.midX(), b.midY())});
    frame({at(0, TouchPhase::Ended, b.midX(), b.midY())});
    frames(HouseVideo::kSkipAfterFrames);
    ASSERT_TRUE(video.skipVisible());
    // Pressed elsewhere and let go on the button: not a tap on it.
    frame({at(0, TouchPhase::Began, 180, 320)});
    frame({at(0, TouchPhase::Ended, b.midX(), b.midY())});
    // Pressed on it and dragged off: not a tap either.
    frame({at(1, TouchPhase::Began, b.midX(), b.midY())});
    frame({at(1, TouchPhase::Ended, b.x - 30, b.y - 30)});
    EXPECT_TRUE(video.showing());
    EXPECT_TRUE(results.empty());

    frame({at(2, TouchPhase::Began, b.midX(), b.midY())});
    frame({at(2, TouchPhase::Ended, b.midX() + 5, b.midY())});
    EXPECT_EQ(results, std::vector<AdResult>{AdResult::Skipped});
    EXPECT_FALSE(video.showing());
    EXPECT_EQ(videoObjects(), 0u);
}

TEST_F(HouseVideoPlayback, TheGameGetsNoTouchesWhileItShows) {
    // Without a video every touch is the game's.
    auto passed = frame({at(0, TouchPhase::Began, 100, 100)});
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].phase, TouchPhase::Began);

    loadAndShow();  // finger 0 stays held by the game meanwhile
    passed = frame({at(0, TouchPhase::Moved, 110, 100), at(1, TouchPhase::Began, 50, 50)});
    // The video's first frame: the game's finger is cancelled where it is; the new one is the video's.
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].fingerId, 0);
    EXPECT_EQ(passed[0].phase, TouchPhase::Cancelled);
    EXPECT_FLOAT_EQ(passed[0].x, 220);
    EXPECT_TRUE(frame({at(0, TouchPhase::Ended, 110, 100), at(1, TouchPhase::Moved, 60, 60)}).empty());
    EXPECT_TRUE(frame({at(2, TouchPhase::Began, 200, 200)}).empty());

    frames(HouseVideo::kLengthFrames);
    ASSERT_EQ(results, std::vector<AdResult>{AdResult::Completed});
    // Fingers that went down on the video stay its own until they lift.
    EXPECT_TRUE(frame({at(1, TouchPhase::Ended, 60, 60), at(2, TouchPhase::Stationary, 200, 200)}).empty());
    // A second video while finger 2 is still down: the game never had it, so nothing is cancelled.
    loadAndShow();
    EXPECT_TRUE(frame({at(2, TouchPhase::Stationary, 200, 200)}).empty());
    EXPECT_TRUE(frame({at(2, TouchPhase::Ended, 200, 200)}).empty());
    frames(HouseVideo::kLengthFrames);
    ASSERT_EQ(results.size(), 2u);
    passed = frame({at(3, TouchPhase::Began, 10, 10)});
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].fingerId, 3);
}

TEST_F(HouseVideoPlayback, OffAndFailModesAndASecondShowWhileOneShows) {
    std::vector<std::pair<bool, std::string>> answers;
    auto answer = [&](bool ok, const std::string& e) { answers.push_back({ok, e}); };

    video.setMode(AdsMode::Off);
    EXPECT_FALSE(video.isSupported());
    video.initialize("5012345", false, answer);
    video.load("Rewarded_Android", answer);
    video.show("Rewarded_Android", [this](AdResult r) { results.push_back(r); });
    frames(5);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_FALSE(answers[1].first);
    EXPECT_FALSE(video.loaded());
    EXPECT_EQ(results, std::vector<AdResult>{AdResult::Unknown});
    EXPECT_EQ(videoObjects(), 0u);

    video.setMode(AdsMode::Fail);
    answers.clear();
    results.clear();
    video.load("Rewarded_Android", answer);
    frames(HouseVideo::kLoadFrames);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first);
    video.show("Rewarded_Android", [this](AdResult r) { results.push_back(r); });
    EXPECT_TRUE(results.empty());  // a frame later, as a real failure would be
    frame();
    EXPECT_EQ(results, std::vector<AdResult>{AdResult::Unknown});
    EXPECT_FALSE(video.loaded());
    EXPECT_EQ(videoObjects(), 0u);

    video.setMode(AdsMode::House);
    results.clear();
    loadAndShow();
    frame();
    ASSERT_TRUE(video.showing());
    std::vector<AdResult> second;
    video.show("Rewarded_Android", [&](AdResult r) { second.push_back(r); });
    frame();
    EXPECT_EQ(second, std::vector<AdResult>{AdResult::Unknown});
    EXPECT_TRUE(video.showing());  // the first goes on
    EXPECT_TRUE(results.empty());
}

}  // namespace

namespace {

TEST_F(HouseVideoPlayback, WithTheGamesArtItLettersInItsFontAndShowsItsLogo) {
    HouseVideo::Art art;
    art.image = std::make_shared<host::MemoryImage>("atlas", 512, 512, std::vector<uint8_t>(512 * 512 * 4, 255));
    art.logoX = 320, art.logoY = 256, art.logoW = 160, art.logoH = 64;
    art.fontX = 288, art.fontY = 128;
    art.glyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!?.,'";
    art.blankCell = 41;
    video.setArt(art);
    loadAndShow();
    frame();
    ASSERT_TRUE(video.showing());
    // The logo: one quad of the logo's rectangle at two units a texel.
    const host::DrawObject* title = named("house-video-title");
    ASSERT_EQ(title->kind, host::DrawKind::Mesh);
    EXPECT_EQ(title->material.texture, art.image);
    ASSERT_EQ(title->mesh.positions.size(), 4u);
    EXPECT_FLOAT_EQ(title->mesh.positions[1].x - title->mesh.positions[0].x, 320);
    EXPECT_NEAR(title->mesh.uvs[0].x, 320.0 / 512, 1e-3);
    EXPECT_NEAR(title->mesh.uvs[1].x, 480.0 / 512, 1e-3);
    // Each word a run of 16-unit glyph cells of the font block, centred; a
    // character the font has not draws the blank cell; the button's trailing
    // arrow is not drawn.
    struct Case {
        const char* name;
        size_t glyphs;
        float cell;
    };
    for (const Case& c : {Case{"house-video-line", 17, 16}, Case{"house-video-countdown", 2, 16},
                          Case{"house-video-skip", 9, 8}}) {
        SCOPED_TRACE(c.name);
        const host::DrawObject* o = named(c.name);
        ASSERT_EQ(o->kind, host::DrawKind::Mesh);
        ASSERT_EQ(o->mesh.positions.size(), 4 * c.glyphs);
        EXPECT_FLOAT_EQ(o->mesh.positions[0].x, -c.cell * float(c.glyphs) / 2);
        EXPECT_FLOAT_EQ(o->mesh.positions[1].x - o->mesh.positions[0].x, c.cell);
        for (const host::Vec2& uv : o->mesh.uvs) {
            EXPECT_GE(uv.x * 512, 288 - 0.1);
            EXPECT_LE(uv.x * 512, 288 + 64 + 0.1);
            EXPECT_GE((1 - uv.y) * 512, 128 - 0.1);
            EXPECT_LE((1 - uv.y) * 512, 128 + 48 + 0.1);
        }
    }
    // "W" is cell 32: the fifth row, first column.
    const host::DrawObject* line = named("house-video-line");
    EXPECT_NEAR(line->mesh.uvs[0].x * 512, 288, 0.1);
    EXPECT_NEAR((1 - line->mesh.uvs[3].y) * 512, 128 + 32, 0.1);
    frames(HouseVideo::kSkipAfterFrames);
    EXPECT_EQ(named("house-video-skip")->mesh.positions.size(), 4u * 4) << "SKIP, the arrow left out";
}

}  // namespace
