/*
 * Drives the title from one per-frame selector and a few frame counters. init() either lays out
 * the boot pattern or calls dispTitle() straight away; in the first case moveCharaAll() counts the
 * pattern down, removes it and then shows the title. Outside the hidden mode a touch does not
 * leave the screen itself: it starts tapInterval_, and the end of that countdown calls goNext(),
 * which leaves time for further taps to be counted. In the hidden mode the touch handler calls
 * goNext() directly. isTransition_ shuts both paths once the scene is leaving.
 */
#include "screens/TitleScene.h"

#include <algorithm>
#include <cmath>

#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvLightning.h"
#include "game/jvLightningBall.h"
#include "game/jvScreenHelpers.h"
#include "game/jvSpriteUtil.h"
#include "host/Host.h"
#include "records/SavedData.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"

using namespace Scene2D;

JV_SELECTOR_TABLE(TitleScene, CCLayer) { JV_SEL(TitleScene, moveCharaAll); }

namespace {
constexpr int kPatternZ = 1910;
constexpr int kLightningZ = 1900;

// The cast cuts off the fraction, so randomInt(10) == 0 holds for draws below 0.1, about one time
// in ten.
int randomInt(float range) { return static_cast<int>(CCRANDOM_0_1() * range); }

// One 8 × 8 cell of the 16 × 16 pattern block.
CGRect patternCell(int column, int row) {
    // Cells are addressed from the corner of the block: column 3, row 2 starts 24 units along x
    // and 16 along y from texRomCheck.
    return CGRect(JV::texRomCheck.x + 8 * float(column), JV::texRomCheck.y + 8 * float(row), 8, 8);
}
}  // namespace

Ref<CCScene> TitleScene::scene() { return screenkit::sceneWith(node()); }

Ref<TitleScene> TitleScene::node() {
    Ref<TitleScene> t = makeRef<TitleScene>();
    t->init();
    return t;
}

TitleScene::~TitleScene() = default;

Ref<jvFont> TitleScene::showScore(CCNode* obj, int score) { return jvScreenHelpers::showScore(obj, score); }
Ref<jvFont> TitleScene::showHiScore(CCNode* obj) { return jvScreenHelpers::showHiScore(obj); }
void TitleScene::addRaster(CCNode* parent) { jvScreenHelpers::addRaster(parent); }

TitleScene* TitleScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    allTexture_ = jvSpriteUtil::allTexture();
    // Room for the boot pattern's cells from the start when it will be shown.
    const float cells = std::ceil(JV::screenSize.width / 16) * std::ceil(JV::screenSize.height / 16);
    // JV::isFirstBoot has to be read here, before dispROMCheck() below clears it. A 320 × 480
    // screen gives 20 * 30 = 600 cells and so a capacity of 632.
    allSheet_ = CCSpriteSheet::spriteSheetWithTexture(
        allTexture_, JV::isFirstBoot ? int32_t(cells) + 32 : CCSpriteSheet::defaultCapacity);
    addChild(allSheet_);
    addRaster(this);

    romCheckCount_ = kRomCheckFrames;
    isDispROMCheck_ = dispROMCheck();
    if (!isDispROMCheck_) {
        // -1 marks the pattern phase as over: the countdown in moveCharaAll() works above 0, and
        // the five-tap test in ccTouchesBegan() accepts 0 or less.
        romCheckCount_ = -1;
        dispTitle();
    }

    schedule("moveCharaAll");
    JV::score = 0;
    tapInterval_ = 0;
    tapCount_ = 0;
    return this;
}

// The flag is cleared before the pattern is laid, so a later title gets false here and goes to
// dispTitle() from init().
bool TitleScene::dispROMCheck() {
    if (!JV::isFirstBoot) return false;
    JV::isFirstBoot = false;

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    // Comparing as float rounds the number of rows and columns up, so the edges are covered: at s
    // = 1 a height of 500 gives 31.25, hence 32 rows, the last one reaching past the screen.
    for (int i = 0; float(i) < H / (16 * s); ++i) {
        for (int j = 0; float(j) < W / (16 * s); ++j) {
            // The number is split into a cell of the 16 × 16 block: 37 becomes column 5, row 2.
            int k = randomInt(255);
            Ref<CCSprite> cell = CCSprite::spriteWithTexture(allTexture_, patternCell(k % 16, k / 16));
            // Anchored at its corner and drawn at 2 * s, an 8-unit cell fills its 16 * s step
            // exactly, without gaps.
            cell->setAnchorPoint(CGPointZero);
            cell->setPosition(CGPoint(16 * float(j) * s, 16 * float(i) * s));
            cell->setScale(2 * s);
            allSheet_->addChild(cell, kPatternZ);
            checkPatternSprites_->addObject(cell);
        }
    }
    return true;
}

