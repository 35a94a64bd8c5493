/*
 * Runs the mode menu and sets up the global play state before a game starts. Touching an entry
 * leads to selectMenu, which moves the highlight to a new entry or passes an already selected one
 * to performAction. Play modes first reset the shared JV fields and then fade to a scene taken
 * from screenkit::destinations(), while the other entries open a menu screen or toggle two-player
 * mode. isTransition_ keeps a second tap from acting during the fade.
 */
#include "screens/SelectScene.h"

#include <cmath>

#include "game/JV.h"
#include "game/jvScreenHelpers.h"
#include "screens/DifficultyScene.h"
#include "screens/OptionScene.h"
#include "screens/ScoreBoardScene.h"
#include "screens/ScreenKit.h"
#include "screens/TitleScene.h"
#include "screens/TotalResultScene.h"

using namespace Scene2D;

Ref<CCScene> SelectScene::scene() { return sceneWithSelectMenu(JV::kMenuStoryMode); }

Ref<CCScene> SelectScene::sceneWithSelectMenu(int menu) {
    Ref<SelectScene> layer = node();
    // This only highlights, because the entry is not the selected one yet. Calling selectMenu
    // again with the same index would start it.
    layer->selectMenu(menu);
    return screenkit::sceneWith(layer);
}

Ref<SelectScene> SelectScene::node() {
    Ref<SelectScene> l = makeRef<SelectScene>();
    l->init();
    return l;
}

std::string SelectScene::continueText() {
    std::string t = " CONTINUE ";
    // Stage numbers count from 0 inside and from 1 on screen: stage 6 reads as CONTINUE 7. At
    // stage 0 no number is shown.
    if (JV::stageNumber > 0) t += std::to_string(JV::stageNumber + 1);
    return t;
}

SelectScene* SelectScene::init() {
    initMenu();
    hiScoreText_ = jvScreenHelpers::showHiScore(allSheet_.get());

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const int count = JV::isiPad ? 8 : 7;
    float c = std::trunc(H / 2 + (JV::isiPad ? 224 : 208) * s);
    const float x = std::trunc(W / 2 - 64 * s);
    // The order has to match the JV::kMenu constants, since performAction switches on an entry's
    // index. Versus therefore keeps its place as a blank in one-player mode.
    const std::string texts[8] = {
        "STORY MODE", continueText(), "SURVIVAL MODE", JV::is2P ? "VERSUS MODE" : " ",
        "EQUIPMENT",  "DIFFICULTY",   "SCORE BOARD",   JV::is2P ? "TO 1P MODE" : "ENABLE 2P MODE"};
    for (int i = 0; i < count; ++i) {
        // Entries 0 and 1 form a close pair, as do 2 and 3 on the tablet. At scale 1 the tablet
        // offsets from the middle are 160, 128, 64, 32, -32, -96, -160 and -224. On the phone they
        // are 144, 112, 48, 48, -16, -80 and -144.
        if (i == 1 || (i == 3 && JV::isiPad))
            c -= 32 * s;
        else if (i != 3)
            c -= 64 * s;  // without the tablet layout entry 3 shares the line of entry 2
        addEntry(texts[i], CGPoint(x, c));
    }
    addCursors(true, kCharaTag);
    finishMenu();
    return this;
}

void SelectScene::selectMenu(int item) {
    if (item < 0 || item >= menuArray_->count()) return;
    if (item != selectedItem_) {
        const CGPoint head = highlight(item);
        moveCursor(chara_, head);
        chara_->setOpacity(255);
        // The second cursor moves along with the first but keeps its opacity, so it is already in
        // the right place when toggle2P makes it visible.
        moveCursor(chara2P_, head);
        selectedItem_ = item;
        return;
    }
    performAction(item);
}

void SelectScene::prepareNewPlay() {
    TotalResultScene::backUpScore();
    JV::itemGetHistory.clear();
    JV::fruitsGetHistory.clear();
    JV::playerSpeedPlusPercent = 0;
    JV::playerChargeSpeedPlusPercent = 0;
    JV::playerLightningPowerPlusPercent = 0;
    // Records player one's weapon as it is at the start of the run.
    JV::selectedWeaponPre = JV::selectedWeapon[0];
}

