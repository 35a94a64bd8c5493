#include "app/Run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/AssetDir.h"
#include "app/Driver.h"
#include "app/InputScript.h"
#include "app/ReplayLink.h"
#include "app/SpriteBench.h"
#include "app/StartStage.h"
#include "foundation/NSLocalizedString.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "host/common/FileAssets.h"
#include "host/common/SqliteStore.h"
#include "host/common/StdStreams.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/RecordingSound.h"
#include "host/headless/ScriptedAds.h"
#include "media/OpenPlayer.h"
#include "runtime/CCDirector.h"
#include "screens/ScreenExits.h"
#include "shell/Boot.h"
#include "shell/JovarinAppDelegate.h"
#include "tilemap/CheckMap.h"

// Builds without the desktop backend (-DJOVARIN_DESKTOP=OFF) run headless only.
#ifdef JOVARIN_HAS_DESKTOP
#include "host/desktop/DesktopHost.h"
#endif
#ifdef JOVARIN_HAS_WEB
#include "app/WebRun.h"
#endif

namespace app {

std::string defaultAssetDir() {
    return assetDirFor(runningExecutable(), JOVARIN_BUILD_DIR, JOVARIN_DEFAULT_ASSET_DIR,
                       JOVARIN_INSTALLED_ASSET_DIR)
        .string();
}

host::Language languageFromCode(const std::string& code) {
    switch (code.empty() ? 'E' : code[0]) {
        case 'J':
            return host::Language::Japanese;
        case 'C':
            return host::Language::ChineseSimplified;
        case 'T':
            return host::Language::ChineseTraditional;
        case 'S':
            return host::Language::Spanish;
        case 'F':
            return host::Language::French;
        case 'G':
            return host::Language::German;
        case 'I':
            return host::Language::Italian;
        default:
            return host::Language::English;
    }
}

namespace {

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The bot's two-player modes start from the mode menu's two-player switch,
// which only the tablet layout has.
bool autoplayNeedsTablet(const Options& o) {
    if (!o.autoplay || o.autoplayMode == "story" || o.autoplayMode == "survival" || JV::isiPad) return false;
    std::fprintf(stderr,
                 "jovarin: --autoplay-mode %s needs the tablet layout (--layout tablet, or a tablet-shaped "
                 "screen)\n",
                 o.autoplayMode.c_str());
    return true;
}

// Puts the player's maps folder in front of the host's assets; none for an
// empty folder name.
std::unique_ptr<host::CustomMapAssets> customMaps(host::Host& h, const std::string& folder) {
    if (folder.empty()) return nullptr;
    auto custom = std::make_unique<host::CustomMapAssets>(*h.assets, folder, Scene2D::mapRefusal, h.system);
    h.assets = custom.get();
    return custom;
}

}  // namespace

// Starts the game on the installed host, the way the host's first scene does.
void launchGame(const Options& o) {
    installFieldExits();
    if (!o.lang.empty()) NS::setLanguageOverride(o.lang);
    // The sound component sits in the host's first scene beside the start-up one.
    Ref<OpenPlayer> op = OpenPlayer::create();
    op->setOnReady([] { JV::initSounds(); });
    JV::op = op;
    // The cue sheet loads synchronously here, so the sound start-up need not
    // wait for the first frame (a stage started from the command line plays
    // its music from its first frame).
    op->startNow();
    Boot boot;
    boot.controlRelativePad = o.relativePad;
    boot.allWeapon = o.allWeapons;
    boot.resoType = o.layout == "tablet" ? Boot::iPad : o.layout == "phone" ? Boot::iPhone8 : Boot::Auto;
    boot.Start();
}

// Takes the runtime down while the host still exists: the scene's nodes give
// their draw objects back and the singletons let go of everything.
void shutdownGame() {
    using namespace Scene2D;
    CCDirector* d = CCDirector::sharedDirector();
    if (d->runningScene()) d->end();
    CCDirector::purgeSharedDirector();
    JovarinAppDelegate::shutdown();
    JV::op = nullptr;
    JV::ads = nullptr;
    JV::gameCenter = nullptr;
    JV::lightningManager = nullptr;
    JV::player[0] = nullptr;
    JV::player[1] = nullptr;
}

namespace {

std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The page a replay link opens; a link is only its fragment to any other host.
constexpr const char* kLinkPage = "http://127.0.0.1:8000/";

// One line on standard error naming the flag, the path and what is wrong.
bool badPath(const char* flag, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "jovarin: %s %s: %s\n", flag, path.c_str(), why.c_str());
    return false;
}

// Whether a file can be made or replaced at path (the file is left empty).
bool writable(const char* flag, const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return badPath(flag, path, "is a folder");
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return badPath(flag, path, std::string("cannot be written: ") + std::strerror(errno));
    std::fclose(f);
    return true;
}

// The paths of the command line, checked before anything starts: a bad one
// is a bad argument.
bool checkPaths(const Options& o) {
    std::error_code ec;
    if (!o.assets.empty()) {
        if (!std::filesystem::exists(o.assets, ec)) return badPath("--assets", o.assets, "no such folder");
        if (!std::filesystem::is_directory(o.assets, ec))
            return badPath("--assets", o.assets, "not a folder");
        std::filesystem::directory_iterator it(o.assets, ec);
        if (ec) return badPath("--assets", o.assets, "cannot be read: " + ec.message());
    }
    if (!o.maps.empty() && !std::filesystem::is_directory(o.maps, ec))
        return badPath("--maps", o.maps,
                       std::filesystem::exists(o.maps, ec) ? "not a folder" : "no such folder");
    if (!o.data.empty() && std::filesystem::exists(o.data, ec) && !std::filesystem::is_directory(o.data, ec))
        return badPath("--data", o.data, "not a folder");
    if (!o.stateJson.empty() && o.stateJson != "-" && !writable("--state-json", o.stateJson)) return false;
    // Closed at start (its number holds a stand-in that takes no writes).
    if (o.stateJson == "-" && !host::standardOutputWritable())
        return badPath("--state-json", "-", "standard output is closed");
    for (const Screenshot& s : o.screenshots) {
        std::filesystem::path parent = std::filesystem::path(s.file).parent_path();
        if (parent.empty()) parent = ".";
        if (!std::filesystem::is_directory(parent, ec))
            return badPath("--screenshot", s.file, "its folder does not exist");
    }
    return true;
}

}  // namespace

