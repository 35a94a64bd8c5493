/*
 * Runs one reusable heart effect as a small state machine. initWithPosition must come first, since
 * it creates the sprite the other steps write to and leaves the heart dead, the state
 * startHearting requires. Each moveChara then grows it until the lifetime runs out and killChara
 * parks it off screen.
 */
#include "game/jvHeartHit.h"

#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

jvHeartHit* jvHeartHit::initWithPosition(CGPoint pos) {
    sprite = CCSprite::spriteWithTexture(jvSpriteUtil::allTexture(),
                                         jvSpriteUtil::cell(JV::texHeartHit, 0, 0, 80, 80));
    sprite->setBlendFunc(jvSpriteUtil::additive());
    setCharaPosition(pos);
    sprite->setScale(0);
    sprite->setOpacity(0);
    lifeTime = 0;
    isDead = true;
    currentSize = 0;
    maxScale = kMaxScale * JV::screenScale;
    return this;
}

bool jvHeartHit::startHearting(CGPoint pos, float) {
    if (!isDead) return false;
    lifeTime = kMaxLifeTime;
    isDead = false;
    setCharaPosition(pos);
    return true;
}

void jvHeartHit::moveChara() {
    if (isDead) return;
    lifeTime -= 1;
    if (lifeTime <= 0) {
        killChara();  // leaves it hidden at scale 0
        return;
    }
    // Grows linearly: at screenScale 1 the first step (lifeTime 19) gives 8 * 1 / 20 = 0.4, the
    // last visible one 7.6.
    currentSize = maxScale * (kMaxLifeTime - lifeTime) / kMaxLifeTime;
    sprite->setScale(currentSize);
    sprite->setOpacity(lifeTime < 10 ? uint8_t(int(lifeTime / 10 * 255)) : 255);
}

// A circle test: at currentSize 4 a 24 × 24 box is hit below 24 + 96 = 120.
bool jvHeartHit::isHitAtPosition(CGPoint dstpos, CGSize size) const {
    return ccpDistance(position, dstpos) < (size.width + size.height) / 2 + 24 * currentSize;
}

void jvHeartHit::killChara() {
    isDead = true;
    sprite->setOpacity(0);
    lifeTime = 0;
    sprite->setScale(0);
    setCharaPosition(CGPoint((JV::screenSize.width + 256) * JV::screenScale,
                             (JV::screenSize.height + 256) * JV::screenScale));
}

void jvHeartHit::setCharaPosition(CGPoint pos) {
    position = pos;
    sprite->setPosition(pos);
}
