// The autoplay bot: plays the game the way a person would, through touches
// alone. Every frame it looks at what is on screen (the shown scene's class,
// the bitmap-font texts and their places, and in a play the field's players,
// enemies and fruit) and answers with the finger's events for that frame, in
// logical units. It keeps no randomness of its own: the same run of the game
// gets the same touches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "foundation/CGGeometry.h"
#include "foundation/Ref.h"
#include "game/jvFont.h"

class FieldScene;
class jvCharaEnemy;

namespace app {

// The class name of the screen the player sees: the first child of the
// running scene, or the running scene itself while a transition runs.
std::string shownSceneName();

class Bot {
public:
    struct Settings {
        std::string mode = "story";  // "story" or "survival"
        bool acceptContinue = true;  // watch the video when the continue is offered
    };

    Bot();
    explicit Bot(Settings settings);
    ~Bot();

    // The finger's events for frame f, from what the frames before it left on screen.
    std::vector<InputEvent> eventsFor(uint64_t frame);

    // What the bot did last, for logs and tests.
    const std::string& activity() const { return activity_; }

    // How far a knock-back of the given strength carries a character with the
    // given decay (points), at the current frame time.
    static float knockBackTravel(float strength, float gensui);
    // Distance from p along the unit vector u to the first screen edge.
    static float edgeDistance(CGPoint p, CGPoint u);

private:
    struct Foe {
        jvCharaEnemy* enemy = nullptr;
        CGPoint pos, vel;
        CGSize size;
        float power = 0, gensui = 0;
        bool hittable = false;
    };

    // ---- screens ----
    void onScreen(const std::string& scene);
    void menus(const std::string& scene);
    void fieldFrame(const FieldScene* field);
    void overlay();
    void play(const FieldScene* field);

    // ---- finger ----
    void down(CGPoint p);
    void move(CGPoint p);
    void up(CGPoint p);
    void release();
    // A tap: down now, up on the next frame.
    void tap(CGPoint p);
    // Taps the text (leading and trailing blanks ignored) `wait` frames after
    // `since` and then every `every` frames; false when it is not on screen.
    bool tapText(const std::string& text, uint64_t since, int wait, int every);
    std::optional<jvFont::ScreenText> findText(const std::string& text) const;
    bool hasText(const std::string& text) const;

    // ---- play ----
    void gatherFoes(const FieldScene* field);
    // The point to walk to for the standing spot behind the foe.
    CGPoint standingSpot(const Foe& f, CGPoint player) const;
    // The aim point of a shot that slams a foe into an edge, if there is one now.
    std::optional<CGPoint> shot(const FieldScene* field) const;
    // The point to flee to when a foe is about to touch the heroine.
    std::optional<CGPoint> dodge(const FieldScene* field) const;
    float weaponStrength(const FieldScene* field) const;
    CGPoint safePoint(CGPoint p) const;
    bool onPauseButton(CGPoint p) const;

    Settings settings_;
    uint64_t frame_ = 0;
    std::vector<InputEvent> out_;
    std::vector<jvFont::ScreenText> texts_;
    std::string activity_;

    // The screen the bot acts on and since when it is shown.
    std::string scene_;
    uint64_t sceneSince_ = 0;
    uint64_t lastTap_ = 0;
    int tapsOnScreen_ = 0;

    // The finger.
    bool held_ = false;
    CGPoint fingerAt_;
    uint64_t heldSince_ = 0;
    std::optional<CGPoint> pendingUp_;

    // Play.
    std::vector<Foe> foes_;
    // Held so that its place is not taken by a new enemy while it is the target.
    Ref<jvCharaEnemy> target_;
    uint64_t targetSince_ = 0;
    uint64_t nextFieldTap_ = 0;
    std::optional<uint64_t> pausedSince_;  // an overlay shows over the field
};

}  // namespace app
