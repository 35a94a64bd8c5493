// The heart that bursts between the two players when they meet: it grows for
// 20 frames from their midpoint, and every enemy it touches turns jealous and
// is pushed away. The field steps it every frame and adds `sprite` at z 10.
#pragma once

#include "foundation/NSObject.h"
#include "render/CCSprite.h"

class jvHeartHit : public NSObject {
public:
    static constexpr float kMaxLifeTime = 20.0f;
    static constexpr float kMaxScale = 8;

    static Ref<jvHeartHit> alloc() { return makeRef<jvHeartHit>(); }

    jvHeartHit* initWithPosition(CGPoint pos);
    // Starts a new heart at pos unless one is alive; `life` is not used.
    bool startHearting(CGPoint pos, float life);
    void moveChara();
    bool isHitAtPosition(CGPoint dstpos, CGSize size) const;
    void killChara();
    void setCharaPosition(CGPoint pos);

    CGPoint position;
    Ref<Scene2D::CCSprite> sprite;
    float lifeTime = 0;  // frames
    bool isDead = true;
    float scaleOffset = 0, scale = 0;
    float maxScale = 0;
    float currentSize = 0;
};
