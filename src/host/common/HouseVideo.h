// The desktop's rewarded-video service: our own fifteen-second "house" video,
// drawn as draw objects above everything the game draws, with a countdown and
// a skip button that appears after five seconds. While it shows, the pointer
// belongs to it: the game's frames go on underneath but see no touches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/DrawWorld.h"
#include "host/Host.h"
#include "host/common/AdsMode.h"
#include "host/common/FrameRunner.h"

namespace host {

class HouseVideo : public RewardedVideo, public Overlay {
public:
    // The video's time is counted in frames, as the game's is.
    static constexpr int kFramesPerSecond = 30;
    static constexpr int kLengthFrames = 15 * kFramesPerSecond;
    static constexpr int kSkipAfterFrames = 5 * kFramesPerSecond;
    // Above every queue the game uses.
    static constexpr int kRenderQueue = 7000;
    // Frames from a load to its answer.
    static constexpr int kLoadFrames = 2;

    // Touches come in canvas pixels of screen; the video is laid out in the
    // world's logical units.
    HouseVideo(DrawWorld& world, const Screen& screen, System* log, AdsMode mode = AdsMode::House);
    ~HouseVideo() override;
    HouseVideo(const HouseVideo&) = delete;
    HouseVideo& operator=(const HouseVideo&) = delete;

    void setMode(AdsMode m) { mode_ = m; }
    AdsMode mode() const { return mode_; }

    void initialize(const std::string& gameId, bool testMode,
                    std::function<void(bool ok, const std::string& error)> done) override;
    void load(const std::string& placement,
              std::function<void(bool ok, const std::string& error)> done) override;
    void show(const std::string& placement, std::function<void(AdResult)> done) override;
    bool isSupported() const override { return mode_ != AdsMode::Off; }

    // Once a frame, before the game's steps see the frame's touches: gives the
    // answers that are due, plays the video and takes out of touches every
    // touch of a finger the video holds. A finger the game held when the video
    // began is cancelled for the game and is the video's until it lifts.
    void frame(std::vector<Touch>& touches) override;

    bool loaded() const { return loaded_; }
    bool showing() const override { return playing_; }
    // Frames the video showing has played.
    int playedFrames() const { return played_; }
    bool skipVisible() const { return playing_ && played_ >= kSkipAfterFrames; }

    struct Box {
        float x = 0, y = 0, w = 0, h = 0;  // logical units, y up
        bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
        float midX() const { return x + w / 2; }
        float midY() const { return y + h / 2; }
    };
    // Where the skip button is (shown or not) in the current logical size.
    Box skipBox() const;

    // The game's own art for the video's lettering: its logo and its 8 × 8
    // font, cut from one image (rectangles in its pixels from the top-left).
    // Without it the video letters in the host's text font.
    struct Art {
        ImageRef image;
        float logoX = 0, logoY = 0, logoW = 0, logoH = 0;
        float fontX = 0, fontY = 0;  // the first glyph cell; cells run 8 a row
        std::string glyphs;          // the character of each cell, in order
        int blankCell = 0;           // drawn for characters the font has not
    };
    void setArt(Art art) { art_ = std::move(art); }
    bool hasArt() const { return art_.image != nullptr; }

    // Ends a video showing without an answer and gives its draw objects back
    // (the window is closing). Pending answers are dropped.
    void close();

private:
    // The text of o (ASCII, trailing blanks dropped) as glyph quads of the
    // art's font, centred on o's origin, `unit` logical units a font pixel.
    void glyphs(DrawObject& o, float unit) const;
    Art art_;
    enum class Owner { Game, Video };
    struct Held {
        Owner owner = Owner::Game;
        float x = 0, y = 0;
    };
    // The held fingers in id order, in one buffer that is reused: routing a
    // frame's touches allocates nothing once it has grown.
    struct HeldFingers {
        using Entry = std::pair<int, Held>;
        std::vector<Entry> v;
        std::vector<Entry>::iterator begin() { return v.begin(); }
        std::vector<Entry>::iterator end() { return v.end(); }
        std::vector<Entry>::iterator lower(int id) {
            return std::lower_bound(v.begin(), v.end(), id, [](const Entry& e, int k) { return e.first < k; });
        }
        std::vector<Entry>::iterator find(int id) {
            auto it = lower(id);
            return it != v.end() && it->first == id ? it : v.end();
        }
        Held& operator[](int id) {
            auto it = lower(id);
            if (it == v.end() || it->first != id) it = v.insert(it, Entry{id, Held{}});
            return it->second;
        }
        void erase(std::vector<Entry>::iterator it) { v.erase(it); }
    };

    void later(int frames, std::function<void()> fn);
    void begin();
    void finish(AdResult r);
    void route(std::vector<Touch>& touches);
    void videoTouch(const Touch& t);
    void drawFrame();
    float logicalW() const;
    float logicalH() const;
    void toLogical(const Touch& t, float& x, float& y) const;

    DrawWorld& world_;
    const Screen& screen_;
    System* log_;
    AdsMode mode_;
    uint64_t tick_ = 0;
    DueAnswers pending_;
    bool loaded_ = false;

    bool starting_ = false;  // asked for; begins with the next frame
    bool playing_ = false;
    int played_ = 0;
    uint32_t shows_ = 0;
    std::function<void(AdResult)> done_;
    int skipFinger_ = -1;  // the finger pressing the skip button
    bool skipTapped_ = false;
    HeldFingers held_;
    std::vector<Touch> routed_;  // the frame's touches for the game, swapped with the frame's
    std::vector<int> cancelling_;  // fingers cancelled for the game as the video begins

    DrawObject* base_ = nullptr;   // sky, stars, skyline, charge balls, progress bar
    DrawObject* glow_ = nullptr;   // lightning
    DrawObject* panel_ = nullptr;  // countdown box, prompt panel and skip button
    DrawObject* title_ = nullptr;
    DrawObject* line_ = nullptr;
    DrawObject* count_ = nullptr;
    DrawObject* skip_ = nullptr;
};

}  // namespace host
