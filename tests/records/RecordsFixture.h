// A headless host with its in-memory store, a temporary asset folder holding a
// small descriptions asset and the atlas image, a fresh JV and a fresh
// achievements client on a clock the test sets.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/JV.h"
#include "host/common/FileAssets.h"
#include "host/headless/HeadlessHost.h"
#include "records/jvGameCenter.h"
#include "render/CCTextureCache.h"
#include "runtime/CCActionManager.h"

namespace records_test {

// Four achievements, deliberately not in identifier order; one hidden.
inline const char* kDescriptions = "AC_Novice_Rescue,NOVICE RESCUER,Done.\\nWell done!,Rescue once.,False\n"
                                   "AC_Apprentice_Rescue,APPRENTICE RESCUER,Ten.,Rescue ten times.,False\n"
                                   "AC_Biologist,BIOLOGIST,All kinds.,Beat every kind.,True\n"
                                   "AC_Static_Electricity,STATIC ELECTRICITY,Five.,Survive five.,False\n";

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class RecordsTest : public ::testing::Test {
protected:
    RecordsTest() : dir_(freshDir()), host_(options(dir_)) {
        writeFile(dir_ / "achievementse.txt", kDescriptions);
        // Just tall enough for the banner strip's rectangle.
        host::writePng((dir_ / "all_texture.png").string(), 192, 816,
                       std::vector<uint8_t>(192 * 816 * 4, 255));
        host_.install();
        JV::resetAll();
        JV::screenSize = CGSize(360, 640);
        jvGameCenter::resetAll();
        jvGameCenter::setClock([this] { return clock_; });
    }
    ~RecordsTest() override {
        // Everything that holds nodes goes while their host is still here.
        Scene2D::CCActionManager::sharedManager()->removeAllActions();
        jvGameCenter::parentNode = nullptr;
        JV::gameCenter = nullptr;
        jvGameCenter::setClock(nullptr);
        Scene2D::CCTextureCache::purgeSharedTextureCache();
        JV::_ALL_WEAPON_ = false;
        std::filesystem::remove_all(dir_);
    }

    // The client as the launch makes it.
    void startClient() { jvGameCenter::gameCenter(); }

    host::MemoryStore& store() { return host_.memoryStore(); }

    bool logged(const std::string& line) const {
        for (const std::string& l : host_.logLines())
            if (l == line) return true;
        return false;
    }

    static std::filesystem::path freshDir() {
        static int n = 0;
        auto dir = std::filesystem::path(testing::TempDir()) /
                   ("jv_records_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
    static host::HeadlessHost::Options options(const std::filesystem::path& dir) {
        host::HeadlessHost::Options o;
        o.assetRoot = dir.string();
        return o;
    }

    std::filesystem::path dir_;
    host::HeadlessHost host_;
    double clock_ = 100;  // seconds since start
};

}  // namespace records_test
