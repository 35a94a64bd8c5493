// The giant's child: untouchable by bolts for its first 30 frames, so a new
// child is not beaten before it has left its parent.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyTibiDeku : public jvCharaEnemy {
public:
    static constexpr int kMutekiTime = 30;

    static Ref<jvCharaEnemyTibiDeku> alloc() { return makeRef<jvCharaEnemyTibiDeku>(); }
    static Ref<AnimationList> loadAnimPattern();

    using jvCharaEnemy::moveChara;
    void initValue() override;
    bool moveChara(float speed) override;
    bool isHitByLightning(jvLightning* lightning) override;

    int muteki = 0;  // frames of invulnerability left
};
