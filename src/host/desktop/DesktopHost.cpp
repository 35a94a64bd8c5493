#include "host/desktop/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <thread>

#include "host/MemoryStore.h"
#include "host/Pcg32.h"
#include "host/common/FileAssets.h"
#include "host/common/FrameSupport.h"
#include "host/common/PixelFont.h"
#include "host/common/SqliteStore.h"
#include "host/desktop/GlRenderer.h"
#include "host/desktop/HouseVideo.h"
#include "host/desktop/OpenAlSound.h"
#include "host/desktop/TouchTracker.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

class RealClock : public FrameClock {
public:
    double deltaTime() const override { return delta; }
    uint64_t frameCount() const override { return frames; }
    void setTargetFrameRate(int fps) override { target = fps; }
    int targetFrameRate() const override { return target; }
    void setVSync(bool on) override {
        vsync = on;
        if (SDL_GL_GetCurrentContext()) SDL_GL_SetSwapInterval(on ? 1 : 0);
    }
    double delta = 1.0 / 30.0;
    uint64_t frames = 0;
    int target = 30;
    bool vsync = false;
};

class DesktopSystem : public System {
public:
    Language language() const override { return lang; }
    double realTimeSeconds() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    void vibrate() override {
        if (controller) SDL_GameControllerRumble(controller, 0x6000, 0xC000, 150);
    }
    void log(const std::string& line) override {
        recent.push_back(line);
        if (recent.size() > 200) recent.pop_front();
        if (verbose) std::fprintf(stderr, "%s\n", line.c_str());
    }
    Language lang = Language::English;
    bool verbose = false;
    SDL_GameController* controller = nullptr;
    std::deque<std::string> recent;
};

// Keeps nothing and is never signed in, so the game keeps its reports pending.
class LocalAchievements : public AchievementsService {
public:
    explicit LocalAchievements(System& sys) : sys_(sys) {}
    bool isSignedIn() const override { return false; }
    void showLeaderboards() override {
        sys_.log("achievements: leaderboards are not available on this desktop");
    }
    void showAchievements() override {
        sys_.log("achievements: the achievements screen is not available on this desktop");
    }
    void reportScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string&, double) override {}

private:
    System& sys_;
};

}  // namespace

struct DesktopHost::Impl : public Screen {
    explicit Impl(const Options& o)
        : opt(o), assets(o.assetRoot, &system), sound(o.assetRoot, &system), achievements(system) {}

    Options opt;
    RealClock clock;
    FrameTouches touches;
    Events events;
    Callbacks callbacks;
    DesktopSystem system;
    Pcg32 random;
    FileAssets assets;
    MemoryStore memoryStore;  // until open() has the real one
    std::unique_ptr<SqliteStore> store;
    OpenAlSound sound;
    bool mutedForVideo = false;
    std::unique_ptr<HouseVideo> video;  // made by the host, which owns the draw world it draws in
    LocalAchievements achievements;

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlVideo = false;
    GlRenderer renderer;
    TouchTracker tracker;
    std::vector<Touch> injected;
    std::map<std::pair<int64_t, int64_t>, int> fingerIds;  // SDL touch/finger -> our finger id
    struct LastTap {
        double time = -1;
        float x = 0, y = 0;
        int taps = 0;
    } lastTap;
    bool focused = true;
    bool closed = false;
    int requestedW = 0, requestedH = 0;
    Vec2 reference{360, 640};
    Clock::time_point frameStart{}, nextDeadline{};
    bool started = false;

    // ---- Screen ----
    int width() const override { return canvasW(); }
    int height() const override { return canvasH(); }
    std::vector<Resolution> resolutions() const override {
        SDL_DisplayMode mode;
        int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
        if (sdlVideo && SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0)
            return {{mode.w, mode.h}};
        return {{canvasW(), canvasH()}};
    }
    SafeArea safeArea() const override { return {0, 0, float(canvasW()), float(canvasH())}; }
    // The desktop keeps its window: the full-screen flag of the request is
    // the phone's, F11 decides here.
    void setResolution(int w, int h, bool) override {
        if (w <= 0 || h <= 0) return;
        requestedW = w;
        requestedH = h;
    }
    bool hasCanvasScaler() const override { return true; }
    Vec2 referenceResolution() const override { return reference; }
    void setReferenceResolution(Vec2 size) override { reference = size; }

