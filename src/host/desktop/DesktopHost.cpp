#include "host/desktop/DesktopHost.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef JOVARIN_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "host/MemoryStore.h"
#include "host/Pcg32.h"
#include "host/common/FileAssets.h"
#include "host/common/PixelFont.h"
#include "host/common/SqliteStore.h"
#include "host/common/gl/GlRenderer.h"
#include "host/common/HouseVideo.h"
#include "host/common/openal/OpenAlSound.h"
#include "host/common/WindowedHost.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// After a stall, at most this many steps run to catch up; the rest is dropped.
constexpr int kCatchUpSteps = 4;

class DesktopSystem : public System {
public:
    Language language() const override { return lang; }
    double realTimeSeconds() const override {
        using namespace std::chrono;
        // Wall-clock seconds since the Unix epoch. This clock can jump when the system time is
        // set, so frame timing uses the steady Clock instead.
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    void vibrate() override {
        // The strengths run to 0xFFFF: about 0.375 for the low-frequency motor and 0.75 for the
        // high one, for 150 ms.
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

// Signals only set a flag; the next frame closes the window the normal way.
std::atomic<int> g_closeSignal{0};
// A handler can interrupt the program anywhere, even inside malloc, so it does no more than an
// atomic store. If two signals come before the next frame, the later number replaces the earlier.
void onCloseSignal(int sig) { g_closeSignal.store(sig); }
// oldSignals holds the previous handlers in this same order, and the install and remove loops
// count to 3. A signal added here needs both changed too.
const int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

struct DesktopHost::Impl : WindowedHost {
    explicit Impl(const Options& o)
        : WindowedHost(o.seed, o.screenW, o.screenH),
          opt(o),
          assets(o.assetRoot, &system),
          sound(o.assetRoot, &system),
          achievements(system) {}

    Options opt;
    DesktopSystem system;
    FileAssets assets;
    MemoryStore memoryStore;  // until open() has the real one
    std::unique_ptr<SqliteStore> store;
    OpenAlSound sound;
    bool soundOff = false;  // the M key's setting
    LocalAchievements achievements;

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlVideo = false;
    GlRenderer renderer;
    bool focused = true;
    bool hiddenLoss = false;  // the focus went with a minimise or hide
    bool closed = false;

    // Full screen is the desktop's own resolution. A window manager does it
    // on request; without one the window is moved over the display itself.
    bool fullscreenOn = false;
    bool managed = true;  // a window manager runs
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed;
    struct sigaction oldSignals[3] = {};
    bool signalsSet = false;
#ifdef JOVARIN_HAS_X11
    Display* xdisplay = nullptr;
    ::Window xwindow = 0;
    XErrorHandler oldErrorHandler = nullptr;
    XIOErrorHandler oldIoHandler = nullptr;
#endif
    std::atomic<bool> windowGone{false};
    Clock::time_point nextDeadline{};
    bool started = false;

    void drawableSize(int& w, int& h) const override {
        w = opt.width;
        h = opt.height;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
    }
    CanvasSize liveCanvas() const override {
        int w, h;
        drawableSize(w, h);
        return roundedCanvas(startCanvas(w, h));
    }
    ScaleMode scaleMode() const override { return opt.scale; }
    int maxTextureSize() const override { return renderer.maxTextureSize(); }
    // A window point (screen coordinates, y down) in drawable pixels.
    void toDrawable(float wx, float wy, float& px, float& py) const {
        int ww = 1, wh = 1, dw, dh;
        if (window) SDL_GetWindowSize(window, &ww, &wh);
        drawableSize(dw, dh);
        px = wx * float(dw) / float(std::max(ww, 1));
        py = wy * float(dh) / float(std::max(wh, 1));
    }

    void raiseFocus(bool f) {
        if (f == focused) return;
        focused = f;
        system.log(f ? "desktop: the window has the focus again" : "desktop: the window lost the focus");
        if (!f) pointer.cancelAll();
        runner.events.raiseFocus(f);
    }

    void applySound() { sound.setMuted(soundOff); }
    void toggleSound() {
        soundOff = !soundOff;
        applySound();
        if (store) store->setInt(kMutedKey, soundOff ? 1 : 0);
        system.log(soundOff ? "desktop: all sound off (M)" : "desktop: sound on (M)");
    }

    void setFullscreen(bool on);
    void fitToDisplay();
    void setIcon();
    void detectWindowManager();
    void installCloseHandlers();
    void removeCloseHandlers();

    // One controller is used at a time: the first one opened keeps its place until it is removed,
    // and others plugged in meanwhile are passed over.
    void openController(int index) {
        if (system.controller || !SDL_IsGameController(index)) return;
        system.controller = SDL_GameControllerOpen(index);
    }

    bool createWindow(bool gles, std::string& error);
    void destroyWindow();
    // False when the window was closed.
    bool pumpEvents();
    // Waits for the next step's time; false when the step is one of a
    // catch-up after a stall (it runs without being drawn).
    bool pace();
    int undrawn = 0;  // catch-up steps in a row not drawn
};

namespace {
DesktopHost::Impl* g_live = nullptr;  // the open window, for the X11 and signal callbacks

#ifdef JOVARIN_HAS_X11
// Errors about our own window (destroyed from outside) close it the normal
// way; anything else goes to the handler before ours (by default: exit).
int onXError(Display* d, XErrorEvent* e) {
    DesktopHost::Impl* m = g_live;
    // Once the window is known to be gone, every later error is swallowed whatever resource it
    // names, because requests already on their way can still name things that went with the
    // window.
    if (m && m->xwindow && (m->windowGone || e->resourceid == m->xwindow)) {
        m->windowGone = true;
        return 0;
    }
    // With no earlier handler to ask, the error is ignored. Xlib does not use the returned value.
    return m && m->oldErrorHandler ? m->oldErrorHandler(d, e) : 0;
}

// The connection is gone: Xlib ends the process once this returns, so the
// game is saved here, as a close saves it.
int onXIoError(Display*) {
    DesktopHost::Impl* m = g_live;
    bool saved = false;
    if (m && !m->closed && m->runner.events.quit) {
        m->closed = true;
        try {
            m->runner.events.quit();
            saved = true;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "jovarin: the connection to the display was lost%s\n",
                 saved ? "; the game was saved" : "");
    std::fflush(nullptr);
    std::_Exit(1);
}
#endif
}  // namespace

void DesktopHost::Impl::detectWindowManager() {
#ifdef JOVARIN_HAS_X11
    // Without an X11 window managed keeps its value, true from the start, so full screen goes
    // through SDL.
    if (!xdisplay) return;
    // An EWMH window manager names its check window on the root.
    managed = false;
    // True asks for the atom only if it exists. None then means that no client has ever named it,
    // so no such window manager has run on this display.
    Atom check = XInternAtom(xdisplay, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads one item. For 32-bit properties Xlib hands back an array of longs, which is why the
    // data can be read as a ::Window even where a long has 64 bits.
    if (XGetWindowProperty(xdisplay, DefaultRootWindow(xdisplay), check, 0, 1, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == Success &&
        data) {
        // The type and count are tested first, so the value is read only when the property really
        // holds one window id.
        managed = type == XA_WINDOW && n == 1 && *reinterpret_cast<::Window*>(data) != 0;
        XFree(data);
    }
#endif
}

void DesktopHost::Impl::fitToDisplay() {
    SDL_Rect b;
    // A failed lookup gives a negative index, which is turned into the first display. If the
    // bounds cannot be read either, the window is left as it was.
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    if (SDL_GetDisplayBounds(display, &b) != 0) return;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, b.x, b.y);
    SDL_SetWindowSize(window, b.w, b.h);
    SDL_RaiseWindow(window);
}

void DesktopHost::Impl::setFullscreen(bool on) {
    if (!window || on == fullscreenOn) return;
    if (on) {
        // Asked again at each switch, since a window manager can start or stop while the game
        // runs.
        detectWindowManager();
        // Read before the switch, because afterwards SDL reports the full-screen place and size.
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        if (managed)
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        else
            fitToDisplay();
    } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        // The window's own flag tells that SDL made it full screen, and SDL then brings back the
        // earlier place and size itself.
        SDL_SetWindowFullscreen(window, 0);
    } else {
        // SDL knows nothing of a window fitted by hand, so the border, size and place are put back
        // one by one.
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowed.w, windowed.h);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
    fullscreenOn = on;
    system.log(std::string("desktop: full screen ") + (on ? "on" : "off") +
               (managed ? "" : " (no window manager)"));
}

void DesktopHost::Impl::setIcon() {
    const Options::Icon& ic = opt.icon;
    if (ic.image.empty() || ic.w <= 0 || ic.h <= 0) return;
    ImageRef img = assets.loadImage(ic.image);
    int iw = img ? img->width() : 0, ih = img ? img->height() : 0;
    // The copy below indexes the pixels without checks, so the picture must hold exactly four
    // bytes per pixel and the icon's rectangle must lie wholly inside it.
    if (!img || img->pixels().size() != size_t(iw) * size_t(ih) * 4 || ic.x < 0 || ic.y < 0 ||
        ic.x + ic.w > iw || ic.y + ic.h > ih) {
        system.log("desktop: no window icon (\"" + ic.image + "\" lacks the icon's picture)");
        return;
    }
    // A whole multiple keeps the pixel art's pixels square; about 64 pixels
    // is what window lists and task bars show.
    int k = std::max(1, 64 / std::max(ic.w, ic.h));
    // A 16 by 16 icon gets k = 4 and becomes 64 by 64; one of 48 gets k = 1 and keeps its size.
    // For one of 100 the division gives 0, which is raised to 1.
    int w = ic.w * k, h = ic.h * k;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    const auto& src = img->pixels();
    // Each target pixel takes the source pixel at its position divided by k. With k = 4 and ic.x =
    // 32, target columns 0 to 3 read source column 32 and columns 4 to 7 read column 33.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                px[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                    src[(size_t(ic.y + y / k) * size_t(iw) + size_t(ic.x + x / k)) * 4 + size_t(c)];
    // The surface only points at px and does not own it, so px has to outlive the surface.
    // SDL_SetWindowIcon() keeps a copy of its own, and both can go when this method ends.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void DesktopHost::Impl::installCloseHandlers() {
    // Installing twice would store our own handler as the previous one, and the real previous
    // handlers could not be restored. This also covers an open() that is tried again after a
    // failure.
    if (signalsSet) return;
    struct sigaction sa = {};
    sa.sa_handler = onCloseSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kCloseSignals[i], &sa, &oldSignals[i]);
    signalsSet = true;
}

void DesktopHost::Impl::removeCloseHandlers() {
    if (!signalsSet) return;
    for (int i = 0; i < 3; ++i) sigaction(kCloseSignals[i], &oldSignals[i], nullptr);
    signalsSet = false;
}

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
    // Made as a window; full screen follows once it is known whether a window
    // manager runs (open()).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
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
    SDL_GL_SetSwapInterval(runner.clock.vsync ? 1 : 0);
    return true;
}

void DesktopHost::Impl::destroyWindow() {
    if (context) {
        // A window destroyed from outside has no drawable to bind; the context
        // is still the current one, so the renderer's objects go all the same.
        if (!windowGone) SDL_GL_MakeCurrent(window, context);
        renderer.shutdown();
        SDL_GL_DeleteContext(context);
    }
    context = nullptr;
#ifdef JOVARIN_HAS_X11
    // SDL hides a window it believes shown before destroying it and waits for
    // the server's UnmapNotify. A window destroyed from outside need not have
    // reported its unmap yet (and SDL's mapped check reads garbage once the
    // window is gone), so that wait could last for ever. An UnmapNotify queued
    // here ends it at once; if SDL does not wait, it goes with the display.
    if (window && xdisplay && xwindow && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) {
        XEvent unmap{};
        unmap.xunmap.type = UnmapNotify;
        unmap.xunmap.display = xdisplay;
        unmap.xunmap.event = xwindow;
        unmap.xunmap.window = xwindow;
        XPutBackEvent(xdisplay, &unmap);
    }
#endif
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
#ifdef JOVARIN_HAS_X11
    // The errors of a window already destroyed from outside arrive while our
    // handler still takes them (SDL's own goes when it closes the display, and
    // the one before it ends the process on any error). XSync waits for a
    // reply, which a live server always sends; a lost one ends the process
    // through the I/O error handler instead.
    if (xdisplay) XSync(xdisplay, False);
    if (g_live == this) {
        XSetErrorHandler(oldErrorHandler);
        XSetIOErrorHandler(oldIoHandler);
    }
    xdisplay = nullptr;
    xwindow = 0;
#endif
    if (g_live == this) g_live = nullptr;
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
                runner.events.raiseLowMemory();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        hiddenLoss = false;
                        raiseFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        raiseFocus(false);
                        break;
                    // A window out of sight pauses as a lost focus does.
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (focused) hiddenLoss = true;
                        raiseFocus(false);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        // Without a window manager nothing else gives the focus back.
                        if (hiddenLoss && !managed) {
                            hiddenLoss = false;
                            raiseFocus(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        if (fullscreenOn && !managed) fitToDisplay();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_SYSWMEVENT:
#ifdef JOVARIN_HAS_X11
                if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                    e.syswm.msg->msg.x11.event.type == DestroyNotify &&
                    e.syswm.msg->msg.x11.event.xdestroywindow.window == xwindow)
                    windowGone = true;
#endif
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                raiseFocus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                raiseFocus(true);
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat || (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) break;
                if (e.key.keysym.sym == SDLK_F11) setFullscreen(!fullscreenOn);
                if (e.key.keysym.sym == SDLK_m) toggleSound();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touches reach us as fingers already; SDL's mouse copies of them would double them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                float px, py;
                toDrawable(float(e.button.x), float(e.button.y), px, py);
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    pointer.mouseDown(px, py, system.realTimeSeconds());
                else
                    pointer.mouseUp(px, py);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                float px, py;
                toDrawable(float(e.motion.x), float(e.motion.y), px, py);
                pointer.mouseMove(px, py);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window, &ww, &wh);
                float px, py;
                toDrawable(e.tfinger.x * float(ww), e.tfinger.y * float(wh), px, py);
                const PointerInput::FingerKey key{e.tfinger.touchId, e.tfinger.fingerId};
                if (e.type == SDL_FINGERDOWN)
                    pointer.fingerDown(key, px, py, system.realTimeSeconds());
                else if (e.type == SDL_FINGERMOTION)
                    pointer.fingerMove(key, px, py);
                else
                    pointer.fingerUp(key, px, py);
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
    if (int sig = g_closeSignal.exchange(0)) {
        system.log("desktop: signal " + std::to_string(sig) + " closes the window");
        quit = true;
    }
    return !quit && !windowGone;
}

bool DesktopHost::Impl::pace() {
    int fps = runner.clock.target;
    if (fps <= 0 || fps > 1000) return true;  // as fast as it goes (the sprite benchmark)
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto now = Clock::now();
    if (!started) {
        started = true;
        nextDeadline = now;
    }
    if (now < nextDeadline) {
        std::this_thread::sleep_until(nextDeadline);
    } else if (now - nextDeadline > kCatchUpSteps * period) {
        // A stall (a dragged window, a debugger): a few steps catch up, the rest of the time is dropped.
        nextDeadline = now - kCatchUpSteps * period;
    }
    nextDeadline += period;
    // Behind by a whole step: this one runs undrawn, but never many in a row.
    if (Clock::now() >= nextDeadline && undrawn < kCatchUpSteps) {
        ++undrawn;
        return false;
    }
    undrawn = 0;
    return true;
}

DesktopHost::DesktopHost(const Options& opt) : impl_(std::make_unique<Impl>(opt)) {
    Impl& m = *impl_;
    m.system.verbose = opt.verbose;
    m.system.lang = opt.language != Language::Unknown ? opt.language : languageFromEnvironment();
    // A desktop window keeps running while another window has the focus.
    m.runner.events.background = true;
    m.runner.clock.onVSync = [](bool on) {
        if (SDL_GL_GetCurrentContext()) SDL_GL_SetSwapInterval(on ? 1 : 0);
    };
    // The game's sounds wait while the video plays its own jingle over them.
    m.runner.onOverlay = [&m](bool showing) { m.sound.holdForVideo(showing, kVideoJingle); };
    m.wire(host_, draw_, {&m.assets, &m.memoryStore, &m.sound, &m.achievements, &m.system, opt.ads});
}

DesktopHost::~DesktopHost() {
    uninstall();
    Impl& m = *impl_;
    m.dropVideo(host_);
    m.destroyWindow();
    if (m.system.controller) SDL_GameControllerClose(m.system.controller);
    m.system.controller = nullptr;
    if (m.sdlVideo) SDL_Quit();  // the whole library: SDL_QuitSubSystem leaves its D-Bus connection behind
    m.removeCloseHandlers();
}

bool DesktopHost::open(std::string& error) {
    Impl& m = *impl_;
    if (m.window) return true;
    // SIGINT, SIGTERM and SIGHUP close the window as its close button does.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m.installCloseHandlers();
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
    g_live = &m;
#ifdef JOVARIN_HAS_X11
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(m.window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
        m.xdisplay = wm.info.x11.display;
        m.xwindow = wm.info.x11.window;
        m.oldErrorHandler = XSetErrorHandler(onXError);
        m.oldIoHandler = XSetIOErrorHandler(onXIoError);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to see the window's DestroyNotify
    }
#endif
    m.detectWindowManager();
    m.setIcon();
    if (!m.opt.videoArtImage.empty()) {
        HouseVideo::Art art = m.opt.videoArt;
        art.image = m.assets.loadImage(m.opt.videoArtImage);
        if (art.image && art.image->width() > 0)
            m.video->setArt(art);
        else
            m.system.log("desktop: the video letters in the text font (\"" + m.opt.videoArtImage + "\" is missing)");
    }
    if (m.opt.fullscreen) m.setFullscreen(true);

    PixelFont::shared(&m.system);  // read now rather than as the first label shows
    std::string dir = m.opt.dataDir.empty() ? defaultDataDir() : m.opt.dataDir;
    m.store = std::make_unique<SqliteStore>(dir, &m.system);
    host_.store = m.store.get();
    m.soundOff = m.store->getInt(kMutedKey, 0) != 0;
    if (m.opt.audio) {
        // OpenAL Soft reports a missing device on stderr itself; we log it once.
        if (!m.opt.verbose) setenv("ALSOFT_LOGLEVEL", "0", 0);
        m.sound.open();
    }
    m.applySound();
    return true;
}

void DesktopHost::injectTouches(const std::vector<Touch>& touches) {
    impl_->runner.queue(touches);
}

bool DesktopHost::runFrame() {
    Impl& m = *impl_;
    if (m.closed || !m.window) return false;
    // The game steps exactly 1/30 s of its time, as headless and the browser
    // do; real time only decides when the step runs (and whether it is drawn).
    const bool draw = m.pace();
    if (!m.pumpEvents()) {
        m.closed = true;
        if (m.windowGone) m.system.log("desktop: the window was destroyed from outside");
        m.runner.events.raiseQuitting();
        return false;
    }
    m.runner.step();

    if (draw) {
        int dw, dh;
        m.drawableSize(dw, dh);
        m.renderer.render(draw_, dw, dh, m.presentation(), draw_.logicalWidth(), draw_.logicalHeight());
        SDL_GL_SwapWindow(m.window);
    }
    return true;
}

bool DesktopHost::readPixels(int& w, int& h, std::vector<uint8_t>& rgba) {
    Impl& m = *impl_;
    // A window destroyed from outside can no longer be drawn into, though the pointer is still
    // set.
    if (!m.window || m.windowGone) return false;
    m.drawableSize(w, h);
    // The back buffer's contents are undefined after a swap: draw the frame again.
    m.renderer.render(draw_, w, h, m.presentation(), draw_.logicalWidth(), draw_.logicalHeight());
    return m.renderer.readPixels(w, h, rgba);
}

bool DesktopHost::screenshot(const std::string& pngPath) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!readPixels(w, h, px)) return false;
    return writePng(pngPath, w, h, px);
}

