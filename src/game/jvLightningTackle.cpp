// The tackle bolt lives apart from the other bolts: it is the one that drives
// its owner (invincibility and speed), so it needs the player class.
#include <algorithm>
#include <cmath>

#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"
#include "game/jvLightning.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

Ref<CCAnimate> jvLightningTackle::loadAnimPatternWithFilename() {
    Ref<CCAnimation> anim = jvSpriteUtil::strip("lightning", 0.05f, jvSpriteUtil::allTexture(),
                                                JV::texLightningBallOrange, 64, 64, 3);
    return CCAnimate::actionWithAnimation(anim, false);
}

jvLightningTackle* jvLightningTackle::initWithPosition(CGPoint pos, CGPoint target) {
    animation_sequence = loadAnimPatternWithFilename();
    sprite = CCSprite::spriteWithSpriteFrame(animation_sequence->animation()->frameAtIndex(0));
    sprite->setBlendFunc(jvSpriteUtil::additive());
    sprite->setAnchorPoint(CGPoint(0.5f, 0.5f));
    sprite->setScale(0);
    sprite->runAction(
        CCRepeatForever::actionWithAction(dynamic_ref_cast<CCAnimate>(animation_sequence->copy())));
    damage = kDamage;
    maxScale = kMaxScale * JV::screenScale;
    currentSize = 0;
    startDead(pos, target);
    return this;
}

bool jvLightningTackle::startLightning(CGPoint pos, CGPoint target, float life) {
    if (!isDead) return false;
    lifeTime = std::min(life + kDisolveFrames, kMaxLifeTime);
    if (jvCharaPlayer* owner = player.get()) {
        owner->mutekiStart(int(lifeTime + 15));
        owner->tackleAccel = kTackleAccel;
    }
    isDead = false;
    setCharaPosition(pos);
    setCharaTargetPosition(target);
    damage = kDamage * (1 + JV::playerLightningPowerPlusPercent);
    maxScale = kMaxScale * JV::screenScale;
    return true;
}

void jvLightningTackle::moveChara(CGPoint pos) {
    if (isDead) return;
    const float s = JV::screenScale;
    lifeTime -= 1;
    if (lifeTime <= 0) {
        killChara();
        return;
    }
    jvCharaPlayer* owner = player.get();
    if (lifeTime >= kDisolveFrames) {
        if (owner) owner->tackleAccel = kTackleAccel;
        currentSize = maxScale;
        sprite->setOpacity(255);
    } else {
        // Dissolving: the ball swells to 10 while the owner slows back to 1.
        float t = lifeTime / kDisolveFrames;
        sprite->setOpacity(uint8_t(std::clamp(int(t * 255), 0, 255)));
        if (owner) owner->tackleAccel = (5 * t + 1) * s;
        maxScale = kDisolveMaxScale * s;
        damage = kDisolveDamage;
        currentSize = kMaxScale * s + kDisolveMaxScale * s * (1 - t);
    }
    sprite->setScale(currentSize * (0.5f + 0.5f * CCRANDOM_0_1()));
    setCharaPosition(pos);
    sprite->setRotation(360 * CCRANDOM_0_1());
}

void jvLightningTackle::killChara() {
    const bool wasRunning = !isDead;
    jvLightning::killChara();
    jvCharaPlayer* owner = player.get();
    if (!owner) return;
    owner->tackleAccel = 1;
    // The field kills the bolt on every frame without a shot; only the end of a
    // shot ends the owner's invincibility, or a hit's 90 frames would last one.
    if (wasRunning) owner->mutekiEnd();
}

int jvLightningTackle::isHitAtPosition(CGPoint dstpos, CGSize size) {
    if (ccpDistance(position, dstpos) < (size.width + size.height) / 2 + 8 * currentSize) return JV::kHitTrue;
    return JV::kHitFalseAndAgainstDirection;
}
