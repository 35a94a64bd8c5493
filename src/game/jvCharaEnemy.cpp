/*
 * Gives enemies their shared start values, targeting, near-miss reactions and knock-back strength,
 * and picks the class and animation set for a kind. A subclass's initValue runs the one here first
 * and then replaces speeds and body through setSpeeds and setBody. The one-argument moveChara
 * handles jealousy and the flame around the two-argument one, which subclasses can override to
 * change the walk itself. Re-aims go through setCharaTargetPosition, so they pick up the high
 * speed once it is enabled.
 */
#include "game/jvCharaEnemy.h"

#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvCharaEnemyBall.h"
#include "game/jvCharaEnemyBig.h"
#include "game/jvCharaEnemyKuroko.h"
#include "game/jvCharaEnemyRedHat.h"
#include "game/jvCharaEnemyRobo.h"
#include "game/jvCharaEnemyShield.h"
#include "game/jvCharaEnemyTibiDeku.h"
#include "game/jvCharaEnemyWeak.h"
#include "game/jvCharaPlayer.h"
#include "game/jvEffects.h"
#include "game/jvLightning.h"

using namespace Scene2D;

// The texture is an output of the base loader that enemies drop; jvCharaPlayer keeps it to cut one
// more frame.
Ref<jvChara::AnimationList> jvCharaEnemy::loadAnimPatternWithOffset(CGPoint offset, float size) {
    Ref<CCTexture2D> texture;
    return jvChara::loadAnimPatternWithOffset(offset, texture, size);
}

Ref<jvCharaEnemy> jvCharaEnemy::allocKind(int tkind) {
    switch (tkind) {
        case JV::Weak:
            return jvCharaEnemyWeak::alloc();
        case JV::Big:
            return jvCharaEnemyBig::alloc();
        case JV::TibiDeku:
            return jvCharaEnemyTibiDeku::alloc();
        case JV::Robo:
            return jvCharaEnemyRobo::alloc();
        case JV::Ball:
            return jvCharaEnemyBall::alloc();
        case JV::RedHat:
            return jvCharaEnemyRedHat::alloc();
        case JV::Shield:
            return jvCharaEnemyShield::alloc();
        default:
            return jvCharaEnemyKuroko::alloc();
    }
}

// Its cases must match those of allocKind, or an enemy would be drawn with another kind's frames.
Ref<jvChara::AnimationList> jvCharaEnemy::loadAnimPatternOfKind(int tkind) {
    switch (tkind) {
        case JV::Weak:
            return jvCharaEnemyWeak::loadAnimPattern();
        case JV::Big:
            return jvCharaEnemyBig::loadAnimPattern();
        case JV::TibiDeku:
            return jvCharaEnemyTibiDeku::loadAnimPattern();
        case JV::Robo:
            return jvCharaEnemyRobo::loadAnimPattern();
        case JV::Ball:
            return jvCharaEnemyBall::loadAnimPattern();
        case JV::RedHat:
            return jvCharaEnemyRedHat::loadAnimPattern();
        case JV::Shield:
            return jvCharaEnemyShield::loadAnimPattern();
        default:
            return jvCharaEnemyKuroko::loadAnimPattern();
    }
}

// Speeds are given for scale 1 and multiplied here: 2 becomes 3 when JV::isUra is set.
void jvCharaEnemy::setSpeeds(float normal, float hi) {
    const float ura = JV::isUra ? 1.5f : 1.0f;
    charaNormalSpeed = normal * JV::screenScale * ura;
    charaHiSpeed = hi * JV::screenScale * ura;
}

// tsize is stored as given, so a caller that wants a scaled hit box multiplies it beforehand.
void jvCharaEnemy::setBody(int tkind, CGSize tsize, CGPoint anchor, float power, float gensui) {
    kind = tkind;
    size = tsize;
    setAnchorPoint(anchor);
    charaDamagePower = power;
    charaDamageGensui = gensui;
}

