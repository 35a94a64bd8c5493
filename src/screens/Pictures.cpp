#include "screens/Pictures.h"

#include "game/JV.h"
#include "screens/ScreenKit.h"

#if __has_include("game/jvFruits.h")
#include "game/jvFruits.h"
#define JOVARIN_HAS_PICKUPS 1
#endif

using namespace Scene2D;

namespace pictures {

#ifndef JOVARIN_HAS_PICKUPS
namespace {
constexpr std::array<int, 10> kItemNumbers = {1, 3, 7, 4, 5, 2, 6, 8, 9, 10};
const char* const kItemNames[10] = {"MONO",  "TRIDENT", "POWER",   "GRAVITY", "TACKLE",
                                    "SPEED", "TWIN",    "VOLTAGE", "LIFE",    "CHARGER"};

// One 32 × 32 cell of the four-column pickup grid.
Ref<CCSprite> gridCell(int column, int row, CGPoint pos, CGPoint anchor) {
    Ref<CCSprite> s = screenkit::atlasSprite(
        CGRect(JV::texFruits.x + 32 * float(column), JV::texFruits.y + 32 * float(row), 32, 32));
    s->setAnchorPoint(anchor);
    s->setPosition(pos);
    return s;
}
}  // namespace
#endif

const std::array<int, 10>& itemNumbers() {
#ifdef JOVARIN_HAS_PICKUPS
    return jvItem::itemNumbers;
#else
    return kItemNumbers;
#endif
}

std::string itemName(int kind) {
    if (kind < 1 || kind > 10) return "";
#ifdef JOVARIN_HAS_PICKUPS
    return jvItem::itemNames[size_t(kind - 1)];
#else
    return kItemNames[kind - 1];
#endif
}

Ref<CCSprite> item(int kind, CGPoint pos) {
#ifdef JOVARIN_HAS_PICKUPS
    Ref<jvItem> i = jvItem::alloc();
    i->initWithKind(kind, pos);
    return i;
#else
    if (kind < 1 || kind > 10) return gridCell(0, 0, pos, CGPoint(0.5f, 0.5f));
    return gridCell((kind - 1) % 4, (kind - 1) / 4 + 2, pos, CGPoint(0.5f, 0.4f));
#endif
}

Ref<CCSprite> fruit(int kind, CGPoint pos) {
#ifdef JOVARIN_HAS_PICKUPS
    Ref<jvFruits> f = jvFruits::alloc();
    f->initWithKind(kind, pos);
    return f;
#else
    if (kind < 0 || kind > 7) kind = 0;
    return gridCell(kind % 4, kind / 4, pos, CGPoint(0.5f, 0.5f));
#endif
}

Ref<CCSprite> enemy(int kind, CGPoint pos) {
    CGPoint block = JV::texKuroko;
    float size = 32;
    CGPoint anchor(0.5f, 0.5f);
    switch (kind) {
        case JV::Weak:
            block = JV::texTibi;
            anchor = CGPoint(0.5f, 0.6f);
            break;
        case JV::Big:
            block = JV::texDeku;
            size = 64;
            anchor = CGPoint(0.5f, 0.34f);
            break;
        case JV::TibiDeku:
            block = JV::texTibiDeku;
            anchor = CGPoint(0.5f, 0.6f);
            break;
        case JV::Robo:
            block = JV::texRobo;
            anchor = CGPoint(0.5f, 0.4f);
            break;
        case JV::Ball:
            block = JV::texBall;
            break;
        case JV::RedHat:
            block = JV::texRedHat;
            break;
        case JV::Shield:
            block = JV::texShield;
            anchor = CGPoint(0.5f, 0.6f);
            break;
        default:
            break;
    }
    Ref<CCSprite> s = screenkit::atlasSprite(CGRect(block.x, block.y, size, size));
    s->setAnchorPoint(anchor);
    s->setPosition(pos);
    return s;
}

}  // namespace pictures
