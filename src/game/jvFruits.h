// Pickups of the play field: the fruits and the question box (jvFruits) and the
// item icons (jvItem), one 32 × 32 cell each of the grid at JV::texFruits.
#pragma once

#include <array>
#include <string>

#include "render/CCSprite.h"

class jvChara;

class jvFruits : public Scene2D::CCSprite {
public:
    static Ref<jvFruits> alloc();

    // A kind outside 0 to 7 becomes the question box (0).
    virtual jvFruits* initWithKind(int tkind, CGPoint position);
    // The box test of jvChara::isHitByOtherChara with this pickup's size.
    virtual bool isHitByOtherChara(jvChara* otherChara);
    // pos lies within the drawn image (content size × scale around the position),
    // edges included.
    bool isHitByPosition(CGPoint pos);

    // The same box test on a bare position and hit box.
    bool isHitByBox(CGPoint otherPosition, CGSize otherSize) const;

    CGSize size;  // hit box, centred on the position
    int kind = 0;

protected:
    // Shows cell (column, row) of the pickup grid at scale 2, at position.
    void initCell(int column, int row, CGPoint position);
};

class jvItem : public jvFruits {
public:
    static Ref<jvItem> alloc();

    // Kind 0 (a kind of 11 or more too) is the question box; kinds 1 to 10 are
    // the item rows below the fruits.
    jvItem* initWithKind(int tkind, CGPoint position) override;

    static constexpr int kItemBeamCount = 6;  // the weapon kinds 1, 2, 3, 4, 5, 7
    // The name of item kind k is entry k - 1.
    static const std::array<std::string, 10> itemNames;
    // The order in which items are handed out (entry gameOverCount / 10).
    static constexpr std::array<int, 10> itemNumbers = {1, 3, 7, 4, 5, 2, 6, 8, 9, 10};
};
