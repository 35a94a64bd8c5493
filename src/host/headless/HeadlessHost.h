// The headless platform: a fixed 1/30 s clock, touches from the caller, draw
// objects kept in memory, an in-memory store, sound that only records, and the
// rewarded video the caller hands over (the program's runs: the house video).
// Nothing is drawn and no sound is held under the video's overlay.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/DrawWorld.h"
#include "host/Host.h"
#include "host/MemoryStore.h"
#include "host/Pcg32.h"
#include "host/common/FileAssets.h"
#include "host/common/HostOwner.h"

namespace host {

class HeadlessHost : public HostOwner {
public:
    struct Options {
        int width = 360, height = 640;  // pixels
        std::string assetRoot;
        uint64_t seed = 1;
        Language language = Language::English;
        bool echoLog = false;  // also print the debug log to stderr
    };

    explicit HeadlessHost(const Options& opt);
    ~HeadlessHost();

    // Touches delivered with the next frame.
    void queueTouch(const Touch& t);
    // Runs one frame: the queued touches become the frame's touches, the
    // overlay (scripted ads showing) takes the ones it holds, then every
    // per-frame step runs.
    void runFrame();
    uint64_t frame() const;

    DrawWorld& draw() { return draw_; }
    MemoryStore& memoryStore() { return store_; }
    const std::vector<std::string>& logLines() const;
    // Services handed over before or after install; null: the host's own
    // store, or the stand-in.
    void setStore(KeyValueStore* store) { host_.set(&Host::store, store ? store : &store_); }
    void setSound(SoundSystem* s) { host_.set(&Host::sound, s); }
    void setAds(RewardedVideo* a) { host_.set(&Host::ads, a); }
    void setAchievements(AchievementsService* a) { host_.set(&Host::achievements, a); }

    // Application events, as a test or script raises them.
    void raiseFocus(bool focused);
    void raiseLowMemory();
    void raiseQuitting();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    DrawWorld draw_;
    MemoryStore store_;
};

}  // namespace host
