// The shield bearer blocks bolts from the front: a hit within 60 degrees of its
// walking direction pushes it back with 0.15 of the strength and stops it for
// 45 frames, after which it turns towards the first player.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyShield : public jvCharaEnemy {
public:
    static constexpr int kStopFrame = 45;
    static constexpr float kBlockedDamage = 0.15f;
    static constexpr float kFrontCos = 0.5f;  // cos 60°

    static Ref<jvCharaEnemyShield> alloc() { return makeRef<jvCharaEnemyShield>(); }
    static Ref<AnimationList> loadAnimPattern();

    using jvCharaEnemy::moveChara;
    using jvCharaEnemy::setDamageFromPosition;
    void initValue() override;
    bool moveChara(float speed, float gensui) override;
    bool isHitByLightning(jvLightning* lightning) override { return isHitPlain(lightning); }
    void setDamageFromPosition(CGPoint pos, float damageScale) override;

    // Whether a hit from pos comes from the front.
    bool isFrontOf(CGPoint pos) const;

    int stopFrameLeft = 0;
};
