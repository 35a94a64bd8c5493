// The player characters: the first player, the second player of the two-player
// modes, and the sister shown between stages. A player walks to the finger, is
// slowed while charging and sped up by a tackle bolt and speed items, and is
// invincible (half transparent) for a while after each hit.
#pragma once

#include "game/jvChara.h"

class jvCharaPlayer : public jvChara {
public:
    static constexpr float kCharaNormalSpeed = 2.0f;
    static constexpr float kCharaDamagePower = 50.0f;
    static constexpr float kCharaDamageGensui = 0.5f;

    static Ref<jvCharaPlayer> alloc() { return allocChara<jvCharaPlayer>(); }
    // The walking set of the class's atlas block plus the one-frame "dead" pose.
    static Ref<AnimationList> loadAnimPattern();
    static Ref<AnimationList> loadAnimPatternWithOffset(CGPoint offset);

    using jvChara::moveChara;
    void initValue() override;
    bool moveChara(float speed) override;
    // Accepts 4, the "dead" pose, besides the walking directions.
    void setAnimationID(int animID) override;

    virtual void mutekiEnd();
    virtual void mutekiStart(int frame);
    // The meeting of the two players: a box three times that of isHitByOtherChara.
    virtual bool isHitByOtherPlayer(jvChara* otherChara);

    int muteki = 0;           // frames of invincibility left
    float tackleAccel = 1.0f;  // walking-speed multiplier of a running tackle bolt

protected:
    // The player values, with the weapon the player carries.
    void initPlayerValue(int weapon);
};

class jvCharaPlayer2P : public jvCharaPlayer {
public:
    static constexpr float kCharaNormalSpeed = 2.0f;
    static constexpr float kCharaDamagePower = 50.0f;
    static constexpr float kCharaDamageGensui = 0.5f;

    static Ref<jvCharaPlayer2P> alloc() { return allocChara<jvCharaPlayer2P>(); }
    static Ref<AnimationList> loadAnimPattern();

    void initValue() override;
};

class jvCharaPlayerImouto : public jvCharaPlayer {
public:
    static Ref<jvCharaPlayerImouto> alloc() { return allocChara<jvCharaPlayerImouto>(); }
    static Ref<AnimationList> loadAnimPattern();
};
