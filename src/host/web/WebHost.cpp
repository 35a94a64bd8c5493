#include "host/web/WebHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>

#include "host/MemoryStore.h"
#include "host/Pcg32.h"
#include "host/common/CanvasFit.h"
#include "host/common/FileAssets.h"
#include "host/common/HouseVideo.h"
#include "host/common/PixelFont.h"
#include "host/common/SqliteStore.h"
#include "host/common/WindowedHost.h"
#include "host/common/gl/GlRenderer.h"
#include "host/common/openal/OpenAlSound.h"
#include "host/web/FlushingStore.h"
#include "host/web/OggAudio.h"

// The page's side (index.html): copying the save folder to IndexedDB, and
// whether the page is hidden.
EM_JS(void, jovarin_page_flush, (), {
    if (Module.jovarinFlush) Module.jovarinFlush();
});
EM_JS(int, jovarin_page_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(double, jovarin_wall_ms, (), { return Date.now(); });
// The game failed in a frame (out of memory, mostly): the page says so and
// offers a fresh start instead of a frozen canvas.
EM_JS(void, jovarin_page_failed, (const char* what), {
    if (Module.jovarinFailed) Module.jovarinFailed(UTF8ToString(what));
});

namespace host {

namespace {

constexpr double kStep = kStepSeconds;

class WebSystem : public System {
public:
    Language language() const override { return lang; }
    double realTimeSeconds() const override { return jovarin_wall_ms() / 1000.0; }
    void vibrate() override {
        EM_ASM({
            if (navigator.vibrate) navigator.vibrate(150);
        });
    }
    // The page's console shows the log with ?verbose=1; nothing else reads it.
    void log(const std::string& line) override {
        if (verbose) std::printf("%s\n", line.c_str());
    }
    Language lang = Language::English;
    bool verbose = false;
};

// A tablet held upright is used whole (the game lays itself out for two
// players on it); every other shape gets the portrait canvas a desktop
// window would.
constexpr double kTabletAspect = 0.725;

CanvasSize pageCanvas(int drawableW, int drawableH) {
    if (drawableW > 0 && drawableW <= drawableH && double(drawableW) / double(drawableH) > kTabletAspect)
        return {drawableW, drawableH};
    // Multiples of 16 of the canvas's own shape, as a desktop window reports.
    return roundedCanvas(startCanvas(drawableW, drawableH));
}

}  // namespace

struct WebHost::Impl : WindowedHost {
    explicit Impl(const Options& o)
        : WindowedHost(o.seed, o.screenW, o.screenH),
          opt(o),
          assets(o.assetRoot, &system),
          sound(o.assetRoot, &system) {}

    Options opt;
    WebSystem system;
    FileAssets assets;
    MemoryStore memoryStore;  // until open() has the real one
    std::unique_ptr<FlushingStore> store;
    OpenAlSound sound;

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool contextLost = false;
    GlRenderer renderer;
    bool hidden = false, blurred = false, focused = true;
    bool muted = false, mutedForVideo = false;
    int drawW = 0, drawH = 0;  // the canvas's pixels, set from its CSS size

    // The touches of the last steps that had any, for window.jovarin.touches():
    // 300 steps, ten seconds of a held finger, so a gesture's first touches are
    // still there when a slow page is asked about it at the end.
    static constexpr size_t kRecentTouchSteps = 300;
    std::deque<std::pair<uint64_t, std::vector<Touch>>> recentTouches;
    std::function<std::string()> stateSource, linkSource;
    const CustomMapAssets* customMaps = nullptr;
    std::function<std::vector<std::string>(const std::string&)> mapWarnings;
    StepHook before, after;
    uint64_t maxFrames = 0;
    double lastMs = -1, owedMs = 0;

    void drawableSize(int& w, int& h) const override {
        w = drawW;
        h = drawH;
    }
    // The game's screen is the canvas: portrait, whatever the page's shape;
    // an upright tablet's whole. A replay's is the one it was played on.
    CanvasSize liveCanvas() const override { return pageCanvas(drawW, drawH); }
    ScaleMode scaleMode() const override { return ScaleMode::Sharp; }
    int maxTextureSize() const override { return renderer.maxTextureSize(); }

    // The canvas element's pixels follow its CSS size times the device pixel ratio.
    void fitCanvas() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(opt.canvas.c_str(), &cssW, &cssH);
        double dpr = emscripten_get_device_pixel_ratio();
        // A CSS width of 360.4 at a ratio of 2 is 720.8 and rounds to 721. The floor of 1 keeps a
        // collapsed element from giving an empty canvas.
        int w = std::max(1, int(std::lround(cssW * dpr))), h = std::max(1, int(std::lround(cssH * dpr)));
        int curW = 0, curH = 0;
        emscripten_get_canvas_element_size(opt.canvas.c_str(), &curW, &curH);
        // Setting a canvas's size clears it even when the size is the same, so it is done only on
        // a change.
        if (w != curW || h != curH) emscripten_set_canvas_element_size(opt.canvas.c_str(), w, h);
        drawW = w;
        drawH = h;
    }

    // A point in CSS pixels from the canvas element's top-left in the
    // canvas element's pixels.
    void toDrawable(double cssX, double cssY, float& px, float& py) const {
        double cssW = 1, cssH = 1;
        emscripten_get_element_css_size(opt.canvas.c_str(), &cssW, &cssH);
        px = float(cssX * drawW / std::max(cssW, 1.0));
        py = float(cssY * drawH / std::max(cssH, 1.0));
    }

    void updateFocus() {
        // A page that is blurred but still shown keeps running its frames, as
        // a desktop window does, so the game pauses at once; a hidden one runs none.
        runner.events.background = !hidden;
        bool f = !hidden && !blurred;
        if (f == focused) return;
        focused = f;
        if (!f) pointer.cancelAll();
        runner.events.raiseFocus(f);
        updateMute();
        // The game saved on the way out: hand it to storage before the page can go.
        if (!f) flush();
    }

    void updateMute() {
        // Losing focus is not enough to mute: a page that is blurred but still visible keeps its
        // sound.
        bool m = hidden || mutedForVideo;
        if (m != muted) {
            muted = m;
            sound.setMuted(m);
        }
    }

    void flush() {
        // store is empty until open() has run. The flag is cleared here so the next step does not
        // copy the same writes again.
        if (store) store->dirty = false;
        jovarin_page_flush();
    }

    void step() {
        if (before) before(runner.frame());
        uint64_t f = runner.step();
        if (after) after(f);
        if (store && store->dirty) flush();
    }

    void render(DrawWorld& draw) {
        if (!context || contextLost) return;
        // Measured before each draw, so a resized or rotated page is followed without a resize
        // callback; presentation() below depends on the fresh drawW and drawH.
        fitCanvas();
        emscripten_webgl_make_context_current(context);
        renderer.render(draw, drawW, drawH, presentation(), draw.logicalWidth(), draw.logicalHeight());
    }
};

namespace {

// The host whose run() was called last. Plain exported functions have no other way to find it.
WebHost* g_host = nullptr;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& m = *static_cast<WebHost::Impl*>(data);
    const double now = m.system.realTimeSeconds();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        float px, py;
        m.toDrawable(double(t.targetX), double(t.targetY), px, py);
        const PointerInput::FingerKey key{0, t.identifier};
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                m.pointer.fingerDown(key, px, py, now);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                m.pointer.fingerMove(key, px, py);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                m.pointer.fingerUp(key, px, py);
                break;
            default:
                m.pointer.fingerUp(key, px, py, true);
                break;
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse copies
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& m = *static_cast<WebHost::Impl*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE && type != EMSCRIPTEN_EVENT_MOUSELEAVE)
        return EM_FALSE;
    float px, py;
    m.toDrawable(double(e->targetX), double(e->targetY), px, py);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            m.pointer.mouseDown(px, py, m.system.realTimeSeconds());
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            m.pointer.mouseMove(px, py);
            break;
        default:  // up, or a press leaving the canvas: it ends where it left
            m.pointer.mouseUp(px, py);
            break;
    }
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    auto& m = *static_cast<WebHost::Impl*>(data);
    m.hidden = e->hidden;
    m.updateFocus();
    return EM_FALSE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* data) {
    auto& m = *static_cast<WebHost::Impl*>(data);
    // Serves both window events: blur sets the flag and focus clears it. updateFocus() then weighs
    // it together with hidden.
    m.blurred = type == EMSCRIPTEN_EVENT_BLUR;
    m.updateFocus();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void* data) {
    static_cast<WebHost::Impl*>(data)->contextLost = true;
    return EM_TRUE;  // asks the browser to give the context back
}

