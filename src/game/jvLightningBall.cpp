/*
 * Gathers the energy for a shot and shows it as a pulsing ball. startLightning begins a charge and
 * each moveChara adds to it while the ball is alive. prepareKillChara ends the charge, after which
 * moveChara shrinks and fades the ball until its lifetime is used up. The weapon variants differ
 * only in the picture and charge rate they hand to initBall.
 */
#include "game/jvLightningBall.h"

#include <algorithm>

#include "actions/CCActions.h"
#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

Ref<CCAnimate> jvLightningBall::loadAnimPatternWithOffset(CGPoint offset) {
    Ref<CCAnimation> anim =
        jvSpriteUtil::strip("lightningBall", 0.05f, jvSpriteUtil::allTexture(), offset, 64, 64, 3);
    return CCAnimate::actionWithAnimation(anim, false);
}

Ref<CCAnimate> jvLightningBall::loadAnimPattern() { return loadAnimPatternWithOffset(block_); }

void jvLightningBall::initSprite(CGPoint pos, CGPoint offset) {
    // Must be stored before loadAnimPattern, which reads it.
    block_ = offset;
    animation_sequence = loadAnimPattern();
    sprite = CCSprite::spriteWithSpriteFrame(animation_sequence->animation()->frameAtIndex(0));
    sprite->setBlendFunc(jvSpriteUtil::additive());
    sprite->runAction(
        CCRepeatForever::actionWithAction(dynamic_ref_cast<CCAnimate>(animation_sequence->copy())));
    isDead = true;
    sprite->setScale(0);
    energy = 0;
    chargedScaleTime = 0;
    isCharged = false;
    setCharaPosition(pos);
}

// The rate comes in as an argument because kChargeValue is looked up in the class that names it;
// used in here it would be jvLightningBall's own for every variant.
void jvLightningBall::initBall(CGPoint pos, CGPoint block, float charge) {
    initSprite(pos, block);
    maxLifeTime = kMaxLifeTime;
    chargeValue = charge;
    chargedEnergy = kChargedEnergy;
}

jvLightningBall* jvLightningBall::initWithPosition(CGPoint pos) {
    initBall(pos, JV::texLightningBallBlue, kChargeValue);
    return this;
}

jvLightningBallTrident* jvLightningBallTrident::initWithPosition(CGPoint pos) {
    initBall(pos, JV::texLightningBallGreen, kChargeValue);
    return this;
}

jvLightningBallPower* jvLightningBallPower::initWithPosition(CGPoint pos) {
    initBall(pos, JV::texLightningBallPink, kChargeValue);
    return this;
}

jvLightningBallGravity* jvLightningBallGravity::initWithPosition(CGPoint pos) {
    initBall(pos, JV::texLightningBallPurple, kChargeValue);
    return this;
}

jvLightningBallTackle* jvLightningBallTackle::initWithPosition(CGPoint pos) {
    initBall(pos, JV::texLightningBallOrange, kChargeValue);
    return this;
}

jvLightningBallTwin* jvLightningBallTwin::initWithPosition(CGPoint pos) {
    initBall(pos, JV::texLightningBallCyan, kChargeValue);
    return this;
}

bool jvLightningBall::startLightning(CGPoint pos) {
    if (!isDead) return false;
    isDead = false;
    energy = 0;
    chargedScaleTime = 0;
    lifeTime = maxLifeTime;
    isCharged = false;
    sprite->setScaleX(0);
    setCharaPosition(pos);
    return true;
}

void jvLightningBall::moveChara(CGPoint pos) {
    const float s = JV::screenScale;
    if (!isDead) {
        scaleUpChara();
        sprite->setOpacity(255);
    } else {
        lifeTime -= 1;
        if (lifeTime <= 0) killChara();
        // Reads back scaleX and sets both axes, so the ball shrinks by 30% a step. Once below
        // screenScale the opacity follows the size: at screenScale 1, scales of 0.7 and 0.49 give
        // 178 and 124.
        if (lifeTime < maxLifeTime) sprite->setScale(0.7f * sprite->scaleX());
        float sx = sprite->scaleX();
        if (sx < s) sprite->setOpacity(uint8_t(std::clamp(int(sx / s * 255), 0, 255)));
    }
    setCharaPosition(pos);
}

void jvLightningBall::scaleUpChara() {
    const float s = JV::screenScale;
    // Energy has no upper bound: holding longer makes a longer shot.
    energy += chargeValue * (1 + JV::playerChargeSpeedPlusPercent);
    // isCharged acts as a latch, so the burst starts once per charge, on the step where the energy
    // reaches chargedEnergy, and then counts down by 1 each step.
    if (isCharged) {
        chargedScaleTime = std::max(0.0f, chargedScaleTime - 1);
    } else if (energy >= chargedEnergy) {
        chargedScaleTime = kChargedScaleTime;
        isCharged = true;
    }
    float pulse = chargedScaleTime / kChargedScaleTime * kMaxScale * s;
    // Only the drawn size is capped, not the energy. The burst adds up to kMaxScale * s, so the
    // ball is briefly at most twice its normal largest size.
    sprite->setScale(pulse + std::min(energy, kMaxScale * s) * (0.5f + 0.5f * CCRANDOM_0_1()));
}

// Clears the energy, so getLightningEnergy has to be read before this call. lifeTime is left
// alone: it still holds the full value from the start, which times the fade.
void jvLightningBall::prepareKillChara() {
    isCharged = false;
    isDead = true;
    energy = 0;
}

void jvLightningBall::killChara() {
    isDead = true;
    energy = 0;
    isCharged = false;  // a vanished charge fires nothing
    setCharaPosition(CGPoint((JV::screenSize.width + 256) * JV::screenScale,
                             (JV::screenSize.height + 256) * JV::screenScale));
}

float jvLightningBall::getLightningEnergy() { return energy; }

void jvLightningBall::setCharaPosition(CGPoint pos) {
    position = pos;
    sprite->setPosition(pos);
}
