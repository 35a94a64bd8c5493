// The mode menu: story, continue, survival, versus (two-player mode only),
// equipment, difficulty, score board and, with the tablet layout, the
// two-player toggle. The first tap on an entry highlights it, the second
// starts it.
#pragma once

#include <array>

#include "game/jvFont.h"
#include "runtime/CCScene.h"
#include "screens/MenuScene.h"

class SelectScene : public MenuScene {
public:
    // Lives of both players at the start of a versus play, by difficulty.
    static constexpr std::array<int, 5> kVersusLives = {11, 9, 6, 6, 6};
    static constexpr int kCharaTag = 100;

    // Entry 0 highlighted.
    static Ref<Scene2D::CCScene> scene();
    // Entry menu highlighted (the screens that come back here say which).
    static Ref<Scene2D::CCScene> sceneWithSelectMenu(int menu);
    static Ref<SelectScene> node();

    SelectScene* init() override;
    void selectMenu(int item) override;

    // The text of the continue entry for the current stage number.
    static std::string continueText();
    // The state every play start resets: the lifetime counters' copies, the
    // run's histories and bonuses, the weapon of the run.
    static void prepareNewPlay();
    // A story play from stage index stage (0-based): prepareNewPlay, then the
    // story's own settings (score 0, two lives, no rewarded video watched yet).
    static void prepareStoryPlay(int stage);

protected:
    // The blank versus entry of one-player mode takes no taps.
    bool isEntryTouchable(int i) const override;
    Ref<Scene2D::CCScene> exitScene() override;

private:
    void performAction(int item);
    void toggle2P();
    // Fades to next, once.
    void leaveForPlay(const Ref<Scene2D::CCScene>& next);

    Ref<jvFont> hiScoreText_;
};