// The sprites leave the sheet first and the list is emptied afterwards, so the loop does not
// change what it walks. The empty list also ends the flicker in moveCharaAll().
void TitleScene::removePattern() {
    for (const Ref<CCSprite>& cell : checkPatternSprites_->list())
        if (cell->parent()) allSheet_->removeChild(cell, true);
    checkPatternSprites_->removeAllObjects();
}

void TitleScene::dispTitle() {
    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const float a = std::trunc(W / 2);
    const float b = std::trunc(H / 2) + 64 * s;

    // The logo and its shadow (18 points right of it) are centred together,
    // and on a screen too narrow for both at twice the art's size (a 9:21
    // phone) they are drawn smaller, so neither is clipped.
    const float logoW = JV::rectTitle.size.width * s, shadowOffset = 18 * s, margin = 2 * s;
    const float logoScale = std::min(2 * s, (W - shadowOffset - 2 * margin) / logoW);
    // The logo moves left by half the shadow's offset. With W = 320 and s = 1, a is 160, the logo
    // ends at 151 and the shadow at 169, so the pair is centred on 160.
    const float la = std::trunc(a - shadowOffset / 2);

    Ref<CCSprite> shadow = screenkit::atlasSprite(JV::rectTitleShadow);
    shadow->setScale(logoScale);
    shadow->setColor(ccColor3B{20, 50, 70});
    // Shadow and logo start from the same point and take one second to part. The shadow is added
    // first, so the logo covers it.
    shadow->setPosition(CGPoint(la + 28 * s, b - 28 * s));
    shadow->runAction(CCMoveTo::actionWithDuration(1, CGPoint(la + shadowOffset, b - shadowOffset)));
    allSheet_->addChild(shadow);

    // In the hidden mode the title opens with the other logo; ccTouchesBegan() swaps to the same
    // picture when the mode is switched on while the logo stands.
    titleSprite_ = screenkit::atlasSprite(JV::isUra ? JV::rectTitleRam : JV::rectTitle);
    titleSprite_->setScale(logoScale);
    titleSprite_->setPosition(CGPoint(la + 28 * s, b - 28 * s));
    titleSprite_->runAction(CCMoveTo::actionWithDuration(1, CGPoint(la, b)));
    allSheet_->addChild(titleSprite_);

    tapText_ = jvFont::fontWithText("TAP TO START");
    tapText_->setCentering(CGPoint(a, std::trunc(b - 128 * s)));
    tapText_->setColor(JV::kGrayColor);
    allSheet_->addChild(tapText_->sprite());
    tapText_->sprite()->runAction(CCRepeatForever::actionWithAction(CCBlink::actionWithDuration(2, 1)));

    Ref<CCSprite> credit = screenkit::atlasSprite(JV::rectCopyright);
    credit->setPosition(CGPoint(a, 16 * s + s * JV::safeBottom));
    credit->setColor(JV::kGrayColor);
    allSheet_->addChild(credit);

    // The records stay in memory and every save tries again; the player
    // should still know they would be lost on quitting now.
    if (records::savingFails()) {
        saveWarning_ = jvFont::fontWithText("CANNOT SAVE RECORDS");
        saveWarning_->setCentering(CGPoint(a, std::trunc(48 * s + s * JV::safeBottom)));
        saveWarning_->setColor(JV::kGrayColor);
        allSheet_->addChild(saveWarning_->sprite());
    }

    addLightning(CGPoint(a, b - 8 * s), CGPoint(a, b));
    lightningTiming_ = 20;

    hiScoreText_ = showHiScore(allSheet_.get());

    // A player's maps replace some of the game's own: a small line says so.
    const bool custom =
        host::installed() && host::current().assets && !host::current().assets->customMaps().empty();
    if (custom) {
        static const std::string kText = "CUSTOM MAPS";
        customMapsText_ = jvFont::fontWithText(kText);
        customMapsText_->setColor(ccColor3B{230, 190, 90});
        allSheet_->addChild(customMapsText_->sprite());
        // Half the font's size: 8 units a glyph, centred between the credit and
        // the save warning.
        customMapsText_->sprite()->setScale(s);
        // The position is that of the first glyph. The text has 11 glyphs, so ten steps of 8 span
        // 80 * s and the first one sits 40 * s left of the centre.
        customMapsText_->sprite()->setPosition(CGPoint(std::trunc(a - 4 * s * float(kText.size() - 1)),
                                                       std::trunc(32 * s + s * JV::safeBottom)));
    }
}