uint64_t DesktopHost::frame() const { return impl_->runner.frame(); }
HouseVideo& DesktopHost::houseVideo() { return *impl_->video; }
int DesktopHost::drawCalls() const { return impl_->renderer.drawCalls(); }

size_t DesktopHost::uploadBytes() const { return impl_->renderer.uploadBytes(); }
std::string DesktopHost::glVersion() const { return impl_->renderer.glVersion(); }

std::vector<std::string> DesktopHost::logLines() const {
    return {impl_->system.recent.begin(), impl_->system.recent.end()};
}

void DesktopHost::toggleFullscreen() { impl_->setFullscreen(!impl_->fullscreenOn); }
bool DesktopHost::fullscreen() const { return impl_->fullscreenOn; }

// In screen coordinates, unlike drawableSize(), which gives pixels. Before open() it is the size
// from the options.
void DesktopHost::windowSize(int& w, int& h) const {
    w = impl_->opt.width;
    h = impl_->opt.height;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
}

void DesktopHost::drawableSize(int& w, int& h) const { impl_->drawableSize(w, h); }

void DesktopHost::displaySize(int& w, int& h) const {
    // 0 by 0 tells the caller that no display could be asked, as before open().
    w = h = 0;
    SDL_Rect b;
    int display = impl_->window ? std::max(SDL_GetWindowDisplayIndex(impl_->window), 0) : 0;
    if (impl_->sdlVideo && SDL_GetDisplayBounds(display, &b) == 0) {
        w = b.w;
        h = b.h;
    }
}

