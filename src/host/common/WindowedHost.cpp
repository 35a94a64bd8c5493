/*
 * Joins the frame runner, canvas screen, pointer and house video into what a windowed backend
 * needs, asking that backend's overrides for the current sizes on each call. wire comes before
 * presentation can use the draw world, and dropVideo before that world is destroyed.
 */
#include "host/common/WindowedHost.h"

namespace host {

WindowedHost::WindowedHost(uint64_t seed, int screenW, int screenH)
    : runner(seed),
      // The game's screen is the canvas: portrait, whatever the window's shape.
      screen([this] { return liveCanvas(); }, screenW, screenH),
      pointer([this] { return pointerView(); }) {
    runner.setPointer(&pointer.tracker());
}

Presentation WindowedHost::presentation() const {
    int dw, dh;
    drawableSize(dw, dh);
    return screen.presentation(dw, dh, draw, scaleMode(), maxTextureSize());
}

PointerInput::View WindowedHost::pointerView() const {
    int dw, dh;
    drawableSize(dw, dh);
    return {presentation(),
            dh,
            screen.width(),
            screen.height(),
            draw ? draw->logicalWidth() : 0.0f,
            draw ? draw->logicalHeight() : 0.0f};
}

void WindowedHost::wire(Host& host, DrawWorld& world, const Services& s) {
    draw = &world;
    video = std::make_unique<HouseVideo>(world, screen, s.system, s.ads);
    runner.wire(host);
    host.screen = &screen;
    host.draw = &world;
    host.assets = s.assets;
    host.store = s.store;
    host.sound = s.sound;
    host.ads = video.get();
    host.achievements = s.achievements;
    host.system = s.system;
}

void WindowedHost::dropVideo(Host& host) {
    // host.ads is cleared only while it still names this video, so a service put there since is
    // kept, and before the reset, so it is not left pointing at a destroyed object.
    if (host.ads == video.get()) host.set(&Host::ads, nullptr);
    video.reset();
}

}  // namespace host
