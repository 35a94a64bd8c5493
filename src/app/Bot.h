// The autoplay bot: plays the game the way a person would, through touches
// alone. Every frame it looks at what is on screen (the shown scene's class,
// the bitmap-font texts and their places, and in a play the field's players,
// enemies and fruit) and answers with the finger's events for that frame, in
// logical units. It keeps no randomness of its own: the same run of the game
// gets the same touches.
#pragma once

#include <array>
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
        // "story", "survival", or with both players "story2p", "survival2p", "versus"
        std::string mode = "story";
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
        bool harmful = true;  // a versus ball of the player's own colour is not
        bool ball = false;    // a versus ball: a hit colours it, nothing slams it
    };
    struct Finger {
        bool held = false;
        CGPoint at;
        uint64_t heldSince = 0;
        std::optional<CGPoint> pendingUp;
        // Held so that its place is not taken by a new enemy while it is the target.
        Ref<jvCharaEnemy> target;
        uint64_t targetSince = 0;
    };

    // Both players, one finger each, in the two-player modes.
    bool twoPlayers() const;

    // ---- screens ----
    void onScreen(const std::string& scene);
    void menus(const std::string& scene);
    void fieldFrame(const FieldScene* field);
    void overlay();
    // One player's frame of play, with finger i.
    void play(const FieldScene* field, int i);
    // Puts finger i down at p so that the field gives it to player i.
    void press(const FieldScene* field, int i, CGPoint p);
    // Lifts a finger that steers the wrong player (false when all are right).
    bool fixFingers(const FieldScene* field);

    // ---- fingers: finger i steers player i ----
    void down(CGPoint p, int i = 0);
    void move(CGPoint p, int i = 0);
    void up(CGPoint p, int i = 0);
    void release(int i);
    void release();  // every finger
    // A tap: down now, up on the next frame.
    void tap(CGPoint p);
    // Taps the text (leading and trailing blanks ignored) `wait` frames after
    // `since` and then every `every` frames; false when it is not on screen.
    bool tapText(const std::string& text, uint64_t since, int wait, int every);
    std::optional<jvFont::ScreenText> findText(const std::string& text) const;
    bool hasText(const std::string& text) const;

    // ---- play ----
    void gatherFoes(const FieldScene* field, int i);
    // The point to walk to for the standing spot behind the foe.
    CGPoint standingSpot(const Foe& f, CGPoint player) const;
    // The aim point of a shot that slams a foe into an edge, if there is one now.
    std::optional<CGPoint> shot(const FieldScene* field, int i) const;
    // The point to flee to when a foe is about to touch the player.
    std::optional<CGPoint> dodge(const FieldScene* field, int i) const;
    float weaponStrength(const FieldScene* field, int i) const;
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

    std::array<Finger, 2> fingers_;

    // Play.
    std::vector<Foe> foes_;
    uint64_t nextFieldTap_ = 0;
    std::optional<uint64_t> pausedSince_;  // an overlay shows over the field
};

}  // namespace app
