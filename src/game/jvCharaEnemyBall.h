// The ball of versus mode: it grows in at the centre of the screen for 30
// frames, then drifts at a speed that grows by 0.1 % a frame, bounces off every
// edge and is never beaten. A bolt colours it with the shooter's colour and
// pushes it away; the field lets a coloured ball hurt only the other player.
#pragma once

#include "game/jvCharaEnemy.h"

class jvCharaEnemyBall : public jvCharaEnemy {
public:
    static constexpr int kAnimGray = 0, kAnimBlue = 1, kAnimPink = 2;
    static constexpr int kIntroTime = 30;

    static Ref<jvCharaEnemyBall> alloc() { return makeRef<jvCharaEnemyBall>(); }
    // The one-frame animations "gray", "blue" and "pink".
    static Ref<AnimationList> loadAnimPattern();

    using jvCharaEnemy::moveChara;
    using jvCharaEnemy::setCharaTargetPosition;
    // A ball always drifts at its full speed: a target on or next to it (two
    // balls pushed apart from the same point, a corner) keeps its heading
    // instead of stopping it for good.
    void setCharaTargetPosition(CGPoint pos, float speed) override;
    void setCharaTargetPosition(CGPoint pos) override;
    using jvCharaEnemy::setDamageFromPosition;
    void initValue() override;
    // Starts at the centre of the screen, unseen, heading for pos.
    jvCharaEnemyBall* initWithPosition(CGPoint pos, const Ref<AnimationList>& sequence) override;
    // Always false: a ball is never beaten.
    bool moveChara(float speed, float gensui) override;
    // Its colour, not its direction, picks the animation.
    void setAnimation(bool force) override {}
    bool isHitByLightning(jvLightning* lightning) override;
    bool isHitByOtherChara(jvChara* otherChara) override;
    void setDamageFromPosition(CGPoint pos, float damageScale) override;
    Ref<Scene2D::CCSprite> enableShitto() override { return nullptr; }

    // Walks away from pos.
    virtual void setCharaAntiTargetPosition(CGPoint pos);

    int playerNum = -1;    // whose bolt last hit it, -1 for none
    int introTime = 0;     // frames of the entrance left
    float livingTime = 0;  // frames lived after the entrance
};
