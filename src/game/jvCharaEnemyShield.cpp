/*
 * Decides whether a hit lands on the shield and holds the bearer still after a block.
 * setDamageFromPosition starts the stop, and moveChara counts it down while the knock-back plays
 * out, then aims at the first player.
 */
#include "game/jvCharaEnemyShield.h"

#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"

using namespace Scene2D;

Ref<jvChara::AnimationList> jvCharaEnemyShield::loadAnimPattern() {
    return loadAnimPatternWithOffset(JV::texShield, 32);
}

void jvCharaEnemyShield::initValue() {
    jvCharaEnemy::initValue();
    const float s = JV::screenScale;
    setSpeeds(1, 2);
    setBody(JV::Shield, CGSize(12 * s, 14 * s), CGPoint(0.5f, 0.6f), 50, 0.8f);
    stopFrameLeft = 0;
}

bool jvCharaEnemyShield::isFrontOf(CGPoint pos) const {
    // A source on the shield itself, or a shield standing still, has no front.
    CGPoint toSource = ccpSub(pos, position_);
    float d = ccpLength(toSource), a = ccpLength(accel);
    if (!(d > 0) || !(a > 0)) return false;
    // The dot product of two unit vectors is the cosine between them: walking along (1, 0) with a
    // source at (3, 4) gives 0.6, which is a block.
    return ccpDot(ccpMult(toSource, 1 / d), ccpMult(accel, 1 / a)) > kFrontCos;
}

void jvCharaEnemyShield::setDamageFromPosition(CGPoint pos, float damageScale) {
    // Hits during a running knock-back are ignored.
    if (isDamage) return;
    if (isFrontOf(pos)) {
        stopFrameLeft = kStopFrame;
        // Replaces the caller's scale rather than multiplying it, so a block passes on 0.15 * 50 =
        // 7.5.
        damageScale = kBlockedDamage;
    }
    jvChara::setDamageFromPosition(pos, damageScale * charaDamagePower);
}

bool jvCharaEnemyShield::moveChara(float speed, float gensui) {
    if (isDead) return false;
    if (stopFrameLeft <= 0) return jvChara::moveChara(speed, gensui);
    // Standing behind the shield: only the knock-back moves it.
    --stopFrameLeft;
    bool slammed = knockBackStep(gensui);
    reorderByPosition();
    if (stopFrameLeft == 0)
        if (jvCharaPlayer* first = JV::player[0].get()) setCharaTargetPosition(first->position());
    return slammed;
}
