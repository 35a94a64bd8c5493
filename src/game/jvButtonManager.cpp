#include "game/jvButtonManager.h"

#include <algorithm>

#include "game/JV.h"
#include "game/jvScreenHelpers.h"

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

float jvButtonManager::pauseX() {
    const float s = JV::screenScale, W = JV::screenSize.width;
    // Left of the middle, but never over the score's first digit: on a narrow
    // screen (a 9:21 phone) it moves left to leave a 4-point gap.
    const float scoreLeft = W - (jvScreenHelpers::kScoreRightMargin + 16 * jvScreenHelpers::kScoreGlyphs) * s;
    const float halfButton = JV::rectPause.size.width * s;
    return std::min((W * 0.5f - 16) * s, scoreLeft - 4 * s - halfButton);
}

Ref<jvButtonSprite> jvButtonManager::spriteOfPause() {
    return spriteWithPosition(CGPoint(pauseX(), topRowY()), JV::rectPause);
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
