/*
 * Gives the menu screens their shared layout and touch handling. A derived class calls initMenu
 * first, because headings, entries, cursors and the exit button all go on the sheet it creates,
 * and finishMenu last. Touches become an entry index for selectMenu or a call to exitScene, both
 * supplied by the derived class, and a successful leave sets isTransition_, which shuts out later
 * touches.
 */
#include "screens/MenuScene.h"

#include "game/JV.h"
#include "game/jvButtonManager.h"
#include "game/jvScreenHelpers.h"
#include "screens/ScreenKit.h"

using namespace Scene2D;

void MenuScene::initMenu() {
    CCLayer::init();
    setIsTouchEnabled(true);
    allSheet_ = screenkit::addSheet(this);
}

Ref<jvFont> MenuScene::addHeading(const std::string& text, CGPoint centre) {
    Ref<jvFont> f = jvFont::fontWithText(text);
    f->setCentering(centre);
    f->setColor(JV::kGrayColor);
    allSheet_->addChild(f->sprite());
    return f;
}

void MenuScene::addEntry(const std::string& text, CGPoint pos) {
    Ref<jvFont> f = jvFont::fontWithText(text);
    f->sprite()->setPosition(pos);
    f->setColor(JV::kGrayColor);
    allSheet_->addChild(f->sprite());
    menuArray_->addObject(f);
}

void MenuScene::addCursors(bool with2P, int charaTag) {
    chara_ = screenkit::playerFigure(false, CGPointZero, CGPoint(100, 0));
    chara_->setOpacity(0);
    allSheet_->addChild(chara_, 0, charaTag);
    if (!with2P) return;
    chara2P_ = screenkit::playerFigure(true, CGPointZero, CGPoint(100, 0));
    if (!JV::is2P) chara2P_->setOpacity(0);
    allSheet_->addChild(chara2P_, 1);
}

void MenuScene::finishMenu() {
    selectedItem_ = -1;
    exitButton_ = jvButtonManager::spriteOfExit();
    allSheet_->addChild(exitButton_);
    jvScreenHelpers::addRaster(this);
}

CGPoint MenuScene::highlight(int item) {
    // Greys the whole column first, so the previous choice need not be known. selectedItem_ is not
    // changed here; item must be a valid index.
    for (const Ref<jvFont>& f : menuArray_->list()) f->setColor(JV::kGrayColor);
    const Ref<jvFont>& chosen = menuArray_->objectAtIndex(item);
    chosen->setColor(JV::kSelectedColor);
    return chosen->sprite()->position();
}

void MenuScene::moveCursor(const Ref<CCSprite>& cursor, CGPoint head) {
    const float s = JV::screenScale;
    // With s at 1 and an entry at x 160, the first figure stands at 128 and the second at 104, so
    // both fit beside the same entry.
    cursor->setPosition(CGPoint(head.x - (cursor == chara2P_ ? 56 : 32) * s, head.y));
}

void MenuScene::leave(const Ref<CCScene>& next) {
    if (isTransition_) return;
    // The flag is set only when the change is accepted; after a refusal the menu still takes
    // touches.
    if (screenkit::changeScene(next)) isTransition_ = true;
}

bool MenuScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    UITouch* t = screenkit::firstTouch(touches);
    if (!t || isTransition_) return true;
    CGPoint p = screenkit::glLocation(t);
    for (int i = 0; i < menuArray_->count(); ++i) {
        if (!isEntryTouchable(i) || !menuArray_->objectAtIndex(i)->isHitByPosition(p)) continue;
        selectMenu(i);
        screenkit::play(JV::se_select);  // also for an entry that cannot be chosen
        break;
    }
    // The entry may have started leaving already.
    if (!isTransition_ && exitButton_->isHitByPosition(p)) {
        screenkit::play(JV::se_select);
        leave(exitScene());
    }
    return true;
}
