// The totals that end a play: the result goes into the high-score tables, the
// screen lists what the play achieved, the leaderboards and achievements are
// reported and the records saved; a tap leads to the hint scene. The class also
// keeps the records' class-wide functions.
#pragma once

#include <cstdint>
#include <functional>

#include <array>
#include <vector>

#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class TotalResultScene : public Scene2D::CCLayer {
public:
    static constexpr int kTextZ = 1900;
    static constexpr int kHeadingTag = 1000;

    static Ref<Scene2D::CCScene> scene();
    static Ref<TotalResultScene> node();
    // Ends a play the player gave up: both lives -1 (how the totals tell a play
    // given up), the music stopped, then the totals through the fade.
    static void endGivenUpPlay();

    // ---- the records' class-wide functions ----
    // At the start of every play: the copies this play is measured against.
    static void backUpScore();
    static bool addHiScore(int number, bool is2P);
    static bool addSurvivaledStage(int number, bool is2P);
    // Told of each score the totals write into a local table: survival in
    // scenes, story in points (what the verifier reports as totals).
    static inline std::function<void(bool survival, int64_t value)> onTableEntry;
    // Complete sets of the seven fruits (the smallest count).
    static int countCompletedFruits();
    static int countAteFruitsCount();
    // Share of the eight enemy kinds beaten at least once.
    static float isBeatAllKindOfEnemies();
    // Game overs towards the sixtieth (every weapon awarded), at most 1.
    static float isGotAllKindOfWeapon();
    static void updateOtherHiScores();
    static void checkAchievement(Scene2D::CCNode* parent);
    static void syncHiScores() {}

    TotalResultScene* init() override;
    // This play's counts, against the copies of backUpScore.
    void subScore();
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    bool isNewHiScore() const { return isNewHiScore_; }
    int beatEnemiesCount() const { return beatEnemiesCount_; }
    int ateFruitsCount() const { return ateFruitsCount_; }
    int gotSecretItems() const { return gotSecretItems_; }
    const std::vector<int>& enemies() const { return enemies_; }
    const std::vector<int>& fruits() const { return fruits_; }
    const std::vector<Ref<jvFont>>& texts() const { return texts_; }

private:
    Ref<jvFont> addText(const std::string& text, float x, float y);
    float layoutFruits(float line);
    void layoutItems(float line);

    Ref<jvFont> scoreText_;
    std::array<int, 8> totalEnemies_{};
    std::array<int, 7> totalFruits_{};
    std::array<bool, 10> totalSecretItems_{};
    int gotSecretItems_ = 0;
    std::vector<int> enemies_;
    int beatEnemiesCount_ = 0;
    int beatEnemiesCountTotal_ = 0;
    std::vector<int> fruits_;
    int ateFruitsCount_ = 0;
    int ateFruitsCountTotal_ = 0;
    bool isNewHiScore_ = false;
    Ref<jvButtonSprite> exitButton_;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    bool transitionFlag_ = false;
    std::vector<Ref<jvFont>> texts_;
    Ref<jvFont> hiScoreText_;
};
