// The equipment screen: the weapon to start plays with. One more weapon entry
// is revealed every ten game overs; an entry can be chosen once its weapon was
// taken at least once. In two-player mode the choices alternate between the
// players.
#pragma once

#include "game/jvFont.h"
#include "runtime/CCScene.h"
#include "screens/MenuScene.h"

class OptionScene : public MenuScene {
public:
    static constexpr int kEntries = 6;

    // Highlights the first player's weapon and, in two-player mode, then the second's.
    static Ref<Scene2D::CCScene> scene();
    static Ref<OptionScene> node();
    // The entry of a weapon kind; 0 when it is not one.
    static int weaponToItemNumber(int weaponID);
    // The item kind of entry i.
    static int itemKindOfEntry(int i);

    OptionScene* init() override;
    void selectMenu(int item) override;

    // The next choice is the second player's; survives leaving the screen.
    static inline bool blink = false;

protected:
    Ref<Scene2D::CCScene> exitScene() override;

private:
    Ref<jvFont> heading_;
    Ref<jvFont> hiScoreText_;
};
