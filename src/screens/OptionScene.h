// The equipment screen: the weapon to start plays with. One more weapon entry
// is revealed every ten game overs; an entry can be chosen once its weapon was
// taken at least once. In two-player mode the choices alternate between the
// players.
#pragma once

#include "foundation/NSArray.h"
#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class OptionScene : public Scene2D::CCLayer {
public:
    static constexpr int kEntries = 6;

    // Highlights the first player's weapon and, in two-player mode, then the second's.
    static Ref<Scene2D::CCScene> scene();
    static Ref<OptionScene> node();
    // The entry of a weapon kind; 0 when it is not one.
    static int weaponToItemNumber(int weaponID);
    // The item kind of entry i.
    static int itemKindOfEntry(int i);

    OptionScene* init() override;
    void selectMenu(int item);
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // The next choice is the second player's; survives leaving the screen.
    static inline bool blink = false;

    const NSMutableArray<Ref<jvFont>>& menuArray() const { return *menuArray_; }
    int selectedItem() const { return selectedItem_; }
    const Ref<jvButtonSprite>& exitButton() const { return exitButton_; }

private:
    Ref<NSMutableArray<Ref<jvFont>>> menuArray_ = NSMutableArray<Ref<jvFont>>::alloc();
    Ref<jvButtonSprite> exitButton_;
    Ref<Scene2D::CCSprite> chara_;
    Ref<Scene2D::CCSprite> chara2P_;
    int selectedItem_ = -1;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    Ref<Scene2D::CCTexture2D> allTexture_;
    Ref<jvFont> heading_;
    Ref<jvFont> hiScoreText_;
    bool isTransition_ = false;
};
