// A small square icon button: a sprite of "all_texture" with a 40-point square
// hit area around its position, whatever the size of its art.
#pragma once

#include "foundation/CGGeometry.h"
#include "render/CCSprite.h"
#include "render/CCSpriteFrame.h"

class jvButtonSprite : public Scene2D::CCSprite {
public:
    static Ref<jvButtonSprite> alloc();
    static Ref<jvButtonSprite> spriteWithSpriteFrame(const Ref<Scene2D::CCSpriteFrame>& frame);
    // The "all_texture" rectangle at pos, centred, at twice its size.
    static Ref<jvButtonSprite> spriteWithPosition(CGPoint pos, const CGRect& rect);

    bool isHitByPosition(CGPoint pos) const;
};
