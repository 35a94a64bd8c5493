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
#include <vector>

#include "app/AssetDir.h"
#include "app/Driver.h"
#include "app/InputScript.h"
#include "app/Online.h"
#include "app/ReplayLink.h"
#include "app/SessionLink.h"
#include "app/Verify.h"
#include "app/SpriteBench.h"
#include "app/StartStage.h"
#include "foundation/NSLocalizedString.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvFont.h"
#include "host/common/FileAssets.h"
#include "host/MemoryStore.h"
#include "host/Version.h"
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

// Used when --assets is not given. The choice starts from where the running binary is and three
// paths set when it was built.
std::string defaultAssetDir() {
    return assetDirFor(runningExecutable(), JOVARIN_BUILD_DIR, JOVARIN_DEFAULT_ASSET_DIR,
                       JOVARIN_INSTALLED_ASSET_DIR)
        .string();
}

// Only the first character counts. An empty code is treated as 'E', and an unknown letter falls
// through to English as well.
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

#if !defined(JOVARIN_HAS_WEB) && defined(JOVARIN_HAS_DESKTOP)
// The continue video's lettering: the title logo and the 8 × 8 font.
host::HouseVideo::Art videoArt() {
    host::HouseVideo::Art a;
    a.logoX = JV::rectTitle.origin.x;
    a.logoY = JV::rectTitle.origin.y;
    a.logoW = JV::rectTitle.size.width;
    a.logoH = JV::rectTitle.size.height;
    a.fontX = JV::texFont.x;
    a.fontY = JV::texFont.y;
    a.glyphs = jvFont::kGlyphOrder;
    a.blankCell = jvFont::kBlankCell;
    return a;
}
#endif

// Differs from run to run, so unseeded games in a window or the browser vary. Headless runs use 1
// instead, to stay repeatable.
uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The bot's two-player modes start from the mode menu's two-player switch,
// which only the tablet layout has.
bool autoplayNeedsTablet(const Options& o) {
    // Nothing to refuse when the bot is off, when it plays one of the two single-player modes, or
    // when the tablet layout is in use. Both callers ask after launchGame, which is where the
    // layout option is handed to Boot.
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
    // The wrapper is built on the host's present assets before the pointer is replaced, so it can
    // still reach them. The host gets only a raw pointer; the caller must keep the returned object
    // for as long as the host may load assets.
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
    boot.resoType = o.layout == Layout::Tablet ? Boot::iPad : o.layout == Layout::Phone ? Boot::iPhone8 : Boot::Auto;
    boot.Start();
}