EM_BOOL onContextRestored(int, const void*, void* data) {
    auto& m = *static_cast<WebHost::Impl*>(data);
    emscripten_webgl_make_context_current(m.context);
    // Every GL object died with the old context: start the renderer afresh,
    // its textures come back from the images the assets still hold.
    m.renderer.shutdown();
    std::string error;
    // On failure contextLost stays true, so render() keeps returning early while the game's steps
    // go on.
    if (!m.renderer.init(emscripten_webgl_get_proc_address, true, &m.system, error)) {
        m.system.log("web: the restored WebGL context failed: " + error);
        return EM_TRUE;
    }
    m.contextLost = false;
    m.system.log("web: WebGL context restored");
    return EM_TRUE;
}

void animationFrame(void* data) {
    auto& m = *static_cast<WebHost::Impl*>(data);
    double now = emscripten_get_now();
    bool hidden = jovarin_page_hidden() != 0;
    if (hidden || m.lastMs < 0) {
        m.lastMs = now;
        m.owedMs = hidden ? 0 : kStep * 1000;
        if (hidden) return;  // a hidden page runs no frames
    } else {
        // A stall (a background tab, a debugger) is not made up for.
        m.owedMs += std::min(now - m.lastMs, 250.0);
        m.lastMs = now;
    }
    int steps = 0;
    try {
        while (m.owedMs >= kStep * 1000 - 0.5 && steps < 4) {
            if (m.maxFrames && m.runner.frame() >= m.maxFrames) {
                m.owedMs = 0;
                break;
            }
            m.step();
            m.owedMs -= kStep * 1000;
            ++steps;
        }
        if (steps == 4) m.owedMs = 0;
        if (m.draw) m.render(*m.draw);
    } catch (const std::exception& e) {
        // The frame stopped half way: nothing after it can be trusted, so the
        // game stops here and the page takes over.
        emscripten_cancel_main_loop();
        g_host = nullptr;
        std::fprintf(stderr, "jovarin: the game stopped: %s\n", e.what());
        jovarin_page_failed(e.what());
    }
}

}  // namespace

