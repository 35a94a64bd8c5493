/*
 * Passes opacity and scale on to the direct children that are sprites, and keeps only the opacity
 * for itself. A child added later takes on these values at the next setter call.
 */
#include "game/jvSpriteNull.h"

using namespace Scene2D;

namespace {

template <class F>
void eachSpriteChild(CCNode* node, F f) {
    if (!node->children()) return;
    for (const Ref<CCNode>& c : node->children()->list())
        if (auto* s = dynamic_cast<CCSprite*>(c.get())) f(s);
}

}  // namespace

Ref<jvSpriteNull> jvSpriteNull::node() {
    Ref<jvSpriteNull> n = makeRef<jvSpriteNull>();
    n->init();
    // The qualified calls reach the container's own transform; a plain setScale would go to the
    // children instead.
    n->CCSprite::setPosition(CGPointZero);
    n->CCSprite::setScale(1);
    n->opacity_ = 0;
    return n;
}

void jvSpriteNull::setOpacity(uint8_t value) {
    opacity_ = value;
    eachSpriteChild(this, [value](CCSprite* s) { s->setOpacity(value); });
}

void jvSpriteNull::setScale(float value) {
    eachSpriteChild(this, [value](CCSprite* s) { s->setScale(value); });
}

void jvSpriteNull::setScaleX(float value) {
    eachSpriteChild(this, [value](CCSprite* s) { s->setScaleX(value); });
}

void jvSpriteNull::setScaleY(float value) {
    eachSpriteChild(this, [value](CCSprite* s) { s->setScaleY(value); });
}
