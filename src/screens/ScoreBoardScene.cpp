/*
 * Builds the score board once, as a single column laid out from the top of the screen downwards,
 * far past its bottom edge. A running y is lowered before each block, and every text and picture
 * goes into one sheet that scrolls with the layer. The buttons sit on a sibling layer that stays
 * still, and touches are tried against them first; only a touch that hits none reaches the
 * scrolling. Once a scene change has begun, further touches are swallowed.
 */
#include "screens/ScoreBoardScene.h"

#include <cmath>

#include "game/JV.h"
#include "game/jvButtonManager.h"
#include "game/jvFormat.h"
#include "game/jvScreenHelpers.h"
#include "foundation/NSObject.h"
#include "records/Online.h"
#include "records/jvGameCenter.h"
#include "screens/AchievementsLayer.h"
#include "screens/Pictures.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"
#include "screens/WorldBoardScene.h"

using namespace Scene2D;

Ref<CCScene> ScoreBoardScene::scene() {
    Ref<ScoreBoardScene> board = node();
    Ref<CCScene> scene = screenkit::sceneWith(board);
    // The fixed layer is a sibling of the board, not its child, so scrolling the board leaves it
    // in place. It exists only after init, which node() has already run.
    scene->addChild(board->noMoveLayer_, 1);
    return scene;
}

Ref<ScoreBoardScene> ScoreBoardScene::node() {
    Ref<ScoreBoardScene> l = makeRef<ScoreBoardScene>();
    l->init();
    return l;
}

Ref<jvFont> ScoreBoardScene::addText(const std::string& text, float x, float y, CCNode* parent, int z) {
    Ref<jvFont> f = jvFont::fontWithText(text);
    f->setCentering(CGPoint(x, y));
    f->setColor(JV::kGrayColor);
    if (parent) parent->addChild(f->sprite(), z);
    return f;
}

// A picture gap below the line, then "X count" beside it; returns the new line.
float ScoreBoardScene::addCountLine(const Ref<CCSprite>& picture, float gap, float line, int count) {
    // The step is twice the picture's unscaled height plus the gap, so taller pictures push the
    // column down further. With a height of 16 and a gap of 8, a line at 100 moves to 60.
    const float s = JV::screenScale;
    const float a = std::trunc(JV::screenSize.width / 2);
    line -= 2 * picture->contentSize().height + gap;
    picture->setPosition(CGPoint(a - 64 * s, line));
    allSheet_->addChild(picture, 0);
    Ref<jvFont> f = jvFont::fontWithText(jvFormat("X {0}", {count}));
    f->sprite()->setPosition(CGPoint(a + 16 * s, line));
    f->setColor(JV::kGrayColor);
    allSheet_->addChild(f->sprite(), 1900);
    texts_.push_back(f);
    return line;
}

