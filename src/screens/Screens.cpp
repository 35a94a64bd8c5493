/*
 * Fills the scene registry with names tied to small factory lambdas, so that a scene is built when
 * its entry is invoked and the caller needs none of these headers. Entries that return a scene go
 * through add, while those that only do work go through addOperation. The names are plain strings,
 * so a change here must be matched wherever they are looked up.
 */
#include "screens/Screens.h"

#include <string>

#include "game/SceneRegistry.h"
#include "screens/AchievementsLayer.h"
#include "screens/DifficultyScene.h"
#include "screens/OptionScene.h"
#include "screens/ScoreBoardScene.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "screens/TotalResultScene.h"

void registerScreens() {
    SceneRegistry::add("TitleScene", [] { return TitleScene::scene(); });
    SceneRegistry::add("SelectScene", [] { return SelectScene::scene(); });
    // menu is captured by value, which gives each name its own index. On a menu of seven entries,
    // index 7 is out of range and selectMenu ignores it.
    for (int menu = 0; menu <= 7; ++menu)
        SceneRegistry::add("SelectScene.sceneWithSelectMenu(" + std::to_string(menu) + ")",
                           [menu] { return SelectScene::sceneWithSelectMenu(menu); });
    SceneRegistry::add("DifficultyScene", [] { return DifficultyScene::scene(); });
    SceneRegistry::add("OptionScene", [] { return OptionScene::scene(); });
    SceneRegistry::add("TotalResultScene", [] { return TotalResultScene::scene(); });
    SceneRegistry::add("ScoreBoardScene", [] { return ScoreBoardScene::scene(); });
    SceneRegistry::add("AchievementsLayer", [] { return AchievementsLayer::scene(); });

    SceneRegistry::addOperation("TotalResultScene.syncHiScores", [] { TotalResultScene::syncHiScores(); });
    SceneRegistry::addOperation("TotalResultScene.checkAchievement",
                                [] { TotalResultScene::checkAchievement(nullptr); });
    SceneRegistry::addOperation("TotalResultScene.updateOtherHiScores",
                                [] { TotalResultScene::updateOtherHiScores(); });
    SceneRegistry::addOperation("TotalResultScene.backUpScore", [] { TotalResultScene::backUpScore(); });
}
