// One player's weapon: the charge ball and the bolt of one of the six weapons,
// and the charge-fire cycle between them. Finger down starts a charge, finger
// up fires if the ball got charged; a new charge waits until the bolt is gone.
//
// The field makes one per player, adds `lightning->sprite` and
// `lightningBall->sprite` to its layer at z 10, calls moveChara with the
// owner's position every frame and stopLightning on every frame in which the
// bolt is not alive. Sounds go to JV::sound().
#pragma once

#include "foundation/NSObject.h"
#include "game/JVRef.h"
#include "game/jvLightning.h"
#include "game/jvLightningBall.h"

class jvCharaPlayer;

class jvLightningManager : public NSObject {
public:
    enum LightningMode : int { Idle = 0, Charge = 1, Fire = 2 };

    static Ref<jvLightningManager> alloc() { return makeRef<jvLightningManager>(); }

    // kind is a weapon number (JV::kItem...): 2 trident, 3 power, 4 gravity,
    // 5 tackle, 7 twin, anything else the normal lightning.
    jvLightningManager* initWithKind(int kind, CGPoint position, jvCharaPlayer* player, int playerNum);
    void moveChara(CGPoint pos);
    void startCharge(CGPoint pos);
    // Ends a running charge: the ball fades out (prepare...) or vanishes at once.
    void prepareStopCharge();
    void stopCharge();
    // Fires at target if the ball is charged; returns whether it was.
    bool startLightning(CGPoint pos, CGPoint target);
    void stopLightning();
    void killChara();
    void setCharaPosition(CGPoint pos);
    void setCharaTargetPosition(CGPoint pos);
    float getDamage() const;

    Ref<jvLightning> lightning;
    Ref<jvLightningBall> lightningBall;
    int kind = 0;
    JVRef<jvCharaPlayer> player;
    int playerNum = 0;
    LightningMode mode = Idle;

private:
    void allocLightning(CGPoint position);
    int chargeSound() const;
    int shotSound() const;
};
