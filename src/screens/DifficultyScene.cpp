#include "screens/DifficultyScene.h"

#include <cmath>

#include "game/JV.h"
#include "game/jvButtonManager.h"
#include "game/jvScreenHelpers.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"

using namespace Scene2D;

Ref<CCScene> DifficultyScene::scene() {
    Ref<DifficultyScene> layer = node();
    layer->selectMenu(JV::selectedDifficulty);
    return screenkit::sceneWith(layer);
}

Ref<DifficultyScene> DifficultyScene::node() {
    Ref<DifficultyScene> l = makeRef<DifficultyScene>();
    l->init();
    return l;
}

DifficultyScene* DifficultyScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    allTexture_ = screenkit::allTexture();
    allSheet_ = screenkit::addAllSheet(this, allTexture_);

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    float c = std::trunc(H / 2 + 168 * s);
    heading_ = jvFont::fontWithText("DIFFICULTY");
    heading_->setCentering(CGPoint(W / 2, c));
    heading_->setColor(JV::kGrayColor);
    allSheet_->addChild(heading_->sprite());

    const float x = std::trunc(W / 2 - 16 * s) - 16 * s;
    for (const char* name : kNames) {
        c -= 64 * s;
        Ref<jvFont> f = jvFont::fontWithText(name);
        f->sprite()->setPosition(CGPoint(x, c));
        f->setColor(JV::kGrayColor);
        allSheet_->addChild(f->sprite());
        menuArray_->addObject(f);
    }

    chara_ = screenkit::playerFigure(false, CGPointZero, CGPoint(100, 0));
    chara_->setOpacity(0);
    allSheet_->addChild(chara_, 0);
    if (JV::isiPad) {
        chara2P_ = screenkit::playerFigure(true, CGPointZero, CGPoint(100, 0));
        if (!JV::is2P) chara2P_->setOpacity(0);
        allSheet_->addChild(chara2P_, 1);
    }

    selectedItem_ = -1;
    exitButton_ = jvButtonManager::spriteOfExit();
    allSheet_->addChild(exitButton_);
    jvScreenHelpers::addRaster(this);
    return this;
}

void DifficultyScene::selectMenu(int item) {
    if (item < 0 || item >= menuArray_->count()) return;
    for (const Ref<jvFont>& f : menuArray_->list()) f->setColor(JV::kGrayColor);
    const Ref<jvFont>& chosen = menuArray_->objectAtIndex(item);
    chosen->setColor(JV::kSelectedColor);
    const float s = JV::screenScale;
    CGPoint head = chosen->sprite()->position();
    chara_->setPosition(CGPoint(head.x - 32 * s, head.y));
    chara_->setOpacity(255);
    if (chara2P_) {
        chara2P_->setPosition(CGPoint(head.x - 56 * s, head.y));
        chara2P_->setOpacity(JV::is2P ? 255 : 0);
    }
    selectedItem_ = item;
    JV::selectedDifficulty = item;
}

bool DifficultyScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    UITouch* t = screenkit::firstTouch(touches);
    if (!t || isTransition_) return true;
    CGPoint p = screenkit::glLocation(t);
    for (int i = 0; i < menuArray_->count(); ++i) {
        if (!menuArray_->objectAtIndex(i)->isHitByPosition(p)) continue;
        selectMenu(i);
        screenkit::playSE(JV::se_select);
        break;
    }
    if (exitButton_->isHitByPosition(p)) {
        screenkit::playSE(JV::se_select);
        isTransition_ = screenkit::changeScene(SelectScene::sceneWithSelectMenu(JV::kMenuDifficulty));
    }
    return true;
}
