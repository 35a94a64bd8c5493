/*
 * Moves the versus ball through two phases, an entrance counted by introTime and then an
 * accelerating drift. During the entrance it ignores bolts and other characters. Afterwards a bolt
 * hit records the shooter in playerNum and selects the matching colour, while
 * setDamageFromPosition adds a knock-back and turns the drift away from the source. Both targeting
 * and turning away keep the old heading when no direction can be computed.
 */
#include "game/jvCharaEnemyBall.h"

#include <cmath>

#include "game/JV.h"
#include "game/jvLightning.h"
#include "game/jvSpriteUtil.h"
#include "render/CCSpriteFrame.h"

using namespace Scene2D;

// The list order must match kAnimGray, kAnimBlue and kAnimPink, which serve as indices; the frames
// lie side by side, 32 apart.
Ref<jvChara::AnimationList> jvCharaEnemyBall::loadAnimPattern() {
    static const char* const kNames[3] = {"gray", "blue", "pink"};
    Ref<CCTexture2D> texture = jvSpriteUtil::allTexture();
    auto list = AnimationList::alloc();
    for (int i = 0; i < 3; ++i) {
        CCSpriteFrameList frames(std::vector<Ref<CCSpriteFrame>>{CCSpriteFrame::frameWithTexture(
            texture, CGRectMake(JV::texBall.x + 32.0f * float(i), JV::texBall.y, 32, 32))});
        list->addObject(
            CCAnimate::actionWithAnimation(CCAnimation::animationWithName(kNames[i], 0.2f, frames), false));
    }
    return list;
}

void jvCharaEnemyBall::initValue() {
    jvCharaEnemy::initValue();
    const float s = JV::screenScale;
    float normal = 1;
    if (JV::selectedDifficulty == JV::kDifficultyLunatic) normal = 2;
    if (JV::selectedDifficulty == JV::kDifficultyPhantasm) normal = 3;
    setSpeeds(normal, 1);
    setBody(JV::Ball, CGSize(32 * s, 32 * s), CGPoint(0.5f, 0.5f), 10, 0.8f);
    livingTime = 0;
    playerNum = -1;
    introTime = kIntroTime;
}

jvCharaEnemyBall* jvCharaEnemyBall::initWithPosition(CGPoint pos, const Ref<AnimationList>& sequence) {
    animation_sequence = sequence;
    if (sequence && sequence->count() > 0)
        initWithSpriteFrame(sequence->objectAtIndex(0)->animation()->frameAtIndex(0));
    setScale(0);
    setOpacity(0);
    initValue();
    // The centre must be set before the target, because the heading is measured from the current
    // position, and both come after initValue, which sets the speeds.
    setCharaPosition(CGPoint(JV::screenSize.width / 2, JV::screenSize.height / 2));
    setCharaTargetPosition(pos);
    setAnimationID(kAnimGray);
    return this;
}

bool jvCharaEnemyBall::moveChara(float speed, float gensui) {
    if (isDead) return false;
    const float s = JV::screenScale;
    const float w = JV::screenSize.width, h = JV::screenSize.height;
    if (introTime > 0) {
        --introTime;
        // Runs from 1/30 on the first frame to 1 on the last, ending at scale 2 * s and full
        // opacity. The z order falls from 29 to 0 meanwhile.
        float a = float(kIntroTime - introTime) / float(kIntroTime);
        setScale(a * 2 * s);
        setOpacity(uint8_t(int(a * 255)));
        if (CCNode* p = parent()) p->reorderChild(Ref<CCNode>(this), introTime);
        return false;
    }
    livingTime += 1;
    const float k = JV::kDelta();
    // The drift factor grows with age: 1.5 after 500 frames, 2 after 1000.
    CGPoint p = ccpAdd(position(), ccpMult(accel, k * speed * (1 + livingTime / 1000)));
    if (isDamage) {
        p = ccpAdd(p, ccpMult(damage_accel, k));
        damage_accel = ccpMult(damage_accel, gensui);
        // Knock-back shrinks by gensui each frame and ends below length 1: with 0.8, a length of
        // 1.2 drops to 0.96 and stops.
        if (ccpLength(damage_accel) < 1) isDamage = false;
    }
    // Every edge bounces, also one reached by a knock-back.
    if (p.x < 0) p.x = 0, accel.x = -accel.x;
    if (p.x > w) p.x = w, accel.x = -accel.x;
    if (p.y < 0) p.y = 0, accel.y = -accel.y;
    if (p.y > h) p.y = h, accel.y = -accel.y;
    setPosition(p);
    reorderByPosition();
    return false;
}

void jvCharaEnemyBall::setCharaTargetPosition(CGPoint pos, float speed) {
    CGPoint v = ccpSub(pos, position());
    float len = ccpLength(v);
    // Written as a negated comparison so that NaN is refused too; a zero length would divide by
    // zero below.
    if (!(len > 1e-3f) || !std::isfinite(len)) return;
    // Puts the target exactly speed away: offset (30, 40) at speed 2 becomes (1.2, 1.6).
    jvCharaEnemy::setCharaTargetPosition(ccpAdd(position(), ccpMult(v, speed / len)), speed);
}

// Needed because the jvCharaEnemy version calls jvChara directly and would skip the length check
// above.
void jvCharaEnemyBall::setCharaTargetPosition(CGPoint pos) {
    setCharaTargetPosition(pos, isHiSpeed ? charaHiSpeed : charaNormalSpeed);
}

bool jvCharaEnemyBall::isHitByLightning(jvLightning* lightning) {
    if (introTime > 0 || !lightning) return false;
    if (lightning->isHitAtPosition(position(), size) != JV::kHitTrue) return false;
    playerNum = lightning->playerNum;
    setAnimationID(playerNum == 0 ? kAnimBlue : kAnimPink);
    return true;
}

bool jvCharaEnemyBall::isHitByOtherChara(jvChara* otherChara) {
    if (introTime > 0) return false;
    return jvChara::isHitByOtherChara(otherChara);
}

void jvCharaEnemyBall::setDamageFromPosition(CGPoint pos, float damageScale) {
    // The power counts twice, so 10 gives 100 at damageScale 1. Calling jvChara directly avoids a
    // third factor from jvCharaEnemy.
    jvChara::setDamageFromPosition(pos, charaDamagePower * charaDamagePower * damageScale);
    setCharaAntiTargetPosition(pos);
}

void jvCharaEnemyBall::setCharaAntiTargetPosition(CGPoint pos) {
    targetPosition = pos;
    CGPoint v = ccpSub(position(), pos);
    float len = ccpLength(v);
    if (!(len > 1e-3f) || !std::isfinite(len)) return;  // no direction: keep the heading
    accel = ccpMult(v, charaNormalSpeed / len);
}
