#include "screens/SelectScene.h"

#include <cmath>

#include "game/JV.h"
#include "game/jvButtonManager.h"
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
    if (JV::stageNumber > 0) t += std::to_string(JV::stageNumber + 1);
    return t;
}

SelectScene* SelectScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    allTexture_ = screenkit::allTexture();
    allSheet_ = screenkit::addAllSheet(this, allTexture_);
    hiScoreText_ = jvScreenHelpers::showHiScore(allSheet_.get());

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const int count = JV::isiPad ? 8 : 7;
    float c = std::trunc(H / 2 + (JV::isiPad ? 224 : 208) * s);
    const float x = std::trunc(W / 2 - 64 * s);
    const std::string texts[8] = {
        "STORY MODE", continueText(), "SURVIVAL MODE", JV::is2P ? "VERSUS MODE" : " ",
        "EQUIPMENT",  "DIFFICULTY",   "SCORE BOARD",   JV::is2P ? "TO 1P MODE" : "ENABLE 2P MODE"};
    for (int i = 0; i < count; ++i) {
        if (i == 1 || (i == 3 && JV::isiPad))
            c -= 32 * s;
        else if (i != 3)
            c -= 64 * s;  // without the tablet layout entry 3 shares the line of entry 2
        Ref<jvFont> f = jvFont::fontWithText(texts[i]);
        f->sprite()->setPosition(CGPoint(x, c));
        f->setColor(JV::kGrayColor);
        allSheet_->addChild(f->sprite());
        menuArray_->addObject(f);
    }

    chara_ = screenkit::playerFigure(false, CGPointZero, CGPoint(100, 0));
    allSheet_->addChild(chara_, 0, kCharaTag);
    chara_->setOpacity(0);
    chara2P_ = screenkit::playerFigure(true, CGPointZero, CGPoint(100, 0));
    allSheet_->addChild(chara2P_, 1);
    if (!JV::is2P) chara2P_->setOpacity(0);

    selectedItem_ = -1;
    exitButton_ = jvButtonManager::spriteOfExit();
    allSheet_->addChild(exitButton_);
    jvScreenHelpers::addRaster(this);
    return this;
}

void SelectScene::selectMenu(int item) {
    if (item < 0 || item >= menuArray_->count()) return;
    if (item != selectedItem_) {
        for (const Ref<jvFont>& f : menuArray_->list()) f->setColor(JV::kGrayColor);
        const Ref<jvFont>& chosen = menuArray_->objectAtIndex(item);
        chosen->setColor(JV::kSelectedColor);
        const float s = JV::screenScale;
        CGPoint head = chosen->sprite()->position();
        chara_->setPosition(CGPoint(head.x - 32 * s, head.y));
        chara_->setOpacity(255);
        chara2P_->setPosition(CGPoint(head.x - 56 * s, head.y));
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

void SelectScene::leave(const Ref<CCScene>& next) {
    if (isTransition_) return;
    if (screenkit::changeScene(next)) isTransition_ = true;
}

void SelectScene::leaveByName(const char* name) {
    if (isTransition_) return;
    if (screenkit::changeSceneByName(name)) isTransition_ = true;
}

void SelectScene::performAction(int item) {
    if (isTransition_) return;
    switch (item) {
        case JV::kMenuStoryMode:
            prepareStoryPlay(0);
            leaveByName("StageTransitionScene");
            break;
        case JV::kMenuContinue: {
            prepareStoryPlay(JV::stageNumber);
            int m = JV::stageNumber % 7;
            leaveByName(m == 0 || m == 2 || m == 4 ? "StageTransitionScene" : "FieldScene");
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
            leaveByName("FieldScene");
            break;
        case JV::kMenuVersusMode: {
            if (!JV::is2P) break;
            prepareNewPlay();
            JV::isSurvivalMode = false;
            JV::isVersusMode = true;
            JV::stageNumber = 0;
            JV::score = 0;
            int d = std::clamp(JV::selectedDifficulty, 0, int(kVersusLives.size()) - 1);
            JV::currentLife[0] = JV::currentLife[1] = kVersusLives[size_t(d)];
            leaveByName("FieldScene");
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

bool SelectScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    UITouch* t = screenkit::firstTouch(touches);
    if (!t || isTransition_) return true;
    CGPoint p = screenkit::glLocation(t);
    for (int i = 0; i < menuArray_->count(); ++i) {
        if (i == JV::kMenuVersusMode && !JV::is2P) continue;
        if (!menuArray_->objectAtIndex(i)->isHitByPosition(p)) continue;
        selectMenu(i);
        screenkit::playSE(JV::se_select);
        break;
    }
    if (!isTransition_ && exitButton_->isHitByPosition(p)) {
        screenkit::playSE(JV::se_select);
        leave(TitleScene::scene());
    }
    return true;
}
