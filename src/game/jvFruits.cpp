/*
 * Builds the pickup sprites and tests them for overlap with characters and points. A pickup is
 * made by alloc, then initWithKind bounds the kind and has initCell cut the picture from the
 * shared texture, place it and set the hit box. The box tests read that stored size, while the
 * point test reads the current scale, so a later change of scale alters only the point test.
 */
#include "game/jvFruits.h"

#include "game/JV.h"
#include "game/jvChara.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

const std::array<std::string, 10> jvItem::itemNames = {"MONO",  "TRIDENT", "POWER",   "GRAVITY", "TACKLE",
                                                       "SPEED", "TWIN",    "VOLTAGE", "LIFE",    "CHARGER"};

Ref<jvFruits> jvFruits::alloc() {
    Ref<jvFruits> f = makeRef<jvFruits>();
    f->init();
    return f;
}

void jvFruits::initCell(int column, int row, CGPoint position) {
    initWithTexture(jvSpriteUtil::allTexture(),
                    jvSpriteUtil::cell(JV::texFruits, 32.0f * float(column), 32.0f * float(row), 32, 32));
    setScale(2 * JV::screenScale);
    setPosition(position);
    size = CGSize(24 * JV::screenScale, 24 * JV::screenScale);
}

jvFruits* jvFruits::initWithKind(int tkind, CGPoint position) {
    if (tkind < 0 || tkind >= 8) tkind = JV::kFruitsQuestion;
    initCell(tkind % 4, tkind / 4, position);
    kind = tkind;
    return this;
}

// The half sums are cut to whole numbers and the edges do not count: at screenScale 1 two boxes 24
// wide give a = 24, so dx = 24 misses and 23.9 hits.
bool jvFruits::isHitByBox(CGPoint otherPosition, CGSize otherSize) const {
    float dx = otherPosition.x - position_.x;
    float dy = otherPosition.y - position_.y;
    int a = int((size.width + otherSize.width) / 2);
    int b = int((size.height + otherSize.height) / 2);
    return -a < dx && dx < a && -b < dy && dy < b;
}

bool jvFruits::isHitByOtherChara(jvChara* otherChara) {
    return otherChara && isHitByBox(otherChara->position(), otherChara->size);
}

bool jvFruits::isHitByPosition(CGPoint pos) {
    float halfW = contentSize_.width * scaleX_ / 2;
    float halfH = contentSize_.height * scaleY_ / 2;
    return pos.x >= position_.x - halfW && pos.x <= position_.x + halfW && pos.y >= position_.y - halfH &&
           pos.y <= position_.y + halfH;
}

Ref<jvItem> jvItem::alloc() {
    Ref<jvItem> i = makeRef<jvItem>();
    i->init();
    return i;
}

jvItem* jvItem::initWithKind(int tkind, CGPoint position) {
    if (tkind < 0 || tkind >= 11) tkind = JV::kItemQuestion;
    if (tkind == JV::kItemQuestion) {
        initCell(0, 0, position);
        setAnchorPoint(CGPoint(0.5f, 0.5f));
    } else {
        // The fruits fill the first two rows, hence the + 2: kind 6 gives column 5 % 4 = 1 and row
        // 5 / 4 + 2 = 3.
        initCell((tkind - 1) % 4, (tkind - 1) / 4 + 2, position);
        setAnchorPoint(CGPoint(0.5f, 0.4f));
    }
    kind = tkind;
    return this;
}
