// A headless host with a temporary asset folder and fresh render caches.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/common/FileAssets.h"
#include "host/headless/HeadlessHost.h"
#include "render/CCSpriteFrame.h"
#include "render/CCTextureCache.h"

namespace render_test {

// The process id keeps parallel test runs apart and the counter keeps tests within one process
// apart. A leftover folder of the same name is wiped first, so each test starts with no assets.
inline std::string freshAssetDir() {
    static int n = 0;
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) /
                   ("jv_render_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

class RenderTest : public ::testing::Test {
protected:
    // The host is installed here, before SetUp, so fixtures can load textures in their own SetUp.
    RenderTest() : dir_(freshAssetDir()), host_(options(dir_)) { host_.install(); }
    // This body runs before host_ is destroyed, so the caches let go of their textures while the
    // host still exists.
    ~RenderTest() override {
        Scene2D::CCTextureCache::purgeSharedTextureCache();
        Scene2D::CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        std::filesystem::remove_all(dir_);
    }
    // A derived SetUp must call this first, or it could start with textures cached earlier.
    void SetUp() override { Scene2D::CCTextureCache::purgeSharedTextureCache(); }

    static host::HeadlessHost::Options options(const std::string& dir) {
        host::HeadlessHost::Options o;
        o.assetRoot = dir;
        return o;
    }

    // Writes a w × h opaque PNG asset named name (relative, without ".png").
    void writeImage(const std::string& name, int w, int h) {
        std::filesystem::path p = std::filesystem::path(dir_) / (name + ".png");
        std::filesystem::create_directories(p.parent_path());
        // Four bytes per pixel, all 255. The size_t cast comes first so that the product is not
        // computed in int.
        ASSERT_TRUE(host::writePng(p.string(), w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)));
    }

    Ref<Scene2D::CCTexture2D> texture(const std::string& name, int w, int h) {
        writeImage(name, w, h);
        return Scene2D::CCTextureCache::sharedTextureCache()->addImage(name);
    }

    // The draw objects of the world, in creation order.
    std::vector<host::DrawObject*> objects() {
        // The pointers are borrowed; the host keeps ownership.
        std::vector<host::DrawObject*> v;
        for (const auto& o : host_.draw().all()) v.push_back(o.get());
        return v;
    }
    std::vector<host::DrawObject*> activeObjects() {
        std::vector<host::DrawObject*> v;
        for (const auto& o : host_.draw().all())
            if (o->active) v.push_back(o.get());
        return v;
    }

    // Must stay declared before host_: members are initialised in this order, and host_'s options
    // read dir_.
    std::string dir_;
    host::HeadlessHost host_;
};

}  // namespace render_test
