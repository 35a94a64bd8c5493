/*
 * Builds each button by handing a centre point and an art rectangle to spriteWithPosition, so the
 * factories differ in nothing but x and art.
 */
#include "game/jvButtonManager.h"

#include "game/JV.h"

namespace {
// The y of the top row: 16 points below the safe area's top.
float topRowY() {
    // y grows upward, so the inset and the safe area come off the height: 480 high at scale 1 with
    // safeTop 0 gives 464.
    const float s = JV::screenScale;
    return JV::screenSize.height - 16 * s - s * JV::safeTop;
}
}  // namespace

Ref<jvButtonSprite> jvButtonManager::spriteOfExit() {
    return spriteWithPosition(CGPoint(16 * JV::screenScale, topRowY()), JV::rectReturn);
}

Ref<jvButtonSprite> jvButtonManager::spriteOfPause() {
    return spriteWithPosition(CGPoint((JV::screenSize.width * 0.5f - 16) * JV::screenScale, topRowY()),
                              JV::rectPause);
}

Ref<jvButtonSprite> jvButtonManager::spriteOfAchievement() {
    return spriteWithPosition(CGPoint(JV::screenSize.width - 16 * JV::screenScale, topRowY()),
                              JV::rectAchievement);
}

Ref<jvButtonSprite> jvButtonManager::spriteOfLeaderBoard() {
    return spriteWithPosition(CGPoint(JV::screenSize.width * 0.5f * JV::screenScale, topRowY()),
                              JV::rectLeaderBoard);
}

// Takes the same spot as spriteOfAchievement, so the two would cover each other if shown together.
Ref<jvButtonSprite> jvButtonManager::spriteOfOpenFeint() {
    return spriteWithPosition(CGPoint(JV::screenSize.width - 16 * JV::screenScale, topRowY()),
                              JV::rectOpenFeint);
}
