// The walking character every player and enemy derives from: a sprite with four
// walking animations that heads for a target at a constant velocity, bounces off
// the screen edges, and can be knocked back with a decaying velocity. A knock-back
// that slams it into an edge is reported by moveChara; that is how enemies are
// beaten.
#pragma once

#include <vector>

#include "actions/CCAnimate.h"
#include "actions/CCIntervalAction.h"
#include "foundation/NSArray.h"
#include "render/CCSprite.h"
#include "render/CCTexture2D.h"

class jvLightning;

class jvChara : public Scene2D::CCSprite {
public:
    using AnimationList = NSMutableArray<Ref<Scene2D::CCAnimate>>;

    static constexpr float kCharaNormalSpeed = 2.0f;
    static constexpr float kCharaDamagePower = 50.0f;
    static constexpr float kCharaDamageGensui = 0.5f;

    // An empty sprite (alloc runs init, as for every sprite).
    static Ref<jvChara> alloc() { return allocChara<jvChara>(); }

    // The four walking animations "front", "back", "left", "right" of a block of
    // "all_texture" four frames wide and two high; frames are size × size.
    static Ref<AnimationList> loadAnimPatternWithOffset(CGPoint offset, Ref<Scene2D::CCTexture2D>& texture,
                                                        float size);

    // Virtual operations, in slot order. A subclass overriding one overload of
    // moveChara, setCharaTargetPosition or setDamageFromPosition adds a using
    // declaration to keep the others.
    virtual void initValue();
    virtual jvChara* initWithPosition(CGPoint pos, const Ref<AnimationList>& sequence);
    virtual bool moveChara(float speed);
    // One frame: walk, knock-back (clamped, true when it hit an edge), bounce, z-order.
    virtual bool moveChara(float speed, float gensui);
    virtual void cancelDamage();
    virtual void killChara();
    virtual void setCharaPosition(CGPoint pos);
    virtual void setCharaTargetPosition(CGPoint pos, float speed);
    virtual void setCharaTargetPosition(CGPoint pos);
    virtual void setDamageFromPosition(CGPoint pos, float damageScale);
    virtual void setDamageFromPosition(CGPoint pos);
    virtual void setAnimation(bool force);
    virtual void setAnimationID(int animID);
    virtual bool isHitByLightning(jvLightning* lightning);
    virtual void setDamageFromPositionWithDamageScale(CGPoint pos, float damageScale);
    virtual bool isHitByOtherChara(jvChara* otherChara);

    const Ref<AnimationList>& getAnimationSequence() const { return animation_sequence; }

    CGPoint targetPosition;
    CGPoint accel;  // walking velocity, points per 60th of a second
    int action_kind = 0;
    Ref<AnimationList> animation_sequence;
    bool isDead = false;
    CGPoint damage_accel;  // knock-back velocity, points per 60th of a second
    bool isDamage = false;
    int kind = 0;
    CGSize size;  // hit box, centred on the position
    float charaNormalSpeed = kCharaNormalSpeed;
    float charaDamagePower = kCharaDamagePower;
    float charaDamageGensui = kCharaDamageGensui;
    int hitCheckTiming = 0;

protected:
    template <class T>
    static Ref<T> allocChara() {
        Ref<T> c = makeRef<T>();
        c->init();
        return c;
    }
    // Stops every action and runs a copy of animation i forever.
    void runAnimationForever(int i);
    // The pieces of moveChara, for kinds that move differently but keep the rest.
    // The knock-back of one frame, clamped to the screen; true when it clamped.
    bool knockBackStep(float gensui);
    // Walking bounce: clamp to the screen and reverse the velocity component.
    void bounceOffEdges();
    // Characters lower on the screen are drawn in front.
    void reorderByPosition();

private:
    // The character's walking loop: an animate and its repeat, turned to the
    // new direction's frames where it runs when it is the character's only
    // action (no allocation, no traffic in the action manager), set up again
    // when it was stopped, and copied only when someone else still holds it.
    struct WalkLoop {
        Ref<Scene2D::CCAnimate> animate;
        Ref<Scene2D::CCRepeatForever> loop;
    };
    WalkLoop walk_;
};
