/*
 * Creates the bolts, runs their frames and tests boxes against them. Each initWithPosition loads
 * the animation, builds the sprite and ends in startDead; startLightning then revives the bolt,
 * moveChara counts it down, and killChara frees it for the next shot. Ray weapons share the start,
 * motion and single-branch test of jvLightning, and the trident and twin differ mainly in their
 * branches. The gravity ring replaces those steps with a growing circle. position and the sprite's
 * rotation are the state that drawing and ray hits have in common, so both go through the setters.
 */
#include "game/jvLightning.h"

#include <algorithm>
#include <cmath>

#include "actions/CCActions.h"
#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvSpriteNull.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

namespace {

// The frame rectangles of every bolt strip: four 32 × 256 rays, or three
// 64 × 64 balls for the ring weapons.
constexpr float kRayW = 32, kRayH = 256;
constexpr float kRingW = 64, kRingH = 64;

// Between half and full size; callers apply it to the drawn scale only, so the jitter never builds
// up in the stored one.
float flicker() { return 0.5f + 0.5f * CCRANDOM_0_1(); }

// The "lightning" animation: `frames` frames of w × h from block.
Ref<CCAnimate> animateFrom(CGPoint block, float w, float h, int frames) {
    Ref<CCAnimation> anim =
        jvSpriteUtil::strip("lightning", 0.05f, jvSpriteUtil::allTexture(), block, w, h, frames);
    return CCAnimate::actionWithAnimation(anim, false);
}

// A sprite showing `animate` forever: additive, scaled, hanging from anchor.
Ref<CCSprite> boltSprite(const Ref<CCAnimate>& animate, float sx, float sy, CGPoint anchor) {
    Ref<CCAnimation> anim = animate->animation();
    Ref<CCSprite> s = CCSprite::spriteWithSpriteFrame(anim->frameAtIndex(0));
    s->setBlendFunc(jvSpriteUtil::additive());
    s->setAnchorPoint(anchor);
    s->setScaleX(sx);
    s->setScaleY(sy);
    // Each sprite runs its own copy because a cocos2d action keeps its target and elapsed time;
    // one shared action could not drive several branches.
    s->runAction(CCRepeatForever::actionWithAction(dynamic_ref_cast<CCAnimate>(animate->copy())));
    return s;
}

// A container whose branches hang from its origin at the given rotations.
Ref<CCSprite> branches(const Ref<CCAnimate>& animate, float sx, float sy,
                       std::initializer_list<float> rotations) {
    Ref<jvSpriteNull> holder = jvSpriteNull::node();
    for (float r : rotations) {
        // The anchor at the middle of the top edge makes the ray hang from the holder's origin and
        // turn about it, so rotating the holder swings the branches together.
        Ref<CCSprite> b = boltSprite(animate, sx, sy, CGPoint(0.5f, 1));
        b->setRotation(r);
        holder->addChild(b);
    }
    return holder;
}

}  // namespace

// ---- shared pieces -----------------------------------------------------------------

void jvLightning::startDead(CGPoint pos, CGPoint target) {
    // Needs the sprite to exist already. The position is set before the target because the
    // rotation is computed from both; startShot keeps the same order.
    isDead = true;
    lifeTime = 0;
    sprite->setOpacity(0);
    setCharaPosition(pos);
    setCharaTargetPosition(target);
}

// v points from the aim back to the origin, so an aim straight below gives atan2 = 90 and a
// rotation of 0, and an aim straight to the left gives 0 and a rotation of 90. Results run from
// -90 to 270, which is why the power bolt has to handle wrap-around.
float jvLightning::rotationTowards(CGPoint aim) const {
    CGPoint v = ccpSub(position, aim);
    return 90 - CC_RADIANS_TO_DEGREES(std::atan2(v.y, v.x));
}

// With 5 frames left this gives int(127.5) = 127. The clamp also covers a lifetime at or below
// zero, which moveChara can pass on a bolt's last step.
uint8_t jvLightning::fadeOpacity() const {
    if (lifeTime >= 10) return 255;
    return uint8_t(std::clamp(int(lifeTime / 10 * 255), 0, 255));
}

