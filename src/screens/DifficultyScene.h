// The difficulty menu: one tap on an entry chooses it at once.
#pragma once

#include "foundation/NSArray.h"
#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class DifficultyScene : public Scene2D::CCLayer {
public:
    static constexpr const char* kNames[5] = {"EASY", "NORMAL", "HARD", "LUNATIC", "PHANTASM"};

    // The chosen difficulty highlighted.
    static Ref<Scene2D::CCScene> scene();
    static Ref<DifficultyScene> node();

    DifficultyScene* init() override;
    void selectMenu(int item);
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    const NSMutableArray<Ref<jvFont>>& menuArray() const { return *menuArray_; }
    int selectedItem() const { return selectedItem_; }
    const Ref<jvButtonSprite>& exitButton() const { return exitButton_; }
    const Ref<Scene2D::CCSprite>& chara() const { return chara_; }

private:
    Ref<NSMutableArray<Ref<jvFont>>> menuArray_ = NSMutableArray<Ref<jvFont>>::alloc();
    Ref<jvButtonSprite> exitButton_;
    Ref<Scene2D::CCSprite> chara_;
    Ref<Scene2D::CCSprite> chara2P_;
    int selectedItem_ = -1;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    Ref<Scene2D::CCTexture2D> allTexture_;
    Ref<jvFont> heading_;
    bool isTransition_ = false;
};
