/*
 * Fills a two-sided choice window with random items and applies the one the player takes.
 * initWithParent draws both kinds, adds a side for each and opens the window. A choice arrives in
 * take, which changes the run's bonuses or the field through getItemWithKind and then closes back
 * to the field.
 */
#include "screens/ItemSelectionLayer.h"

#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"
#include "game/jvLife.h"
#include "game/jvLightningManager.h"
#include "host/Host.h"

using namespace Scene2D;

namespace {

// A uniform item kind from 1 to 10.
int drawKind() { return host::current().random->range(JV::kItemMono, JV::kItemCharger + 1); }

}  // namespace

Ref<ItemSelectionLayer> ItemSelectionLayer::layerWithParent(CCLayer* pLayer) {
    Ref<ItemSelectionLayer> l = makeRef<ItemSelectionLayer>();
    l->init();
    l->initWithParent(pLayer);
    return l;
}

// Left 3 and drawn 3 give 4 % 9 + 1 = 5; a repeated 8 wraps to 1 and a repeated 10 to 3. A
// replaced draw is therefore from 1 to 9.
int ItemSelectionLayer::otherKind(int left, int drawn) { return drawn == left ? (drawn + 1) % 9 + 1 : drawn; }

ItemSelectionLayer* ItemSelectionLayer::initWithParent(CCLayer* pLayer) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    initWindow(pLayer, "WHITCH ONE", "DO YOU WANT?");
    itemKindLeft = drawKind();
    itemKindRight = otherKind(itemKindLeft, drawKind());
    for (int side : {kLeft, kRight}) {
        const int kind = side == kLeft ? itemKindLeft : itemKindRight;
        const float x = W / 2 + (side == kLeft ? -64 : 64) * s;
        Ref<jvItem> item = jvItem::alloc();
        item->initWithKind(kind, CGPoint(x, H / 2 - 32 * s));
        addSide(side, item, jvItem::itemNames[size_t(kind - 1)]);
    }
    openWindow();
    return this;
}

void ItemSelectionLayer::take(int side) {
    // The item is applied before close asks the field to resume, so play goes on with it in
    // effect.
    getItemWithKind(side == kRight ? itemKindRight : itemKindLeft);
    close();
}

void ItemSelectionLayer::close() { closeToField("resume"); }

void ItemSelectionLayer::getItemWithKind(int kind) {
    // Keeps kind - 1 a valid index for the count at the end.
    if (kind < JV::kItemMono || kind > JV::kItemCharger) return;
    // Null when the parent is not a FieldScene; a life or a weapon is then not handed over, but
    // the item is still recorded below.
    FieldScene* field = dynamic_cast<FieldScene*>(parentLayer);
    switch (kind) {
        case JV::kItemSpeed:
            // The bonus is a fraction that adds up: two of these items raise it by 0.4.
            JV::playerSpeedPlusPercent += 0.2f;
            break;
        case JV::kItemVoltage:
            JV::playerLightningPowerPlusPercent += 0.1f;
            break;
        case JV::kItemCharger:
            JV::playerChargeSpeedPlusPercent += 0.2f;
            break;
        case JV::kItemLife:
            if (field) field->gainLife();
            break;
        default:
            if (JV::isWeapon(kind) && field) field->equipWeapon(kind);
            JV::selectedWeaponPre = kind;
            break;
    }
    JV::itemGetHistory.push_back(kind);
    // OptionScene::selectMenu reads this count and refuses a weapon while it is zero.
    JV::countUp(JV::secretItems[size_t(kind - 1)]);
}