    void drawableSize(int& w, int& h) const {
        w = opt.width;
        h = opt.height;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
    }
    int canvasW() const {
        if (requestedW > 0) return requestedW;
        int w, h;
        drawableSize(w, h);
        return w;
    }
    int canvasH() const {
        if (requestedH > 0) return requestedH;
        int w, h;
        drawableSize(w, h);
        return h;
    }
    Letterbox letterbox() const {
        int dw, dh;
        drawableSize(dw, dh);
        return fitLetterbox(dw, dh, canvasW(), canvasH());
    }

    // A window point (screen coordinates, y down) in canvas pixels from the
    // bottom-left corner, held inside the canvas.
    void toCanvas(float wx, float wy, float& cx, float& cy) const {
        int ww = 1, wh = 1, dw, dh;
        if (window) SDL_GetWindowSize(window, &ww, &wh);
        drawableSize(dw, dh);
        float px = wx * float(dw) / float(std::max(ww, 1));
        float pyTop = wy * float(dh) / float(std::max(wh, 1));
        Letterbox b = letterbox();
        float cw = float(canvasW()), ch = float(canvasH());
        float top = float(dh - b.y - b.h);  // the box's top edge, y down
        cx = std::clamp((px - float(b.x)) * cw / float(std::max(b.w, 1)), 0.0f, cw);
        cy = std::clamp(ch - (pyTop - top) * ch / float(std::max(b.h, 1)), 0.0f, ch);
    }

    int fingerFor(int64_t touch, int64_t finger, bool create) {
        auto key = std::make_pair(touch, finger);
        auto it = fingerIds.find(key);
        if (it != fingerIds.end()) return it->second;
        if (!create) return -1;
        for (int id = 1;; ++id) {  // the smallest id no finger holds
            bool used = false;
            for (const auto& [k, v] : fingerIds) used = used || v == id;
            if (!used) return fingerIds[key] = id;
        }
    }

    // Touch screens give no click count: a press close in time and place to
    // the last release continues its count.
    int tapsFor(float x, float y) {
        double now = system.realTimeSeconds();
        bool near = std::fabs(x - lastTap.x) < 24 && std::fabs(y - lastTap.y) < 24;
        int taps = (lastTap.time >= 0 && now - lastTap.time < 0.4 && near) ? lastTap.taps + 1 : 1;
        lastTap = {now, x, y, taps};
        return taps;
    }

    void raiseFocus(bool f) {
        if (f == focused) return;
        focused = f;
        if (!f) tracker.cancelAll();
        if (events.focus) events.focus(f);
    }

    void openController(int index) {
        if (system.controller || !SDL_IsGameController(index)) return;
        system.controller = SDL_GameControllerOpen(index);
    }

    bool createWindow(bool gles, std::string& error);
    void destroyWindow();
    // False when the window was closed.
    bool pumpEvents();
    void pace();
};

bool DesktopHost::Impl::createWindow(bool gles, std::string& error) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Jovarin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(opt.width, 64), std::max(opt.height, 64), flags);
    if (!window) {
        error = std::string("cannot create a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, 90, 160);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string(gles ? "no OpenGL ES 2.0 context: " : "no OpenGL 2.1 context: ") + SDL_GetError();
        destroyWindow();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    if (!renderer.init(SDL_GL_GetProcAddress, gles, &system, error)) {
        destroyWindow();
        return false;
    }
    SDL_GL_SetSwapInterval(clock.vsync ? 1 : 0);
    return true;
}

void DesktopHost::Impl::destroyWindow() {
    if (context) {
        SDL_GL_MakeCurrent(window, context);
        renderer.shutdown();
        SDL_GL_DeleteContext(context);
    }
    context = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

bool DesktopHost::Impl::pumpEvents() {
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_APP_LOWMEMORY:
                if (events.lowMem) events.lowMem();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) raiseFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) raiseFocus(false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                raiseFocus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                raiseFocus(true);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    Uint32 fs = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches reach us as fingers already; SDL's mouse copies of them would double them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                {
                    float x, y;
                    toCanvas(float(e.button.x), float(e.button.y), x, y);
                    bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    tracker.push({down ? TouchTracker::Kind::Down : TouchTracker::Kind::Up, 0, x, y,
                                  std::max<int>(e.button.clicks, 1)});
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                {
                    float x, y;
                    toCanvas(float(e.motion.x), float(e.motion.y), x, y);
                    tracker.push({TouchTracker::Kind::Move, 0, x, y, 1});
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window, &ww, &wh);
                float x, y;
                toCanvas(e.tfinger.x * float(ww), e.tfinger.y * float(wh), x, y);
                int id = fingerFor(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                if (e.type == SDL_FINGERDOWN) {
                    tracker.push({TouchTracker::Kind::Down, id, x, y, tapsFor(x, y)});
                } else if (e.type == SDL_FINGERMOTION) {
                    tracker.push({TouchTracker::Kind::Move, id, x, y, 1});
                } else {
                    tracker.push({TouchTracker::Kind::Up, id, x, y, 1});
                    fingerIds.erase({e.tfinger.touchId, e.tfinger.fingerId});
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                openController(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (system.controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                             system.controller)) == e.cdevice.which) {
                    SDL_GameControllerClose(system.controller);
                    system.controller = nullptr;
                }
                break;
            default:
                break;
        }
    }
    return !quit;
}

