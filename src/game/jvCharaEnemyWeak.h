// The small, slow enemy of the first stages. It does not dodge near misses.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyWeak : public jvCharaEnemy {
public:
    static Ref<jvCharaEnemyWeak> alloc() { return makeRef<jvCharaEnemyWeak>(); }
    static Ref<AnimationList> loadAnimPattern();

    void initValue() override;
    bool isHitByLightning(jvLightning* lightning) override { return isHitPlain(lightning); }
};
