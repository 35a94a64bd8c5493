// The tally of a cleared stage: points for the beaten enemies, the remaining
// lives and a full-life bonus. The points count into the score at once; the
// screen shows them flowing from the total into the score, reports the
// leaderboards and achievements, saves, and goes on after 180 frames or a tap.
#pragma once

#include <array>
#include <vector>

#include "game/jvFont.h"
#include "game/jvLife.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTexture2D.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class StageClearScene : public Scene2D::CCLayer {
    JV_SELECTORS(StageClearScene)
public:
    // Paces the counting sound: every second frame.
    static inline int timer = 0;

    // lifeCount holds both players' lives.
    static Ref<Scene2D::CCScene> sceneWithScore(int score, int killedCount,
                                                const std::vector<int>& killedKinds,
                                                const std::array<int, 2>& lifeCount, bool isFullLife);
    static Ref<StageClearScene> node();

    StageClearScene* initScore(int score, int killedCount, const std::vector<int>& killedKinds,
                               const std::array<int, 2>& lifeCount, bool isFullLife);
    // The leaderboard and achievement reports of a cleared stage.
    void checkAchievement();
    void moveCharaAll(float dt);
    // Advances the stage number and leaves for the rescue, the announcement or the field.
    void goNextStage();
    bool ccTouchesEnded(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // The scene that follows the stage whose number (already increased) is next.
    enum class Next { Rescue, Announcement, Field };
    static Next nextAfterClear(int next);

    int timing() const { return timing_; }
    int totalScore() const { return totalScore_; }
    int defaultScore() const { return defaultScore_; }
    const Ref<jvFont>& scoreText() const { return scoreText_; }
    const Ref<jvFont>& totalScoreText() const { return totalScoreText_; }
    const std::vector<Ref<jvFont>>& texts() const { return texts_; }

private:
    Ref<jvFont> addText(const std::string& text, CGPoint centre);
    // A text whose first glyph sits at head.
    Ref<jvFont> addTextAtHead(const std::string& text, CGPoint head);

    int timing_ = 0;
    int killedEnemyCount_ = 0;
    std::vector<int> killedEnemyKinds_;
    int lifeCount_ = 0;
    bool isFullLife_ = false;
    int totalScore_ = 0;
    int defaultScore_ = 0;
    Ref<jvFont> scoreText_;
    Ref<jvFont> totalScoreText_;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    Ref<Scene2D::CCTexture2D> allTexture_;
    bool transitionFlag_ = false;

    std::vector<Ref<jvFont>> texts_;
    std::vector<Ref<jvLife>> hearts_;
};
