// The life display of one player: a chain of heart sprites. The first heart is
// the one the field adds to its sheet; every further heart hangs below the one
// before it, so moving or hiding the first moves or hides the row.
#pragma once

#include "foundation/NSArray.h"
#include "foundation/NSObject.h"
#include "render/CCSprite.h"

class jvLife : public NSObject {
public:
    static constexpr float kLifePosX = 18, kLifePosY = -18;
    static constexpr float kLifePosX2P = 18, kLifePosY2P = 6;

    static Ref<jvLife> alloc() { return makeRef<jvLife>(); }

    // life hearts for player 0 or 1; the caller adds `sprite` to its sheet.
    jvLife* initWithLifeCount(int life, int player);
    // Hearts in one row before the next row starts: five, fewer on a screen
    // too narrow for five beside the pause button.
    static int heartsPerRow();
    // Takes the last heart away (nothing when none is left).
    void decrementLifeCount();
    // Removes every heart; the display is empty until the next initWithLifeCount.
    void killAllSprite();

    int lifeCount = 0;
    Ref<NSMutableArray<Ref<Scene2D::CCSprite>>> spriteArray;
    Ref<Scene2D::CCSprite> sprite;
};