void DesktopHost::setWindowSize(int w, int h) {
    if (impl_->window) SDL_SetWindowSize(impl_->window, w, h);
}
Presentation DesktopHost::presentation() const { return impl_->presentation(); }
bool DesktopHost::drewOffscreen() const { return impl_->renderer.drewOffscreen(); }
bool DesktopHost::soundOff() const { return impl_->soundOff; }

void DesktopHost::simulateKey(const std::string& name) {
    if (!impl_->window) return;
    // An unknown name gives SDLK_UNKNOWN, which pumpEvents() does nothing with.
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    // The events are only queued, so the key takes effect in the next runFrame(). No modifier is
    // set, so the key passes the modifier test there.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(impl_->window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
}

uint64_t DesktopHost::x11Window() const {
#ifdef JOVARIN_HAS_X11
    // Stays 0 when SDL runs on a driver other than X11.
    return impl_->xwindow;
#else
    return 0;
#endif
}

// The position is in window points, and pumpEvents() treats the event like a real click: a press
// on the bars is ignored here too.
void DesktopHost::simulateMouse(bool down, float windowX, float windowY) {
    if (!impl_->window) return;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(impl_->window);
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // SDL's mouse events hold whole numbers, so 10.6 is sent as 11.
    e.button.x = static_cast<Sint32>(std::lround(windowX));
    e.button.y = static_cast<Sint32>(std::lround(windowY));
    SDL_PushEvent(&e);
}

