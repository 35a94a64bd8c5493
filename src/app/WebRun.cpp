#include "app/WebRun.h"

#ifdef JOVARIN_HAS_WEB

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/Json.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/Online.h"
#include "app/ReplayLink.h"
#include "app/SessionLink.h"
#include "app/Run.h"
#include "app/StartStage.h"
#include "game/JV.h"
#include "host/Decoders.h"
#include "host/MemoryStore.h"
#include "host/Version.h"
#include "host/common/FileAssets.h"
#include "host/web/WebHost.h"
#include "tilemap/CheckMap.h"

namespace app {

namespace {

// What a map may hold in the page: the wasm heap is shared by everything, and
// a map the reader would spend most of it on (hundreds of large empty
// layers) is refused before any layer is read.
constexpr uint64_t kMapTileBudget = 1u << 20;  // tiles over all layers
constexpr uint64_t kMapLayerBudget = 64;

uint64_t sizeAttribute(const host::XmlElement& e, const char* name, uint64_t fallback) {
    const char* v = e.attribute(name);
    if (!v) return fallback;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    return end != v && n > 0 ? uint64_t(n) : 0;
}

void countLayers(const host::XmlElement& e, uint64_t mapW, uint64_t mapH, uint64_t& layers, uint64_t& tiles) {
    for (const auto& c : e.children) {
        if (c.name == "layer") {
            ++layers;
            uint64_t w = std::min<uint64_t>(sizeAttribute(c, "width", mapW), 1u << 24);
            uint64_t h = std::min<uint64_t>(sizeAttribute(c, "height", mapH), 1u << 24);
            tiles += w * h;
        } else if (c.name == "group") {
            countLayers(c, mapW, mapH, layers, tiles);
        }
    }
}

std::optional<std::string> mapOverBudget(const std::string& xml) {
    host::XmlDocument doc = host::parseXml(xml);
    if (!doc.root) return std::nullopt;  // the reader says what is wrong with it
    uint64_t mapW = std::min<uint64_t>(sizeAttribute(*doc.root, "width", 0), 1u << 24);
    uint64_t mapH = std::min<uint64_t>(sizeAttribute(*doc.root, "height", 0), 1u << 24);
    uint64_t layers = 0, tiles = 0;
    countLayers(*doc.root, mapW, mapH, layers, tiles);
    if (layers > kMapLayerBudget)
        return "it has " + std::to_string(layers) + " layers; the page takes maps of up to " +
               std::to_string(kMapLayerBudget);
    if (tiles > kMapTileBudget)
        return "its layers hold " + std::to_string(tiles) + " tiles; the page takes maps of up to " +
               std::to_string(kMapTileBudget);
    return std::nullopt;
}

// Why the page does not use a map: too large for it, or it does not read.
std::optional<std::string> pageMapRefusal(const std::string& name, const std::string& xml) {
    try {
        if (auto big = mapOverBudget(xml)) return big;
        return Scene2D::mapRefusal(name, xml);
    } catch (const std::bad_alloc&) {
        return std::string("it needs more memory than the page has");
    }
}

// The player's maps in front of the game's, noting the last one the game
// took from the folder: a map that fails during play is the one set aside.
class PageMaps : public host::Assets {
public:
    explicit PageMaps(host::CustomMapAssets& maps) : maps_(maps) {}
    host::ImageRef loadImage(const std::string& name) override { return maps_.loadImage(name); }
    std::optional<std::string> loadText(const std::string& name) override { return maps_.loadText(name); }
    std::optional<std::string> loadMap(const std::string& name) override {
        std::error_code ec;
        if (std::filesystem::exists(maps_.folder() + "/" + name + ".tmx", ec)) inUse = name;
        return maps_.loadMap(name);
    }
    void unloadUnused() override { maps_.unloadUnused(); }
    std::string root() const override { return maps_.root(); }
    std::vector<std::string> customMaps() const override { return maps_.customMaps(); }
    std::string inUse;

private:
    host::CustomMapAssets& maps_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The checker's warnings for a map, looking for its files in those folders.
std::vector<std::string> mapWarnings(const std::string& name, const std::string& xml,
                                     const std::vector<std::string>& folders, host::Assets* shipped) {
    Scene2D::MapFiles files;
    files.besideMap = [folders](const std::string& relative) {
        std::error_code ec;
        for (const auto& f : folders)
            if (std::filesystem::is_regular_file(f + "/" + relative, ec)) return true;
        return false;
    };
    if (shipped) files.gameImage = [shipped](const std::string& image) { return bool(shipped->loadImage(image)); };
    try {
        return Scene2D::checkMap(name, xml, files).warnings;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

struct BrowserGame {
    std::unique_ptr<host::WebHost> web;
    std::unique_ptr<host::CustomMapAssets> maps;  // the maps the page drops into the store
    std::unique_ptr<PageMaps> pageMaps;
    host::Assets* shipped = nullptr;              // the game's own assets
    std::unique_ptr<Driver> driver;               // the bot or a script playing
    std::unique_ptr<OnlineRun> online;            // the online boards, with a server
    std::unique_ptr<host::MemoryStore> replayStore;  // the records a replayed run carries
    uint64_t seed = 1;
};

BrowserGame& game() {
    // Allocated once and not deleted, so no static destructor can pull it from under a callback
    // that captured the reference.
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
    wo.ads = o.ads;
    if (!o.data.empty()) wo.dataDir = o.data;
    // A replay's game screen is the one it was played on, whatever the canvas.
    wo.screenW = o.gameScreenW;
    wo.screenH = o.gameScreenH;
    // The bot and a replay are watched, not played: their runs change no records.
    wo.sandbox = o.autoplay || scripted;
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
    g.shipped = h.assets;
    g.maps = std::make_unique<host::CustomMapAssets>(*h.assets, o.maps.empty() ? wo.dataDir + "/maps" : o.maps,
                                                     pageMapRefusal, h.system);
    g.pageMaps = std::make_unique<PageMaps>(*g.maps);
    // A replay of a run on the game's own maps plays on them, whatever the page holds.
    if (!o.noCustomMaps) h.assets = g.pageMaps.get();
    g.web->setCustomMaps(g.maps.get());
    g.web->setMapWarnings([&g](const std::string& name) {
        const std::string& folder = g.maps->folder();
        return mapWarnings(name, readFile(folder + "/" + name + ".tmx"), {folder}, g.shipped);
    });
    g.web->install();
    // The frame the page runs now: its count includes it.
    auto running = [&g] {
        uint64_t f = g.web->frame();
        return f > 0 ? f - 1 : 0;
    };
    // window.jovarin.state(): the object --state-json writes, of the last frame run.
    g.web->setStateSource([running] { return Driver::stateJson(running()); });
    // A player's own touches go into the session, which the replay link describes.
    g.seed = seed;
    if (!o.autoplay && !scripted) recordPlayerTouches(g.web->host(), nullptr, running);
    // The page's replay link: the session's, which describes the whole run.
    g.web->setLinkSource([]() -> std::string { return sessionFragment(); });
    const std::string records = recordsText(*h.store);
    g.online = std::make_unique<OnlineRun>(o, h);
    startGame(o, assets, seed, records, nullptr);
    if (int rc = startChecks(o); rc >= 0) return rc;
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

// What the page asks before it starts the game, so a link or address
// parameter the game would refuse starts a normal visit instead, and a
// dropped map is checked before it is stored. The host exports the calls
// (jovarin_page_*); the answers are the game's, filled in here.
namespace {

// A replay link's fragment: 0 when it plays here, 1 when another version of
// the game made it, 2 when it is damaged.
int linkRefused(const std::string& f) {
    std::string error;
    if (auto link = app::readReplayLink(f, error)) {
        app::ScriptError err;
        return app::parseScript(link->script, err) ? 0 : 2;
    }
    // The version the link names, if any.
    for (size_t at = 0; (at = f.find("v=", at)) != std::string::npos; at += 2) {
        if (at > 0 && f[at - 1] != '#' && f[at - 1] != '&') continue;
        std::string v = f.substr(at + 2, f.find('&', at) - at - 2);
        return v != JOVARIN_VERSION ? 1 : 2;
    }
    return 2;
}

// A map file as JSON: why it is refused ("" when it is not) and the
// checker's warnings, its files looked for beside it and in mapsFolder.
std::string checkMap(const std::string& name, const std::string& path, const std::string& mapsFolder) {
    std::string xml = app::readFile(path);
    auto refusal = app::pageMapRefusal(name, xml);
    std::ostringstream o;
    o << "{\"refusal\":";
    app::jsonString(o, refusal.value_or(""));
    o << ",\"warnings\":[";
    if (!refusal) {
        std::vector<std::string> folders{std::filesystem::path(path).parent_path().string()};
        if (!mapsFolder.empty()) folders.push_back(mapsFolder);
        bool first = true;
        for (const auto& w : app::mapWarnings(name, xml, folders, app::game().shipped)) {
            if (!first) o << ',';
            first = false;
            app::jsonString(o, w);
        }
    }
    o << "]}";
    return o.str();
}

const bool kPageChecks = [] {
    host::PageChecks& c = host::pageChecks();
    c.argRefused = [](const std::string& flag, const char* value) {
        std::vector<std::string> args{flag};
        if (value) args.emplace_back(value);
        return app::parseCommandLine(args).exitCode >= 0;
    };
    c.linkRefused = linkRefused;
    c.checkMap = checkMap;
    c.mapInUse = [] { return app::game().pageMaps ? app::game().pageMaps->inUse : std::string(); };
    return true;
}();

}  // namespace

#endif
