#include "app/StartStage.h"

#include <iterator>

#include "game/FieldScene.h"
#include "game/JV.h"
#include "runtime/CCDirector.h"
#include "screens/DifficultyScene.h"
#include "screens/SelectScene.h"

namespace app {

int difficultyFromName(const std::string& name) {
    // The names are the difficulty menu's own entries.
    for (size_t i = 0; i < std::size(DifficultyScene::kNames); ++i)
        if (name == DifficultyScene::kNames[i]) return int(i);
    return -1;
}

bool startStoryStage(int stage, int difficulty) {
    if (difficulty >= 0) JV::selectedDifficulty = difficulty;
    SelectScene::prepareStoryPlay(stage);

    Scene2D::CCDirector::sharedDirector()->replaceScene(FieldScene::scene());
    return true;
}

bool applyStartOptions(const Options& o) {
    int difficulty = difficultyFromName(o.difficulty);
    if (difficulty >= 0) JV::selectedDifficulty = difficulty;
    if (o.startStage <= 0) return true;
    // The bot's two-player story starts its stage with both players, as the
    // mode menu's two-player switch would (the run checked the layout has it).
    if (o.autoplay) JV::is2P = o.autoplayMode == "story2p";
    return startStoryStage(o.startStage - 1, difficulty);
}

}  // namespace app