WebHost::WebHost(const Options& opt) : impl_(std::make_unique<Impl>(opt)) {
    Impl& m = *impl_;
    m.system.verbose = opt.verbose;
    m.system.lang = opt.language;
    m.runner.events.background = true;  // shown until the page says otherwise
    // The game's sounds wait while the video plays its own jingle over them.
    m.runner.onOverlay = [&m](bool showing) {
        m.mutedForVideo = showing;
        m.updateMute();
    };
    m.runner.onTouches = [&m](uint64_t f, const std::vector<Touch>& touches) {
        m.recentTouches.push_back({f, touches});
        if (m.recentTouches.size() > Impl::kRecentTouchSteps) m.recentTouches.pop_front();
    };
    // No achievements service in the page: install's stand-in is never signed
    // in, so the game keeps its reports pending.
    m.wire(host_, draw_, {&m.assets, &m.memoryStore, &m.sound, nullptr, &m.system, opt.ads});
}

WebHost::~WebHost() {
    uninstall();
    if (g_host == this) g_host = nullptr;
    impl_->dropVideo(host_);
    if (impl_->context) {
        emscripten_webgl_make_context_current(impl_->context);
        impl_->renderer.shutdown();
        emscripten_webgl_destroy_context(impl_->context);
    }
}

bool WebHost::open(std::string& error) {
    Impl& m = *impl_;
    const char* canvas = m.opt.canvas.c_str();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_TRUE;  // so a screenshot reads what the player sees
    m.fitCanvas();
    m.context = emscripten_webgl_create_context(canvas, &attrs);
    if (m.context <= 0) {
        error = "this browser gives no WebGL context";
        m.context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(m.context);
    if (!m.renderer.init(emscripten_webgl_get_proc_address, true, &m.system, error)) return false;
    m.system.log("web: GL " + m.renderer.glVersion());

    emscripten_set_touchstart_callback(canvas, &m, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, &m, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, &m, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, &m, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(canvas, &m, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(canvas, &m, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(canvas, &m, EM_FALSE, onMouse);
    emscripten_set_mouseleave_callback(canvas, &m, EM_FALSE, onMouse);
    emscripten_set_visibilitychange_callback(&m, EM_FALSE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_FALSE, onFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_FALSE, onFocus);
    emscripten_set_webglcontextlost_callback(canvas, &m, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, &m, EM_FALSE, onContextRestored);
    m.hidden = jovarin_page_hidden() != 0;

    // The page decodes nothing: the build ships Vorbis, the player wants PCM.
    int decoded = decodeOggFolder(m.opt.assetRoot + "/audio", &m.system);
    if (decoded > 0) m.system.log("web: decoded " + std::to_string(decoded) + " Vorbis files");
    PixelFont::shared(&m.system);
    if (!m.opt.sandbox) {
        m.store = std::make_unique<FlushingStore>(std::make_unique<SqliteStore>(m.opt.dataDir, &m.system));
        host_.store = m.store.get();
    }
    m.sound.open();
    return true;
}

// Returns at once: a rate of 0 ties the loop to the browser's animation frames, and the last
// argument asks Emscripten not to simulate an endless loop. The host must therefore stay alive
// after the call. Hooks and limit are stored first because the loop reads them.
void WebHost::run(StepHook before, StepHook after, uint64_t maxFrames) {
    Impl& m = *impl_;
    m.before = std::move(before);
    m.after = std::move(after);
    m.maxFrames = maxFrames;
    g_host = this;
    emscripten_set_main_loop_arg(animationFrame, &m, 0, EM_FALSE);
}

void WebHost::injectTouches(const std::vector<Touch>& touches) { impl_->runner.queue(touches); }

uint64_t WebHost::frame() const { return impl_->runner.frame(); }

void WebHost::flushSaves() { impl_->flush(); }

WebHost* WebHost::current() { return g_host; }

std::string WebHost::recentTouchesJson() const {
    // Indexed by the numeric value of the phase, so the order must match the enum's.
    static const char* phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::string out = "[";
    char buf[160];
    for (const auto& [f, list] : impl_->recentTouches) {
        for (const Touch& t : list) {
            std::snprintf(buf, sizeof buf,
                          "%s{\"frame\":%llu,\"finger\":%d,\"phase\":\"%s\",\"x\":%.1f,\"y\":%.1f}",
                          out.size() > 1 ? "," : "", static_cast<unsigned long long>(f), t.fingerId,
                          phases[static_cast<int>(t.phase)], double(t.x), double(t.y));
            out += buf;
        }
    }
    return out + "]";
}

std::string WebHost::stateJson() const { return impl_->stateSource ? impl_->stateSource() : "null"; }

void WebHost::setLinkSource(std::function<std::string()> source) { impl_->linkSource = std::move(source); }

std::string WebHost::linkFragment() const { return impl_->linkSource ? impl_->linkSource() : ""; }

void WebHost::setStateSource(std::function<std::string()> source) { impl_->stateSource = std::move(source); }

namespace {

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    // Read as unsigned, because the bytes of UTF-8 beyond ASCII could be negative as plain char
    // and would pass the test for control characters. As it is they are copied unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

}  // namespace

// The pointer is kept and not owned, so the object must live as long as the host may be asked for
// its maps. Null gives an empty list.
void WebHost::setCustomMaps(const CustomMapAssets* maps) { impl_->customMaps = maps; }

void WebHost::setMapWarnings(std::function<std::vector<std::string>(const std::string&)> warnings) {
    impl_->mapWarnings = std::move(warnings);
}

std::string WebHost::customMapsJson() const {
    std::string out = "[";
    if (impl_->customMaps) {
        for (const auto& e : impl_->customMaps->survey()) {
            if (out.size() > 1) out += ',';
            out += "{\"name\":";
            appendJsonString(out, e.name);
            out += e.replaces ? ",\"replaces\":true,\"refusal\":" : ",\"replaces\":false,\"refusal\":";
            appendJsonString(out, e.refusal);
            out += ",\"warnings\":[";
            if (e.refusal.empty() && impl_->mapWarnings) {
                bool first = true;
                for (const auto& w : impl_->mapWarnings(e.name)) {
                    if (!first) out += ',';
                    first = false;
                    appendJsonString(out, w);
                }
            }
            out += "]}";
        }
    }
    return out + "]";
}

std::string WebHost::drawnImagesJson() const {
    std::map<std::string, size_t> quads;
    for (const auto& o : draw_.all())
        if (o->active && o->material.texture)
            quads[o->material.texture->name()] += (o->mesh.positions.size() + o->mesh.quads.size()) / 4;
    std::string out = "{";
    for (const auto& [name, n] : quads) {
        if (out.size() > 1) out += ',';
        appendJsonString(out, name);
        out += ':' + std::to_string(n);
    }
    return out + "}";
}

PageChecks& pageChecks() {
    static PageChecks checks;
    return checks;
}

void WebHost::leavePage() {
    // Treated like a hidden page. If focus was already lost, updateFocus() finds no change, so a
    // second leaving event neither notifies the game nor copies the save again.
    impl_->hidden = true;
    impl_->updateFocus();
}

}  // namespace host

// The page is going away (pagehide or beforeunload): the focus-lost path,
// as for a hidden page, whose save then goes to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void jovarin_page_leaving() {
    if (host::WebHost::current()) host::WebHost::current()->leavePage();
}

// window.jovarin.state() and window.jovarin.touches() read these.
extern "C" EMSCRIPTEN_KEEPALIVE const char* jovarin_state_json() {
    host::WebHost* w = host::WebHost::current();
    // Static so that the characters outlive the return. The page must copy them before it calls
    // this function again, which overwrites them.
    static std::string json;
    json = w ? w->stateJson() : "null";
    return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* jovarin_touches_json() {
    host::WebHost* w = host::WebHost::current();
    static std::string json;
    // The fallback has the same JSON shape as a real answer, so the page can parse it before the
    // host runs.
    json = w ? w->recentTouchesJson() : "[]";
    return json.c_str();
}

// window.jovarin.maps() and window.jovarin.drawn() read these.
extern "C" EMSCRIPTEN_KEEPALIVE const char* jovarin_custom_maps_json() {
    host::WebHost* w = host::WebHost::current();
    static std::string json;
    json = w ? w->customMapsJson() : "[]";
    return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* jovarin_drawn_json() {
    host::WebHost* w = host::WebHost::current();
    static std::string json;
    // An object and not an array, because the real answer maps texture names to quad counts.
    json = w ? w->drawnImagesJson() : "{}";
    return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* jovarin_replay_link() {
    host::WebHost* w = host::WebHost::current();
    static std::string link;
    // Empty both when no host is running and when no link source was set, so the page need not
    // tell the two apart.
    link = w ? w->linkFragment() : "";
    return link.c_str();
}

// The page's checks before it starts the game (see PageChecks).
extern "C" EMSCRIPTEN_KEEPALIVE int jovarin_page_arg_refused(const char* flag, const char* value) {
    const auto& c = host::pageChecks();
    return c.argRefused && c.argRefused(flag ? flag : "", value) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int jovarin_page_link_refused(const char* fragment) {
    const auto& c = host::pageChecks();
    return c.linkRefused ? c.linkRefused(fragment ? fragment : "") : 2;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* jovarin_page_check_map(const char* name, const char* path,
                                                                   const char* mapsFolder) {
    const auto& c = host::pageChecks();
    static std::string json;
    json = c.checkMap ? c.checkMap(name ? name : "", path ? path : "", mapsFolder ? mapsFolder : "")
                      : "{\"refusal\":\"\",\"warnings\":[]}";
    return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* jovarin_page_map_in_use() {
    const auto& c = host::pageChecks();
    static std::string name;
    name = c.mapInUse ? c.mapInUse() : "";
    return name.c_str();
}

// Whether the game is running (its frames are the page's animation frames).
extern "C" EMSCRIPTEN_KEEPALIVE int jovarin_page_running() { return host::WebHost::current() ? 1 : 0; }