bool jvLightning::startShot(CGPoint pos, CGPoint target, float life) {
    if (!isDead) return false;
    // A very weak charge still gets a visible shot: life 1 or less becomes 10 frames, 30 stays 30,
    // and 200 is cut to 80.
    lifeTime = life > kMaxLifeTime ? kMaxLifeTime : (life <= 1 ? 10 : life);
    isDead = false;
    scaleOffset = kStartScaleOffset;
    setCharaPosition(pos);
    setCharaTargetPosition(target);
    return true;
}

// ---- normal bolt ----------------------------------------------------------------------

Ref<CCAnimate> jvLightning::loadAnimPatternWithFilename() {
    return animateFrom(JV::texLightningBlue, kRayW, kRayH, 4);
}

jvLightning* jvLightning::initWithPosition(CGPoint pos, CGPoint target) {
    const float s = JV::screenScale;
    animation_sequence = loadAnimPatternWithFilename();
    sprite = boltSprite(animation_sequence, kMaxScaleX * s, kMaxScaleY * s, CGPoint(0.5f, 1));
    damage = kDamage;
    maxScale = kMaxScaleX * s;
    startDead(pos, target);
    return this;
}

bool jvLightning::startLightning(CGPoint pos, CGPoint target, float life) {
    if (!startShot(pos, target, life)) return false;
    // The trident and twin start with this strength too: their own constants
    // only hold before the first shot, which keeps the pushes of every ray
    // weapon alike (the field reads the strength only while a shot runs).
    damage = kDamage * (1 + JV::playerLightningPowerPlusPercent);
    return true;
}

void jvLightning::moveChara(CGPoint pos) {
    if (isDead) return;
    lifeTime -= 1;
    if (lifeTime <= 0) killChara();  // the frame still shows: faded out, at the owner
    scaleOffset -= 0.1f;
    // The flare multiplies the stored width by 1.4, 1.3, 1.2 and so on. Starting from 3 it peaks
    // near 7.2, then shrinks as the factor drops below 1. The max stops it at maxScale and also
    // absorbs the negative factors late in a long shot. On a first shot scale is 0, so the first
    // step only lifts it to maxScale.
    scale = std::max(maxScale, scale * scaleOffset);
    sprite->setScaleX(scale * flicker());
    sprite->setOpacity(fadeOpacity());
    // Only the origin follows the owner; the angle stays until setCharaTargetPosition is called.
    // Coming after killChara, this also undoes its off-screen parking for the last step.
    setCharaPosition(pos);
}

void jvLightning::killChara() {
    isDead = true;
    sprite->setOpacity(0);
    lifeTime = 0;
    setCharaPosition(CGPoint((JV::screenSize.width + 256) * JV::screenScale,
                             (JV::screenSize.height + 256) * JV::screenScale));
}

void jvLightning::setCharaPosition(CGPoint pos) {
    position = pos;
    sprite->setPosition(pos);
}

void jvLightning::setCharaTargetPosition(CGPoint pos) {
    targetPosition = pos;
    sprite->setRotation(rotationTowards(pos));
}

int jvLightning::isHitAtPosition(CGPoint dstpos, CGSize size) {
    return isHitAtPosition(dstpos, size, sprite->rotation());
}

// Splits the offset to the box centre into a part along the ray (u, straight down at rotation 0)
// and a part across it. At screenScale 1, with rotation 0, origin (0, 200) and a 24 wide box at
// (30, 100), along is 100 and across 30; the limits are 409.6 and 48, so it hits. The box height
// plays no part. Misses are told apart by whether the box lies ahead of the origin or behind it.
int jvLightning::isHitAtPosition(CGPoint pos, CGSize size, float rotation) {
    const float s = JV::screenScale;
    float r = CC_DEGREES_TO_RADIANS(rotation);
    CGPoint u(-std::sin(r), -std::cos(r));
    CGPoint d = ccpSub(pos, position);
    float along = ccpDot(d, u);
    float across = ccpCross(u, d);
    if (along > 0 && std::fabs(across) < size.width * 2 * s && along < 2 * kHitReach / s) return JV::kHitTrue;
    return along > 0 ? JV::kHitFalseButSameDirection : JV::kHitFalseAndAgainstDirection;
}

