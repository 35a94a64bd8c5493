// The giant: slow, heavy, and every 30 to 39 frames it lets the field spawn a
// TibiDeku beside it. It always turns towards a bolt that missed it.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyBig : public jvCharaEnemy {
public:
    static constexpr int kSpawnCount = 30;

    static Ref<jvCharaEnemyBig> alloc() { return makeRef<jvCharaEnemyBig>(); }
    static Ref<AnimationList> loadAnimPattern();

    void initValue() override;
    bool isHitByLightning(jvLightning* lightning) override;
    // Called once a frame by the field: true when a child is due.
    bool checkSpawnChild();

    int spawnCount = 0;  // frames to the next child

private:
    static int nextSpawnCount();
};
