// The mode menu: story, continue, survival, versus (two-player mode only),
// equipment, difficulty, score board and, with the tablet layout, the
// two-player toggle. The first tap on an entry highlights it, the second
// starts it.
#pragma once

#include <array>

#include "foundation/NSArray.h"
#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class SelectScene : public Scene2D::CCLayer {
public:
    // Lives of both players at the start of a versus play, by difficulty.
    static constexpr std::array<int, 5> kVersusLives = {11, 9, 6, 6, 6};
    static constexpr int kCharaTag = 100;

    // Entry 0 highlighted.
    static Ref<Scene2D::CCScene> scene();
    // Entry menu highlighted (the screens that come back here say which).
    static Ref<Scene2D::CCScene> sceneWithSelectMenu(int menu);
    static Ref<SelectScene> node();

    SelectScene* init() override;
    void selectMenu(int item);
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // The text of the continue entry for the current stage number.
    static std::string continueText();
    // The state every play start resets: the lifetime counters' copies, the
    // run's histories and bonuses, the weapon of the run.
    static void prepareNewPlay();
    // A story play from stage index stage (0-based): prepareNewPlay, then the
    // story's own settings (score 0, two lives, no rewarded video watched yet).
    static void prepareStoryPlay(int stage);

    const NSMutableArray<Ref<jvFont>>& menuArray() const { return *menuArray_; }
    int selectedItem() const { return selectedItem_; }
    const Ref<jvButtonSprite>& exitButton() const { return exitButton_; }
    const Ref<Scene2D::CCSprite>& chara() const { return chara_; }
    const Ref<Scene2D::CCSprite>& chara2P() const { return chara2P_; }

private:
    void performAction(int item);
    void toggle2P();
    void leave(const Ref<Scene2D::CCScene>& next);
    void leaveByName(const char* name);

    Ref<NSMutableArray<Ref<jvFont>>> menuArray_ = NSMutableArray<Ref<jvFont>>::alloc();
    Ref<jvButtonSprite> exitButton_;
    Ref<Scene2D::CCSprite> chara_;
    Ref<Scene2D::CCSprite> chara2P_;
    int selectedItem_ = -1;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    Ref<Scene2D::CCTexture2D> allTexture_;
    Ref<jvFont> hiScoreText_;
    bool isTransition_ = false;
};
