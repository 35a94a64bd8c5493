// The play field: one stage of the game on one layer. It builds the arena, the
// players, the stage's enemies and a weapon per player, then runs the whole
// game in one per-frame step (moveCharaAll): weapons, players, enemies, bolt
// hits, contacts, separation, the two players' heart, fruits, scores and
// combos, lives, game over and the end of the stage. Touches steer the players
// and charge and fire their weapons; overlays pause the play and call back by
// selector ("resume", "resumeAndRevive").
//
// One class over four files, by concern: FieldScene.cpp builds the stage,
// FieldStep.cpp runs the frame step and the combat, FieldTouches.cpp reads the
// fingers, FieldExits.cpp opens the overlays and leaves; FieldParts.h holds
// what they share. Its fields are private: tools read a running field through
// state() and the const views below.
//
// The scenes the field leaves for and its overlays live above it (src/screens/)
// and are reached through the installed FieldExits. The field's result is kept
// in lastStageResult() as it leaves.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/UITouch.h"
#include "game/FieldExits.h"
#include "game/jvChara.h"
#include "game/jvContactGrid.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTexture2D.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class jvButtonSprite;
class jvCharaEnemy;
class jvCharaPlayer;
class jvFont;
class jvFruits;
class jvHeartHit;
class jvLife;
class jvLightningManager;

class FieldScene : public Scene2D::CCLayer {
    JV_SELECTORS(FieldScene)
public:
    static constexpr int kBabbleTag = 1000;  // floating texts
    static constexpr int kIntroTimer = 60;   // frames before play can start
    static constexpr std::array<int, 10> scorePoints = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
    // Pitch of the next sound for a beaten enemy; rises within one shot.
    static inline float deadCount = 1.0f;

    using CharaPatternList = NSMutableArray<Ref<jvChara::AnimationList>>;
    using StageResult = ::StageResult;

    // A read-only view of the running field, for tools and the state dump.
    struct PlayerState {
        CGPoint position;
        int lives = 0;
        int weaponMode = 0;  // jvLightningManager::LightningMode
        bool out = false;
        int finger = -1;  // the finger steering the player in two-player play, -1 for none
    };
    struct State {
        int enemyLeft = 0;
        int enemyMax = 0;
        int players = 0;
        std::array<PlayerState, 2> player{};
        int introTimer = 0;
        int frame = 0;
        bool isStartMove = false;
        bool isGameOver = false;
        bool isPause = false;
    };

    // A new scene with a new field; the stage built is JV::stageNumber's.
    static Ref<Scene2D::CCScene> scene(int number);
    static Ref<Scene2D::CCScene> scene();
    static Ref<FieldScene> node();
    // The field that runs or is about to run (null when there is none).
    static FieldScene* current();
    static const StageResult& lastStageResult();

    FieldScene() = default;
    ~FieldScene() override;

    FieldScene* init() override;
    FieldScene* initWithStageNumber(int num);
    void onExit() override;

    // The animation sets of the eleven kinds, in JV::CharaPattern order.
    static Ref<CharaPatternList> loadAllCharaPattern();
    // A character of the kind at position with its animation set, not added anywhere.
    static Ref<jvChara> allocChara(int kind, CGPoint position, const Ref<CharaPatternList>& allSequence);
    Ref<jvChara> addChara(int kind);
    CGPoint getRandomPositionSeparateFromPlayer();
    int getNearestPlayerNumber(CGPoint pos);
    Ref<jvFruits> addFruitsWithPosition(CGPoint pos, bool forceBox);
    Ref<jvFruits> addFruits(bool forceBox);
    void setStageEnemy();

