// The rescue after every seventh cleared stage: the heroine blasts the robot
// guarding her sister, the sisters meet and walk off together. The scene
// counts one rescue, whether it plays to its end or is skipped with a tap.
#pragma once

#include <vector>

#include "game/jvCharaEnemyRobo.h"
#include "game/jvCharaPlayer.h"
#include "game/jvFont.h"
#include "game/jvLightning.h"
#include "game/jvLightningBall.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTexture2D.h"
#include "runtime/CCAction.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"
#include "screens/ScreenKit.h"

class RescueScene : public Scene2D::CCLayer {
    JV_SELECTORS(RescueScene)
public:
    static Ref<Scene2D::CCScene> scene();
    static Ref<RescueScene> node();
    // Lets go of JV::player entries that still point to this scene's players.
    ~RescueScene() override;

    RescueScene* init() override;
    // The translated message under the English one.
    void dispForeignTest();
    void moveCharaAll(float dt);
    void moveCharaAll2(float dt);
    void goNextStage();
    bool ccTouchesEnded(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    Ref<jvCharaPlayer> mikoto;
    Ref<jvCharaPlayer2P> mikoto2P;  // two-player mode only
    Ref<jvCharaPlayerImouto> imouto;
    Ref<jvCharaEnemyRobo> enemy;
    Ref<jvLightning> lightning;
    Ref<jvLightningBall> lightningBall;
    int frame = 0;
    Ref<Scene2D::CCAction> scheduledAction;  // not set
    int hitTiming = 0;
    Ref<Scene2D::CCSpriteSheet> allSheet;
    Ref<Scene2D::CCSpriteSheet> hitSheet;
    Ref<Scene2D::CCSpriteSheet> textSheet;
    Ref<Scene2D::CCTexture2D> allTexture;
    bool transitionFlag = false;

    const std::vector<Ref<jvFont>>& texts() const { return texts_; }
    const std::vector<screenkit::ForeignLine>& foreignLines() const { return foreignLines_; }

private:
    // Each sister walks to x at the meeting height in one second, facing dir.
    void walk(jvChara* who, float x, int dir);

    std::vector<Ref<jvFont>> texts_;
    std::vector<screenkit::ForeignLine> foreignLines_;
    Ref<jvFont> scoreText_;
};