// Takes the same path as the close button: the next runFrame() calls quit() and returns false.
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
    // "zh_TW.UTF-8" loses its codeset, then splits into "zh" and "TW" and gives traditional
    // Chinese. "zh" alone gives the general Chinese, and "pt_BR" gives Other.
    std::string lang = base.substr(0, base.find_first_of("_-"));
    // Without a separator lang is the whole of base, and taking a substring one past its end would
    // throw.
    std::string region = lang.size() < base.size() ? base.substr(lang.size() + 1) : std::string();
    // tolower() is undefined for negative values, and a plain char may be signed, hence the cast.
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
    // The order in which POSIX ranks these variables. An empty one counts as unset, and the first
    // with a value decides alone: LC_ALL=C with LANG=de_DE gives English.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return languageFromLocale(v);
    }
    return Language::English;
}

std::string DesktopHost::defaultDataDir(bool* fromAccount) {
    if (fromAccount) *fromAccount = false;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/jovarin";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/jovarin";
    // Never the current folder: the account's own home, when it has one.
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    std::error_code ec;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir ||
        pw.pw_dir[0] != '/' || !std::filesystem::is_directory(pw.pw_dir, ec))
        return "";
    if (fromAccount) *fromAccount = true;
    return std::string(pw.pw_dir) + "/.local/share/jovarin";
}

}  // namespace host
