/*
 * Ties names to factories for the scenes between stages and for the field's overlay windows. The
 * factories hold no game state: the stage number and the last stage result are read when a factory
 * runs, not when it is registered. Registration can therefore come before a stage has been played.
 */
#include "screens/FlowScreens.h"

#include <string>

#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/SceneRegistry.h"
#include "screens/GetItemScene.h"
#include "screens/HintScene.h"
#include "screens/ItemSelectionLayer.h"
#include "screens/PauseLayer.h"
#include "screens/RescueScene.h"
#include "screens/StageClearScene.h"
#include "screens/StageTransitionScene.h"
#include "screens/WatchAdLayer.h"

using namespace Scene2D;

void registerFlowScreens() {
    SceneRegistry::add("StageTransitionScene", [] { return StageTransitionScene::scene(JV::stageNumber); });
    SceneRegistry::add("StageClearScene", [] {
        const FieldScene::StageResult& r = FieldScene::lastStageResult();
        return StageClearScene::sceneWithScore(r.score, r.enemyMax, r.enemyKinds, r.life, r.isLifeFull);
    });
    SceneRegistry::add("GetItemScene",
                       [] { return GetItemScene::sceneWithKind(FieldScene::lastStageResult().itemKind); });
    // kind is captured by value, so each factory keeps its own number. Kind 3 becomes
    // "GetItemScene.sceneWithKind(3)" and does not depend on the last stage result.
    for (int kind = JV::kItemMono; kind <= JV::kItemCharger; ++kind)
        SceneRegistry::add("GetItemScene.sceneWithKind(" + std::to_string(kind) + ")",
                           [kind] { return GetItemScene::sceneWithKind(kind); });
    SceneRegistry::add("RescueScene", [] { return RescueScene::scene(); });
    SceneRegistry::add("HintScene", [] { return HintScene::scene(); });

    // Each overlay factory gets the field as the window's parent and converts the result to the
    // common type Ref<CCLayer>.
    FieldScene::registerOverlay("PauseLayer",
                                [](FieldScene* f) { return Ref<CCLayer>(PauseLayer::layerWithParent(f)); });
    FieldScene::registerOverlay("ItemSelectionLayer", [](FieldScene* f) {
        return Ref<CCLayer>(ItemSelectionLayer::layerWithParent(f));
    });
    FieldScene::registerOverlay("WatchAdLayer",
                                [](FieldScene* f) { return Ref<CCLayer>(WatchAdLayer::layerWithParent(f)); });
}
