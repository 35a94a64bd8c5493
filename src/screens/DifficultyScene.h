// The difficulty menu: one tap on an entry chooses it at once.
#pragma once

#include "game/jvFont.h"
#include "runtime/CCScene.h"
#include "screens/MenuScene.h"

class DifficultyScene : public MenuScene {
public:
    static constexpr const char* kNames[5] = {"EASY", "NORMAL", "HARD", "LUNATIC", "PHANTASM"};

    // The chosen difficulty highlighted.
    static Ref<Scene2D::CCScene> scene();
    static Ref<DifficultyScene> node();

    DifficultyScene* init() override;
    void selectMenu(int item) override;

protected:
    Ref<Scene2D::CCScene> exitScene() override;

private:
    Ref<jvFont> heading_;
};
