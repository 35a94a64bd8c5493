/*
 * Sets up the child and counts down its protection in moveChara.
 */
#include "game/jvCharaEnemyTibiDeku.h"

#include "game/JV.h"

Ref<jvChara::AnimationList> jvCharaEnemyTibiDeku::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texTibiDeku, 32);
}

void jvCharaEnemyTibiDeku::initValue() {
    jvCharaEnemy::initValue();
    const float s = JV::screenScale;
    setSpeeds(1, 3);
    setBody(JV::TibiDeku, CGSize(12 * s, 14 * s), CGPoint(0.5f, 0.6f), 50, 0.8f);
    muteki = kMutekiTime;
}

bool jvCharaEnemyTibiDeku::moveChara(float speed) {
    if (muteki > 0) --muteki;
    return jvCharaEnemy::moveChara(speed);
}

bool jvCharaEnemyTibiDeku::isHitByLightning(jvLightning* lightning) {
    // Returning before the base test also suppresses the evasive step, so a protected child keeps
    // its heading when a bolt passes.
    if (muteki != 0) return false;
    return jvCharaEnemy::isHitByLightning(lightning);
}
