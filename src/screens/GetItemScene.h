// The award of a new weapon after repeated game overs: the item falls to the
// lying heroine, who gets up and fires the new weapon once; then the stage is
// played again. It lasts exactly 315 frames and cannot be skipped.
#pragma once

#include <vector>

#include "game/jvCharaPlayer.h"
#include "game/jvFont.h"
#include "game/jvFruits.h"
#include "game/jvLightningManager.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTexture2D.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class GetItemScene : public Scene2D::CCLayer {
    JV_SELECTORS(GetItemScene)
public:
    static Ref<Scene2D::CCScene> sceneWithKind(int kKind);
    static Ref<GetItemScene> node();
    // Lets go of JV::player entries that still point to this scene's players.
    ~GetItemScene() override;

    GetItemScene* initKind(int kKind);
    void moveCharaAll(float dt);
    void moveCharaAll2(float dt);
    void showText();
    void addText(const std::string& txt, float x, float y);
    void goNextStage();

    Ref<jvCharaPlayer> mikoto;
    Ref<jvItem> newItem;
    int newItemKind = 0;
    Ref<jvLightningManager> lightningManager;
    int frame = 0;
    Ref<Scene2D::CCSpriteSheet> allSheet;
    Ref<Scene2D::CCTexture2D> allTexture;

    const std::vector<Ref<jvFont>>& texts() const { return texts_; }

private:
    std::vector<Ref<jvFont>> texts_;
};
