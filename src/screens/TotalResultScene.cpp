/*
 * Closes a play: works out what it brought, shows it and settles the records. Its enemy, fruit and
 * rescue figures are differences between the running totals and the copies made by backUpScore(),
 * so that call has to come before the play adds to them. init() does the whole work while the
 * scene is being built: it counts, enters the result in the table, lays the lines out from top to
 * bottom, checks the achievements and saves. After that the screen waits for a touch, which leads
 * to the hint.
 */
#include "screens/TotalResultScene.h"

#include <algorithm>
#include <cmath>

#include "foundation/NSObject.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvFormat.h"
#include "game/jvScreenHelpers.h"
#include "records/Online.h"
#include "records/SavedData.h"
#include "records/jvAchievementCheck.h"
#include "records/jvGameCenter.h"
#include "screens/Pictures.h"
#include "screens/ScreenKit.h"
#include "screens/WorldRankLine.h"

using namespace Scene2D;

Ref<CCScene> TotalResultScene::scene() { return screenkit::sceneWith(node()); }

Ref<TotalResultScene> TotalResultScene::node() {
    Ref<TotalResultScene> l = makeRef<TotalResultScene>();
    l->init();
    return l;
}

// The argument scene() is built before changeScene() runs, so init() has already counted and saved
// the play when the change begins.
void TotalResultScene::endGivenUpPlay() {
    JV::currentLife[0] = -1;
    JV::currentLife[1] = -1;
    screenkit::stopBGM();
    FieldScene::stopChargeSounds();
    screenkit::changeScene(scene());
}

// ---- class-wide records functions ----

void TotalResultScene::backUpScore() {
    JV::maxComboIsNew = false;
    JV::scorePre = JV::score;
    JV::rescuedCountPre = JV::rescuedCount;
    JV::beatEnemiesPre = JV::beatEnemies;
    JV::fruitsCountPre = JV::fruitsCount;
    JV::secretItemsPre = JV::secretItems;
    // The screen shows this value plus one, so -1 stands for no combo and reads as 0.
    JV::maxComboCurrent = -1;
}

bool TotalResultScene::addHiScore(int number, bool is2P) {
    // Scores are kept in hundreds and reported in full: 123 becomes 12300. Widening to 64 bits
    // before the multiplication keeps a large score from overflowing.
    if (onTableEntry) onTableEntry(false, int64_t(number) * 100);
    return records::addHiScore(number, is2P);
}

bool TotalResultScene::addSurvivaledStage(int number, bool is2P) {
    // The first argument tells the two tables apart: true for scenes, which are passed unscaled,
    // false for points.
    if (onTableEntry) onTableEntry(true, number);
    return records::addSurvivaledStage(number, is2P);
}

int TotalResultScene::countCompletedFruits() { return jvAchievementCheck::countCompletedFruits(); }

int TotalResultScene::countAteFruitsCount() {
    return static_cast<int>(jvAchievementCheck::countAteFruitsCount());
}

float TotalResultScene::isBeatAllKindOfEnemies() {
    return float(jvAchievementCheck::isBeatAllKindOfEnemies());
}

float TotalResultScene::isGotAllKindOfWeapon() { return float(jvAchievementCheck::isGotAllKindOfWeapon()); }

void TotalResultScene::updateOtherHiScores() { jvAchievementCheck::updateOtherHiScores(); }

void TotalResultScene::checkAchievement(CCNode* parent) {
    jvAchievementCheck::checkAchievement(Ref<CCNode>(parent));
}

// ---- the screen ----

Ref<jvFont> TotalResultScene::addText(const std::string& text, float x, float y) {
    Ref<jvFont> f = jvFont::fontWithText(text);
    f->setCentering(CGPoint(x, y));
    f->setColor(JV::kGrayColor);
    allSheet_->addChild(f->sprite(), kTextZ);
    texts_.push_back(f);
    return f;
}

