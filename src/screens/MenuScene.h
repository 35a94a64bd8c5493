// The common part of the mode, equipment and difficulty menus: a column of
// bitmap-font entries on the sheet of "all_texture", player figures as cursors
// beside the highlighted entry, the exit button and the scan lines. A tap on an
// entry goes to selectMenu, a tap on the exit button leaves for exitScene; once
// the menu is leaving, touches are ignored.
#pragma once

#include <string>

#include "foundation/NSArray.h"
#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class MenuScene : public Scene2D::CCLayer {
public:
    virtual void selectMenu(int item) = 0;
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    const NSMutableArray<Ref<jvFont>>& menuArray() const { return *menuArray_; }
    int selectedItem() const { return selectedItem_; }
    const Ref<jvButtonSprite>& exitButton() const { return exitButton_; }
    const Ref<Scene2D::CCSprite>& chara() const { return chara_; }
    const Ref<Scene2D::CCSprite>& chara2P() const { return chara2P_; }

protected:
    // The layer with touches on and the sheet of the atlas; the start of init.
    void initMenu();
    // The grey heading centred on centre, on the sheet.
    Ref<jvFont> addHeading(const std::string& text, CGPoint centre);
    // An entry: text at pos in grey on the sheet, appended to the menu.
    void addEntry(const std::string& text, CGPoint pos);
    // The first player's figure, hidden, at z 0 (with charaTag); with with2P
    // also the second player's at z 1, hidden in one-player mode.
    void addCursors(bool with2P, int charaTag = Scene2D::CC::kCCNodeTagInvalid);
    // Nothing selected yet, the exit button and the scan lines; the end of init.
    void finishMenu();

    // Entry item in the selected colour, the others grey; the entry's position.
    CGPoint highlight(int item);
    // A cursor to the left of an entry at head: the second player's further out.
    void moveCursor(const Ref<Scene2D::CCSprite>& cursor, CGPoint head);

    // Whether a tap can reach entry i.
    virtual bool isEntryTouchable(int) const { return true; }
    // Where the exit button leads; made only when it is tapped.
    virtual Ref<Scene2D::CCScene> exitScene() = 0;
    // Through the fade, once.
    void leave(const Ref<Scene2D::CCScene>& next);

    Ref<NSMutableArray<Ref<jvFont>>> menuArray_ = NSMutableArray<Ref<jvFont>>::alloc();
    Ref<jvButtonSprite> exitButton_;
    Ref<Scene2D::CCSprite> chara_;
    Ref<Scene2D::CCSprite> chara2P_;
    int selectedItem_ = -1;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    bool isTransition_ = false;
};
