/*
 * Wraps the game's item, fruit and character classes as plain sprites, so that screens can place
 * them without knowing those types.
 */
#include "screens/Pictures.h"

#include "game/jvFruits.h"

using namespace Scene2D;

namespace pictures {

const std::array<int, 10>& itemNumbers() { return jvItem::itemNumbers; }

std::string itemName(int kind) {
    // The name table starts at kind 1, so kind 0 has no name and gives an empty string.
    if (kind < 1 || kind > 10) return "";
    return jvItem::itemNames[size_t(kind - 1)];
}

Ref<CCSprite> item(int kind, CGPoint pos) {
    Ref<jvItem> i = jvItem::alloc();
    i->initWithKind(kind, pos);
    return i;
}

Ref<CCSprite> fruit(int kind, CGPoint pos) {
    Ref<jvFruits> f = jvFruits::alloc();
    f->initWithKind(kind, pos);
    return f;
}

Ref<CCSprite> enemy(int kind, CGPoint pos, const Ref<FieldScene::CharaPatternList>& patterns) {
    return FieldScene::allocChara(kind, pos, patterns);
}

}  // namespace pictures
