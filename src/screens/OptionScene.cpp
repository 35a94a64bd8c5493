/*
 * Lists the starting weapons and stores the player's choice in JV::selectedWeapon. init builds the
 * entries on top of MenuScene, and scene then replays the stored weapons through selectMenu, so
 * the initial highlight takes the same path as a tap. In two-player mode the static blink decides
 * whose slot a choice fills and flips after each accepted one.
 */
#include "screens/OptionScene.h"

#include <cmath>

#include "game/JV.h"
#include "game/jvScreenHelpers.h"
#include "screens/Pictures.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"

using namespace Scene2D;

Ref<CCScene> OptionScene::scene() {
    Ref<OptionScene> layer = node();
    // The layer must be fully built by node first, because selectMenu works on its entries and
    // cursors.
    layer->selectMenu(weaponToItemNumber(JV::selectedWeapon[0]));
    if (JV::is2P) layer->selectMenu(weaponToItemNumber(JV::selectedWeapon[1]));
    return screenkit::sceneWith(layer);
}

Ref<OptionScene> OptionScene::node() {
    Ref<OptionScene> l = makeRef<OptionScene>();
    l->init();
    return l;
}

int OptionScene::itemKindOfEntry(int i) { return pictures::itemNumbers()[size_t(i)]; }

int OptionScene::weaponToItemNumber(int weaponID) {
    const auto& numbers = pictures::itemNumbers();
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] == weaponID) return static_cast<int>(i);
    // An unknown weapon falls back to the first entry, so the result is always a usable index.
    return 0;
}

OptionScene* OptionScene::init() {
    initMenu();
    hiScoreText_ = jvScreenHelpers::showHiScore(allSheet_.get());

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const float headingY = std::trunc(H / 2 + 210 * s);
    heading_ = addHeading("SELECT WEAPON", CGPoint(W / 2, headingY));

    float y = std::trunc(headingY - 16 * s);
    const float x0 = std::trunc(W / 2 - 16 * s);
    for (int i = 0; i < kEntries; ++i) {
        y -= 64 * s;
        // Integer division: 25 game overs give 2, so entries 0 to 2 show their names and 3 to 5
        // read SECRET.
        const bool secret = i > JV::gameOverCount / 10;
        const int kind = itemKindOfEntry(i);
        allSheet_->addChild(pictures::item(secret ? 0 : kind, CGPoint(x0 - 12 * s, y)));
        // Four blank glyphs leave room for the picture.
        addEntry("    " + (secret ? std::string("SECRET") : pictures::itemName(kind)),
                 CGPoint(x0 - 32 * s, y));
    }
    // The second figure exists only on the iPad; elsewhere one cursor serves both players.
    addCursors(JV::isiPad);
    finishMenu();
    return this;
}

void OptionScene::selectMenu(int item) {
    if (item < 0 || item >= menuArray_->count()) return;
    const int kind = itemKindOfEntry(item);
    // Returning here leaves blink alone, so the same player still has the turn. The SECRET label
    // plays no part in this test.
    if (JV::secretItems[size_t(kind - 1)] == 0) return;  // never taken: not choosable

    const CGPoint head = highlight(item);
    // Without a second figure, the second player's choice moves the first one.
    const Ref<CCSprite>& cursor = blink && chara2P_ ? chara2P_ : chara_;
    moveCursor(cursor, head);
    cursor->setOpacity(255);

    selectedItem_ = item;
    if (blink) {
        JV::selectedWeapon[1] = kind;
        blink = false;
    } else {
        JV::selectedWeapon[0] = kind;
        if (JV::is2P) blink = true;
    }
}

Ref<CCScene> OptionScene::exitScene() { return SelectScene::sceneWithSelectMenu(JV::kMenuOption); }
