/*
 * Drives a two-picture choice from opening to closing. A derived window calls initWindow first,
 * since it makes the sheet and menu that addSide fills, then addSide for the left before the
 * right, then openWindow. Touches either move the selection or end in take(), from which the
 * derived class can call closeToField.
 */
#include "screens/ChoiceWindowLayer.h"

#include "actions/CCInstantAction.h"
#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "game/JV.h"
#include "screens/ScreenKit.h"

using namespace Scene2D;

void ChoiceWindowLayer::initWindow(CCLayer* pLayer, const std::string& title1, const std::string& title2) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    setIsTouchEnabled(true);
    parentLayer = pLayer;
    screenkit::addFrame(this, "window", 100);
    sheet_ = screenkit::addSheet(this, 120);
    menu = jvMenu::menuWithCursor(nullptr);
    texts_.push_back(screenkit::addText(sheet_.get(), title1, CGPoint(W / 2, H / 2 + 80 * s), 0));
    // The line spacing of the titles is not scaled.
    texts_.push_back(screenkit::addText(sheet_.get(), title2, CGPoint(W / 2, H / 2 + 80 * s - 32), 0));
}

void ChoiceWindowLayer::addSide(int side, const Ref<jvItem>& picture, const std::string& caption) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    // With W = 320 and s = 1 the sides stand at x = 96 and x = 224.
    const float x = W / 2 + (side == kLeft ? -64 : 64) * s;
    (side == kLeft ? itemLeft : itemRight) = picture;
    sheet_->addChild(picture, 0);
    Ref<jvFont> text = screenkit::addText(sheet_.get(), caption, CGPoint(x, H / 2 - 80 * s), 0);
    // Entries are numbered in the order they are added, so the left side must come first to match
    // kLeft. Only the caption joins the menu; the picture is hit-tested separately in
    // ccTouchesBegan.
    menu->addItem(text);
    texts_.push_back(text);
}

void ChoiceWindowLayer::openWindow() {
    menu->selectMenuWithNumber(kLeft);
    screenkit::play(JV::se_select);
    screenkit::growIn(this);
}

void ChoiceWindowLayer::closeToField(const std::string& selector) {
    // Touches go off before the closing sequence runs, so a tap during the shrink cannot choose
    // again.
    setIsTouchEnabled(false);
    runAction(CCSequence::actions(
        CCCallFunc::actionWithTarget(parentLayer, selector),
        {screenkit::shrinkOut(),
         CCCallFuncND::actionWithTarget(parentLayer, "removeChild", {Ref<NSObject>(this), true})}));
    screenkit::play(JV::se_select);
}

void ChoiceWindowLayer::jump(int side) {
    const Ref<jvItem>& picture = side == kLeft ? itemLeft : itemRight;
    if (!picture) return;
    // The two moves cancel out, leaving the picture where it began.
    picture->runAction(CCSequence::actionOne(CCMoveBy::actionWithDuration(0.1f, CGPoint(0, 10)),
                                             CCMoveBy::actionWithDuration(0.1f, CGPoint(0, -10))));
}

bool ChoiceWindowLayer::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    UITouch* touch = screenkit::firstTouch(touches);
    if (!touch || !menu) return true;
    const CGPoint p = screenkit::glLocation(touch);
    int n = menu->getHitItemNumberWithPosition(p);
    // A picture hit overrides the menu's answer using the same coding: 100 plus the side when that
    // side is already selected, else the side itself. With the right selected, tapping its picture
    // gives 101, and 101 % 100 takes side 1; a negative number does nothing.
    if (itemLeft && itemLeft->isHitByPosition(p))
        n = menu->selectedNumber() == kLeft ? 100 + kLeft : kLeft;
    else if (itemRight && itemRight->isHitByPosition(p))
        n = menu->selectedNumber() == kRight ? 100 + kRight : kRight;

    if (n >= 100) {
        take(n % 100);
    } else if (n >= 0) {
        menu->selectMenuWithNumber(n);
        jump(n);
        screenkit::play(JV::se_select);
    }
    return true;
}