void DesktopHost::Impl::pace() {
    int fps = clock.target;
    if (fps <= 0 || fps > 1000) return;
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto now = Clock::now();
    // A frame that overran starts the schedule again instead of rushing to catch up.
    if (nextDeadline + period < now) nextDeadline = now;
    std::this_thread::sleep_until(nextDeadline);
    nextDeadline += period;
}

DesktopHost::DesktopHost(const Options& opt) : impl_(std::make_unique<Impl>(opt)) {
    Impl& m = *impl_;
    m.system.verbose = opt.verbose;
    m.system.lang = opt.language != Language::Unknown ? opt.language : languageFromEnvironment();
    m.random.seed(opt.seed);
    host_.clock = &m.clock;
    host_.touches = &m.touches;
    host_.screen = &m;
    host_.events = &m.events;
    host_.frames = &m.callbacks;
    host_.draw = &draw_;
    host_.assets = &m.assets;
    host_.store = &m.memoryStore;
    host_.sound = &m.sound;
    m.video = std::make_unique<HouseVideo>(draw_, m, &m.system, opt.ads);
    host_.ads = m.video.get();
    host_.achievements = &m.achievements;
    host_.random = &m.random;
    host_.system = &m.system;
}

DesktopHost::~DesktopHost() {
    if (host::installed() && &host::current() == &host_) host::install(nullptr);
    Impl& m = *impl_;
    // The video gives its draw objects back while the draw world still exists.
    host_.ads = nullptr;
    m.video.reset();
    m.destroyWindow();
    if (m.system.controller) SDL_GameControllerClose(m.system.controller);
    m.system.controller = nullptr;
    if (m.sdlVideo) SDL_Quit();  // the whole library: SDL_QuitSubSystem leaves its D-Bus connection behind
}

bool DesktopHost::open(std::string& error) {
    Impl& m = *impl_;
    if (m.window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a display: ") + SDL_GetError();
        return false;
    }
    m.sdlVideo = true;
    // Without a display SDL may fall back to a driver that shows nothing; a
    // player would see no window, so that counts as no display unless the
    // driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string drv = driver ? driver : "";
    if ((drv == "offscreen" || drv == "dummy" || drv == "evdev") && !std::getenv("SDL_VIDEODRIVER")) {
        error = "no display found (video driver \"" + drv + "\")";
        SDL_Quit();
        m.sdlVideo = false;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) m.openController(i);
    }
    // Desktop GL 2.1 first; some drivers give ES only, which on X11 takes EGL
    // (a hint read when the window is made). JOVARIN_GLES=1 tries ES first.
    const char* preferEs = std::getenv("JOVARIN_GLES");
    bool esFirst = preferEs && std::string(preferEs) == "1";
    std::string errors;
    bool made = false;
    for (bool gles : {esFirst, !esFirst}) {
        if (gles) SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        std::string e;
        if ((made = m.createWindow(gles, e))) break;
        errors += (errors.empty() ? "" : "; ") + e;
    }
    if (!made) {
        error = errors;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        m.sdlVideo = false;
        return false;
    }
    m.system.log("desktop: GL " + m.renderer.glVersion());

    PixelFont::shared(&m.system);  // read now rather than as the first label shows
    std::string dir = m.opt.dataDir.empty() ? defaultDataDir() : m.opt.dataDir;
    m.store = std::make_unique<SqliteStore>(dir, &m.system);
    host_.store = m.store.get();
    if (m.opt.audio) {
        // OpenAL Soft reports a missing device on stderr itself; we log it once.
        if (!m.opt.verbose) setenv("ALSOFT_LOGLEVEL", "0", 0);
        m.sound.open();
    }
    return true;
}

