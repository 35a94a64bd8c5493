// The enemies: characters that walk towards a player, bounce off the screen
// edges and are beaten when a knock-back slams them into an edge. This class
// holds what all eight kinds share: the high speed of a stage's last enemies,
// the jealousy caused by the two players' heart (a flame and a re-aim at the
// nearest player every 61 frames), and the evasive step after a near miss.
//
// Enemies need nothing from the field: they read the players from JV::player
// and the first player's weapon from JV::lightningManager, and hand back what
// the field has to place (the flame of enableShitto, Big's children through
// checkSpawnChild). The field creates them (allocKind below serves its
// allocChara), moves them with moveChara(1) once a frame, tests them against
// the bolts with isHitByLightning and knocks them back with setDamageFromPosition.
#pragma once

#include "game/jvChara.h"

class jvCharaEnemy : public jvChara {
public:
    static constexpr float kCharaNormalSpeed = 2.0f;
    static constexpr float kCharaHiSpeed = 6.0f;
    static constexpr float kCharaDamagePower = 50.0f;
    static constexpr float kCharaDamageGensui = 0.5f;
    static constexpr int kShittoInterval = 60;  // a jealous enemy re-aims on every 61st frame

    static Ref<jvCharaEnemy> alloc() { return makeRef<jvCharaEnemy>(); }
    // The four walking directions of a block of "all_texture", size × size frames.
    static Ref<AnimationList> loadAnimPatternWithOffset(CGPoint offset, float size);
    // A new enemy of the class of `kind` (JV::CharaPattern 3 to 10; any other
    // value is a Kuroko), not yet initialised.
    static Ref<jvCharaEnemy> allocKind(int kind);
    // The animation set of `kind` (the class's loadAnimPattern).
    static Ref<AnimationList> loadAnimPatternOfKind(int kind);

    using jvChara::moveChara;
    using jvChara::setCharaTargetPosition;
    using jvChara::setDamageFromPosition;
    void initValue() override;
    bool moveChara(float speed) override;
    void killChara() override;
    // At the high or the normal speed.
    void setCharaTargetPosition(CGPoint pos) override;
    // A hit is true; after a miss the enemy steps aside half of the time.
    bool isHitByLightning(jvLightning* lightning) override;
    // damageScale is a multiple of the enemy's own knock-back strength.
    void setDamageFromPosition(CGPoint pos, float damageScale) override;

    virtual void enableHiSpeed();
    // The new flame for the field to add (null when already jealous).
    virtual Ref<Scene2D::CCSprite> enableShitto();
    // 0 or 1: the player the enemy goes for.
    virtual int getNearestPlayerNumber(CGPoint pos);

    bool isHiSpeed = false;
    float charaHiSpeed = kCharaHiSpeed;
    bool isShitto = false;  // jealous
    int shittoInterval = 0;
    Ref<Scene2D::CCSprite> shittoFire;

protected:
    // Normal and high speed, scaled to the screen and the hidden mode.
    void setSpeeds(float normal, float hi);
    // Kind, size, anchor, knock-back strength and decay of a kind.
    void setBody(int tkind, CGSize tsize, CGPoint anchor, float power, float gensui);
    // The plain test: true only for a hit, no evasive step.
    bool isHitPlain(jvLightning* lightning);
};
