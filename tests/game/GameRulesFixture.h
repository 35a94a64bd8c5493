// A headless host with a blank atlas, a 360 × 640 field at scale 1, 30 frames
// per second (kDelta 2) and the play state of a one-player story game.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/JV.h"
#include "game/jvCharaEnemy.h"
#include "game/jvCharaPlayer.h"
#include "game/jvLightningManager.h"
#include "host/common/FileAssets.h"
#include "host/headless/HeadlessHost.h"
#include "render/CCSpriteFrame.h"
#include "render/CCTextureCache.h"
#include "runtime/CCActionManager.h"

namespace game_rules_test {

inline std::string freshAssetDir() {
    static int n = 0;
    namespace fs = std::filesystem;
    fs::path dir =
        fs::path(testing::TempDir()) / ("jv_rules_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Every sprite of the field is cut from this atlas; its pixels do not matter.
    const int w = 1024, h = 1024;
    EXPECT_TRUE(host::writePng((dir / "all_texture.png").string(), w, h,
                               std::vector<uint8_t>(size_t(w) * h * 4, 255)));
    return dir.string();
}

inline bool finite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

class GameRulesTest : public ::testing::Test {
protected:
    GameRulesTest() : dir_(freshAssetDir()), host_(options(dir_)) { host_.install(); }

    ~GameRulesTest() override {
        JV::player[0] = nullptr;
        JV::player[1] = nullptr;
        JV::lightningManager = nullptr;
        Scene2D::CCActionManager::purgeSharedManager();
        Scene2D::CCTextureCache::purgeSharedTextureCache();
        Scene2D::CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        std::filesystem::remove_all(dir_);
    }

    void SetUp() override {
        JV::screenSize = CGSize(360, 640);
        JV::screenScale = 1;
        JV::safeTop = 0;
        JV::isiPad = false;
        JV::isUra = false;
        JV::is2P = false;
        JV::isVersusMode = false;
        JV::selectedDifficulty = JV::kDifficultyNormal;
        JV::selectedWeapon = {1, 1};
        JV::playerSpeedPlusPercent = 0;
        JV::playerChargeSpeedPlusPercent = 0;
        JV::playerLightningPowerPlusPercent = 0;
    }

    static host::HeadlessHost::Options options(const std::string& dir) {
        host::HeadlessHost::Options o;
        o.assetRoot = dir;
        return o;
    }

    // An enemy of `kind` at pos, standing still, as the field makes it.
    template <class T = jvCharaEnemy>
    Ref<T> enemy(int kind, CGPoint pos) {
        Ref<jvCharaEnemy> e = jvCharaEnemy::allocKind(kind);
        e->initWithPosition(pos, jvCharaEnemy::loadAnimPatternOfKind(kind));
        return dynamic_ref_cast<T>(e);
    }

    // The first player at pos, published in JV::player[0].
    Ref<jvCharaPlayer> player(CGPoint pos, int index = 0) {
        Ref<jvCharaPlayer> p = jvCharaPlayer::alloc();
        p->initWithPosition(pos, jvCharaPlayer::loadAnimPattern());
        JV::player[size_t(index)] = p;
        return p;
    }

    std::string dir_;
    host::HeadlessHost host_;
};

}  // namespace game_rules_test