void jvCharaEnemy::initValue() {
    jvChara::initValue();
    const float s = JV::screenScale;
    isHiSpeed = false;
    setSpeeds(kCharaNormalSpeed, kCharaHiSpeed);
    setBody(JV::Kuroko, CGSize(16 * s, 16 * s), CGPoint(0.5f, 0.5f), kCharaDamagePower, kCharaDamageGensui);
    hitCheckTiming = 0;
    shittoInterval = 0;
    shittoFire = nullptr;
}

void jvCharaEnemy::setCharaTargetPosition(CGPoint pos) {
    jvChara::setCharaTargetPosition(pos, isHiSpeed ? charaHiSpeed : charaNormalSpeed);
}

int jvCharaEnemy::getNearestPlayerNumber(CGPoint pos) {
    if (!JV::is2P) return 0;
    jvCharaPlayer* p0 = JV::player[0].get();
    jvCharaPlayer* p1 = JV::player[1].get();
    bool out0 = !p0 || p0->isDead, out1 = !p1 || p1->isDead;
    if (out0 && !out1) return 1;
    // Also reached when both are out, so the result can name a missing player and callers check
    // the pointer. Past this line both pointers are valid; equal distances give 1.
    if (out1) return 0;
    return ccpDistance(pos, p0->position()) < ccpDistance(pos, p1->position()) ? 0 : 1;
}

void jvCharaEnemy::enableHiSpeed() {
    if (isHiSpeed || isDead) return;
    isHiSpeed = true;
    // Stretches the current step instead of re-aiming, so the heading stays: with speeds 2 and 4
    // it doubles. The guard above keeps a second call from doubling it again.
    accel = ccpMult(accel, charaHiSpeed / charaNormalSpeed);
    setColor(ccColor3B{255, 128, 128});
}

Ref<CCSprite> jvCharaEnemy::enableShitto() {
    if (isShitto) return nullptr;
    isShitto = true;
    shittoFire = jvFire::makeFireWithPosition(position());
    return shittoFire;
}

bool jvCharaEnemy::moveChara(float speed) {
    if (isDead) return false;
    if (isShitto && ++shittoInterval > kShittoInterval) {
        shittoInterval = 0;
        // Aims before moving, so the new heading already counts in this frame.
        if (jvCharaPlayer* p = JV::player[size_t(getNearestPlayerNumber(position()))].get())
            setCharaTargetPosition(p->position());
    }
    // Virtual call: Ball, Robo and Shield put their own movement here and still keep the jealousy
    // above. The flame is placed afterwards, so it follows the new position.
    bool slammed = moveChara(speed, charaDamageGensui);
    if (shittoFire)
        shittoFire->setPosition(CGPoint(position().x, position().y + size.height * JV::screenScale));
    return slammed;
}

bool jvCharaEnemy::isHitPlain(jvLightning* lightning) { return jvChara::isHitByLightning(lightning); }

bool jvCharaEnemy::isHitByLightning(jvLightning* lightning) {
    if (!lightning) return false;
    int result = lightning->isHitAtPosition(position(), size);
    if (result == JV::kHitTrue) return true;
    // About half of the misses change the heading. On kHitFalseButSameDirection the target is the
    // bolt's position mirrored through the enemy: enemy at (100, 50), bolt at (80, 50), target
    // (120, 50). Any other miss sends it towards the bolt's position.
    if (CCRANDOM_MINUS1_1() > 0) {
        CGPoint here = position();
        if (result == JV::kHitFalseButSameDirection)
            setCharaTargetPosition(ccpAdd(here, ccpSub(here, lightning->position)));
        else
            setCharaTargetPosition(lightning->position);
    }
    return false;
}

void jvCharaEnemy::setDamageFromPosition(CGPoint pos, float damageScale) {
    jvChara::setDamageFromPosition(pos, charaDamagePower * damageScale);
}

void jvCharaEnemy::killChara() {
    // The flame hangs on a parent of its own choosing, not on the enemy, so it is removed
    // separately; it has no parent if it was never added.
    if (shittoFire && shittoFire->parent()) shittoFire->parent()->removeChild(shittoFire, true);
    jvChara::killChara();
}
