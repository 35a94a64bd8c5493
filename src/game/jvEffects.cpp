#include "game/jvEffects.h"

#include <algorithm>

#include "actions/CCActions.h"
#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/jvSpriteUtil.h"

using namespace Scene2D;

namespace {

// The action that takes `sprite` out of `parent` (with cleanup) when reached.
Ref<CCFiniteTimeAction> removeFrom(CCNode* parent, CCSprite* sprite) {
    return CCCallFuncND::actionWithTarget(parent, "removeChild", {Ref<NSObject>(sprite), true});
}

Ref<CCSprite> effectSprite(const CGRect& rect, CGPoint pos, bool additive) {
    Ref<CCSprite> s = CCSprite::spriteWithTexture(jvSpriteUtil::allTexture(), rect);
    if (additive) s->setBlendFunc(jvSpriteUtil::additive());
    s->setPosition(pos);
    s->setScale(2 * JV::screenScale);
    return s;
}

}  // namespace

// ---- hit mark --------------------------------------------------------------------

Ref<CCAnimation> jvHit::loadAnimPattern() {
    // Every hit mark plays the same frames and an animate only reads them: one
    // animation per atlas texture, not three frames and a list on every hit.
    // Never destroyed: released at exit it would outlive the host it draws on.
    struct Cache {
        Ref<CCTexture2D> texture;
        Ref<CCAnimation> animation;
    };
    static Cache* cache = new Cache();
    Ref<CCTexture2D> now = jvSpriteUtil::allTexture();
    if (!cache->animation || cache->texture != now) {
        cache->animation = jvSpriteUtil::strip("hit", 0.03f, now, JV::texHit, 32, 32, 4);
        cache->texture = now;
    }
    return cache->animation;
}

Ref<CCSprite> jvHit::makeHitMarkWithPosition(CGPoint pos, CCNode* parent, int z, int tag) {
    Ref<CCSprite> s = effectSprite(jvSpriteUtil::cell(JV::texHit, 0, 0, 32, 32), pos, true);
    s->setRotation(360 * CCRANDOM_0_1());
    if (parent) parent->addChild(s, z, tag);
    Ref<CCFiniteTimeAction> play = CCAnimate::actionWithAnimation(loadAnimPattern(), false);
    s->runAction(parent ? CCSequence::actions(play, {removeFrom(parent, s.get())}) : play);
    return s;
}

// ---- floating score ----------------------------------------------------------------

CGRect jvBabbleScore::rectForStep(int step) {
    return jvSpriteUtil::cell(JV::texBabbleScore, 0, 9.0f * float(step), 32, 8);
}

Ref<CCSprite> jvBabbleScore::makeBabbleScoreWithPosition(CGPoint pos, int score, CCNode* parent, int z,
                                                         int tag) {
    int step = std::clamp(score, 0, 9);
    Ref<CCSprite> s = effectSprite(rectForStep(step), pos, false);
    if (parent) parent->addChild(s, z, tag);
    CCFiniteTimeActionList rest = {CCFadeOut::actionWithDuration(0.5f)};
    if (parent) rest.push_back(removeFrom(parent, s.get()));
    s->runAction(CCSequence::actions(CCMoveBy::actionWithDuration(0.5f, CGPoint(0, 16)), rest));
    return s;
}

// ---- flame --------------------------------------------------------------------------

Ref<CCAnimation> jvFire::loadAnimPattern() {
    return jvSpriteUtil::strip("fire", 0.05f, jvSpriteUtil::allTexture(), JV::texFire, 32, 32, 3);
}

Ref<CCSprite> jvFire::makeFireWithPosition(CGPoint pos) {
    Ref<CCSprite> s = effectSprite(jvSpriteUtil::cell(JV::texFire, 0, 0, 32, 32), pos, true);
    s->runAction(CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(loadAnimPattern(), false)));
    return s;
}

// ---- stars -----------------------------------------------------------------------------

Ref<CCSprite> jvStar::makeStarWithPosition(CGPoint pos, CCNode* parent, int z, int tag) {
    Ref<CCSprite> s = effectSprite(jvSpriteUtil::cell(JV::texStar, 0, 0, 32, 32), pos, true);
    float a = 360 * CCRANDOM_0_1() - 180;
    s->setRotation(a);
    if (parent) parent->addChild(s, z, tag);

    // Both offsets use the width, so the burst is round on a tall screen.
    const float w = JV::screenSize.width;
    float r1 = CCRANDOM_0_1();
    float r2 = CCRANDOM_0_1();
    CGPoint to(pos.x + w * r1 - w / 2, pos.y + w * r2 - w / 2);
    CCFiniteTimeActionList fade = {CCFadeOut::actionWithDuration(0.5f)};
    if (parent) fade.push_back(removeFrom(parent, s.get()));
    s->runAction(CCMoveTo::actionWithDuration(1, to));
    s->runAction(CCRotateBy::actionWithDuration(1, a + 360));
    s->runAction(CCSequence::actions(CCFadeIn::actionWithDuration(0.5f), fade));
    return s;
}
