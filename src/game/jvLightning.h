// The bolts of the six weapons. A bolt is fired from its owner towards the
// point where the finger was lifted, lives for a number of frames that grows
// with the energy of the charge, and while it lives the field tests every
// enemy against it (isHitAtPosition) and knocks those it hits away from the
// bolt's origin with `damage`.
//
// Shapes: the normal, power, trident and twin bolts are rays (one, three or two
// branches) that hang from their origin towards the aim point; the gravity and
// tackle bolts are growing rings around their owner.
//
// The field adds `sprite` to its layer at z 10 and calls moveChara with the
// owner's position every frame; nothing else of the field is needed here.
#pragma once

#include <cstdint>

#include "actions/CCAnimate.h"
#include "foundation/NSObject.h"
#include "game/JVRef.h"
#include "render/CCSprite.h"

class jvCharaPlayer;

class jvLightning : public NSObject {
public:
    static constexpr float kMaxLifeTime = 80.0f;
    static constexpr float kMaxScaleX = 3, kMaxScaleY = 2;
    static constexpr float kStartScaleOffset = 1.5f;
    static constexpr float kDamage = 1.1f;
    // Half the reach of a ray, in points at screen scale 1.
    static constexpr float kHitReach = 204.8f;

    static Ref<jvLightning> alloc() { return makeRef<jvLightning>(); }

    // Builds the sprite at pos aimed at target; the bolt starts dead and unseen.
    virtual jvLightning* initWithPosition(CGPoint pos, CGPoint target);
    // Fires from pos towards target for `life` frames (clamped); false while a shot runs.
    virtual bool startLightning(CGPoint pos, CGPoint target, float life);
    // One frame of a running shot; the bolt follows its owner at pos.
    virtual void moveChara(CGPoint pos);
    virtual void killChara();
    virtual void setCharaPosition(CGPoint pos);
    virtual void setCharaTargetPosition(CGPoint pos);
    // A JV::kHit... value for a box of `size` centred at dstpos, at the bolt's rotation.
    virtual int isHitAtPosition(CGPoint dstpos, CGSize size);
    // The ray test for one branch with the given rotation (clockwise degrees).
    virtual int isHitAtPosition(CGPoint pos, CGSize size, float rotation);
    // The bolt's animation "lightning".
    virtual Ref<Scene2D::CCAnimate> loadAnimPatternWithFilename();

    CGPoint position;        // origin of the shot
    CGPoint targetPosition;  // aim point
    Ref<Scene2D::CCSprite> sprite;
    Ref<Scene2D::CCAnimate> animation_sequence;
    float lifeTime = 0;  // frames left
    bool isDead = true;
    float scaleOffset = 0;
    float scale = 0;  // carried from shot to shot: each shot starts with a flare
    float maxScale = 0;
    float damage = 0;  // knock-back strength
    int playerNum = 0;

protected:
    // The state every bolt starts in: dead, unseen, at pos aimed at target.
    void startDead(CGPoint pos, CGPoint target);
    // Clockwise degrees that turn a ray hanging straight down towards aim from position.
    float rotationTowards(CGPoint aim) const;
    // The normal start without the strength; false while a shot runs.
    bool startShot(CGPoint pos, CGPoint target, float life);
    // 255, fading out over the last ten frames.
    uint8_t fadeOpacity() const;
};

// Wide, strong and slow to turn: the ray sweeps after the finger.
class jvLightningPower : public jvLightning {
public:
    static constexpr float kMaxLifeTime = 80.0f;
    static constexpr float kMaxScaleX = 9, kMaxScaleY = 2;
    static constexpr float kStartScaleOffset = 1.5f;
    static constexpr float kDamage = 2.0f;

    static Ref<jvLightningPower> alloc() { return makeRef<jvLightningPower>(); }