// A kind counted 40 before the play and 43 now gives 3 and is listed in enemies_; a kind without a
// gain is left out. The totals add up the running counts of all kinds, whether or not this play
// changed them.
void TotalResultScene::subScore() {
    enemies_.clear();
    beatEnemiesCount_ = beatEnemiesCountTotal_ = 0;
    for (size_t k = 0; k < totalEnemies_.size(); ++k) {
        totalEnemies_[k] = JV::beatEnemies[k] - JV::beatEnemiesPre[k];
        if (totalEnemies_[k] > 0) {
            enemies_.push_back(int(k));
            beatEnemiesCount_ += totalEnemies_[k];
        }
        beatEnemiesCountTotal_ += JV::beatEnemies[k];
    }
    ateFruitsCount_ = ateFruitsCountTotal_ = 0;
    for (size_t k = 0; k < totalFruits_.size(); ++k) {
        totalFruits_[k] = JV::fruitsCount[k] - JV::fruitsCountPre[k];
        if (totalFruits_[k] > 0) ateFruitsCount_ += totalFruits_[k];
        ateFruitsCountTotal_ += JV::fruitsCount[k];
    }
    // Items and the row of fruit pictures come from the history lists, not from differences, so
    // they keep the order of those lists.
    gotSecretItems_ = static_cast<int>(JV::itemGetHistory.size());
    fruits_ = JV::fruitsGetHistory;
}

// Lays the fruits in rows of six with their count at the right, and returns the count's height,
// from which init() goes on downwards.
float TotalResultScene::layoutFruits(float line) {
    const float s = JV::screenScale;
    const float W = JV::screenSize.width;
    const int n = static_cast<int>(fruits_.size());
    // The gap narrows as fruits are added and meets the fixed value without a jump: 58.5 for one
    // fruit, 31 for six, and 31 from seven on, each times s.
    const float spacing = (n < 7 ? 64 - 5.5f * float(n) : 31) * s;
    const float rowStep = std::trunc(19.2f * s) + std::trunc(9.6f * s);
    const float lineStep = std::trunc(19.2f * s);
    float rowY = line;
    for (int first = 0; first < n; first += 6) {
        if (first > 0) {
            // The count moves down less than the rows, so it stays beside them. At s = 1, 14
            // fruits make three rows at 0, -28 and -56, and the count ends at -38.
            rowY -= rowStep;
            line -= lineStep;
        }
        const int m = std::min(6, n - first);
        // Each row is centred 56 * s left of the middle, which leaves the right side to the count.
        // The last row is centred by its own length.
        const float x0 = W / 2 - 56 * s - spacing * float(m - 1) / 2;
        for (int k = 0; k < m; ++k)
            allSheet_->addChild(
                pictures::fruit(fruits_[size_t(first + k)] + 1, CGPoint(x0 + spacing * float(k), rowY)), 0);
    }
    Ref<jvFont> count = jvFont::fontWithText(jvFormat("X {0}", {ateFruitsCount_}));
    count->sprite()->setPosition(CGPoint(W / 2 + 72 * s, line));
    count->setColor(JV::kGrayColor);
    allSheet_->addChild(count->sprite(), kTextZ);
    texts_.push_back(count);
    return line;
}

void TotalResultScene::layoutItems(float line) {
    const float s = JV::screenScale;
    const float W = JV::screenSize.width;
    const std::vector<int>& items = JV::itemGetHistory;
    const int n = static_cast<int>(items.size());
    int first = 0;
    for (int row = 0; first < n; ++row) {
        // Rows hold six and five in turn: 13 items give 6, 5 and 2. A five-row starts 24 * s
        // further right, half a step, so its pictures stand between those above.
        const int capacity = row % 2 == 0 ? 6 : 5;
        const int m = std::min(capacity, n - first);
        float x0 = capacity == 6 ? W / 2 - 120 * s : W / 2 - 96 * s;
        if (n < 7) x0 = W / 2 - 24 * s * float(m - 1);  // a single short row is centred
        const float y = line - 33 * float(row);
        for (int k = 0; k < m; ++k)
            allSheet_->addChild(pictures::item(items[size_t(first + k)], CGPoint(x0 + 48 * s * float(k), y)),
                                0);
        first += m;
    }
}

