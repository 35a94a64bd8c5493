#include "app/StartStage.h"

#include <array>

#include "game/JV.h"
#include "game/SceneRegistry.h"
#include "runtime/CCDirector.h"
#include "screens/SelectScene.h"

namespace app {

int difficultyFromName(const std::string& name) {
    static const std::array<const char*, 5> names = {"EASY", "NORMAL", "HARD", "LUNATIC", "PHANTASM"};
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return int(i);
    return -1;
}

bool startStoryStage(int stage, int difficulty) {
    if (difficulty >= 0) JV::selectedDifficulty = difficulty;
    SelectScene::prepareStoryPlay(stage);

    Ref<Scene2D::CCScene> field = SceneRegistry::make("FieldScene");
    if (!field) return false;
    Scene2D::CCDirector::sharedDirector()->replaceScene(field);
    return true;
}

bool applyStartOptions(const Options& o) {
    int difficulty = difficultyFromName(o.difficulty);
    if (difficulty >= 0) JV::selectedDifficulty = difficulty;
    if (o.startStage <= 0) return true;
    return startStoryStage(o.startStage - 1, difficulty);
}

}  // namespace app