// ---- power bolt ---------------------------------------------------------------------------

Ref<CCAnimate> jvLightningPower::loadAnimPatternWithFilename() {
    return animateFrom(JV::texLightningPink, kRayW, kRayH, 4);
}

jvLightningPower* jvLightningPower::initWithPosition(CGPoint pos, CGPoint target) {
    const float s = JV::screenScale;
    animation_sequence = loadAnimPatternWithFilename();
    sprite = boltSprite(animation_sequence, kMaxScaleX * s, kMaxScaleY * s, CGPoint(0.5f, 1));
    damage = kDamage;
    maxScale = kMaxScaleX * s;
    rot_add = 3;
    rot_target = 0;
    startDead(pos, target);
    return this;
}

bool jvLightningPower::startLightning(CGPoint pos, CGPoint target, float life) {
    // The energy is doubled before the common clamp: 30 gives 60 frames, 50 gives the full 80. A
    // refusal must return here, before the running shot's strength and angle are touched.
    if (!jvLightning::startLightning(pos, target, life * 2)) return false;
    // kDamage is this class's 2.0 here and replaces the value the base start has just set from its
    // own 1.1.
    damage = kDamage * (1 + JV::playerLightningPowerPlusPercent);
    // Snaps to the aim at the start, since this class's setCharaTargetPosition only stores the
    // goal; without it a new shot would sweep in from the previous angle.
    sprite->setRotation(rot_target);
    return true;
}

void jvLightningPower::setCharaTargetPosition(CGPoint pos) {
    targetPosition = pos;
    rot_target = rotationTowards(pos);
    float rotation = sprite->rotation();
    // Shifts the current angle by a full turn, which looks the same, so that the sweep takes the
    // short way: from 260 to a target of -80 the sprite becomes -100 and has 20 degrees to go
    // instead of 340.
    if (rot_target - rotation > 180)
        sprite->setRotation(rotation + 360);
    else if (rot_target - rotation < -180)
        sprite->setRotation(rotation - 360);
}

void jvLightningPower::moveChara(CGPoint pos) {
    if (isDead) return;
    jvLightning::moveChara(pos);
    float rotation = sprite->rotation();
    float diff = rot_target - rotation;
    // Turns by at most rot_add and lands exactly on the target, so it cannot swing to and fro: a
    // gap of 7 closes in steps of 3, 3 and 1.
    if (std::fabs(diff) > rot_add)
        sprite->setRotation(rotation + (diff > 0 ? rot_add : -rot_add));
    else
        sprite->setRotation(rot_target);
}

int jvLightningPower::isHitAtPosition(CGPoint dstpos, CGSize size) {
    // Widening the box widens the ray: at screenScale 1 a 24 wide box is hit up to 96 from the
    // centre line instead of 48. The height is passed on unchanged.
    return jvLightning::isHitAtPosition(dstpos, CGSize(size.width * 2 * JV::screenScale, size.height),
                                        sprite->rotation());
}

// ---- trident and twin ------------------------------------------------------------------------

Ref<CCAnimate> jvLightningTrident::loadAnimPatternWithFilename() {
    return animateFrom(JV::texLightningGreen, kRayW, kRayH, 4);
}

jvLightningTrident* jvLightningTrident::initWithPosition(CGPoint pos, CGPoint target) {
    const float s = JV::screenScale;
    animation_sequence = loadAnimPatternWithFilename();
    sprite = branches(animation_sequence, kMaxScaleX * s, kMaxScaleY * s, {0, 120, 240});
    damage = kDamage;
    maxScale = kMaxScaleX * s;
    startDead(pos, target);
    return this;
}

