// What the desktop and browser hosts are both made of: the frame runner fed
// by the pointer, the canvas screen, the house video over the game, and the
// canvas's presentation in the drawable. A backend's own part says how big
// its drawable is and what canvas that gives.
#pragma once

#include <memory>

#include "host/DrawWorld.h"
#include "host/Host.h"
#include "host/common/AdsMode.h"
#include "host/common/CanvasScreen.h"
#include "host/common/FrameRunner.h"
#include "host/common/HouseVideo.h"
#include "host/common/PointerInput.h"

namespace host {

class WindowedHost {
public:
    WindowedHost(uint64_t seed, int screenW, int screenH);
    virtual ~WindowedHost() = default;
    WindowedHost(const WindowedHost&) = delete;
    WindowedHost& operator=(const WindowedHost&) = delete;

    // The drawable's pixels now, and the canvas the game's screen takes from them.
    virtual void drawableSize(int& w, int& h) const = 0;
    virtual CanvasSize liveCanvas() const = 0;
    // How the logical screen fills the canvas, and the largest texture side.
    virtual ScaleMode scaleMode() const = 0;
    virtual int maxTextureSize() const = 0;

    Presentation presentation() const;
    PointerInput::View pointerView() const;

    // Makes the house video over world and fills host with every piece the
    // two hosts share and the services handed in (before install).
    struct Services {
        Assets* assets;
        KeyValueStore* store;
        SoundSystem* sound;
        AchievementsService* achievements;  // null: the stand-in
        System* system;
        AdsMode ads;
    };
    void wire(Host& host, DrawWorld& world, const Services& s);
    // Gives the video's draw objects back while the draw world still exists.
    void dropVideo(Host& host);

    FrameRunner runner;
    CanvasScreen screen;
    PointerInput pointer;
    DrawWorld* draw = nullptr;
    std::unique_ptr<HouseVideo> video;
};

}  // namespace host