int run(const Options& given, const FrameHooks& hooks) {
    Options o = given;
    if (!o.replayLinkOf.empty()) {
        auto text = readWhole(o.replayLinkOf);
        if (!text) {
            std::fprintf(stderr, "jovarin: cannot read the script %s\n", o.replayLinkOf.c_str());
            return 2;
        }
        ScriptError err;
        if (!parseScript(*text, err)) {
            std::fprintf(stderr, "jovarin: %s:%d: %s\n", o.replayLinkOf.c_str(), err.line,
                         err.message.c_str());
            return 2;
        }
        uint64_t seed = o.seed ? *o.seed : notedSeed(*text).value_or(1);
        std::printf("%s%s\n", kLinkPage, replayFragment(seed, *text).c_str());
        return 0;
    }
    if (!o.scriptFromLink.empty() || !o.playLink.empty()) {
        std::string error;
        auto link = readReplayLink(o.scriptFromLink.empty() ? o.playLink : o.scriptFromLink, error);
        if (!link) {
            std::fprintf(stderr, "jovarin: %s\n", error.c_str());
            return 2;
        }
        if (!o.scriptFromLink.empty()) {
            // The seed rides along as the note a recording carries.
            if (!notedSeed(link->script))
                std::printf("# replay with: jovarin --headless --seed %llu --script FILE\n",
                            static_cast<unsigned long long>(link->seed));
            std::fputs(link->script.c_str(), stdout);
            return 0;
        }
        o.seed = link->seed;
        o.linkScript = std::move(link->script);
    }
    std::string assets = o.assets.empty() ? defaultAssetDir() : o.assets;
    if (!o.checkMap.empty()) {
        // The game's assets tell the checker which tileset images the game has.
        host::HeadlessHost::Options ho;
        ho.assetRoot = assets;
        host::HeadlessHost h(ho);
        h.install();
        return Scene2D::checkMapFile(o.checkMap, std::cout, std::cerr, o.strict);
    }
    if (!checkPaths(o)) return 2;
    if (o.verbose) std::fprintf(stderr, "jovarin: assets from %s\n", assets.c_str());

    std::unique_ptr<InputRecorder> recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<InputRecorder>();
        if (std::filesystem::is_directory(o.record)) {
            badPath("--record", o.record, "is a folder");
            return 2;
        }
        if (!recorder->open(o.record)) {
            badPath("--record", o.record, std::string("cannot be written: ") + std::strerror(errno));
            return 2;
        }
    }
    std::unique_ptr<ScriptFile> script;
    if (!o.script.empty()) {
        script = std::make_unique<ScriptFile>();
        ScriptError err;
        if (!script->open(o.script, err)) {
            if (err.line > 0)
                std::fprintf(stderr, "jovarin: %s:%d: %s\n", o.script.c_str(), err.line, err.message.c_str());
            else
                badPath("--script", o.script, err.message);
            return 2;
        }
    }
    // The events the run plays: the script's, or those a replay link carries.
    ScriptPlayer player;
    if (!o.linkScript.empty()) {
        ScriptError err;
        auto ev = parseScript(o.linkScript, err);
        if (!ev) {
            std::fprintf(stderr, "jovarin: the replay link's input, line %d: %s\n", err.line,
                         err.message.c_str());
            return 2;
        }
        player = ScriptPlayer(std::move(*ev));
    } else if (script) {
        player = ScriptPlayer(std::move(script));
    }
    // Files written as the run goes: one that could not be written whole
    // makes the run fail at its end.
    auto outputsOk = [&](Driver* driver) {
        bool ok = !driver || driver->finishedWriting();
        if (recorder && !recorder->close()) {
            badPath("--record", o.record, std::string("could not be written: ") + std::strerror(errno));
            ok = false;
        }
        return ok;
    };

    if (o.headless) {
        host::HeadlessHost::Options ho;
        ho.width = o.screenW;
        ho.height = o.screenH;
        ho.assetRoot = assets;
        ho.seed = o.seed.value_or(1);
        ho.echoLog = o.verbose;
        ho.language = languageFromCode(o.lang);
        host::HeadlessHost h(ho);
        std::unique_ptr<host::SqliteStore> store;
        if (!o.data.empty()) {
            store = std::make_unique<host::SqliteStore>(o.data, h.host().system);
            h.setStore(store.get());
        }
        // The headless sound records calls; one-shot effects end with their frame.
        host::RecordingSound sound(assets, h.host().system);
        h.setSound(&sound);
        host::ScriptedAds ads(h.host(), host::adsModeFromName(o.ads).value_or(host::AdsMode::House));
        h.setAds(&ads);
        auto custom = customMaps(h.host(), o.maps);
        if (recorder)
            recorder->note("replay with: jovarin --headless --seed " + std::to_string(ho.seed) +
                           " --script FILE");
        h.install();
        launchGame(o);
        if (o.benchSprites > 0) {
            startSpriteBench(o.benchSprites);
            const uint64_t frames = o.frames.value_or(300);
            auto t0 = std::chrono::steady_clock::now();
            for (uint64_t f = 0; f < frames; ++f) h.runFrame();
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            int objects = 0;
            for (const auto& obj : h.host().draw->all()) objects += obj->active ? 1 : 0;
            std::printf("%s\n",
                        spriteBenchReport(o.benchSprites, frames, ms / double(frames), objects, -1).c_str());
            h.raiseQuitting();
            shutdownGame();
            return 0;
        }
        if (autoplayNeedsTablet(o)) {
            shutdownGame();
            return 2;
        }
        if (!applyStartOptions(o)) {
            std::fprintf(stderr, "jovarin: this build has no play field to start stage %d on\n",
                         o.startStage);
            shutdownGame();
            return 1;
        }
        Driver driver(o, h.host(), std::move(player), recorder.get());
        uint64_t frames = o.frames.value_or(300);
        for (uint64_t f = 0; f < frames; ++f) {
            for (const auto& t : driver.touchesFor(f)) h.queueTouch(t);
            if (hooks.before) hooks.before(f);
            h.runFrame();
            if (hooks.after) hooks.after(f);
            sound.finishOneShots();
            if (f % 300 == 299) {
                sound.clearEvents();
                sound.forgetEnded();
            }
            driver.afterFrame(f);
            if (driver.wantsStop()) break;
        }
        driver.finish();
        h.raiseQuitting();
        shutdownGame();
        return outputsOk(&driver) ? 0 : 1;
    }