int jvLightningTrident::isHitAtPosition(CGPoint dstpos, CGSize size) {
    const float rotation = sprite->rotation();
    int result = JV::kHitFalseAndAgainstDirection;
    // One branch is enough for a hit and ends the search. When none hits, the value returned is
    // that of the 240 degree branch.
    for (float branch : {0.0f, 120.0f, 240.0f}) {
        result = jvLightning::isHitAtPosition(dstpos, size, rotation + branch);
        if (result == JV::kHitTrue) return result;
    }
    return result;
}

Ref<CCAnimate> jvLightningTwin::loadAnimPatternWithFilename() {
    return animateFrom(JV::texLightningCyan, kRayW, kRayH, 4);
}

jvLightningTwin* jvLightningTwin::initWithPosition(CGPoint pos, CGPoint target) {
    const float s = JV::screenScale;
    animation_sequence = loadAnimPatternWithFilename();
    sprite = branches(animation_sequence, kMaxScaleX * s, kMaxScaleY * s, {30, 330});
    damage = kDamage;
    maxScale = kMaxScaleX * s;
    startDead(pos, target);
    return this;
}

int jvLightningTwin::isHitAtPosition(CGPoint dstpos, CGSize size) {
    const float rotation = sprite->rotation();
    int first = jvLightning::isHitAtPosition(dstpos, size, rotation + 30);
    // 330 is 30 degrees to the other side of the aim. On a miss the value comes from this branch.
    int second = jvLightning::isHitAtPosition(dstpos, size, rotation + 330);
    return first == JV::kHitTrue ? first : second;
}

// ---- gravity ring -------------------------------------------------------------------------------

Ref<CCAnimate> jvLightningGravity::loadAnimPatternWithFilename() {
    return animateFrom(JV::texLightningBallPurple, kRingW, kRingH, 3);
}

jvLightningGravity* jvLightningGravity::initWithPosition(CGPoint pos, CGPoint target) {
    animation_sequence = loadAnimPatternWithFilename();
    sprite = boltSprite(animation_sequence, 0, 0, CGPoint(0.5f, 0.5f));
    damage = kDamage;
    maxScale = kMaxScale * JV::screenScale;
    currentSize = 0;
    startDead(pos, target);
    return this;
}

bool jvLightningGravity::startLightning(CGPoint pos, CGPoint target, float life) {
    if (!isDead) return false;
    isDead = false;
    lifeTime = kMaxLifeTime;
    // The energy sets the strength here, not the duration: 20 gives 1.0, and from 50 on it stays
    // at 2.5. The upgrade is added on top as a share of kDamage, outside that cap.
    damage = std::min(0.05f * life, 2.5f) + kDamage * JV::playerLightningPowerPlusPercent;
    setCharaPosition(pos);
    setCharaTargetPosition(target);
    return true;
}

void jvLightningGravity::moveChara(CGPoint pos) {
    if (isDead) return;
    lifeTime -= 1;
    if (lifeTime <= 0) {
        killChara();
        // Unlike the rays, the ring stops here, so it stays parked off screen.
        return;
    }
    currentSize = maxScale * (kMaxLifeTime - lifeTime) / kMaxLifeTime;
    sprite->setScale(currentSize * flicker());
    sprite->setOpacity(fadeOpacity());
    setCharaPosition(pos);
    sprite->setRotation(360 * CCRANDOM_0_1());
}

int jvLightningGravity::isHitAtPosition(CGPoint dstpos, CGSize size) {
    // Uses the steady currentSize, not the flickering drawn scale: halfway, at size 12 and
    // screenScale 1, a 24 × 24 box is hit below 24 + 96 = 120. A ring has no rear side, so a miss
    // never reports the opposite direction.
    if (ccpDistance(position, dstpos) < (size.width + size.height) / 2 + 8 * currentSize) return JV::kHitTrue;
    return JV::kHitFalseButSameDirection;
}
