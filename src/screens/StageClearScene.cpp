/*
 * Shows the result of a cleared stage and moves the game on. The layer is made empty, then
 * initScore lays out the figures, adds the points to the running score, reports and saves. After
 * that a scheduled tick only animates points flowing from the total into the score, so a tap can
 * cut it short without losing any. The tick and the tap both end in goNextStage, which raises the
 * stage number once and picks the next scene by it.
 */
#include "screens/StageClearScene.h"

#include <cstdint>

#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvFormat.h"
#include "game/jvSpriteUtil.h"
#include "records/SavedData.h"
#include "records/jvGameCenter.h"
#include "screens/RescueScene.h"
#include "screens/ScreenKit.h"
#include "screens/StageTransitionScene.h"
#include "screens/TitleScene.h"
#include "screens/TotalResultScene.h"

using namespace Scene2D;

// schedule and unschedule name the method by a string, so that string must match the entry here.
JV_SELECTOR_TABLE(StageClearScene, CCLayer) { JV_SEL(StageClearScene, moveCharaAll); }

namespace {
constexpr int kTextZ = 1900;
constexpr int kTitleTag = 1000;
// The heading is drawn over the figures: a giant enemy reaches up to it.
constexpr int kHeadingZ = kTextZ + 1;
}  // namespace

Ref<CCScene> StageClearScene::sceneWithScore(int score, int killedCount, const std::vector<int>& killedKinds,
                                             const std::array<int, 2>& lifeCount, bool isFullLife) {
    Ref<StageClearScene> layer = node();
    layer->initScore(score, killedCount, killedKinds, lifeCount, isFullLife);
    return screenkit::sceneWith(layer);
}

Ref<StageClearScene> StageClearScene::node() {
    Ref<StageClearScene> l = makeRef<StageClearScene>();
    l->init();
    return l;
}

// Expects the stage index after the increment. Clearing index 6 gives 7, and 7 % 7 = 0 leads to
// the rescue; 9 leaves 2 and gets an announcement; 10 leaves 3 and goes straight to the field.
StageClearScene::Next StageClearScene::nextAfterClear(int next) {
    switch (next % 7) {
        case 0:
            return Next::Rescue;
        case 2:
        case 4:
            return Next::Announcement;
        default:
            return Next::Field;
    }
}

Ref<jvFont> StageClearScene::addText(const std::string& text, CGPoint centre) {
    Ref<jvFont> f = screenkit::addText(allSheet_.get(), text, centre, kTextZ);
    texts_.push_back(f);
    return f;
}

// Places the text by its first glyph instead of its centre, so a count with more digits grows to
// the right and the "X" stays aligned between rows.
Ref<jvFont> StageClearScene::addTextAtHead(const std::string& text, CGPoint head) {
    Ref<jvFont> f = jvFont::fontWithText(text);
    if (f->sprite()) {
        f->sprite()->setPosition(head);
        allSheet_->addChild(f->sprite(), kTextZ);
    }
    texts_.push_back(f);
    return f;
}

