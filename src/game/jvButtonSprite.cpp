/*
 * Builds a button in layers: spriteWithPosition cuts the art out of the texture,
 * spriteWithSpriteFrame puts it on a sprite that alloc has initialised, and position and scale
 * come last.
 */
#include "game/jvButtonSprite.h"

#include <cmath>

#include "game/JV.h"
#include "render/CCTextureCache.h"

using namespace Scene2D;

Ref<jvButtonSprite> jvButtonSprite::alloc() {
    Ref<jvButtonSprite> b = makeRef<jvButtonSprite>();
    b->init();
    return b;
}

Ref<jvButtonSprite> jvButtonSprite::spriteWithSpriteFrame(const Ref<CCSpriteFrame>& frame) {
    Ref<jvButtonSprite> b = alloc();
    b->initWithSpriteFrame(frame);
    return b;
}

Ref<jvButtonSprite> jvButtonSprite::spriteWithPosition(CGPoint pos, const CGRect& rect) {
    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("all_texture");
    Ref<jvButtonSprite> b = spriteWithSpriteFrame(CCSpriteFrame::frameWithTexture(tex, rect, CGPointZero));
    b->setPosition(pos);
    b->setAnchorPoint(CGPoint(0.5f, 0.5f));
    b->setScale(2 * JV::screenScale);
    return b;
}

// Both edges count: at scale 1 a button at x 16 is hit at x 36 but not at 37. pos must be in the
// space of position_, the parent's.
bool jvButtonSprite::isHitByPosition(CGPoint pos) const {
    const float half = 20 * JV::screenScale;
    return std::fabs(pos.x - position_.x) <= half && std::fabs(pos.y - position_.y) <= half;
}
