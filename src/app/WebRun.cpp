#include "app/WebRun.h"

#ifdef JOVARIN_HAS_WEB

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Driver.h"
#include "app/ReplayLink.h"
#include "app/SessionLink.h"
#include "app/Run.h"
#include "app/StartStage.h"
#include "game/JV.h"
#include "host/MemoryStore.h"
#include "host/common/FileAssets.h"
#include "host/web/WebHost.h"
#include "tilemap/CheckMap.h"

namespace app {

namespace {

struct BrowserGame {
    std::unique_ptr<host::WebHost> web;
    std::unique_ptr<host::CustomMapAssets> maps;  // the maps the page drops into the store
    std::unique_ptr<Driver> driver;               // the bot or a script playing
    std::unique_ptr<host::MemoryStore> replayStore;  // the records a replayed run carries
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
    // A replay's game screen is the one it was played on, whatever the canvas.
    wo.screenW = o.gameScreenW;
    wo.screenH = o.gameScreenH;
    g.web = std::make_unique<host::WebHost>(wo);
    std::string error;
    if (!g.web->open(error)) {
        std::fprintf(stderr, "jovarin: %s\n", error.c_str());
        return 1;
    }
    // A replay starts from the records it carries and never touches the player's.
    if (o.startRecordsGiven) {
        g.replayStore = std::make_unique<host::MemoryStore>();
        loadRecordsText(*g.replayStore, o.startRecords);
        g.web->host().store = g.replayStore.get();
    }
    // Maps dropped on the page land in the store's folder, which IndexedDB keeps.
    host::Host& h = g.web->host();
    const std::string mapsFolder = mapsFolderOf(o);
    if (!mapsFolder.empty()) {
        g.maps = std::make_unique<host::CustomMapAssets>(*h.assets, mapsFolder, Scene2D::mapRefusal, h.system);
        h.assets = g.maps.get();
        g.web->setCustomMaps(g.maps.get());
    }
    g.web->install();
    // window.jovarin.state(): the object --state-json writes, of the last frame run.
    g.web->setStateSource([&g] {
        uint64_t f = g.web->frame();
        return Driver::stateJson(f > 0 ? f - 1 : 0);
    });
    // A player's own touches go into the session, which the replay link describes.
    g.seed = seed;
    if (!o.autoplay && !scripted) {
        host::Host& hh = g.web->host();
        hh.frames->add([&g, &hh] {
            float lw = JV::screenSize.width, lh = JV::screenSize.height;
            float sx = lw > 0 ? float(hh.screen->width()) / lw : 1;
            float sy = lh > 0 ? float(hh.screen->height()) / lh : 1;
            uint64_t f = g.web->frame();
            recordSessionTouches(f > 0 ? f - 1 : 0, hh.touches->touches(), sx, sy);
        });
    }
    // The page's replay link: the session's, which describes the whole run.
    g.web->setLinkSource([]() -> std::string { return sessionFragment(); });
    const std::string records = recordsText(*h.store);
    launchGame(o);
    beginSession(describeRun(o, assets, seed, records), o.replaying);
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
