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
#include "app/StartStage.h"
#include "foundation/NSLocalizedString.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "host/common/SqliteStore.h"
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

namespace app {

std::string defaultAssetDir() {
    return assetDirFor(runningExecutable(), JOVARIN_BUILD_DIR, JOVARIN_DEFAULT_ASSET_DIR,
                       JOVARIN_INSTALLED_ASSET_DIR)
        .string();
}

namespace {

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

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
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
    if (!o.data.empty() && std::filesystem::exists(o.data, ec) && !std::filesystem::is_directory(o.data, ec))
        return badPath("--data", o.data, "not a folder");
    if (!o.stateJson.empty() && o.stateJson != "-" && !writable("--state-json", o.stateJson)) return false;
    for (const Screenshot& s : o.screenshots) {
        std::filesystem::path parent = std::filesystem::path(s.file).parent_path();
        if (parent.empty()) parent = ".";
        if (!std::filesystem::is_directory(parent, ec))
            return badPath("--screenshot", s.file, "its folder does not exist");
    }
    return true;
}

}  // namespace

int run(const Options& o) {
    if (!o.checkMap.empty()) {
        host::HeadlessHost h(host::HeadlessHost::Options{});
        h.install();
        return Scene2D::checkMapFile(o.checkMap, std::cout, std::cerr);
    }
    if (!checkPaths(o)) return 2;
    std::string assets = o.assets.empty() ? defaultAssetDir() : o.assets;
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
        if (recorder)
            recorder->note("replay with: jovarin --headless --seed " + std::to_string(ho.seed) +
                           " --script FILE");
        h.install();
        launchGame(o);
        if (!applyStartOptions(o)) {
            std::fprintf(stderr, "jovarin: this build has no play field to start stage %d on\n",
                         o.startStage);
            shutdownGame();
            return 1;
        }
        Driver driver(o, h.host(), ScriptPlayer(std::move(script)), recorder.get());
        uint64_t frames = o.frames.value_or(300);
        for (uint64_t f = 0; f < frames; ++f) {
            for (const auto& t : driver.touchesFor(f)) h.queueTouch(t);
            h.runFrame();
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

#ifdef JOVARIN_HAS_DESKTOP
    host::DesktopHost::Options dopt;
    dopt.width = o.windowW;
    dopt.height = o.windowH;
    dopt.fullscreen = o.fullscreen;
    dopt.scale = o.scale == "integer" ? host::ScaleMode::Integer : host::ScaleMode::Sharp;
    // The window's icon is the girl's first frame.
    dopt.icon = {"all_texture", int(JV::texPonytail.x), int(JV::texPonytail.y), 32, 32};
    dopt.assetRoot = assets;
    dopt.seed = o.seed.value_or(clockSeed());
    dopt.dataDir = o.data;
    dopt.verbose = o.verbose;
    dopt.ads = host::adsModeFromName(o.ads).value_or(host::AdsMode::House);
    if (!o.lang.empty()) dopt.language = languageFromCode(o.lang);
    host::DesktopHost d(dopt);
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
    const bool injected = o.autoplay || !o.script.empty();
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
    if (!applyStartOptions(o)) {
        std::fprintf(stderr, "jovarin: this build has no play field to start stage %d on\n", o.startStage);
        shutdownGame();
        return 1;
    }
    std::unique_ptr<Driver> driver;
    if (driven)
        driver = std::make_unique<Driver>(o, d.host(), ScriptPlayer(std::move(script)), recorder.get());
    auto shots = o.screenshots;
    bool shotsOk = true;
    for (uint64_t f = 0; !o.frames || f < *o.frames; ++f) {
        frame = f;
        if (driver) d.injectTouches(driver->touchesFor(f));
        if (!d.runFrame()) break;
        if (driver) driver->afterFrame(f);
        for (const auto& s : shots)
            if (s.frame == f && !d.screenshot(s.file)) {
                std::fprintf(stderr, "jovarin: could not write the screenshot %s\n", s.file.c_str());
                shotsOk = false;
            }
    }
    if (driver) driver->finish();
    shutdownGame();
    return outputsOk(driver.get()) && shotsOk ? 0 : 1;
#else
    (void)clockSeed;
    std::fprintf(stderr, "jovarin: this build has no window support; run with --headless\n");
    return 1;
#endif
}

}  // namespace app
