// The desktop platform: an SDL2 window with an OpenGL context, the mouse and
// touch screens as fingers, OpenAL Soft for the cue sheet, SQLite for saves.
// The game's portrait canvas sits centred in any window shape with black bars
// around it; F11 toggles full screen, M all sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/DrawWorld.h"
#include "host/Host.h"
#include "host/common/AdsMode.h"
#include "host/common/CanvasFit.h"
#include "host/common/HostOwner.h"
#include "host/common/HouseVideo.h"

namespace host {

class HouseVideo;

class DesktopHost : public HostOwner {
public:
    struct Options {
        int width = 540, height = 960;  // window, in screen coordinates
        bool fullscreen = false;
        std::string assetRoot;
        uint64_t seed = 1;
        std::string dataDir;                    // empty: $XDG_DATA_HOME/jovarin or ~/.local/share/jovarin
        bool verbose = false;                   // the debug log goes to stderr
        Language language = Language::Unknown;  // Unknown: from LC_ALL / LC_MESSAGES / LANG
        bool audio = true;                      // false: no audio device is opened (tests)
        AdsMode ads = AdsMode::House;           // the rewarded-video service
        ScaleMode scale = ScaleMode::Sharp;     // how the logical screen fills the canvas
        int screenW = 0, screenH = 0;           // the game's screen in pixels (0: the canvas's)
        // The window's icon: a rectangle of an image asset, scaled up by a
        // whole multiple (no image: the desktop's default icon).
        struct Icon {
            std::string image;
            int x = 0, y = 0, w = 0, h = 0;
        } icon;
        // The continue video's lettering: the game's logo and font in this
        // image asset (no image: the host's text font).
        std::string videoArtImage;
        HouseVideo::Art videoArt;
    };

    // The saved-data key of the M key's setting (1: all sound off).
    static constexpr const char* kMutedKey = "desktopSoundOff";
    // The cue the continue video plays over the waiting game.
    static constexpr const char* kVideoJingle = "jingle_video";

    explicit DesktopHost(const Options& opt);
    ~DesktopHost();

    // Opens the window, the GL context, the audio device and the store. False
    // with a message when no display can be opened.
    bool open(std::string& error);

    // One frame: the window's events become the frame's touches and the
    // handlers' calls, every per-frame step runs, the draw world is drawn and
    // shown, then the frame waits out the rest of its time. False once the
    // window was closed (after the quitting handler ran).
    bool runFrame();
    // Writes what the window shows now as a PNG.
    bool screenshot(const std::string& pngPath);
    // What the window shows now: RGBA8, rows top to bottom.
    bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba);

    DrawWorld& draw() { return draw_; }
    // The rewarded-video service installed as host().ads.
    HouseVideo& houseVideo();
    uint64_t frame() const;
    // Draw calls of the last frame drawn, and the vertex bytes it streamed.
    int drawCalls() const;
    size_t uploadBytes() const;
    std::string glVersion() const;
    // The most recent lines of the debug log.
    std::vector<std::string> logLines() const;
    void toggleFullscreen();
    bool fullscreen() const;
    // The window's size in screen coordinates, and its drawable's in pixels.
    void windowSize(int& w, int& h) const;
    void drawableSize(int& w, int& h) const;
    // The bounds of the display the window is on.
    void displaySize(int& w, int& h) const;
    // Asks for a new window size, as a drag of its border would.
    void setWindowSize(int w, int h);
    // Where the canvas is shown in the drawable now and the whole multiple the
    // logical screen is drawn at.
    Presentation presentation() const;
    // Whether the last frame went through the off-screen picture.
    bool drewOffscreen() const;
    // All sound off (the M key), as saved.
    bool soundOff() const;
    // Queues a press and release of a key by its SDL name ("M", "F11").
    void simulateKey(const std::string& name);
    // The X11 window id (0 on another video driver), for tests that act on
    // the window from outside.
    uint64_t x11Window() const;
    // Queues a left-button press or release at a window point (y down), taken
    // through the same path as the real mouse's.
    void simulateMouse(bool down, float windowX, float windowY);
    // Touches (canvas pixels from the bottom-left) added to the next frame's
    // own, for a script or the bot driving a windowed run.
    void injectTouches(const std::vector<Touch>& touches);
    // Queues the window-closed event: the next frame raises quitting and ends.
    void requestQuit();

    static Language languageFromLocale(const std::string& locale);
    // The language of the first set variable of LC_ALL, LC_MESSAGES, LANG.
    static Language languageFromEnvironment();
    // $XDG_DATA_HOME/jovarin, else $HOME/.local/share/jovarin (each only when
    // absolute), else the same under the account's home folder from the
    // password database (fromAccount then says so); empty when there is none.
    static std::string defaultDataDir(bool* fromAccount = nullptr);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    DrawWorld draw_;
};

}  // namespace host