    jvLightningPower* initWithPosition(CGPoint pos, CGPoint target) override;
    bool startLightning(CGPoint pos, CGPoint target, float life) override;
    void moveChara(CGPoint pos) override;
    void setCharaTargetPosition(CGPoint pos) override;
    using jvLightning::isHitAtPosition;
    int isHitAtPosition(CGPoint dstpos, CGSize size) override;
    Ref<Scene2D::CCAnimate> loadAnimPatternWithFilename() override;

    float rot_add = 3;     // degrees per frame
    float rot_target = 0;  // the rotation it turns to
};

// Three branches, 120 degrees apart.
class jvLightningTrident : public jvLightning {
public:
    static constexpr float kMaxLifeTime = 80.0f;
    static constexpr float kMaxScaleX = 2.0f, kMaxScaleY = 1.2f;
    static constexpr float kStartScaleOffset = 1.5f;
    static constexpr float kDamage = 0.6f;

    static Ref<jvLightningTrident> alloc() { return makeRef<jvLightningTrident>(); }

    jvLightningTrident* initWithPosition(CGPoint pos, CGPoint target) override;
    using jvLightning::isHitAtPosition;
    int isHitAtPosition(CGPoint dstpos, CGSize size) override;
    Ref<Scene2D::CCAnimate> loadAnimPatternWithFilename() override;
};

// Two branches, 30 degrees either side of the aim.
class jvLightningTwin : public jvLightning {
public:
    static constexpr float kMaxLifeTime = 80.0f;
    static constexpr float kMaxScaleX = 2.0f, kMaxScaleY = 1.6f;
    static constexpr float kStartScaleOffset = 1.5f;
    static constexpr float kDamage = 0.8f;

    static Ref<jvLightningTwin> alloc() { return makeRef<jvLightningTwin>(); }

    jvLightningTwin* initWithPosition(CGPoint pos, CGPoint target) override;
    using jvLightning::isHitAtPosition;
    int isHitAtPosition(CGPoint dstpos, CGSize size) override;
    Ref<Scene2D::CCAnimate> loadAnimPatternWithFilename() override;
};

// A ring that grows around the owner for 20 frames and pushes everything away;
// its strength grows with the energy.
class jvLightningGravity : public jvLightning {
public:
    static constexpr float kMaxLifeTime = 20.0f;
    static constexpr float kMaxScale = 24;
    static constexpr float kDamage = 0.7f;

    static Ref<jvLightningGravity> alloc() { return makeRef<jvLightningGravity>(); }

    jvLightningGravity* initWithPosition(CGPoint pos, CGPoint target) override;
    bool startLightning(CGPoint pos, CGPoint target, float life) override;
    void moveChara(CGPoint pos) override;
    using jvLightning::isHitAtPosition;
    int isHitAtPosition(CGPoint dstpos, CGSize size) override;
    Ref<Scene2D::CCAnimate> loadAnimPatternWithFilename() override;

    float currentSize = 0;
};

// The owner becomes a ball of lightning: invincible and six times as fast
// while the shot lives, swelling and weakening over its last 20 frames.
class jvLightningTackle : public jvLightning {
public:
    static constexpr float kMaxLifeTime = 80.0f;
    static constexpr float kMaxScale = 4;
    static constexpr float kDamage = 2.0f;
    static constexpr float kDisolveMaxScale = 6;
    static constexpr float kDisolveDamage = 0.8f;
    static constexpr float kTackleAccel = 6.0f;
    static constexpr float kDisolveFrames = 20.0f;

    static Ref<jvLightningTackle> alloc() { return makeRef<jvLightningTackle>(); }

    jvLightningTackle* initWithPosition(CGPoint pos, CGPoint target) override;
    bool startLightning(CGPoint pos, CGPoint target, float life) override;
    void moveChara(CGPoint pos) override;
    // Also ends the owner's speed-up, and its invincibility when a shot ends.
    void killChara() override;
    using jvLightning::isHitAtPosition;
    int isHitAtPosition(CGPoint dstpos, CGSize size) override;
    Ref<Scene2D::CCAnimate> loadAnimPatternWithFilename() override;

    float currentSize = 0;
    JVRef<jvCharaPlayer> player;  // the owner (none: the shot only shows)
};
