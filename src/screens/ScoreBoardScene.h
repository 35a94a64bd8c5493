// The score board: the high-score tables and the lifetime counters in a
// scrolling list, with the exit button (and the achievements button for a
// signed-in player, the world boards' button with a server) on a fixed layer
// above it.
#pragma once

#include <string>

#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCScene.h"
#include "screens/jvScrollLayer.h"

class ScoreBoardScene : public jvScrollLayer {
public:
    static constexpr int kButtonZ = 1910;
    static constexpr const char* kPlaceNames[5] = {"1ST", "2ND", "3RD", "4TH", "5TH"};

    // The board and, above it at z-order 1, its fixed layer.
    static Ref<Scene2D::CCScene> scene();
    static Ref<ScoreBoardScene> node();

    ScoreBoardScene* init() override;
    // A centred grey text on parent.
    static Ref<jvFont> addText(const std::string& text, float x, float y, Scene2D::CCNode* parent, int z);
    void showScrollEnable(Scene2D::CCNode* parent) { showScrollEnableWithParent(parent); }
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    const Ref<Scene2D::CCLayer>& noMoveLayer() const { return noMoveLayer_; }
    const Ref<jvButtonSprite>& exitButton() const { return exitButton_; }
    const Ref<jvButtonSprite>& achievementButton() const { return achievementButton_; }
    const Ref<jvButtonSprite>& leaderBoardButton() const { return leaderBoardButton_; }
    // The y of the last line laid out.
    float lastLine() const { return lastLine_; }

private:
    float addCountLine(const Ref<Scene2D::CCSprite>& picture, float gap, float line, int count);

    Ref<Scene2D::CCLayer> noMoveLayer_;
    Ref<jvButtonSprite> exitButton_;
    Ref<jvButtonSprite> achievementButton_;
    Ref<jvButtonSprite> leaderBoardButton_;  // with the online boards only
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    std::vector<Ref<jvFont>> texts_;
    float lastLine_ = 0;
    bool isTransition_ = false;
};
