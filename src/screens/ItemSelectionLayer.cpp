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
int drawKind() {
    if (!host::installed() || !host::current().random) return JV::kItemMono;
    return host::current().random->range(JV::kItemMono, JV::kItemCharger + 1);
}

}  // namespace

Ref<ItemSelectionLayer> ItemSelectionLayer::layerWithParent(CCLayer* pLayer) {
    Ref<ItemSelectionLayer> l = makeRef<ItemSelectionLayer>();
    l->init();
    l->initWithParent(pLayer);
    return l;
}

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
    getItemWithKind(side == kRight ? itemKindRight : itemKindLeft);
    close();
}

void ItemSelectionLayer::close() { closeToField("resume"); }

void ItemSelectionLayer::getItemWithKind(int kind) {
    if (kind < JV::kItemMono || kind > JV::kItemCharger) return;
    FieldScene* field = dynamic_cast<FieldScene*>(parentLayer);
    switch (kind) {
        case JV::kItemSpeed:
            JV::playerSpeedPlusPercent += 0.2f;
            break;
        case JV::kItemVoltage:
            JV::playerLightningPowerPlusPercent += 0.1f;
            break;
        case JV::kItemCharger:
            JV::playerChargeSpeedPlusPercent += 0.2f;
            break;
        case JV::kItemLife:
            if (field && field->lifeSprite[0]) {
                field->life[0] += 1;
                field->lifeSprite[0]->killAllSprite();
                field->lifeSprite[0]->initWithLifeCount(field->life[0], 0);
                if (field->lifeSprite[0]->sprite && field->allSheet)
                    field->allSheet->addChild(field->lifeSprite[0]->sprite, 1910);
            }
            break;
        default:
            if (JV::isWeapon(kind) && field && field->lightningManager[0]) {
                Ref<jvLightningManager> old = field->lightningManager[0];
                old->stopLightning();
                old->stopCharge();
                old->killChara();
                field->removeChild(old->lightning->sprite, true);
                field->removeChild(old->lightningBall->sprite, true);

                jvCharaPlayer* owner = JV::player[0].get();
                CGPoint at = owner ? owner->position() : CGPointZero;
                Ref<jvLightningManager> m = jvLightningManager::alloc()->initWithKind(kind, at, owner, 0);
                field->addChild(m->lightning->sprite, 10);
                field->addChild(m->lightningBall->sprite, 10);
                field->lightningManager[0] = m;
                // The enemies read the first player's weapon from the game state.
                JV::lightningManager = m;
            }
            JV::selectedWeaponPre = kind;
            break;
    }
    JV::itemGetHistory.push_back(kind);
    JV::countUp(JV::secretItems[size_t(kind - 1)]);
}