void DesktopHost::injectTouches(const std::vector<Touch>& touches) {
    impl_->injected.insert(impl_->injected.end(), touches.begin(), touches.end());
}

bool DesktopHost::runFrame() {
    Impl& m = *impl_;
    if (m.closed || !m.window) return false;
    if (!m.pumpEvents()) {
        m.closed = true;
        if (m.events.quit) m.events.quit();
        return false;
    }
    auto now = Clock::now();
    if (m.started) {
        // Real time, but a stall (a dragged window, a debugger) counts as a quarter second at most.
        m.clock.delta = std::min(std::chrono::duration<double>(now - m.frameStart).count(), 0.25);
    } else {
        m.started = true;
        m.nextDeadline = now;
        m.clock.delta = m.clock.target > 0 ? 1.0 / m.clock.target : 1.0 / 30.0;
    }
    m.frameStart = now;
    m.tracker.buildFrame(m.touches.current);
    m.touches.current.insert(m.touches.current.end(), m.injected.begin(), m.injected.end());
    m.injected.clear();
    m.clock.frames++;
    // The video takes the touches it holds before the game's steps see them.
    m.video->frame(m.touches.current);
    // The game's sound is silent while the video plays over it.
    if (m.video->showing() != m.mutedForVideo) {
        m.mutedForVideo = m.video->showing();
        m.sound.setMuted(m.mutedForVideo);
    }
    m.callbacks.runAll();
    m.touches.current.clear();

    int dw, dh;
    m.drawableSize(dw, dh);
    m.renderer.render(draw_, dw, dh, m.letterbox(), draw_.logicalWidth(), draw_.logicalHeight());
    SDL_GL_SwapWindow(m.window);
    m.pace();
    return true;
}

bool DesktopHost::readPixels(int& w, int& h, std::vector<uint8_t>& rgba) {
    Impl& m = *impl_;
    if (!m.window) return false;
    m.drawableSize(w, h);
    // The back buffer's contents are undefined after a swap: draw the frame again.
    m.renderer.render(draw_, w, h, m.letterbox(), draw_.logicalWidth(), draw_.logicalHeight());
    return m.renderer.readPixels(w, h, rgba);
}

bool DesktopHost::screenshot(const std::string& pngPath) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!readPixels(w, h, px)) return false;
    return writePng(pngPath, w, h, px);
}

uint64_t DesktopHost::frame() const { return impl_->clock.frames; }
HouseVideo& DesktopHost::houseVideo() { return *impl_->video; }
int DesktopHost::drawCalls() const { return impl_->renderer.drawCalls(); }
std::string DesktopHost::glVersion() const { return impl_->renderer.glVersion(); }

std::vector<std::string> DesktopHost::logLines() const {
    return {impl_->system.recent.begin(), impl_->system.recent.end()};
}

void DesktopHost::toggleFullscreen() {
    SDL_Window* w = impl_->window;
    if (!w) return;
    Uint32 fs = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopHost::windowSize(int& w, int& h) const {
    w = impl_->opt.width;
    h = impl_->opt.height;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
}

void DesktopHost::simulateMouse(bool down, float windowX, float windowY) {
    if (!impl_->window) return;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(impl_->window);
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(windowX));
    e.button.y = static_cast<Sint32>(std::lround(windowY));
    SDL_PushEvent(&e);
}

void DesktopHost::requestQuit() {
    if (!impl_->sdlVideo) return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

Language DesktopHost::languageFromLocale(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return Language::English;
    // language[_territory][.codeset][@modifier]
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    std::string lang = base.substr(0, base.find_first_of("_-"));
    std::string region = lang.size() < base.size() ? base.substr(lang.size() + 1) : std::string();
    for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (lang == "en") return Language::English;
    if (lang == "ja") return Language::Japanese;
    if (lang == "zh") {
        if (region == "CN" || region == "SG" || region == "HANS") return Language::ChineseSimplified;
        if (region == "TW" || region == "HK" || region == "MO" || region == "HANT")
            return Language::ChineseTraditional;
        return Language::Chinese;
    }
    if (lang == "es") return Language::Spanish;
    if (lang == "fr") return Language::French;
    if (lang == "de") return Language::German;
    if (lang == "it") return Language::Italian;
    return Language::Other;
}

Language DesktopHost::languageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return languageFromLocale(v);
    }
    return Language::English;
}

std::string DesktopHost::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/jovarin";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/jovarin";
    return ".";
}

}  // namespace host
