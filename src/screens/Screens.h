// Start-up registration of the title, menus and record screens, so that the
// layers below (the field, the application delegate) can reach them by name.
#pragma once

// Registers "TitleScene", "SelectScene" (and "SelectScene.sceneWithSelectMenu(N)"
// for N = 0 to 7), "DifficultyScene", "OptionScene", "TotalResultScene",
// "ScoreBoardScene", "AchievementsLayer", and the operations
// "TotalResultScene.syncHiScores", "TotalResultScene.checkAchievement" (without
// a parent), "TotalResultScene.updateOtherHiScores" and "TotalResultScene.backUpScore".
void registerScreens();
