#include "game/jvEffects.h"

#include <algorithm>
#include <vector>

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

// Takes the node it runs on out of its parent, as the last part of its one
// play. Unlike a call of the parent's removeChild it holds neither, so a
// pooled sprite whose play ends is referenced by its pool alone. No cleanup:
// the play ends with this step anyway, and a cleanup would drop the node's
// timer table, made anew (an allocation) each time it enters the scene.
class RemoveFromParent : public CCInstantAction {
public:
    static Ref<RemoveFromParent> alloc() { return makeRef<RemoveFromParent>(); }
    static Ref<RemoveFromParent> action() {
        Ref<RemoveFromParent> a = alloc();
        a->init();
        return a;
    }
    Ref<NSObject> copy() override { return action(); }
    void startWithTarget(CCNode* target) override {
        CCInstantAction::startWithTarget(target);
        if (target) target->removeFromParentAndCleanup(false);
    }
};

// Effect sprites made once and played again: a sprite with its whole play (the
// actions are restartable), free when the pool holds its only reference, i.e.
// it is in no parent, runs no action and no caller kept it. Effects end
// roughly in the order they start, so the search starts after the last taken.
// Never destroyed, as the animation cache: released at exit the sprites would
// outlive the host they draw on.
struct EffectPool {
    struct Item {
        Ref<CCSprite> sprite;
        Ref<CCFiniteTimeAction> play;
    };
    Ref<CCTexture2D> texture;
    std::vector<Item> items;
    size_t next = 0;

    // A free item, or nullptr when all are playing. A new texture (the atlas
    // reloaded) drops the sprites cut from the old one.
    Item* take(const Ref<CCTexture2D>& now) {
        if (texture != now) {
            items.clear();
            next = 0;
            texture = now;
        }
        const size_t n = items.size();
        for (size_t k = 0; k < n; ++k) {
            size_t i = (next + k) % n;
            if (items[i].sprite->refCount() == 1) {
                next = i + 1;
                return &items[i];
            }
        }
        return nullptr;
    }
    Item* add(Ref<CCSprite> sprite, Ref<CCFiniteTimeAction> play) {
        items.push_back({std::move(sprite), std::move(play)});
        next = items.size();
        return &items.back();
    }
};

EffectPool& hitPool() {
    static EffectPool* pool = new EffectPool();
    return *pool;
}

EffectPool& babblePool() {
    static EffectPool* pool = new EffectPool();
    return *pool;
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
    ++played_;
    const CGRect first = jvSpriteUtil::cell(JV::texHit, 0, 0, 32, 32);
    if (!parent) {
        Ref<CCSprite> s = effectSprite(first, pos, true);
        s->setRotation(360 * CCRANDOM_0_1());
        s->runAction(CCAnimate::actionWithAnimation(loadAnimPattern(), false));
        return s;
    }
    Ref<CCTexture2D> texture = jvSpriteUtil::allTexture();
    EffectPool& pool = hitPool();
    EffectPool::Item* item = pool.take(texture);
    if (item) {
        // Back to the first frame and a new place; the rest is as made.
        item->sprite->setTextureRect(first);
        item->sprite->setPosition(pos);
    } else {
        Ref<CCSprite> s = effectSprite(first, pos, true);
        Ref<CCFiniteTimeAction> play = CCAnimate::actionWithAnimation(loadAnimPattern(), false);
        item = pool.add(s, CCSequence::actions(play, {RemoveFromParent::action()}));
    }
    Ref<CCSprite> s = item->sprite;
    s->setRotation(360 * CCRANDOM_0_1());
    parent->addChild(s, z, tag);
    s->runAction(item->play);
    return s;
}

// ---- floating score ----------------------------------------------------------------

CGRect jvBabbleScore::rectForStep(int step) {
    // Rows are 8 high but 9 apart, so step 3 starts at y offset 27.
    return jvSpriteUtil::cell(JV::texBabbleScore, 0, 9.0f * float(step), 32, 8);
}

Ref<CCSprite> jvBabbleScore::makeBabbleScoreWithPosition(CGPoint pos, int score, CCNode* parent, int z,
                                                         int tag) {
    const int step = std::clamp(score, 0, 9);
    const CGRect rect = rectForStep(step);
    if (!parent) {
        Ref<CCSprite> s = effectSprite(rect, pos, false);
        s->runAction(CCSequence::actions(CCMoveBy::actionWithDuration(0.5f, CGPoint(0, 16)),
                                         {CCFadeOut::actionWithDuration(0.5f)}));
        return s;
    }
    EffectPool& pool = babblePool();
    EffectPool::Item* item = pool.take(jvSpriteUtil::allTexture());
    if (item) {
        // Its step, its place, and opaque again after the last fade.
        item->sprite->setTextureRect(rect);
        item->sprite->setPosition(pos);
        item->sprite->setOpacity(255);
    } else {
        Ref<CCSprite> s = effectSprite(rect, pos, false);
        item = pool.add(s, CCSequence::actions(CCMoveBy::actionWithDuration(0.5f, CGPoint(0, 16)),
                                               {CCFadeOut::actionWithDuration(0.5f), RemoveFromParent::action()}));
    }
    Ref<CCSprite> s = item->sprite;
    parent->addChild(s, z, tag);
    s->runAction(item->play);
    return s;
}

// ---- flame --------------------------------------------------------------------------

Ref<CCAnimation> jvFire::loadAnimPattern() {
    return jvSpriteUtil::strip("fire", 0.05f, jvSpriteUtil::allTexture(), JV::texFire, 32, 32, 3);
}

Ref<CCSprite> jvFire::makeFireWithPosition(CGPoint pos) {
    Ref<CCSprite> s = effectSprite(jvSpriteUtil::cell(JV::texFire, 0, 0, 32, 32), pos, true);
    // One round lasts 3 * 0.05 = 0.15 s. The loop has no end and no removal step, so the flame
    // stays until its owner takes it out.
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
    // The target lies up to half a width away on either axis: with w = 320 and r1 = 0.75, x moves
    // by 240 - 160 = 80.
    CGPoint to(pos.x + w * r1 - w / 2, pos.y + w * r2 - w / 2);
    CCFiniteTimeActionList fade = {CCFadeOut::actionWithDuration(0.5f)};
    if (parent) fade.push_back(removeFrom(parent, s.get()));
    // Move, turn and fade run side by side for 1 s each, so the removal behind the fade comes as
    // the flight ends.
    s->runAction(CCMoveTo::actionWithDuration(1, to));
    // As a lies between -180 and 180, the turn is 180 to 540 degrees and keeps one direction.
    s->runAction(CCRotateBy::actionWithDuration(1, a + 360));
    s->runAction(CCSequence::actions(CCFadeIn::actionWithDuration(0.5f), fade));
    return s;
}