// Takes the runtime down while the host still exists: the scene's nodes give
// their draw objects back and the singletons let go of everything.
void shutdownGame() {
    using namespace Scene2D;
    // The director goes first, with its running scene ended if there is one, then the app
    // delegate. The global references are cleared last, so that none of them keeps an object alive
    // past the host.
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

// A file read whole, up to limit bytes; null when it cannot be read or is
// larger (tooLarge then says so).
std::optional<std::string> readBounded(const std::string& path, size_t limit, bool& tooLarge) {
    tooLarge = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    if (!readUpTo(in, limit, text)) {
        tooLarge = true;
        return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return text;
}

// One line on standard error naming the flag, the path and what is wrong.
bool badPath(const char* flag, const std::string& path, const std::string& why) {
    // Returns false so that a check can report and fail in one return statement.
    std::fprintf(stderr, "jovarin: %s %s: %s\n", flag, path.c_str(), why.c_str());
    return false;
}

// Whether a file can be made or replaced at path (the file is left empty).
bool writable(const char* flag, const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return badPath(flag, path, "is a folder");
    // Opening for writing is the test itself, and it empties a file that already exists. Callers
    // should therefore ask only about files the run is going to write.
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

std::string mapsFolderOf(const Options& o) {
    if (o.noCustomMaps) return "";
    if (!o.maps.empty() || o.headless) return o.maps;
#if defined(JOVARIN_HAS_WEB)
    // Maps dropped on the page land beside the store, which IndexedDB keeps.
    return (o.data.empty() ? std::string("/save") : o.data) + "/maps";
#elif defined(JOVARIN_HAS_DESKTOP)
    const std::string home = host::DesktopHost::defaultDataDir();
    return home.empty() ? "" : home + "/maps";
#else
    return "";
#endif
}

bool assetsComplete(const std::string& assets) {
    std::string missing = missingAssets(assets);
    if (missing.empty()) return true;
    std::fprintf(stderr, "jovarin: the asset folder %s lacks %s (give the game's assets with --assets)\n",
                 assets.c_str(), missing.c_str());
    return false;
}

bool applyDescription(Options& o, const RunSettings& s, const std::string& assets, std::string& error) {
    std::string here = assetHash(assets);
    if (s.assets != here) {
        error = "this run was played with other assets (" + s.assets + ") than those in " + assets + " (" +
                (here.empty() ? std::string("none") : here) + "): it would play a different run";
        return false;
    }
    o.replaying = true;
    if (s.maps.empty()) {
        o.noCustomMaps = true;
        o.maps.clear();
    } else {
        std::string folder = mapsFolderOf(o);
        std::string theirs = mapsHash(folder);
        if (theirs != s.maps) {
            error = "this run was played on custom maps (" + s.maps + ")" +
                    (folder.empty() ? std::string(": give their folder with --maps")
                                    : " and " + folder + " holds " + (theirs.empty() ? "none" : "others"));
            return false;
        }
    }
    o.seed = s.seed;
    o.screenW = o.gameScreenW = s.screenW;
    o.screenH = o.gameScreenH = s.screenH;
    // Read and checked with the rest of the description.
    o.layout = layoutFromName(s.layout).value_or(Layout::Auto);
    o.lang = s.lang;
    o.relativePad = s.relativePad;
    o.ads = host::adsModeFromName(s.ads).value_or(host::AdsMode::House);
    o.allWeapons = s.allWeapons;
    o.startStage = s.startStage;
    o.difficulty = s.difficulty;
    if (!s.bot.empty()) o.autoplayMode = s.bot;
    o.startRecordsGiven = true;
    o.startRecords = s.records;
    o.runFrames = s.frames;
    o.boardsOffered = s.online;
    return true;
}

RunSettings describeRun(const Options& o, const std::string& assets, uint64_t seed, const std::string& records) {
    RunSettings s;
    s.version = JOVARIN_VERSION;
    (void)assets;  // hashed by the session when first asked (beginSession)
    s.seed = seed;
    host::Screen& screen = *host::current().screen;
    s.screenW = screen.width();
    s.screenH = screen.height();
    s.layout = layoutName(o.layout);
    s.lang = NS::NSLocalizedString("language", "");
    s.relativePad = o.relativePad;
    s.ads = host::adsModeName(o.ads);
    s.allWeapons = o.allWeapons;
    s.startStage = o.startStage;
    s.difficulty = o.difficulty;
    if (o.autoplay) s.bot = o.autoplayMode;
    s.maps = mapsHash(mapsFolderOf(o));
    s.records = records;
    s.online = !o.server.empty() || o.boardsOffered;
    return s;
}


namespace {

// The bench's frames as fast as the backend runs them; frame(f) false ends
// it early (a window closed).
struct BenchTime {
    uint64_t frames = 0;
    double msPerFrame = 0;
};

BenchTime runBench(const Options& o, const std::function<bool(uint64_t)>& frame) {
    startSpriteBench(o.benchSprites);
    const uint64_t frames = o.frames.value_or(300);
    BenchTime t;
    auto t0 = std::chrono::steady_clock::now();
    while (t.frames < frames && frame(t.frames)) ++t.frames;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    t.msPerFrame = t.frames ? ms / double(t.frames) : 0;
    return t;
}

// Saves the screenshots asked for at frame f; false when one could not be written.
bool takeScreenshots(const Options& o, uint64_t f, const std::function<bool(const std::string&)>& save) {
    bool ok = true;
    for (const auto& s : o.screenshots)
        if (s.frame == f && !save(s.file)) {
            std::fprintf(stderr, "jovarin: could not write the screenshot %s\n", s.file.c_str());
            ok = false;
        }
    return ok;
}

// The files a run writes as it goes: one that could not be written whole
// makes the run fail at its end.
bool recordingOk(const Options& o, InputRecorder* recorder) {
    if (recorder && !recorder->close()) {
        badPath("--record", o.record, std::string("could not be written: ") + std::strerror(errno));
        return false;
    }
    return true;
}

// What the command line gives a run before any backend starts.
struct Prepared {
    std::string assets;
    ScriptPlayer player;  // the script's events, or those a replay link carries
    std::unique_ptr<InputRecorder> recorder;
};

// --replay-link: the link of a recorded script.
int printReplayLink(const Options& o) {
    bool tooLarge = false;
    auto text = readBounded(o.replayLinkOf, kMaxLinkBytes, tooLarge);
    if (!text) {
        std::fprintf(stderr, "jovarin: --replay-link %s: %s\n", o.replayLinkOf.c_str(),
                     tooLarge ? "the script is too large for a link (more than 16 MB)" : "cannot read the script");
        return 2;
    }
    if (text->find('\0') != std::string::npos) {
        std::fprintf(stderr, "jovarin: --replay-link %s: not a script (it holds NUL bytes)\n",
                     o.replayLinkOf.c_str());
        return 2;
    }
    ScriptError err;
    auto events = parseScript(*text, err);
    if (!events) {
        std::fprintf(stderr, "jovarin: %s:%d: %s\n", o.replayLinkOf.c_str(), err.line, err.message.c_str());
        return 2;
    }
    // A recording that describes its run makes a link that does too.
    std::string fields;
    uint64_t frames = 0;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '#') readRunComment(line, fields, frames);
    if (!fields.empty()) {
        RunSettings s;
        std::string error;
        if (!readSettingsFields(fields, s, error)) {
            std::fprintf(stderr, "jovarin: %s: %s\n", o.replayLinkOf.c_str(), error.c_str());
            return 2;
        }
        if (frames > 0) s.frames = frames;
        if (o.seed) s.seed = *o.seed;
        std::printf("%s%s\n", kLinkPage, replayFragment(s, *events).c_str());
        return 0;
    }
    uint64_t seed = o.seed ? *o.seed : notedSeed(*text).value_or(1);
    std::printf("%s%s\n", kLinkPage, replayFragment(seed, *text).c_str());
    return 0;
}

// --script-from-link: a recording of the run, its description in its comments.
int printScript(const ReplayLink& link) {
    std::string out = "# jovarin input recording: FRAME down|move|up FINGER X Y (logical units)\n";
    RunSettings s = link.settings;
    const uint64_t frames = s.frames;
    s.frames = 0;  // said at the end, as a recording says it
    if (link.described) {
        out += "# run: " + settingsFields(s) + "\n";
        out += "# replay with: jovarin --headless --script FILE\n";
    } else {
        out += "# replay with: jovarin --headless --seed " + std::to_string(link.seed) + " --script FILE\n";
    }
    out += scriptText(link.events);
    if (frames > 0) out += "# frames: " + std::to_string(frames) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The replay link a run plays (--play-link), or prints (--script-from-link):
// o then replays it. An exit code when the run ends here, else -1.
int takeLink(Options& o, Prepared& p) {
    std::string error;
    auto text = linkArgument(o.scriptFromLink.empty() ? o.playLink : o.scriptFromLink, error);
    auto link = text ? readReplayLink(*text, error) : std::nullopt;
    if (!link) {
        std::fprintf(stderr, "jovarin: %s\n", error.c_str());
        return 2;
    }
    if (!o.scriptFromLink.empty()) return printScript(*link);
    if (link->described) {
        if (!assetsComplete(p.assets)) return 2;
        if (!applyDescription(o, link->settings, p.assets, error)) {
            std::fprintf(stderr, "jovarin: %s\n", error.c_str());
            return 2;
        }
    } else {
        o.seed = link->seed;
        o.replaying = true;
    }
    p.player = ScriptPlayer(std::move(link->events));
    return -1;
}

// --record and --script opened; o replays a script that describes its run.
// An exit code when they cannot be, else -1.
int openScripts(Options& o, const Options& given, Prepared& p, bool fromLink) {
    if (!o.record.empty()) {
        p.recorder = std::make_unique<InputRecorder>();
        if (std::filesystem::is_directory(o.record)) {
            badPath("--record", o.record, "is a folder");
            return 2;
        }
        if (!p.recorder->open(o.record)) {
            badPath("--record", o.record, std::string("cannot be written: ") + std::strerror(errno));
            return 2;
        }
    }
    if (o.script.empty()) return -1;
    auto script = std::make_unique<ScriptFile>();
    ScriptError err;
    if (!script->open(o.script, err)) {
        if (err.line > 0)
            std::fprintf(stderr, "jovarin: %s:%d: %s\n", o.script.c_str(), err.line, err.message.c_str());
        else
            badPath("--script", o.script, err.message);
        return 2;
    }
    o.replaying = true;
    // A recording that describes its run plays it as it was.
    if (!script->runFields().empty()) {
        RunSettings s;
        std::string error;
        if (!readSettingsFields(script->runFields(), s, error) || !applyDescription(o, s, p.assets, error)) {
            std::fprintf(stderr, "jovarin: %s: %s\n", o.script.c_str(), error.c_str());
            return 2;
        }
        if (script->runFrames() > 0) o.runFrames = script->runFrames();
        if (given.seed) o.seed = given.seed;
    }
    // A replay link's events win over a script's.
    if (!fromLink) p.player = ScriptPlayer(std::move(script));
    return -1;
}

// Everything the command line asks that no backend is needed for, and the
// checks before one starts. An exit code when the run ends here, else -1.
int prepare(Options& o, const Options& given, Prepared& p) {
    if (!o.verify.empty()) return verifyRun(o);
    if (!o.replayLinkOf.empty()) return printReplayLink(o);
    p.assets = o.assets.empty() ? defaultAssetDir() : o.assets;
    const bool fromLink = !o.scriptFromLink.empty() || !o.playLink.empty();
    if (fromLink)
        if (int rc = takeLink(o, p); rc >= 0) return rc;
    if (!o.checkMap.empty()) {
        // The game's assets tell the checker which tileset images the game has.
        host::HeadlessHost::Options ho;
        ho.assetRoot = p.assets;
        host::HeadlessHost h(ho);
        h.install();
        return Scene2D::checkMapFile(o.checkMap, std::cout, std::cerr, o.strict);
    }
    if (!checkPaths(o)) return 2;
    if (o.screenshots.size() > 0 && o.headless) {
        std::fprintf(stderr, "jovarin: --screenshot saves what a window shows: it needs a window (drop --headless)\n");
        return 2;
    }
    if (o.benchSprites == 0 && !assetsComplete(p.assets)) return 2;
    if (o.verbose) std::fprintf(stderr, "jovarin: assets from %s\n", p.assets.c_str());
    return openScripts(o, given, p, fromLink);
}

#if !defined(JOVARIN_HAS_WEB) && defined(JOVARIN_HAS_DESKTOP)
// The desktop window's options; false, having said why, when the records
// have no folder to go to.
bool windowOptions(const Options& o, const std::string& assets, host::DesktopHost::Options& dopt) {
    dopt.width = o.windowW;
    dopt.height = o.windowH;
    dopt.fullscreen = o.fullscreen;
    dopt.scale = o.scale;
    // The window's icon is the girl's first frame.
    dopt.icon = {"all_texture", int(JV::texPonytail.x), int(JV::texPonytail.y), 32, 32};
    // The continue video letters in the game's logo and font.
    dopt.videoArtImage = "all_texture";
    dopt.videoArt = videoArt();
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
        return false;
    }
    if (fromAccount && (o.data.empty() || o.maps.empty())) {
        std::string where = o.data.empty() ? "the records in " + dataHome : std::string();
        if (o.maps.empty())
            where += (where.empty() ? "" : ", ") + std::string("the player's maps from ") + dataHome + "/maps";
        std::fprintf(stderr, "jovarin: HOME is not set; using the account's home folder: %s\n", where.c_str());
    }
    dopt.dataDir = o.data.empty() ? dataHome : o.data;
    dopt.verbose = o.verbose;
    dopt.ads = o.ads;
    // A replay's game screen is the one it was played on, whatever the window.
    dopt.screenW = o.gameScreenW;
    dopt.screenH = o.gameScreenH;
    if (!o.lang.empty()) dopt.language = languageFromCode(o.lang);
    return true;
}

int runDesktop(const Options& o, Prepared& p) {
    host::DesktopHost::Options dopt;
    if (!windowOptions(o, p.assets, dopt)) return 2;
    host::DesktopHost d(dopt);
    auto custom = customMaps(d.host(), mapsFolderOf(o));
    std::string error;
    if (!d.open(error)) {
        std::fprintf(stderr, "jovarin: cannot open a window: %s\n", error.c_str());
        std::fprintf(stderr, "jovarin: run with --headless, or under a virtual display: xvfb-run scripts/play\n");
        return 1;
    }
    // A replay starts from the records it carries and never touches the player's.
    host::MemoryStore replayStore;
    if (o.startRecordsGiven) {
        loadRecordsText(replayStore, o.startRecords);
        d.host().store = &replayStore;
    }
    d.install();
    OnlineRun online(o, d.host());
    InputRecorder* recorder = p.recorder.get();
    uint64_t frame = 0;
    // A script or the bot can drive a window too; the driver then records.
    const bool injected = o.autoplay || o.replaying;
    if (!injected) recordPlayerTouches(d.host(), recorder, [&frame] { return frame; });
    const std::string records = recordsText(*d.host().store);
    startGame(o, p.assets, dopt.seed, records, recorder);
    auto shoot = [&d](const std::string& file) { return d.screenshot(file); };
    if (o.benchSprites > 0) {
        // As fast as the GPU allows: no frame pacing, no vertical sync.
        d.host().clock->setVSync(false);
        d.host().clock->setTargetFrameRate(0);
        bool shotsOk = true;
        BenchTime t = runBench(o, [&](uint64_t f) {
            if (!d.runFrame()) return false;
            shotsOk = takeScreenshots(o, f, shoot) && shotsOk;
            return true;
        });
        std::printf("%s\n", spriteBenchReport(o.benchSprites, t.frames, t.msPerFrame, d.drawCalls(),
                                              (long long)d.uploadBytes())
                                .c_str());
        endGame();
        return shotsOk ? 0 : 1;
    }
    if (int rc = startChecks(o); rc >= 0) {
        endGame();
        return rc;
    }
    std::unique_ptr<Driver> driver;
    if (injected || !o.stateJson.empty())
        driver = std::make_unique<Driver>(o, d.host(), std::move(p.player), injected ? recorder : nullptr);
    bool shotsOk = true;
    uint64_t ran = 0;
    bool open = true;
    for (uint64_t f = 0; !o.frames || f < *o.frames; ++f) {
        frame = f;
        if (driver && injected) d.injectTouches(driver->touchesFor(f));
        if (!(open = d.runFrame())) break;
        ran = f + 1;
        if (driver) driver->afterFrame(f);
        shotsOk = takeScreenshots(o, f, shoot) && shotsOk;
    }
    if (driver) driver->finish();
    if (recorder) recorder->note("frames: " + std::to_string(ran));
    // Ended by --frames: the game saves as it does when the window closes.
    if (open) {
        d.requestQuit();
        d.runFrame();
    }
    online.quitting();
    endGame();
    bool ok = (!driver || driver->finishedWriting()) && recordingOk(o, recorder);
    return ok && shotsOk ? 0 : 1;
}
#endif

}  // namespace

RunSettings startGame(const Options& o, const std::string& assets, uint64_t seed, const std::string& records,
                      InputRecorder* recorder) {
    launchGame(o);
    RunSettings described = describeRun(o, assets, seed, records);
    beginSession(described, o.replaying, assets);
    if (recorder) {
        // The header carries the asset hash, which the session takes when first asked.
        recorder->note("run: " + settingsFields(sessionSettings()));
        recorder->note("replay with: jovarin --headless --script FILE");
    }
    return described;
}

int startChecks(const Options& o) {
    if (autoplayNeedsTablet(o)) return 2;
    if (!applyStartOptions(o)) {
        std::fprintf(stderr, "jovarin: this build has no play field to start stage %d on\n", o.startStage);
        return 1;
    }
    return -1;
}

void endGame() {
    shutdownGame();
    endSession();
}

int runHeadless(const Options& o, const std::string& assets, ScriptPlayer player, InputRecorder* recorder,
                const FrameHooks& hooks, const HeadlessRun& extra) {
    host::HeadlessHost::Options ho;
    ho.width = o.screenW;
    ho.height = o.screenH;
    ho.assetRoot = assets;
    ho.seed = o.seed.value_or(1);
    ho.echoLog = o.verbose;
    ho.language = languageFromCode(o.lang);
    host::HeadlessHost h(ho);
    std::unique_ptr<host::SqliteStore> store;
    if (o.startRecordsGiven) {
        // A replay starts from the records it carries and never touches a store on disk.
        loadRecordsText(h.memoryStore(), o.startRecords);
    } else if (!o.data.empty()) {
        store = std::make_unique<host::SqliteStore>(o.data, h.host().system);
        h.setStore(store.get());
    }
    // The headless sound records calls; one-shot effects end with their frame.
    host::RecordingSound sound(assets, h.host().system);
    h.setSound(&sound);
    host::ScriptedAds ads(h.host(), o.ads);
    h.setAds(&ads);
    if (extra.achievements) h.setAchievements(extra.achievements);
    auto custom = customMaps(h.host(), mapsFolderOf(o));
    h.install();
    const std::string records = recordsText(*h.host().store);
    OnlineRun online(o, h.host());
    startGame(o, assets, ho.seed, records, recorder);
    // What the rules decide never depends on drawing; an unseen run skips it.
    if (extra.unseen) Scene2D::CCDirector::sharedDirector()->setVisitsScenes(false);
    if (o.benchSprites > 0) {
        BenchTime t = runBench(o, [&h](uint64_t) { return h.runFrame(), true; });
        int objects = 0;
        for (const auto& obj : h.host().draw->all()) objects += obj->active ? 1 : 0;
        std::printf("%s\n", spriteBenchReport(o.benchSprites, t.frames, t.msPerFrame, objects, -1).c_str());
        h.raiseQuitting();
        endGame();
        return 0;
    }
    if (int rc = startChecks(o); rc >= 0) {
        endGame();
        return rc;
    }
    Driver driver(o, h.host(), std::move(player), recorder);
    uint64_t frames = o.frames ? *o.frames : o.runFrames > 0 ? o.runFrames : 300;
    for (uint64_t f = 0; f < frames; ++f) {
        if (extra.frame) *extra.frame = f;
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
    }
    driver.finish();
    if (recorder) recorder->note("frames: " + std::to_string(frames));
    if (extra.beforeQuit) extra.beforeQuit();
    h.raiseQuitting();
    online.quitting();
    if (extra.atEnd) extra.atEnd(*h.host().store);
    endGame();
    return driver.finishedWriting() ? 0 : 1;
}

int run(const Options& given, const FrameHooks& hooks) {
    Options o = given;
    Prepared p;
    if (int rc = prepare(o, given, p); rc >= 0) return rc;
    if (o.headless) {
        int rc = runHeadless(o, p.assets, std::move(p.player), p.recorder.get(), hooks, {});
        bool ok = recordingOk(o, p.recorder.get());
        return rc != 0 ? rc : ok ? 0 : 1;
    }
#if defined(JOVARIN_HAS_WEB)
    return runInBrowser(o, p.assets, o.seed.value_or(clockSeed()), std::move(p.player), o.replaying);
#elif defined(JOVARIN_HAS_DESKTOP)
    return runDesktop(o, p);
#else
    (void)clockSeed;
    std::fprintf(stderr, "jovarin: this build has no window support; run with --headless\n");
    return 1;
#endif
}

}  // namespace app
