/*
 * Runs the pause window and its second question through one touch handler, with isQueryAgainMode
 * deciding whether menu or menuAgain reads the tap. Resuming goes through close, while giving up
 * first opens the question, and only confirming there reaches giveUp. The two texts of the window
 * stay first in texts_ and those of the question follow, an order closeQueryAgain relies on.
 */
#include "screens/PauseLayer.h"

#include "actions/CCInstantAction.h"
#include "actions/CCIntervalAction.h"
#include "game/JV.h"
#include "screens/ScreenKit.h"
#include "screens/TotalResultScene.h"

using namespace Scene2D;

Ref<PauseLayer> PauseLayer::layerWithParent(CCLayer* pLayer) {
    Ref<PauseLayer> l = makeRef<PauseLayer>();
    l->init();
    l->initWithParent(pLayer);
    return l;
}

PauseLayer* PauseLayer::initWithParent(CCLayer* pLayer) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    setIsTouchEnabled(true);
    parentLayer = pLayer;
    screenkit::addFrame(this, "pause", 100);
    sheet_ = screenkit::addSheet(this, 120);

    menu = jvMenu::menuWithCursor(nullptr);
    texts_.push_back(screenkit::addText(sheet_.get(), "RESUME GAME", CGPoint(W / 2, H / 2 + 24 * s), 0));
    // The trailing spaces bring this to the 11 characters of the line above, so with letters of
    // equal width both centred lines begin at the same x.
    texts_.push_back(screenkit::addText(sheet_.get(), "GIVE UP    ", CGPoint(W / 2, H / 2 - 24 * s), 0));
    // The order of adding sets the entry numbers, so it must match kMenuResumeGame and
    // kMenuGiveUp.
    for (const Ref<jvFont>& t : texts_) menu->addItem(t);
    menu->selectMenuWithNumber(kMenuResumeGame);

    screenkit::play(JV::se_select);
    screenkit::growIn(this);
    return this;
}

void PauseLayer::close() {
    // Touches go off before the animation, so a further tap cannot start a second close or open
    // the question while the window shrinks.
    setIsTouchEnabled(false);
    // The field resumes before the shrinking starts, so play is already running while the window
    // disappears; removal has to come last.
    runAction(CCSequence::actions(
        CCCallFunc::actionWithTarget(parentLayer, "resume"),
        {screenkit::shrinkOut(),
         CCCallFuncND::actionWithTarget(parentLayer, "removeChild", {Ref<NSObject>(this), true})}));
    screenkit::play(JV::se_select);
}

void PauseLayer::giveUp() {
    setIsTouchEnabled(false);
    screenkit::play(JV::se_select);
    TotalResultScene::endGivenUpPlay();
}

void PauseLayer::openQueryAgain() {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    isQueryAgainMode = true;
    queryAgainLayer = CCLayer::node();
    addChild(queryAgainLayer, 3100);
    screenkit::addFrame(queryAgainLayer.get(), "pauseQueryAgain", 130);
    Ref<CCSpriteSheet> sheet = screenkit::addSheet(queryAgainLayer.get(), 140);

    menuAgain = jvMenu::menuWithCursor(nullptr);
    Ref<jvFont> cancel = screenkit::addText(sheet.get(), "CANCEL ", CGPoint(W / 2, H / 2 - 8 * s), 0);
    Ref<jvFont> giveUpText = screenkit::addText(sheet.get(), "GIVE UP", CGPoint(W / 2, H / 2 - 56 * s), 0);
    menuAgain->addItem(cancel);
    menuAgain->addItem(giveUpText);
    texts_.push_back(cancel);
    texts_.push_back(giveUpText);
    // Cancel is selected at first, so giving up takes one tap to select it and another to confirm.
    menuAgain->selectMenuWithNumber(kMenuCancel);

    screenkit::play(JV::se_select);
    screenkit::growIn(queryAgainLayer.get());
}

void PauseLayer::closeQueryAgain() {
    // The removal call carries its own reference to the layer, so the member can be cleared below
    // while the layer is still shrinking. Cutting texts_ to two keeps the window's own entries.
    if (queryAgainLayer) {
        queryAgainLayer->runAction(CCSequence::actionOne(
            screenkit::shrinkOut(), CCCallFuncND::actionWithTarget(
                                      this, "removeChild", {Ref<NSObject>(queryAgainLayer.get()), true})));
        // Its two texts leave with it.
        texts_.resize(2);
    }
    screenkit::play(JV::se_select);
    // The mode is switched back at once, so taps reach the first menu even before the question has
    // vanished.
    isQueryAgainMode = false;
    queryAgainLayer = nullptr;
    menuAgain = nullptr;
}

bool PauseLayer::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    UITouch* touch = screenkit::firstTouch(touches);
    if (!touch) return true;
    jvMenu* m = isQueryAgainMode ? menuAgain.get() : menu.get();
    if (!m) return true;
    const int n = m->getHitItemNumberWithPosition(screenkit::glLocation(touch));
    // A hit of 100 or more confirms an entry and a smaller one selects it: 101 confirms GIVE UP, 1
    // only moves the selection there. A negative number is a miss and does nothing.
    if (n >= 100) {
        if (isQueryAgainMode) {
            if (n % 100 == kMenuGiveUp)
                giveUp();
            else
                closeQueryAgain();
        } else {
            if (n % 100 == kMenuGiveUp)
                openQueryAgain();
            else
                close();
        }
    } else if (n >= 0) {
        m->selectMenuWithNumber(n);
        screenkit::play(JV::se_select);
    }
    return true;
}
