// The common part of the two windows that offer a choice of two pictures over
// the play field (the weapon choice of the "?" box and the continue offer):
// the frame, two titles, a picture and a caption per side. Entry 0 (the left)
// starts selected; a tap on the selected side's picture or caption takes it,
// a tap on the other side selects that side and makes its picture jump.
#pragma once

#include <string>
#include <vector>

#include "game/jvFont.h"
#include "game/jvFruits.h"
#include "game/jvMenu.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"

class ChoiceWindowLayer : public Scene2D::CCLayer {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // The play field; it owns this window as a child, so the window does not hold it.
    Scene2D::CCLayer* parentLayer = nullptr;
    Ref<jvMenu> menu;
    Ref<jvItem> itemLeft, itemRight;
    int itemKindLeft = 0, itemKindRight = 0;

    const std::vector<Ref<jvFont>>& texts() const { return texts_; }

protected:
    // Touches on, the frame "window" at z 100 and the sheet at z 120, the two
    // titles centred at H/2 + 80·s and 32 points lower.
    void initWindow(Scene2D::CCLayer* pLayer, const std::string& title1, const std::string& title2);
    // Adds the picture of one side and its caption as the side's menu entry.
    void addSide(int side, const Ref<jvItem>& picture, const std::string& caption);
    // Selects entry 0, plays the selection sound and grows the window open.
    void openWindow();
    // Back to play: selector on the field, then shrink and removal from the field.
    void closeToField(const std::string& selector);
    // The side was chosen a second time.
    virtual void take(int side) = 0;

    Ref<Scene2D::CCSpriteSheet> sheet_;
    std::vector<Ref<jvFont>> texts_;

private:
    void jump(int side);
};