TotalResultScene* TotalResultScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    JV::isInPlay = false;
    JV::selectedWeaponPre = JV::selectedWeapon[0];
    allSheet_ = screenkit::addSheet(this);
    // The counts must be ready before the layout, because the height of the heading depends on
    // them.
    subScore();
    jvScreenHelpers::addRaster(this);

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    // The whole divisions raise the heading once for each full six: 14 fruits give 2 and lift it
    // by 19.2.
    const float y0 = H / 2 + 160 * s + float(ateFruitsCount_ / 6) * 9.6f + float(gotSecretItems_ / 6) * 16.8f;
    addText("TOTAL RESULT", W / 2, y0)->sprite()->setTag(kHeadingTag);
    float line = std::trunc(y0 - 48 * s);

    std::string result;
    if (JV::isSurvivalMode) {
        // stageNumber counts from 0, so stage 4 is entered and shown as 5 scenes. Both uses come
        // before the reset to 0 below.
        isNewHiScore_ = addSurvivaledStage(JV::stageNumber + 1, JV::is2P);
        result = jvFormat("{0} SCENES", {JV::stageNumber + 1});
        JV::stageNumber = 0;
    } else {
        isNewHiScore_ = addHiScore(JV::score, JV::is2P);
        hiScoreText_ = jvScreenHelpers::showHiScore(allSheet_.get());
        // The two zeros turn the stored hundreds into points: 123 reads "12300 PTS".
        result = jvFormat("{0}00 PTS", {JV::score});
    }
    if (isNewHiScore_) {
        addText("HISCORE!", W / 2, line);
        line -= 24 * s;
    } else {
        line -= 16 * s;
    }
    scoreText_ = addText(result, W / 2, line);
    line -= 48 * s;

    addText(jvFormat("ENEMIES X {0}", {beatEnemiesCount_}), W / 2, line);
    line -= 64 * s;

    if (!fruits_.empty()) {
        line = layoutFruits(line);
        line -= 64 * s;
    }
    if (!JV::itemGetHistory.empty()) {
        line -= 8;
        layoutItems(line);
    }

    line -= 64 * s;
    if (!JV::isSurvivalMode && !JV::isVersusMode) {
        addText(jvFormat("RESCUED COUNT {0}", {JV::rescuedCount - JV::rescuedCountPre}), W / 2, line);
        line -= 32 * s;
    }
    addText(jvFormat(JV::maxComboIsNew ? "NEW MAX COMBO {0}" : "MAX COMBO {0}", {JV::maxComboCurrent + 1}),
            W / 2, line);

    updateOtherHiScores();
    checkAchievement(this);
    // A play without a beaten enemy earns this one. The check for completion keeps it from being
    // reported again.
    if (beatEnemiesCount_ == 0 && !jvGameCenter::isCompleteAchievementWithIdentifer(JV::PHILANTHROPIST))
        jvGameCenter::updateAchievementWithIdentifer(JV::PHILANTHROPIST, 1, Ref<CCNode>(this));

    screenkit::play(JV::se_select);
    JV::tempScore = JV::tempScore2P = 0;
    JV::tempSurvivaledScenes = JV::tempSurvivaledScenes2P = 0;
    // Saving comes after the table entry, the achievements and the clearing of the temporary
    // results, so those changes are made before the data is written.
    records::saveDataWithTemporaryExit(true);
    if (online::configured()) {
        // The play so far goes to the online boards; its world rank shows when verified.
        online::playEnded();
        // A versus play gets no world rank line; otherwise the mode picks the board, scenes or
        // scores.
        if (!JV::isVersusMode) {
            // Its timer starts as it joins the tree: made apart from the game's draws too.
            NS::SideObjects side;
            addChild(WorldRankLine::node(JV::isSurvivalMode ? JV::L_SURVIVALED_SCENES : JV::L_SCORES), kTextZ);
        }
    }
    return this;
}

// The flag is tested first, so a second touch during the change neither plays the sound nor asks
// for another scene.
bool TotalResultScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    if (transitionFlag_ || !screenkit::firstTouch(touches)) return true;
    transitionFlag_ = true;
    screenkit::play(JV::se_select);
    screenkit::changeScene(screenkit::destinations().hint());
    return true;
}