#if defined(JOVARIN_HAS_WEB)
    return runInBrowser(o, assets, o.seed.value_or(clockSeed()), std::move(player),
                        !o.script.empty() || !o.linkScript.empty());
#elif defined(JOVARIN_HAS_DESKTOP)
    host::DesktopHost::Options dopt;
    dopt.width = o.windowW;
    dopt.height = o.windowH;
    dopt.fullscreen = o.fullscreen;
    dopt.scale = o.scale == "integer" ? host::ScaleMode::Integer : host::ScaleMode::Sharp;
    // The window's icon is the girl's first frame.
    dopt.icon = {"all_texture", int(JV::texPonytail.x), int(JV::texPonytail.y), 32, 32};
    dopt.assetRoot = assets;
    dopt.seed = o.seed.value_or(clockSeed());
    // No home folder in the environment: the account's, said once, or no start
    // at all rather than records kept in whatever folder the game started in.
    bool fromAccount = false;
    const std::string dataHome = host::DesktopHost::defaultDataDir(&fromAccount);
    if (dataHome.empty() && o.data.empty()) {
        std::fprintf(stderr,
                     "jovarin: no home folder to keep the records in (HOME and XDG_DATA_HOME are unset or "
                     "not absolute, and the account has none); choose one with --data DIR\n");
        return 2;
    }
    if (fromAccount && (o.data.empty() || o.maps.empty())) {
        std::string where = o.data.empty() ? "the records in " + dataHome : std::string();
        if (o.maps.empty()) where += (where.empty() ? "" : ", ") + std::string("the player's maps from ") + dataHome + "/maps";
        std::fprintf(stderr, "jovarin: HOME is not set; using the account's home folder: %s\n", where.c_str());
    }
    dopt.dataDir = o.data.empty() ? dataHome : o.data;
    dopt.verbose = o.verbose;
    dopt.ads = host::adsModeFromName(o.ads).value_or(host::AdsMode::House);
    if (!o.lang.empty()) dopt.language = languageFromCode(o.lang);
    host::DesktopHost d(dopt);
    auto custom = customMaps(d.host(), !o.maps.empty() ? o.maps : dataHome.empty() ? "" : dataHome + "/maps");
    std::string error;
    if (!d.open(error)) {
        std::fprintf(stderr, "jovarin: cannot open a window: %s\n", error.c_str());
        std::fprintf(stderr,
                     "jovarin: run with --headless, or under a virtual display: xvfb-run scripts/play\n");
        return 1;
    }
    d.install();
    uint64_t frame = 0;
    // A script or the bot can drive a window too; the driver then records.
    const bool injected = o.autoplay || !o.script.empty() || !o.linkScript.empty();
    const bool driven = injected || !o.stateJson.empty();
    if (recorder)
        recorder->note("replay with: jovarin --headless --seed " + std::to_string(dopt.seed) +
                       " --script FILE");
    if (recorder && !injected) {
        // Registered before the game's own steps, so it sees each frame's
        // touches first; the recording is in logical units like a script.
        host::Host& hh = d.host();
        hh.frames->add([&recorder, &hh, &frame] {
            float lw = JV::screenSize.width, lh = JV::screenSize.height;
            if (lw > 0 && lh > 0)
                recorder->setScale(static_cast<float>(hh.screen->width()) / lw,
                                   static_cast<float>(hh.screen->height()) / lh);
            recorder->record(frame, hh.touches->touches());
        });
    }
    launchGame(o);
    if (o.benchSprites > 0) {
        // As fast as the GPU allows: no frame pacing, no vertical sync.
        d.host().clock->setVSync(false);
        d.host().clock->setTargetFrameRate(0);
        startSpriteBench(o.benchSprites);
        const uint64_t frames = o.frames.value_or(300);
        uint64_t f = 0;
        bool shotsOk = true;
        auto t0 = std::chrono::steady_clock::now();
        for (; f < frames; ++f) {
            if (!d.runFrame()) break;
            for (const auto& s : o.screenshots)
                if (s.frame == f && !d.screenshot(s.file)) {
                    std::fprintf(stderr, "jovarin: could not write the screenshot %s\n", s.file.c_str());
                    shotsOk = false;
                }
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%s\n", spriteBenchReport(o.benchSprites, f, f ? ms / double(f) : 0, d.drawCalls(),
                                              (long long)d.uploadBytes())
                                .c_str());
        shutdownGame();
        return shotsOk ? 0 : 1;
    }
    if (autoplayNeedsTablet(o)) {
        shutdownGame();
        return 2;
    }
    if (!applyStartOptions(o)) {
        std::fprintf(stderr, "jovarin: this build has no play field to start stage %d on\n", o.startStage);
        shutdownGame();
        return 1;
    }
    std::unique_ptr<Driver> driver;
    if (driven) driver = std::make_unique<Driver>(o, d.host(), std::move(player), recorder.get());
    auto shots = o.screenshots;
    bool shotsOk = true;
    bool open = true;
    for (uint64_t f = 0; !o.frames || f < *o.frames; ++f) {
        frame = f;
        if (driver) d.injectTouches(driver->touchesFor(f));
        if (!(open = d.runFrame())) break;
        if (driver) driver->afterFrame(f);
        for (const auto& s : shots)
            if (s.frame == f && !d.screenshot(s.file)) {
                std::fprintf(stderr, "jovarin: could not write the screenshot %s\n", s.file.c_str());
                shotsOk = false;
            }
    }
    if (driver) driver->finish();
    // Ended by --frames: the game saves as it does when the window closes.
    if (open) {
        d.requestQuit();
        d.runFrame();
    }
    shutdownGame();
    return outputsOk(driver.get()) && shotsOk ? 0 : 1;
#else
    (void)clockSeed;
    std::fprintf(stderr, "jovarin: this build has no window support; run with --headless\n");
    return 1;
#endif
}

}  // namespace app
