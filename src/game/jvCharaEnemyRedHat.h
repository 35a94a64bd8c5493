// While the first player's bolt is being fired, this enemy lunges at the first
// player in bursts of up to 19 frames at double speed.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyRedHat : public jvCharaEnemy {
public:
    static constexpr int kTempHiSpeedFrames = 20;

    static Ref<jvCharaEnemyRedHat> alloc() { return makeRef<jvCharaEnemyRedHat>(); }
    static Ref<AnimationList> loadAnimPattern();

    using jvCharaEnemy::moveChara;
    void initValue() override;
    bool moveChara(float speed) override;
    bool isHitByLightning(jvLightning* lightning) override { return isHitPlain(lightning); }

    int tempHiSpeedFramesLeft = 0;
};
