#include "screens/OptionScene.h"

#include <cmath>

#include "game/JV.h"
#include "game/jvButtonManager.h"
#include "game/jvScreenHelpers.h"
#include "screens/Pictures.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"

using namespace Scene2D;

Ref<CCScene> OptionScene::scene() {
    Ref<OptionScene> layer = node();
    layer->selectMenu(weaponToItemNumber(JV::selectedWeapon[0]));
    if (JV::is2P) layer->selectMenu(weaponToItemNumber(JV::selectedWeapon[1]));
    return screenkit::sceneWith(layer);
}

Ref<OptionScene> OptionScene::node() {
    Ref<OptionScene> l = makeRef<OptionScene>();
    l->init();
    return l;
}

int OptionScene::itemKindOfEntry(int i) { return pictures::itemNumbers()[size_t(i)]; }

int OptionScene::weaponToItemNumber(int weaponID) {
    const auto& numbers = pictures::itemNumbers();
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] == weaponID) return static_cast<int>(i);
    return 0;
}

OptionScene* OptionScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    allTexture_ = screenkit::allTexture();
    allSheet_ = screenkit::addAllSheet(this, allTexture_);
    hiScoreText_ = jvScreenHelpers::showHiScore(allSheet_.get());

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const float headingY = std::trunc(H / 2 + 210 * s);
    heading_ = jvFont::fontWithText("SELECT WEAPON");
    heading_->setCentering(CGPoint(W / 2, headingY));
    heading_->setColor(JV::kGrayColor);
    allSheet_->addChild(heading_->sprite());

    float y = std::trunc(headingY - 16 * s);
    const float x0 = std::trunc(W / 2 - 16 * s);
    for (int i = 0; i < kEntries; ++i) {
        y -= 64 * s;
        const bool secret = i > JV::gameOverCount / 10;
        const int kind = itemKindOfEntry(i);
        allSheet_->addChild(pictures::item(secret ? 0 : kind, CGPoint(x0 - 12 * s, y)));
        // Four blank glyphs leave room for the picture.
        Ref<jvFont> f =
            jvFont::fontWithText("    " + (secret ? std::string("SECRET") : pictures::itemName(kind)));
        f->sprite()->setPosition(CGPoint(x0 - 32 * s, y));
        f->setColor(JV::kGrayColor);
        allSheet_->addChild(f->sprite());
        menuArray_->addObject(f);
    }

    chara_ = screenkit::playerFigure(false, CGPointZero, CGPoint(100, 0));
    chara_->setOpacity(0);
    allSheet_->addChild(chara_);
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

void OptionScene::selectMenu(int item) {
    if (item < 0 || item >= menuArray_->count()) return;
    const int kind = itemKindOfEntry(item);
    if (JV::secretItems[size_t(kind - 1)] == 0) return;  // never taken: not choosable

    for (const Ref<jvFont>& f : menuArray_->list()) f->setColor(JV::kGrayColor);
    const Ref<jvFont>& chosen = menuArray_->objectAtIndex(item);
    chosen->setColor(JV::kSelectedColor);
    const float s = JV::screenScale;
    CGPoint head = chosen->sprite()->position();
    const Ref<CCSprite>& cursor = blink && chara2P_ ? chara2P_ : chara_;
    cursor->setPosition(CGPoint(head.x - (cursor == chara2P_ ? 56 : 32) * s, head.y));
    cursor->setOpacity(255);

    selectedItem_ = item;
    if (blink) {
        JV::selectedWeapon[1] = kind;
        blink = false;
    } else {
        JV::selectedWeapon[0] = kind;
        if (JV::is2P) blink = true;
    }
}

bool OptionScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    UITouch* t = screenkit::firstTouch(touches);
    if (!t || isTransition_) return true;
    CGPoint p = screenkit::glLocation(t);
    for (int i = 0; i < menuArray_->count(); ++i) {
        if (!menuArray_->objectAtIndex(i)->isHitByPosition(p)) continue;
        selectMenu(i);
        screenkit::playSE(JV::se_select);  // also for an entry that cannot be chosen
        break;
    }
    if (exitButton_->isHitByPosition(p)) {
        screenkit::playSE(JV::se_select);
        isTransition_ = screenkit::changeScene(SelectScene::sceneWithSelectMenu(JV::kMenuOption));
    }
    return true;
}
