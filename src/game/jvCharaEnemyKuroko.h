// The common enemy: the shared rules, evasive step included, and nothing more.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyKuroko : public jvCharaEnemy {
public:
    static Ref<jvCharaEnemyKuroko> alloc() { return makeRef<jvCharaEnemyKuroko>(); }
    static Ref<AnimationList> loadAnimPattern();

    void initValue() override;
};
