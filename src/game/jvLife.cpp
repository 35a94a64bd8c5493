#include "game/jvLife.h"

#include "game/JV.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

jvLife* jvLife::initWithLifeCount(int life, int player) {
    killAllSprite();
    spriteArray = NSMutableArray<Ref<CCSprite>>::alloc();
    lifeCount = life;
    const float s = JV::screenScale;
    const bool firstOfTwo = JV::is2P && player == 0;
    const CGRect rect = firstOfTwo ? JV::rectHeartBlue : JV::rectHeart;
    Ref<CCTexture2D> tex = jvSpriteUtil::allTexture();

    Ref<CCSprite> previous;
    for (int i = 0; i < life; ++i) {
        Ref<CCSprite> heart = CCSprite::spriteWithTexture(tex, rect);
        if (i == 0) {
            heart->setScale(2 * s);
            float y = firstOfTwo ? kLifePosY2P * s : (JV::screenSize.height + kLifePosY) * s;
            heart->setPosition(CGPoint(kLifePosX * s, y - s * JV::safeTop));
            sprite = heart;
        } else {
            // A new row every five hearts; the first player's row sits at the
            // bottom in two-player play, so its rows wrap upwards to stay on screen.
            CGPoint at(18, 8);
            if (i % 5 == 0) at = firstOfTwo ? CGPoint(-32, 16) : CGPoint(-32, 0);
            heart->setPosition(at);
            previous->addChild(heart);
        }
        spriteArray->addObject(heart);
        previous = heart;
    }
    return this;
}

void jvLife::decrementLifeCount() {
    if (!spriteArray || spriteArray->count() == 0) return;
    Ref<CCSprite> heart = spriteArray->lastObject();
    spriteArray->removeLastObject();
    if (heart->parent()) heart->parent()->removeChild(heart, true);
    heart->setVisible(false);
    lifeCount = spriteArray->count();
    if (heart == sprite) sprite = nullptr;
}

void jvLife::killAllSprite() {
    if (spriteArray) {
        // Last to first: a heart leaves before the one it hangs from.
        for (int i = spriteArray->count() - 1; i >= 0; --i) {
            Ref<CCSprite> heart = spriteArray->objectAtIndex(i);
            if (heart->parent()) heart->parent()->removeChild(heart, true);
        }
    }
    spriteArray = nullptr;
    sprite = nullptr;
    lifeCount = 0;
}
