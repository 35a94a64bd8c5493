/*
 * Makes the enemy rush to a random point around the first player while the weapon is in Fire mode.
 * A new point is picked when the previous burst has run out.
 */
#include "game/jvCharaEnemyRedHat.h"

#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"
#include "game/jvLightningManager.h"

using namespace Scene2D;

Ref<jvChara::AnimationList> jvCharaEnemyRedHat::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texRedHat, 32);
}

void jvCharaEnemyRedHat::initValue() {
    jvCharaEnemy::initValue();
    const float s = JV::screenScale;
    setSpeeds(2, 5);
    setBody(JV::RedHat, CGSize(16 * s, 16 * s), CGPoint(0.5f, 0.5f), 50, 0.6f);
    tempHiSpeedFramesLeft = 0;
}

bool jvCharaEnemyRedHat::moveChara(float speed) {
    jvLightningManager* weapon = JV::lightningManager.get();
    jvCharaPlayer* first = JV::player[0].get();
    if (tempHiSpeedFramesLeft <= 0 && weapon && weapon->mode == jvLightningManager::Fire && first) {
        // Each axis is offset by up to 100 units either way, so the lunge rarely lands exactly on
        // the player.
        float r1 = CCRANDOM_MINUS1_1();
        float r2 = CCRANDOM_MINUS1_1();
        CGPoint target(first->position().x + 100 * r1, first->position().y + 100 * r2);
        // Can come out as 0, for example from 0.03 * 20; then this frame runs at normal speed and
        // the next one picks again.
        tempHiSpeedFramesLeft = int(float(kTempHiSpeedFrames) * CCRANDOM_0_1());
        setCharaTargetPosition(target);
    }
    if (tempHiSpeedFramesLeft > 0) {
        --tempHiSpeedFramesLeft;
        return jvCharaEnemy::moveChara(2 * speed);
    }
    return jvCharaEnemy::moveChara(speed);
}
