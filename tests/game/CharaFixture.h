// A headless host whose asset folder holds a blank "all_texture", a screen of
// 320 × 480 points, and fresh runtime singletons and game state afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/JV.h"
#include "game/jvChara.h"
#include "host/common/FileAssets.h"
#include "host/headless/HeadlessHost.h"
#include "runtime/CCActionManager.h"
#include "runtime/CCScheduler.h"
#include "render/CCTextureCache.h"

namespace game_test {

using namespace Scene2D;

class CharaTest : public ::testing::Test {
protected:
    // One asset folder per test suite. The atlas's pixels do not matter here,
    // only that it exists.
    static std::string& assetDir() {
        static std::string dir;
        return dir;
    }
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        static int suite = 0;
        fs::path d = fs::path(testing::TempDir()) /
                     ("jv_game_" + std::to_string(::getpid()) + "_" + std::to_string(++suite));
        fs::create_directories(d);
        host::writePng((d / "all_texture.png").string(), 1024, 1024, std::vector<uint8_t>(1024 * 1024 * 4, 255));
        assetDir() = d.string();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(assetDir()); }

    static host::HeadlessHost::Options options() {
        host::HeadlessHost::Options o;
        o.width = 320;
        o.height = 480;
        o.assetRoot = assetDir();
        return o;
    }

    CharaTest() : host_(options()) {
        host_.install();
        JV::screenSize = CGSizeMake(320, 480);
        JV::screenScale = 1;
    }
    ~CharaTest() override {
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
        CCTextureCache::purgeSharedTextureCache();
        JV::screenSize = CGSizeZero;
        JV::screenScale = 1;
        JV::isUra = JV::isiPad = false;
        JV::selectedWeapon = {1, 1};
        JV::playerSpeedPlusPercent = 0;
    }

    static Ref<jvChara::AnimationList> walkSet(CGPoint block = JV::texKuroko) {
        Ref<CCTexture2D> texture;
        return jvChara::loadAnimPatternWithOffset(block, texture, 32);
    }

    template <class T = jvChara>
    Ref<T> make(CGPoint pos, Ref<jvChara::AnimationList> set = walkSet()) {
        Ref<T> c = T::alloc();
        c->initWithPosition(pos, set);
        return c;
    }

    // The atlas rectangle the sprite shows once its running animation has
    // taken one small step.
    static CGRect shownRect(CCSprite* s) {
        if (!s->isRunning()) s->onEnter();
        CCActionManager::sharedManager()->tick(0.001f);
        return s->textureRect();
    }
    // The first frame of walking direction dir in the Kuroko block.
    static CGRect walkFrame(int dir, CGPoint block = JV::texKuroko) {
        return CGRect(block.x + 32 * dir, block.y, 32, 32);
    }

    host::HeadlessHost host_;
};

}  // namespace game_test