void TitleScene::addLightning(CGPoint ballAt, CGPoint boltAt) {
    lightningBall_ = jvLightningBall::alloc();
    lightningBall_->initWithPosition(ballAt);
    lightningBall_->sprite->setOpacity(255);
    addChild(lightningBall_->sprite, kLightningZ);
    lightning_ = jvLightning::alloc();
    lightning_->initWithPosition(boltAt, CGPoint(480, 0));
    addChild(lightning_->sprite, kLightningZ);
}

void TitleScene::moveLightning() {
    if (!lightningBall_ || !lightning_) return;
    const float s = JV::screenScale;
    // At s = 1 the factor runs from 0.5 to 1, so the ball flickers between 1.5 and 3 times its
    // size.
    lightningBall_->sprite->setScale((CCRANDOM_0_1() * 0.5f + 0.5f * s) * 3);
    lightning_->moveChara(lightning_->position);
    if (--lightningTiming_ <= 0) {
        // The next bolt comes after a wait of 20 to about 380 frames and runs from the bolt's own
        // position to a random point of the screen.
        lightningTiming_ = randomInt(360) + 20;
        CGPoint to(JV::screenSize.width * CCRANDOM_0_1(), JV::screenSize.height * CCRANDOM_0_1());
        lightning_->startLightning(lightning_->position, to, 20);
    }
}

void TitleScene::moveCharaAll(float) {
    if (isTransition_) return;
    if (tapInterval_ > 0) {
        --tapInterval_;
        // The countdown leaves the title in the normal mode. In the hidden mode it just runs out,
        // and the next touch leaves.
        if (tapInterval_ == 0 && tapCount_ > 0 && !JV::isUra) {
            goNext();
            return;
        }
    }
    if (romCheckCount_ > 0) {
        --romCheckCount_;
        if (romCheckCount_ == 0) {
            romCheckCount_ = -1;
            removePattern();
            dispTitle();
        }
    }
    // About a tenth of the cells change in each frame. After removePattern() the list is empty and
    // the loop does nothing.
    for (const Ref<CCSprite>& cell : checkPatternSprites_->list())
        if (randomInt(10) == 0) cell->setTextureRect(patternCell(randomInt(15), randomInt(15)));
    if (titleSprite_) moveLightning();
}

// tapCount_ keeps the highest count seen and does not fall. One or two taps wait 10 frames before
// leaving, three or four wait 30 with a hit sound, and five switch on the hidden mode if the title
// stands. In the normal mode a further touch restarts the wait.
bool TitleScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    if (!touches || isTransition_) return true;
    for (const Ref<UITouch>& t : touches->array()) tapCount_ = std::max(tapCount_, t->tapCount());

    if (!JV::isUra) {
        if (tapCount_ <= 4) {
            tapInterval_ = 10;
            if (tapCount_ >= 3) {
                screenkit::play(JV::se_hit);
                tapInterval_ = 30;
            }
        } else if (romCheckCount_ <= 0) {
            screenkit::play(JV::se_lightning);
            tapInterval_ = 60;
            JV::isUra = true;
            if (titleSprite_) titleSprite_->setTextureRect(JV::rectTitleRam);
        } else {
            // The boot pattern still stands: the hidden mode waits for the title.
            screenkit::play(JV::se_hit);
            tapInterval_ = 30;
        }
    }
    // The fifth tap has just set tapInterval_ to 60, so it cannot leave as well; touches in those
    // 60 frames have no effect on the wait. A title opened in the hidden mode starts with 0 and
    // leaves on the first touch.
    if (JV::isUra && tapInterval_ == 0) goNext();
    return true;
}

// The flag is set before the scene change, so later frames and touches return early.
void TitleScene::goNext() {
    if (isTransition_) return;
    isTransition_ = true;
    unschedule("moveCharaAll");
    screenkit::play(JV::se_select);
    screenkit::changeScene(SelectScene::scene());
}
