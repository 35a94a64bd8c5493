// Factories of the game's icon buttons, each placed in the top row of the
// screen below the safe area. The caller adds the button to its own tree.
#pragma once

#include "game/jvButtonSprite.h"

class jvButtonManager : public jvButtonSprite {
public:
    static Ref<jvButtonSprite> spriteOfExit();
    // The pause button's x: see spriteOfPause.
    static float pauseX();
    static Ref<jvButtonSprite> spriteOfPause();
    static Ref<jvButtonSprite> spriteOfAchievement();
    static Ref<jvButtonSprite> spriteOfLeaderBoard();
    static Ref<jvButtonSprite> spriteOfOpenFeint();
};
