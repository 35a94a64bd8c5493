#include "app/WebRun.h"

#ifdef JOVARIN_HAS_WEB

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Driver.h"
#include "app/Online.h"
#include "app/ReplayLink.h"
#include "app/Run.h"
#include "app/StartStage.h"
#include "game/JV.h"
#include "host/common/FileAssets.h"
#include "host/web/WebHost.h"
#include "tilemap/CheckMap.h"

namespace app {

namespace {

struct BrowserGame {
    std::unique_ptr<host::WebHost> web;
    std::unique_ptr<host::CustomMapAssets> maps;  // the maps the page drops into the store
    std::unique_ptr<Driver> driver;               // the bot or a script playing
    std::unique_ptr<InputRecorder> recorder;      // a player's run, for its replay link
    std::unique_ptr<OnlineRun> online;            // the online boards, with a server
    uint64_t seed = 1;
};

BrowserGame& game() {
    static auto* g = new BrowserGame();  // lives as long as the page
    return *g;
}

}  // namespace

int runInBrowser(const Options& o, const std::string& assets, uint64_t seed, ScriptPlayer script,
                 bool scripted) {
    BrowserGame& g = game();
    host::WebHost::Options wo;
    wo.assetRoot = assets;
    wo.seed = seed;
    wo.verbose = o.verbose;
    wo.language = languageFromCode(o.lang);
    wo.ads = host::adsModeFromName(o.ads).value_or(host::AdsMode::House);
    if (!o.data.empty()) wo.dataDir = o.data;
    g.web = std::make_unique<host::WebHost>(wo);
    std::string error;
    if (!g.web->open(error)) {
        std::fprintf(stderr, "jovarin: %s\n", error.c_str());
        return 1;
    }
    // Maps dropped on the page land in the store's folder, which IndexedDB keeps.
    host::Host& h = g.web->host();
    g.maps = std::make_unique<host::CustomMapAssets>(
        *h.assets, o.maps.empty() ? wo.dataDir + "/maps" : o.maps, Scene2D::mapRefusal, h.system);
    h.assets = g.maps.get();
    g.web->setCustomMaps(g.maps.get());
    g.web->install();
    // window.jovarin.state(): the object --state-json writes, of the last frame run.
    g.web->setStateSource([&g] {
        uint64_t f = g.web->frame();
        return Driver::stateJson(f > 0 ? f - 1 : 0);
    });
    // A player's own run is recorded (in the page's memory) for its replay link.
    const char* recording = "/tmp/jovarin-run.txt";
    g.seed = seed;
    if (!o.autoplay && !scripted) {
        g.recorder = std::make_unique<InputRecorder>();
        if (g.recorder->open(recording)) {
            g.recorder->note("replay with: jovarin --headless --seed " + std::to_string(seed) +
                             " --script FILE");
            host::Host& hh = g.web->host();
            hh.frames->add([&g, &hh] {
                float lw = JV::screenSize.width, lh = JV::screenSize.height;
                if (lw > 0 && lh > 0)
                    g.recorder->setScale(float(hh.screen->width()) / lw, float(hh.screen->height()) / lh);
                uint64_t f = g.web->frame();
                g.recorder->record(f > 0 ? f - 1 : 0, hh.touches->touches());
            });
        } else {
            g.recorder.reset();
        }
    }
    g.web->setLinkSource([&g, recording]() -> std::string {
        if (!g.recorder) return "";
        std::ifstream in(recording, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return replayFragment(g.seed, ss.str());
    });
    g.online = std::make_unique<OnlineRun>(o, g.web->host(), seed, scripted);
    launchGame(o);
    if (!applyStartOptions(o)) {
        std::fprintf(stderr, "jovarin: no play field to start stage %d on\n", o.startStage);
        return 1;
    }
    if (o.autoplay || scripted)
        g.driver = std::make_unique<Driver>(o, g.web->host(), std::move(script), nullptr);
    g.web->run(
        [&g](uint64_t f) {
            if (g.driver) g.web->injectTouches(g.driver->touchesFor(f));
        },
        [&g](uint64_t f) {
            if (g.driver) g.driver->afterFrame(f);
        },
        o.frames.value_or(0));
    return 0;
}

}  // namespace app

#endif
