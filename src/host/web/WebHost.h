// The browser platform: a WebGL 1 canvas sized in device pixels, the page's
// animation frames driving the fixed 30 fps step, touches and the mouse as
// fingers, OpenAL over Web Audio for the cue sheet, SQLite over a folder that
// IndexedDB keeps. The page hidden, blurred or left is the focus-lost path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/DrawWorld.h"
#include "host/Host.h"
#include "host/common/HostOwner.h"
#include "host/common/AdsMode.h"

namespace host {

class CustomMapAssets;

// What the page asks the game before it starts it, through the
// jovarin_page_* exports; the app fills these in at start-up.
struct PageChecks {
    // Whether the flag (with its value; null for a switch) would be refused.
    std::function<bool(const std::string& flag, const char* value)> argRefused;
    // A replay link's fragment: 0 when it plays here, 1 when another version
    // of the game made it, 2 when it is damaged.
    std::function<int(const std::string& fragment)> linkRefused;
    // A map file (at path) as JSON: why it is refused ("" when it is not)
    // and the checker's warnings, its files looked for beside it and in mapsFolder.
    std::function<std::string(const std::string& name, const std::string& path, const std::string& mapsFolder)>
        checkMap;
    // The player's map the game took last, if any.
    std::function<std::string()> mapInUse;
};
PageChecks& pageChecks();

class WebHost : public HostOwner {
public:
    struct Options {
        std::string assetRoot = "/assets";
        std::string dataDir = "/save";  // mounted on IndexedDB by the page
        uint64_t seed = 1;
        bool verbose = false;
        Language language = Language::English;
        AdsMode ads = AdsMode::House;
        std::string canvas = "#canvas";
        int screenW = 0, screenH = 0;  // the game's screen in pixels (0: the canvas's); a replay's
        // Watching, not playing (the bot, a replay): the store lives in
        // memory and the player's own records in IndexedDB stay as they are.
        bool sandbox = false;
    };

    explicit WebHost(const Options& opt);
    ~WebHost();

    // Makes the WebGL context and the store, opens the sound, and listens to
    // the page's touch, mouse, focus and visibility events. False with a
    // message when the browser gives no WebGL.
    bool open(std::string& error);

    // Hands control to the page's animation frames; returns at once. Each
    // animation frame runs the 1/30 s steps that are due (a few at most),
    // then draws. before(f) runs ahead of step f, after(f) behind it.
    using StepHook = std::function<void(uint64_t frame)>;
    void run(StepHook before, StepHook after, uint64_t maxFrames = 0);

    // Touches (canvas pixels from the bottom-left) added to the next step's.
    void injectTouches(const std::vector<Touch>& touches);
    uint64_t frame() const;
    DrawWorld& draw() { return draw_; }
    // Copies the save folder to IndexedDB now (it also happens after every
    // save and when the page is hidden).
    void flushSaves();
    // The touches of the last steps that had any, as JSON: frame, finger,
    // phase, x, y (canvas pixels from the bottom-left).
    std::string recentTouchesJson() const;
    // What window.jovarin.state() returns, as JSON (the app's state dump).
    void setStateSource(std::function<std::string()> source);
    std::string stateJson() const;
    // What window.jovarin.replayLink() returns: the fragment of the run's link.
    void setLinkSource(std::function<std::string()> source);
    std::string linkFragment() const;
    // The player's maps folder the page drops maps into, for the page's list
    // of them (window.jovarin.maps()).
    void setCustomMaps(const CustomMapAssets* maps);
    // The checker's warnings for a map of that folder, by name (the app's).
    void setMapWarnings(std::function<std::vector<std::string>(const std::string& name)> warnings);
    // Each map file of that folder as JSON: name, whether it replaces one of
    // the game's maps, why it does not read (empty when it does) and the
    // checker's warnings.
    std::string customMapsJson() const;
    // The images the active draw objects use, with their quad counts, as JSON
    // (window.jovarin.drawn()).
    std::string drawnImagesJson() const;
    // The page is being left: the focus-lost path, then the flush.
    void leavePage();
    // The host run() started, if any.
    static WebHost* current();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    DrawWorld draw_;
};

}  // namespace host