    // The frame step, scheduled as "moveCharaAll".
    void moveCharaAll(float dt);

    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;
    bool ccTouchesMoved(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;
    bool ccTouchesEnded(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;
    bool ccTouchesCancelled(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // Overlays and the ways out; all callable by name.
    void setPauseMode();
    void openItemSelection();
    void openWatchAd();
    void resume();
    void resumeAndRevive();
    void goNextStage();
    void goGetItem();
    // Every tenth game over awards the next weapon of jvItem::itemNumbers;
    // the awards stop once that table has no weapon left to give (after the
    // fiftieth), since its later entries are power-ups.
    static bool weaponAwardDue(int gameOverCount);
    void goGameOver();
    // Stops both players' looping charge sounds: every way out of the field
    // does, since a charge held at that moment has no touch left to end it.
    static void stopChargeSounds();
    // What the item window hands the first player: one more life, or weapon kind
    // in place of the one held.
    void gainLife();
    void equipWeapon(int kind);

    State state() const;
    // The field's characters, weapons and fruit, to look at without changing them.
    const std::vector<Ref<jvCharaEnemy>>& enemies() const { return enemy; }
    const jvCharaPlayer* playerChara(int p) const { return mikoto[size_t(p)].get(); }
    const jvLightningManager* weapon(int p) const { return lightningManager[size_t(p)].get(); }
    const jvFruits* fruit() const { return fruits.get(); }

private:
    // Tests reach the parts the views above do not show through this one friend
    // (tests/support/FieldTestAccess.h); nothing else outside the class does.
    friend struct FieldTestAccess;

    // ---- the field's state ----------------------------------------------------------
    std::array<Ref<jvCharaPlayer>, 2> mikoto;
    std::vector<Ref<jvCharaEnemy>> enemy;  // in creation order
    std::array<Ref<jvLightningManager>, 2> lightningManager;
    bool isStartMove = false;
    int enemyLeft = 0;
    int enemyMax = 0;
    std::vector<int> enemyKinds;
    Ref<Scene2D::CCSpriteSheet> allSheet;
    int introTimer = 0;
    std::array<int, 2> life{};
    std::array<Ref<jvLife>, 2> lifeSprite;
    bool isLifeFull = false;
    Ref<Scene2D::CCSpriteSheet> hitSheet;
    std::array<int, 2> scoreCombo{-1, -1};
    int scoreComboHeart = 0;
    Ref<Scene2D::CCSprite> controlPadBase, controlPadTarget;
    Ref<jvFruits> fruits;
    std::array<int, 2> blink{};
    jvContactGrid contactGrid_;
    size_t contactGridSize_ = 0;                        // the list's length when the grid was built
    std::vector<jvContactGrid::Entry> contactEntries_;  // scratch, kept between frames
    std::vector<int> contactCandidates_;                // scratch, kept between frames
    int frame = 0;
    std::array<Ref<UITouch>, 2> connection;
    std::array<bool, 2> connection_active{};
    Ref<jvHeartHit> heartHit;
    float bubbleFrame = 0;
    Ref<jvButtonSprite> pauseButton;
    bool isGameOver = false;
    bool isPause = false;

    // One enemy of the pass for player i; false when the rest of the frame is skipped.
    bool enemyPass(int i, int a);
    // The enemy beaten by being slammed into an edge.
    void beatEnemy(jvCharaEnemy* A);
    void spawnChild(jvCharaEnemy* big);
    void boltTest(int i, jvCharaEnemy* A);
    void separation(int a);
    // The enemies that can be the second of a separation pair this frame.
    void buildContactGrid();
    void heartTest(jvCharaEnemy* A);
    // Player i hurt by A; true when player i is out.
    bool hurtPlayer(int i, jvCharaEnemy* A);
    void playerOut(int i);
    void stopPlay();
    void twoPlayerSteps(int i);
    void fruitPickup(int i);
    void endOfShot(int i);
    void fruitRule(int i);

    // Scores in story mode: points of a step, the text, a floating score at pos.
    void addScore(int step, CGPoint pos);
    void updateScoreText();
    void showStageText(const std::string& text, float dy);
    void hidePad();
    void vibrate();
    bool isStory() const;
    bool bothPlayersIn() const;
    bool isOut(int p) const;

    // The player a touch steers (-1 for none); began assigns the finger.
    int playerForBeganTouch(UITouch* touch, CGPoint p);
    int playerForTouch(UITouch* touch) const;
    CGPoint toField(CGPoint viewPoint) const;

    // Adds overlay at z 3100; false for a null one.
    bool addOverlay(const Ref<Scene2D::CCLayer>& overlay);
    void haltForOverlay();
    // Unschedules the frame step, stops taking touches and fades to next.
    void leaveFor(const Ref<Scene2D::CCScene>& next);

    // ---- fields only the field uses ---------------------------------------------------
    Ref<CharaPatternList> anim_seq;
    float enemySpeed = 0;
    Ref<Scene2D::CCTexture2D> allTexture;
    Ref<jvFont> stageText;
    Ref<jvFont> scoreText;
    CGPoint touchStartPosition;
    bool getItemFlag = false;
    int maxPlayers = 1;
    int ballBlink = 0;
    bool isGameIsAlreadyEnd = false;
};
