/*
 * Sets up the giant, turns it towards bolts that miss and counts down to its next child. Each
 * countdown gets a new random length, so children do not arrive at a fixed rhythm.
 */
#include "game/jvCharaEnemyBig.h"

#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvLightning.h"

using namespace Scene2D;

Ref<jvChara::AnimationList> jvCharaEnemyBig::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texDeku, 64);
}

// The cast drops the fraction: a random value of 0.55 gives 35.5, so 35 frames.
int jvCharaEnemyBig::nextSpawnCount() { return int(float(kSpawnCount) + 10 * CCRANDOM_0_1()); }

void jvCharaEnemyBig::initValue() {
    jvCharaEnemy::initValue();
    const float s = JV::screenScale;
    setSpeeds(1, 2);
    setBody(JV::Big, CGSize(56 * s, 40 * s), CGPoint(0.5f, 0.34f), 50, 0.4f);
    spawnCount = nextSpawnCount();
}

bool jvCharaEnemyBig::isHitByLightning(jvLightning* lightning) {
    if (!lightning) return false;
    if (lightning->isHitAtPosition(position(), size) == JV::kHitTrue) return true;
    setCharaTargetPosition(lightning->position);
    return false;
}

bool jvCharaEnemyBig::checkSpawnChild() {
    if (spawnCount <= 0) return false;
    // The count drops on each call, and the call that finds 1 reports the child.
    if (spawnCount-- != 1) return false;
    spawnCount = nextSpawnCount();
    return true;
}
