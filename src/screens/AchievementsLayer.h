// The achievements list: every listed achievement with its cup when complete,
// its description and its progress, in a scrolling list under a fixed exit button.
#pragma once

#include <vector>

#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "render/CCLabel.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCScene.h"
#include "screens/jvScrollLayer.h"

class AchievementsLayer : public jvScrollLayer {
public:
    static Ref<Scene2D::CCScene> scene();
    static Ref<AchievementsLayer> node();

    AchievementsLayer* init() override;
    void back();
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    const Ref<Scene2D::CCLayer>& noMoveLayer() const { return noMoveLayer_; }
    const Ref<jvButtonSprite>& exitButton() const { return exitButton_; }
    const std::vector<Ref<Scene2D::CCLabel>>& labels() const { return labels_; }

private:
    void showVerified(const std::string& id, const Ref<Scene2D::CCLabel>& progress);

    Ref<Scene2D::CCLayer> noMoveLayer_;
    Ref<jvButtonSprite> exitButton_;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    std::vector<Ref<jvFont>> texts_;
    std::vector<Ref<Scene2D::CCLabel>> labels_;
    bool isTransition_ = false;
};
