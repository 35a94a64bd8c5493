/*
 * Lays out the difficulty entries under a heading and keeps the highlighted one in
 * JV::selectedDifficulty, so reopening the scene starts on the last choice. scene() selects only
 * after node() has run init, since selectMenu needs the entries and cursors.
 */
#include "screens/DifficultyScene.h"

#include <cmath>

#include "game/JV.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"

using namespace Scene2D;

Ref<CCScene> DifficultyScene::scene() {
    Ref<DifficultyScene> layer = node();
    layer->selectMenu(JV::selectedDifficulty);
    return screenkit::sceneWith(layer);
}

Ref<DifficultyScene> DifficultyScene::node() {
    Ref<DifficultyScene> l = makeRef<DifficultyScene>();
    l->init();
    return l;
}

DifficultyScene* DifficultyScene::init() {
    initMenu();

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    float c = std::trunc(H / 2 + 168 * s);
    heading_ = addHeading("DIFFICULTY", CGPoint(W / 2, c));

    const float x = std::trunc(W / 2 - 16 * s) - 16 * s;
    // With s = 1 and H = 480, c starts at 408 and the entries fall at 344, 280, 216, 152 and 88.
    for (const char* name : kNames) {
        c -= 64 * s;
        addEntry(name, CGPoint(x, c));
    }
    addCursors(JV::isiPad);
    finishMenu();
    return this;
}

void DifficultyScene::selectMenu(int item) {
    if (item < 0 || item >= menuArray_->count()) return;
    const CGPoint head = highlight(item);
    moveCursor(chara_, head);
    chara_->setOpacity(255);
    // The second cursor may be null; when present it follows the first but is visible only in a
    // two-player game.
    if (chara2P_) {
        moveCursor(chara2P_, head);
        chara2P_->setOpacity(JV::is2P ? 255 : 0);
    }
    selectedItem_ = item;
    JV::selectedDifficulty = item;
}

Ref<CCScene> DifficultyScene::exitScene() { return SelectScene::sceneWithSelectMenu(JV::kMenuDifficulty); }