void SelectScene::prepareStoryPlay(int stage) {
    prepareNewPlay();
    JV::stageNumber = stage;
    JV::score = 0;
    JV::isSurvivalMode = JV::isVersusMode = false;
    JV::currentLife[0] = 2;
    JV::isAdWatched = false;
}

void SelectScene::leaveForPlay(const Ref<CCScene>& next) {
    if (isTransition_) return;
    // The flag is set only when the fade really began, so a null scene leaves the menu usable.
    if (screenkit::changeScene(next)) isTransition_ = true;
}

void SelectScene::performAction(int item) {
    // This has to come before the cases below: leaveForPlay would stop a second fade, but by then
    // the preparation would already have reset the state of the run being entered.
    if (isTransition_) return;
    switch (item) {
        case JV::kMenuStoryMode:
            prepareStoryPlay(0);
            leaveForPlay(screenkit::destinations().stageTransition(JV::stageNumber));
            break;
        case JV::kMenuContinue: {
            prepareStoryPlay(JV::stageNumber);
            // Stages run in groups of seven, and the first, third and fifth of a group are entered
            // through the announcement. Stage index 9 gives 2 and is announced, while 10 gives 3
            // and goes straight to the field.
            int m = JV::stageNumber % 7;
            if (m == 0 || m == 2 || m == 4)
                leaveForPlay(screenkit::destinations().stageTransition(JV::stageNumber));
            else
                leaveForPlay(screenkit::destinations().field());
            break;
        }
        case JV::kMenuSurvivalMode:
            prepareNewPlay();
            JV::isSurvivalMode = true;
            JV::isVersusMode = false;
            JV::stageNumber = 0;
            JV::score = 0;
            JV::currentLife[0] = 10;
            if (JV::is2P) JV::currentLife[1] = 10;
            leaveForPlay(screenkit::destinations().field());
            break;
        case JV::kMenuVersusMode: {
            // isEntryTouchable keeps taps off this entry in one-player mode, and this check also
            // covers a selectMenu call made from code.
            if (!JV::is2P) break;
            prepareNewPlay();
            JV::isSurvivalMode = false;
            JV::isVersusMode = true;
            JV::stageNumber = 0;
            JV::score = 0;
            // Keeps the index inside the table: a difficulty of 7 is treated as 4 and gives 6
            // lives each.
            int d = std::clamp(JV::selectedDifficulty, 0, int(kVersusLives.size()) - 1);
            JV::currentLife[0] = JV::currentLife[1] = kVersusLives[size_t(d)];
            leaveForPlay(screenkit::destinations().field());
            break;
        }
        case JV::kMenuOption:
            leave(OptionScene::scene());
            break;
        case JV::kMenuDifficulty:
            leave(DifficultyScene::scene());
            break;
        case JV::kMenuScoreBoard:
            leave(ScoreBoardScene::scene());
            break;
        case JV::kMenuEnable2P:
            toggle2P();
            break;
        default:
            break;
    }
}

void SelectScene::toggle2P() {
    JV::is2P = !JV::is2P;
    // The toggle entry exists only in the eight-entry tablet menu. The versus entry is present in
    // both layouts, so it needs no such check.
    if (menuArray_->count() > JV::kMenuEnable2P) {
        const Ref<jvFont>& toggle = menuArray_->objectAtIndex(JV::kMenuEnable2P);
        toggle->setText(JV::is2P ? "TO 1P MODE" : "ENABLE 2P MODE");
        allSheet_->addChild(toggle->sprite());
    }
    const Ref<jvFont>& versus = menuArray_->objectAtIndex(JV::kMenuVersusMode);
    versus->setText(JV::is2P ? "VERSUS MODE" : " ");
    allSheet_->addChild(versus->sprite());
    chara2P_->setOpacity(JV::is2P ? 255 : 0);
}

bool SelectScene::isEntryTouchable(int i) const { return i != JV::kMenuVersusMode || JV::is2P; }

Ref<CCScene> SelectScene::exitScene() { return TitleScene::scene(); }
