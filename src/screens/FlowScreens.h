// Start-up registration of the in-play windows and the scenes between stages,
// so that the play field and the screens can reach them by name.
#pragma once

// Registers the scenes "StageTransitionScene" (for JV::stageNumber),
// "StageClearScene" and "GetItemScene" (both from the play field's last
// result), "GetItemScene.sceneWithKind(K)" for K = 1 to 10, "RescueScene" and
// "HintScene", and the field's overlays "PauseLayer", "ItemSelectionLayer"
// and "WatchAdLayer".
void registerFlowScreens();
