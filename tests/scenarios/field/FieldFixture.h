// A field on a headless host and a running director: a blank atlas, a 360 × 640
// screen, stand-in scenes and overlays for everything the field leaves for,
// and fresh runtime singletons and game state around every test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FieldTestAccess.h"
#include "HeadlessDirector.h"
#include "ShownTexts.h"
#include "game/FieldExits.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvCharaEnemy.h"
#include "game/jvCharaPlayer.h"
#include "game/jvFont.h"
#include "game/jvLightningManager.h"
#include "host/common/FileAssets.h"
#include "host/headless/HeadlessHost.h"
#include "render/CCSpriteFrame.h"
#include "render/CCTextureCache.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScheduler.h"
#include "runtime/CCTouchDispatcher.h"
#include "runtime/UIView.h"

namespace field_test {

using namespace Scene2D;
using host::TouchPhase;
using Access = FieldTestAccess;

// Counts vibrations and passes everything else to the host's own system.
class CountingSystem : public host::System {
public:
    explicit CountingSystem(host::System* inner) : inner_(inner) {}
    host::Language language() const override { return inner_->language(); }
    double realTimeSeconds() const override { return inner_->realTimeSeconds(); }
    void vibrate() override { ++vibrations; }
    void log(const std::string& line) override { inner_->log(line); }
    int vibrations = 0;

private:
    host::System* inner_;
};

// How often each stand-in scene or overlay was made, by the class it stands for.
inline std::map<std::string, int>& made() {
    static std::map<std::string, int> m;
    return m;
}

// Exits of empty scenes and layers that count how often they were asked for.
class CountingExits : public FieldExits {
public:
    Ref<CCScene> stageClear(const StageResult&) override { return scene("StageClearScene"); }
    Ref<CCScene> itemChoice(int) override { return scene("GetItemScene"); }
    Ref<CCScene> hint() override { return scene("HintScene"); }
    Ref<CCScene> totals() override { return scene("TotalResultScene"); }
    Ref<CCLayer> pause(FieldScene*) override { return layer("PauseLayer"); }
    Ref<CCLayer> itemSelection(FieldScene*) override { return layer("ItemSelectionLayer"); }
    Ref<CCLayer> continueOffer(FieldScene*) override { return layer("WatchAdLayer"); }
    void updateOtherHiScores() override { ++made()["updateOtherHiScores"]; }

private:
    static Ref<CCScene> scene(const char* name) {
        ++made()[name];
        return CCScene::node();
    }
    static Ref<CCLayer> layer(const char* name) {
        ++made()[name];
        return CCLayer::node();
    }
};

class FieldTest : public ::testing::Test {
protected:
    // One folder per test process, removed when the process ends.
    struct AssetFolder {
        AssetFolder() {
            namespace fs = std::filesystem;
            fs::path d = fs::path(testing::TempDir()) / ("jv_field_" + std::to_string(::getpid()));
            fs::create_directories(d);
            host::writePng((d / "all_texture.png").string(), 1024, 1024,
                           std::vector<uint8_t>(1024 * 1024 * 4, 255));
            host::writePng((d / "raster_mini_pad.png").string(), 768, 8,
                           std::vector<uint8_t>(768 * 8 * 4, 255));
            // The arenas and their tile images, when they are baked; the atlas stays blank.
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(JOVARIN_ASSET_DIR, ec)) {
                const std::string ext = e.path().extension().string();
                if ((ext == ".tmx" || ext == ".png") && !fs::exists(d / e.path().filename()))
                    fs::copy_file(e.path(), d / e.path().filename(), ec);
            }
            path = d.string();
        }
        ~AssetFolder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::string path;
    };
    static const std::string& assetDir() {
        static const AssetFolder folder;
        return folder.path;
    }
    static bool hasMaps() {
        return std::filesystem::exists(std::filesystem::path(assetDir()) / "scene0.tmx");
    }

    static host::HeadlessHost::Options options() {
        host::HeadlessHost::Options o;
        o.width = 360;
        o.height = 640;
        o.assetRoot = assetDir();
        o.seed = 7;
        return o;
    }

    FieldTest() : host_(options()), system_(host_.host().system) {
        host_.host().system = &system_;
        host_.install();
    }

    void SetUp() override {
        resetGame();
        made().clear();
        static CountingExits exits;
        FieldExits::install(&exits);
        test_support::DirectorSetup setup;
        setup.logicalScreenSize = true;
        window_ = test_support::attachDirector(setup);
        director_ = CCDirector::sharedDirector();
        JV::screenSize = director_->winSize();
    }

    void TearDown() override {
        if (director_->runningScene()) director_->end();
        test_support::purgeRuntime();
        window_ = nullptr;
        resetGame();
    }

    static void resetGame() {
        JV::resetAll();
        JV::currentLife = {2, 2};  // as the mode menu starts a run
        FieldScene::deadCount = 1.0f;
    }

    // Runs the field of stage `stage`; it has entered the scene when this returns.
    FieldScene* start(int stage) {
        JV::stageNumber = stage;
        director_->runWithScene(FieldScene::scene());
        host_.runFrame();
        return FieldScene::current();
    }
    void frames(int n) { test_support::runFrames(host_, n); }
    void skipIntro() { frames(FieldScene::kIntroTimer); }

    void touch(int finger, TouchPhase phase, CGPoint p) { host_.queueTouch({finger, phase, p.x, p.y, 1}); }
    // A touch and lift on one frame each.
    void tap(CGPoint p, int finger = 0) {
        touch(finger, TouchPhase::Began, p);
        frames(1);
        touch(finger, TouchPhase::Ended, p);
        frames(1);
    }

    static std::vector<std::string> texts() { return test_support::shownTexts(); }
    static bool showing(const std::string& text) { return test_support::textShown(text); }

    // Puts a character at p, standing still.
    static void place(jvChara* c, CGPoint p) {
        c->setCharaPosition(p);
        c->accel = CGPointZero;
        c->cancelDamage();
    }
    // Knocks an enemy standing at the left edge into it: it is beaten on the next frame.
    static void slamIntoLeftEdge(jvCharaEnemy* e) {
        place(e, CGPoint(2, e->position().y));
        e->setDamageFromPosition(CGPoint(40, e->position().y), 1);
    }
    // Moves every enemy but the first `keep` into the top right corner, standing.
    static void parkEnemies(FieldScene* f, size_t keep) {
        for (size_t k = keep; k < f->enemies().size(); ++k)
            place(f->enemies()[k].get(), CGPoint(330 - 4.0f * float(k % 5), 600 - 20.0f * float(k / 5)));
    }

    // Sprites of the field's sheet with the floating-text tag and a texture rectangle of size w × h.
    static int babbles(FieldScene* f, float w, float h) {
        int n = 0;
        for (const auto& c : Access::sheet(f)->children()->list()) {
            auto* s = dynamic_cast<CCSprite*>(c.get());
            if (s && s->tag() == FieldScene::kBabbleTag && s->textureRect().size == CGSize(w, h)) ++n;
        }
        return n;
    }

    host::HeadlessHost host_;
    CountingSystem system_;
    Ref<UIWindow> window_;
    CCDirector* director_ = nullptr;
};

}  // namespace field_test
