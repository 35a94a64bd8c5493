#include "game/jvLife.h"

#include <algorithm>
#include <cmath>

#include "game/JV.h"
#include "game/jvButtonManager.h"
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

    const int perRow = heartsPerRow();
    Ref<CCSprite> previous;
    for (int i = 0; i < life; ++i) {
        Ref<CCSprite> heart = CCSprite::spriteWithTexture(tex, rect);
        if (i == 0) {
            heart->setScale(2 * s);
            float y = firstOfTwo ? kLifePosY2P * s : (JV::screenSize.height + kLifePosY) * s;
            heart->setPosition(CGPoint(kLifePosX * s, y - s * JV::safeTop));
            sprite = heart;
        } else {
            // A new row every perRow hearts (each 10 units right of the one
            // before); the first player's row sits at the bottom in two-player
            // play, so its rows wrap upwards to stay on screen.
            CGPoint at(18, 8);
            if (i % perRow == 0) at = CGPoint(8 - 10 * float(perRow - 1), firstOfTwo ? 16 : 0);
            heart->setPosition(at);
            previous->addChild(heart);
        }
        spriteArray->addObject(heart);
        previous = heart;
    }
    return this;
}

int jvLife::heartsPerRow() {
    // Five a row, fewer on a screen so narrow that a fifth heart would meet
    // the pause button (hearts are 20 points apart and 32 wide).
    const float s = JV::screenScale;
    const float room = jvButtonManager::pauseX() - JV::rectPause.size.width * s - 4 * s;
    const int n = int(std::floor((room - (kLifePosX + 16) * s) / (20 * s))) + 1;
    return std::clamp(n, 3, 5);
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
