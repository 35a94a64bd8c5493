#include "game/jvCharaEnemyWeak.h"

#include "game/JV.h"

Ref<jvChara::AnimationList> jvCharaEnemyWeak::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texTibi, 32);
}

void jvCharaEnemyWeak::initValue() {
    jvCharaEnemy::initValue();
    setSpeeds(1, 3);
    // Its hit box stays the same on every screen scale.
    setBody(JV::Weak, CGSize(12, 14), CGPoint(0.5f, 0.6f), 50, 0.8f);
}
