// The robot walks slowly, but a player who stays in front of it for 21 frames
// in a row sets off a 60-frame dash at jet speed.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyRobo : public jvCharaEnemy {
public:
    static constexpr float kCharaJetSpeed = 4.2f;  // the dash: 6 × the normal speed 0.7
    static constexpr int kDashTime = 60;
    static constexpr int kSightFrames = 20;  // a dash starts on the 21st frame in sight
    static constexpr float kDashMultiplier = 6;

    static Ref<jvCharaEnemyRobo> alloc() { return makeRef<jvCharaEnemyRobo>(); }
    static Ref<AnimationList> loadAnimPattern();

    using jvCharaEnemy::moveChara;
    void initValue() override;
    bool moveChara(float speed, float gensui) override;
    bool isHitByLightning(jvLightning* lightning) override { return isHitPlain(lightning); }

    // Whether targetPos lies in the half-plane the robot faces, within a band
    // of its width on the facing side's signed axis.
    virtual bool isInSightOfPosition(CGPoint targetPos);

    int tiratira = 0;  // consecutive frames a player has been in sight
    int dashTime = 0;  // frames of dash left
};
