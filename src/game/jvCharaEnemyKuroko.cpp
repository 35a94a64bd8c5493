/*
 * Loads the walking frames and sets the speeds and body of the common enemy, leaving movement and
 * hit tests to jvCharaEnemy.
 */
#include "game/jvCharaEnemyKuroko.h"

#include "game/JV.h"

Ref<jvChara::AnimationList> jvCharaEnemyKuroko::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texKuroko, 32);
}

void jvCharaEnemyKuroko::initValue() {
    jvCharaEnemy::initValue();
    const float s = JV::screenScale;
    setSpeeds(2, 4);
    setBody(JV::Kuroko, CGSize(16 * s, 16 * s), CGPoint(0.5f, 0.5f), 50, 0.6f);
}