ScoreBoardScene* ScoreBoardScene::init() {
    jvScrollLayer::init();
    noMoveLayer_ = CCLayer::node();
    allSheet_ = screenkit::addSheet(this);

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const float a = std::trunc(W / 2);
    float y = std::trunc(H - 32 * s - 16 * s);
    // Captures y by reference, so each text lands at the current height. The sheet holds only the
    // sprite; texts_ keeps the jvFont itself.
    auto text = [&](const std::string& t) { texts_.push_back(addText(t, a, y, allSheet_.get(), 0)); };
    // Leaves y on the fifth row, not below it: 32 units under the heading, then four steps of 16,
    // makes 96 scaled units. The caller subtracts the space before the next block.
    auto table = [&](const char* heading, const std::array<int, 5>& values, const char* format) {
        text(heading);
        y -= 32 * s;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) y -= 16 * s;
            text(jvFormat(format, {kPlaceNames[i], values[i]}));
        }
    };

    table("STORY MODE", JV::hiscore, "{0} % {1:00000000}00 PTS");
    if (JV::isiPad) {
        y -= 64 * s;
        table("2P STORY MODE", JV::hiscore2P, "{0} % {1:00000000}00 PTS");
    }
    y -= 64 * s;
    table("SURVIVAL MODE", JV::survivaledScenes, "{0} % {1,4} SCENES");
    if (JV::isiPad) {
        y -= 64 * s;
        table("2P SURVIVAL MODE", JV::survivaledScenes2P, "{0} % {1,4} SCENES");
    }

    y -= 64 * s;
    text(jvFormat("1P GAME OVER {0}", {JV::gameOverCount}));
    y -= 64 * s;
    text(jvFormat("RESCUED {0}", {JV::rescuedCount}));
    y -= 32 * s;
    // The stored combo is one less than the number shown, so a stored 0 reads as 1.
    text(jvFormat("MAX COMBO {0}", {JV::maxCombo + 1}));

    y -= 64 * s;
    text("BEATED ENEMIES");
    Ref<FieldScene::CharaPatternList> patterns = FieldScene::loadAllCharaPattern();
    for (int i = 0; i < JV::kEnemiesKindsNumber; ++i) {
        if (i == 5) continue;  // the versus balls are not listed
        const int n = JV::beatEnemies[size_t(i)];
        // A kind not beaten yet shows picture 0 of the fruits in place of the enemy, with the
        // smaller gap, and the count 0.
        if (n > 0)
            y = addCountLine(pictures::enemy(i + JV::kTagEnemyOffset, CGPointZero, patterns), 16 * s, y, n);
        else
            y = addCountLine(pictures::fruit(0, CGPointZero), 8 * s, y, n);
    }

    y -= 80 * s;
    text("FRUITS");
    for (int kind = 1; kind <= JV::kFruitsKindsNumber; ++kind) {
        // Kinds run from 1 because 0 is the placeholder picture; the counters start at 0, hence
        // the kind - 1.
        const int n = JV::fruitsCount[size_t(kind - 1)];
        y = addCountLine(pictures::fruit(n > 0 ? kind : 0, CGPointZero), 8 * s, y, n);
    }

    y -= 80 * s;
    text("ITEMS");
    for (int kind : pictures::itemNumbers()) {
        const int n = JV::secretItems[size_t(kind - 1)];
        y = addCountLine(pictures::item(n > 0 ? kind : 0, CGPointZero), 16 * s, y, n);
    }
    lastLine_ = y;

    // The far end of the scroll lifts the last line to 64 scaled units above the bottom edge. At
    // scale 1, a last line at -900 gives a limit of 964, and -900 + 964 = 64.
    setScrollAreaWithMinPosition(CGPointZero, CGPoint(0, -std::trunc(y - 64 * s)));
    jvScreenHelpers::addRaster(noMoveLayer_.get());
    showScrollEnable(noMoveLayer_.get());
    exitButton_ = jvButtonManager::spriteOfExit();
    noMoveLayer_->addChild(exitButton_, kButtonZ);
    if (jvGameCenter::isAuthenticated()) {
        achievementButton_ = jvButtonManager::spriteOfAchievement();
        noMoveLayer_->addChild(achievementButton_, kButtonZ);
    }
    if (online::boardsOffered()) {
        // Made apart from the game's draws: a run plays the same with or without it.
        NS::SideObjects side;
        leaderBoardButton_ = jvButtonManager::spriteOfLeaderBoard();
        noMoveLayer_->addChild(leaderBoardButton_, kButtonZ);
    }
    screenkit::play(JV::se_select);
    schedule("moveScroll");
    return this;
}

bool ScoreBoardScene::ccTouchesBegan(CCTouchSet* touches, UIEvent* withEvent) {
    if (!touches || isTransition_) return true;
    for (const Ref<UITouch>& t : touches->array()) {
        CGPoint p = screenkit::glLocation(t.get());
        if (exitButton_->isHitByPosition(p)) {
            screenkit::play(JV::se_select);
            // The flag takes changeScene's result, so a null scene leaves the board usable instead
            // of locking out touches.
            isTransition_ = screenkit::changeScene(SelectScene::sceneWithSelectMenu(JV::kMenuScoreBoard));
            return true;
        }
        // This button and the next stay null when init did not offer them, so each is checked
        // before its hit test.
        if (achievementButton_ && achievementButton_->isHitByPosition(p)) {
            screenkit::play(JV::se_select);
            isTransition_ = screenkit::changeScene(AchievementsLayer::scene());
            return true;
        }
        if (leaderBoardButton_ && leaderBoardButton_->isHitByPosition(p)) {
            screenkit::play(JV::se_select);
            isTransition_ = screenkit::changeScene(WorldBoardScene::scene());
            return true;
        }
    }
    return jvScrollLayer::ccTouchesBegan(touches, withEvent);
}