// Call it once per layer, since each call adds its total to the running score. Points are held in
// hundreds, which is why the texts append "00" to the numbers.
StageClearScene* StageClearScene::initScore(int score, int killedCount, const std::vector<int>& killedKinds,
                                            const std::array<int, 2>& lifeCount, bool isFullLife) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    setIsTouchEnabled(true);
    defaultScore_ = score;
    killedEnemyCount_ = killedCount;
    killedEnemyKinds_ = killedKinds;
    // The second entry counts only in two-player mode; otherwise it is ignored.
    lifeCount_ = lifeCount[0] + (JV::is2P ? lifeCount[1] : 0);
    isFullLife_ = isFullLife;

    allTexture_ = jvSpriteUtil::allTexture();
    allSheet_ = screenkit::addSheet(this, 0);
    schedule("moveCharaAll");
    TitleScene::addRaster(this);
    scoreText_ = TitleScene::showScore(allSheet_.get(), score);

    Ref<jvFont> title = screenkit::addText(allSheet_.get(), jvFormat("SCENE {0} RESULT", {JV::stageNumber + 1}),
                                         CGPoint(W / 2, H / 2 + 160 * s), kHeadingZ, kTitleTag);
    title->setColor(JV::kGrayColor);
    texts_.push_back(title);

    // Beaten enemies: one figure per kind of the stage.
    float y = H / 2 + 96 * s;
    const float x0 = W / 2 - 56 * s;
    const int perEnemy = JV::kKilledEnemyPoints * (JV::isUra ? 2 : 1);
    Ref<FieldScene::CharaPatternList> patterns = FieldScene::loadAllCharaPattern();
    const int n = int(killedEnemyKinds_.size());
    for (int i = 0; i < n; ++i) {
        Ref<jvChara> figure = FieldScene::allocChara(killedEnemyKinds_[size_t(i)], CGPointZero, patterns);
        // Centres the row on x0 with 32 scaled units between figures. With x0 at 104, scale 1 and
        // three kinds, they stand at 72, 104 and 136. The cast to int keeps them on whole units.
        figure->setPosition(CGPoint(float(int(x0 - float(n - 1) * 16 * s + 32 * s * float(i))), y));
        allSheet_->addChild(figure, kTextZ);
    }
    addText(std::to_string(perEnemy) + "00PTS", CGPoint(x0, y - 40 * s));
    addTextAtHead(jvFormat("X {0}", {killedEnemyCount_}), CGPoint(float(int(W / 2 + 40 * s)), y));
    totalScore_ = killedEnemyCount_ * perEnemy;

    // Remaining lives.
    y -= 96 * s;
    const int players = JV::is2P ? 2 : 1;
    for (int p = 0; p < players; ++p) {
        Ref<jvLife> heart = jvLife::alloc();
        heart->initWithLifeCount(1, p);
        // Two hearts stand 20 scaled units apart around x0 + 8, the spot where a single heart
        // goes.
        const float x = players == 2 ? (p == 0 ? x0 - 2 * s : x0 + 18 * s) : x0 + 8 * s;
        if (heart->sprite) {
            heart->sprite->setPosition(CGPoint(x, y));
            allSheet_->addChild(heart->sprite, kTextZ);
        }
        hearts_.push_back(heart);
    }
    addText(std::to_string(JV::kLifePoints) + "00PTS", CGPoint(x0, y - 32 * s));
    addTextAtHead(jvFormat("X {0}", {lifeCount_}), CGPoint(float(int(W / 2 + 40 * s)), y));
    totalScore_ += lifeCount_ * JV::kLifePoints;

    y -= 96 * s;
    // The bonus grows with the stage: the third stage, index 2, pays three times the base. Its two
    // lines push the total down by 48 scaled units; without them the total takes their place.
    if (isFullLife_) {
        const int bonus = JV::kFullLifeBonus * (JV::stageNumber + 1);
        addText("FULL LIFE BONUS", CGPoint(W / 2, y));
        addText(std::to_string(bonus) + "00PTS", CGPoint(W / 2, y - 16 * s));
        totalScore_ += bonus;
        y -= 48 * s;
    }
    totalScoreText_ = addText(JV::totalScoreText(totalScore_), CGPoint(W / 2, y));

    // The points count at once; the counting below only shows them.
    JV::score += totalScore_;
    timing_ = 0;

    // Must follow the addition to the score, because it reports and stores that value, and come
    // before the save so that the stored result can be included.
    checkAchievement();
    records::saveDataWithTemporaryExit(true);
    return this;
}

void StageClearScene::checkAchievement() {
    if (JV::isSurvivalMode) {
        // The stage number still belongs to the stage just cleared, so adding 1 gives the count of
        // cleared stages.
        jvGameCenter::reportLeaderBoardWithCategory(JV::L_SURVIVALED_SCENES, int64_t(JV::stageNumber + 1));
        // A run broken off here still enters its table on the next launch: the
        // two-player one for a two-player run.
        (JV::is2P ? JV::tempSurvivaledScenes2P : JV::tempSurvivaledScenes) = JV::stageNumber + 1;
    } else {
        // The board takes full points, so the hundreds are multiplied out, widened to 64 bits
        // first so that the product cannot overflow an int.
        jvGameCenter::reportLeaderBoardWithCategory(JV::L_SCORES, int64_t(JV::score) * 100);
        (JV::is2P ? JV::tempScore2P : JV::tempScore) = JV::score;
    }
    TotalResultScene::updateOtherHiScores();
    TotalResultScene::checkAchievement(this);
}

void StageClearScene::moveCharaAll(float) {
    const int t = timing_;
    timing_ = t + 1;
    if (t >= 180) {
        goNextStage();
        return;
    }
    // The count runs over 92 ticks with a sound on every second one. At t = 59 the share is 0 /
    // 91, at t = 150 it is 91 / 91, so it ends on the full total. The final numbers then stand
    // until tick 180.
    if (t >= 59 && t <= 150) {
        if (++timer >= 2) {
            timer = 0;
            screenkit::play(JV::se_damage1, 1);
        }
        // What k adds to the score it takes from the total, so the two shown numbers always have
        // the same sum.
        const int k = int(float(t + 1 - 60) / 91.0f * float(totalScore_));
        if (scoreText_) scoreText_->changeText(JV::scoreText(defaultScore_ + k));
        if (totalScoreText_) totalScoreText_->changeText(JV::totalScoreText(totalScore_ - k));
    }
}

bool StageClearScene::ccTouchesEnded(CCTouchSet* touches, UIEvent*) {
    if (screenkit::firstTouch(touches)) goNextStage();
    return true;
}

void StageClearScene::goNextStage() {
    // A tap may arrive during the fade or after the timer has already fired. Without this guard
    // the stage number would rise twice and a stage would be skipped.
    if (transitionFlag_) return;
    transitionFlag_ = true;
    unschedule("moveCharaAll");
    // Raised before the next scene is built, so whatever that scene reads from the stage number is
    // already the new value.
    const int next = ++JV::stageNumber;
    switch (nextAfterClear(next)) {
        case Next::Rescue:
            screenkit::changeScene(RescueScene::scene());
            break;
        case Next::Announcement:
            screenkit::changeScene(StageTransitionScene::scene(next));
            break;
        case Next::Field:
            screenkit::changeScene(FieldScene::scene(next));
            break;
    }
}
