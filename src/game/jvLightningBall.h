// The charge balls: while the finger is held the ball grows at its owner's
// position and gathers energy; at `chargedEnergy` it is charged and a release
// fires the weapon's bolt with a life of five times the energy. One class per
// weapon, differing in colour and in the energy gained per frame.
//
// The field adds `sprite` to its layer at z 10 and calls moveChara with the
// owner's position every frame.
#pragma once

#include "actions/CCAnimate.h"
#include "foundation/NSObject.h"
#include "render/CCSprite.h"

class jvLightningBall : public NSObject {
public:
    static constexpr float kMaxLifeTime = 10.0f;  // frames of the fade-out
    static constexpr float kMaxScale = 3;
    static constexpr float kChargedScaleTime = 10.0f;
    static constexpr float kChargeValue = 0.1f;
    static constexpr float kChargedEnergy = 2.0f;

    static Ref<jvLightningBall> alloc() { return makeRef<jvLightningBall>(); }
    // "lightningBall": 3 frames 64 × 64 from offset, 0.05 s each.
    static Ref<Scene2D::CCAnimate> loadAnimPatternWithOffset(CGPoint offset);

    jvLightningBall* initWithPosition(CGPoint pos);

    // Builds the sprite from the atlas block at offset, dead and unseen.
    virtual void initSprite(CGPoint pos, CGPoint offset);
    // Starts charging at pos; false while already charging.
    virtual bool startLightning(CGPoint pos);
    // One frame: grows while charging, shrinks and fades once released.
    virtual void moveChara(CGPoint pos);
    virtual void scaleUpChara();
    // Ends the charge; the ball shrinks away over the next frames.
    virtual void prepareKillChara();
    // Ends the charge at once.
    virtual void killChara();
    virtual float getLightningEnergy();
    virtual void setCharaPosition(CGPoint pos);
    virtual Ref<Scene2D::CCAnimate> loadAnimPattern();

    CGPoint position;
    Ref<Scene2D::CCSprite> sprite;
    Ref<Scene2D::CCAnimate> animation_sequence;
    float lifeTime = 0;  // frames of the fade-out left
    bool isDead = true;  // true when not charging
    float energy = 0;
    float chargedScaleTime = 0;  // frames left of the pulse at the moment of charge
    bool isCharged = false;
    float chargeValue = kChargeValue;      // energy per frame
    float chargedEnergy = kChargedEnergy;  // energy at which the ball is charged
    float maxLifeTime = kMaxLifeTime;

protected:
    // The shared part of every class's initWithPosition.
    void initBall(CGPoint pos, CGPoint block, float charge);

    CGPoint block_;  // atlas block of the ball's frames
};

class jvLightningBallTrident : public jvLightningBall {
public:
    static constexpr float kChargeValue = 0.06f;
    static Ref<jvLightningBallTrident> alloc() { return makeRef<jvLightningBallTrident>(); }
    jvLightningBallTrident* initWithPosition(CGPoint pos);
};

class jvLightningBallPower : public jvLightningBall {
public:
    static constexpr float kChargeValue = 0.06f;
    static Ref<jvLightningBallPower> alloc() { return makeRef<jvLightningBallPower>(); }
    jvLightningBallPower* initWithPosition(CGPoint pos);
};

class jvLightningBallGravity : public jvLightningBall {
public:
    static constexpr float kChargeValue = 0.05f;
    static Ref<jvLightningBallGravity> alloc() { return makeRef<jvLightningBallGravity>(); }
    jvLightningBallGravity* initWithPosition(CGPoint pos);
};

class jvLightningBallTackle : public jvLightningBall {
public:
    static constexpr float kChargeValue = 0.12f;
    static Ref<jvLightningBallTackle> alloc() { return makeRef<jvLightningBallTackle>(); }
    jvLightningBallTackle* initWithPosition(CGPoint pos);
};

class jvLightningBallTwin : public jvLightningBall {
public:
    static constexpr float kChargeValue = 0.08f;
    static Ref<jvLightningBallTwin> alloc() { return makeRef<jvLightningBallTwin>(); }
    jvLightningBallTwin* initWithPosition(CGPoint pos);
};
