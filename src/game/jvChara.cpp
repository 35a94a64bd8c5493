/*
 * Moves and animates a walking character. A target is turned into a velocity once, and moveChara
 * then adds that velocity every frame, with the knock-back, the edge bounce and the drawing order
 * applied after it. Targets and bounces change the velocity and call setAnimation, which restarts
 * the walking loop only when the dominant direction changes. A character must go through
 * initWithPosition before it is moved, since the speeds and the animation list are set there.
 */
#include "game/jvChara.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "game/JV.h"
#include "game/jvLightning.h"
#include "render/CCSpriteFrame.h"
#include "runtime/CCActionManager.h"
#include "render/CCTextureCache.h"

using namespace Scene2D;

// setAnimation uses its direction constants as indices into this list, so the order of the names
// must match them. Frames of one direction are stacked: with offset (0, 64) and size 32, "left" (i
// = 2) takes x = 64 at y = 64 and y = 96.
Ref<jvChara::AnimationList> jvChara::loadAnimPatternWithOffset(CGPoint offset, Ref<CCTexture2D>& texture,
                                                               float size) {
    static const char* const kNames[4] = {"front", "back", "left", "right"};
    texture = CCTextureCache::sharedTextureCache()->addImage("all_texture");
    auto list = AnimationList::alloc();
    for (int i = 0; i < 4; ++i) {
        float x = offset.x + static_cast<float>(i) * size;
        auto frames = makeRef<CCSpriteFrameList>(std::vector<Ref<CCSpriteFrame>>{
            CCSpriteFrame::frameWithTexture(texture, CGRectMake(x, offset.y, size, size)),
            CCSpriteFrame::frameWithTexture(texture, CGRectMake(x, offset.y + size, size, size)),
        });
        auto anim = CCAnimation::animationWithName(kNames[i], 0.2f, *frames);
        list->addObject(CCAnimate::actionWithAnimation(anim, false));
    }
    return list;
}

void jvChara::initValue() {
    isDead = false;
    charaDamagePower = kCharaDamagePower;
    charaDamageGensui = kCharaDamageGensui;
    isDamage = false;
    size = CGSizeMake(16 * JV::screenScale, 16 * JV::screenScale);
    charaNormalSpeed = kCharaNormalSpeed * JV::screenScale;
    setAnchorPoint(ccp(0.5f, 0.5f));
    hitCheckTiming = 0;
    kind = 0;
}

jvChara* jvChara::initWithPosition(CGPoint pos, const Ref<AnimationList>& sequence) {
    animation_sequence = sequence;
    // Made with the character, set up at its first walk.
    walk_ = {CCAnimate::alloc(), CCRepeatForever::alloc()};
    Ref<CCSpriteFrame> first;
    if (sequence && sequence->count() > 0) first = sequence->objectAtIndex(0)->animation()->frameAtIndex(0);
    initWithSpriteFrame(first);  // a blank sprite without frames
    // The art is drawn at half size.
    setScale(2 * JV::screenScale);
    // Must precede the target below, whose velocity is limited by charaNormalSpeed.
    initValue();
    setCharaPosition(pos);
    // A target straight below gives a downward velocity, so the front animation is chosen. The
    // velocity is cleared only afterwards, because setAnimation reads a zero velocity as facing
    // right.
    setCharaTargetPosition(ccp(pos.x, pos.y - 100));
    setAnimation(true);
    // Stand still until the first real target.
    accel = CGPointZero;
    if (sequence && sequence->count() > 0)
        runAction(CCRepeatForever::actionWithAction(sequence->objectAtIndex(0)->copyAs<CCAnimate>()));
    return this;
}

bool jvChara::moveChara(float speed) { return moveChara(speed, charaDamageGensui); }

// The decay is applied per call, not per unit of time. At a strength of 50 and gensui 0.5 the
// velocity runs 25, 12.5 and so on to 0.78, which ends the knock-back on the sixth frame; a gensui
// of 1 would never end it.
bool jvChara::knockBackStep(float gensui) {
    if (!isDamage) return false;
    const float w = JV::screenSize.width, h = JV::screenSize.height;
    CGPoint p = ccpAdd(position(), ccpMult(damage_accel, JV::kDelta()));
    damage_accel = ccpMult(damage_accel, gensui);
    if (ccpLength(damage_accel) < 1) isDamage = false;
    CGPoint inside(std::clamp(p.x, 0.0f, std::max(w, 0.0f)), std::clamp(p.y, 0.0f, std::max(h, 0.0f)));
    setPosition(inside);
    // The position already includes this frame's walking step, so walking over an edge during a
    // knock-back also counts as a slam.
    return inside != p;
}

// Only positions strictly outside bounce: x = -3 with velocity -2 becomes x = 0 with velocity 2.
// After a clamped knock-back nothing is outside any more, so the walking direction is kept.
void jvChara::bounceOffEdges() {
    const float w = JV::screenSize.width, h = JV::screenSize.height;
    CGPoint p = position();
    auto bounce = [this](float& v, float& a, float edge) {
        v = edge;
        a = -a;
        setAnimation(false);
    };
    if (p.x < 0) bounce(p.x, accel.x, 0);
    if (p.x > w) bounce(p.x, accel.x, w);
    if (p.y < 0) bounce(p.y, accel.y, 0);
    if (p.y > h) bounce(p.y, accel.y, h);
    setPosition(p);
}

void jvChara::reorderByPosition() {
    // On a screen 480 high, y = 100 gives z 380 and y = 300 gives z 180.
    if (CCNode* p = parent())
        p->reorderChild(Ref<CCNode>(this), static_cast<int>(JV::screenSize.height - position().y));
}

bool jvChara::moveChara(float speed, float gensui) {
    if (isDead) return false;
    setPosition(ccpAdd(position(), ccpMult(accel, JV::kDelta() * speed)));
    bool slammed = knockBackStep(gensui);
    bounceOffEdges();
    reorderByPosition();
    return slammed;
}

void jvChara::cancelDamage() {
    isDamage = false;
    damage_accel = CGPointZero;
}

void jvChara::killChara() {
    isDead = true;
    isDamage = false;
    // isHitByOtherChara does not look at isDead, so the body is parked beyond the corner, away
    // from characters on the screen.
    setPosition(ccp(JV::screenSize.width + 64, JV::screenSize.height + 64));
    removeFromParentAndCleanup(true);
}

void jvChara::setCharaPosition(CGPoint pos) { setPosition(pos); }

// From (100, 100) to (130, 140) at speed 2 the distance is 50, so the velocity is (1.2, 1.6). A
// target nearer than speed gives a slower walk, and one on the character gives none. Nothing stops
// the character on arrival; it walks on past the target.
void jvChara::setCharaTargetPosition(CGPoint pos, float speed) {
    targetPosition = pos;
    CGPoint v = ccpSub(pos, position());
    float len = ccpLength(v);
    if (len > speed) v = ccpMult(v, speed / len);
    accel = v;
    setAnimation(false);
}

void jvChara::setCharaTargetPosition(CGPoint pos) { setCharaTargetPosition(pos, charaNormalSpeed); }

void jvChara::setDamageFromPosition(CGPoint pos, float damageScale) {
    // A knock-back in progress is not restarted or strengthened by further hits.
    if (isDamage) return;
    CGPoint away = ccpSub(position(), pos);
    float d = ccpLength(away);
    // A source on the character itself has no direction: no knock-back.
    if (!(d > 0) || !std::isfinite(d)) return;
    // Full strength up to 64 scaled points, then falling with distance: at scale 1 and damageScale
    // 50, a source 32 away gives 50 and one 128 away gives 25.
    float strength = std::min(1.0f, 64 * JV::screenScale / d) * damageScale * JV::screenScale;
    damage_accel = ccpMult(away, strength / d);
    isDamage = true;
}

void jvChara::setDamageFromPosition(CGPoint pos) { setDamageFromPosition(pos, charaDamagePower); }

void jvChara::setDamageFromPositionWithDamageScale(CGPoint pos, float damageScale) {
    setDamageFromPosition(pos, charaDamagePower * damageScale);
}

void jvChara::runAnimationForever(int i) {
    if (!animation_sequence || i < 0 || i >= animation_sequence->count()) return;
    const Ref<CCAnimate> source = animation_sequence->objectAtIndex(i);
    // A subclass of CCAnimate would lose its own behaviour if only its values were put into the
    // plain animate of walk_, so it is copied whole.
    if (typeid(*source) != typeid(CCAnimate)) {
        stopAllActions();
        runAction(CCRepeatForever::actionWithAction(source->copyAs<CCAnimate>()));
        return;
    }
    WalkLoop& w = walk_;
    // Held by this character, the loop and the action manager only.
    const bool mine = w.loop && w.animate && w.loop->innerAction() == w.animate && w.animate->refCount() == 2;
    CCActionManager* actions = CCActionManager::sharedManager();
    // Two references are walk_ and the action manager; a third holder would see its loop change
    // direction.
    if (mine && w.loop->refCount() == 2)
        if (Scene2D::tHashElement* e = actions->soleActionElement(this, w.loop.get())) {
            w.animate->resetTo(source->duration(), source->animation(), source->restoreOriginalFrame());
            actions->restartSoleAction(e, w.loop.get(), !isRunning());
            return;
        }
    stopAllActions();
    if (mine && w.loop->refCount() == 1) {
        // Stopped and let go of by everyone else: set up again.
        w.animate->resetTo(source->duration(), source->animation(), source->restoreOriginalFrame());
    } else if (w.loop && w.animate && !w.loop->innerAction() && w.loop->refCount() == 1 &&
               w.animate->refCount() == 1) {
        // The first walk: the objects made with the character are set up as a copy would be.
        w.animate->initWithDuration(source->duration(), source->animation(), source->restoreOriginalFrame());
        w.loop->initWithAction(w.animate);
    } else {
        // Someone else still holds the old pair, so it is left untouched and replaced.
        w.animate = source->copyAs<CCAnimate>();
        w.loop = CCRepeatForever::actionWithAction(w.animate);
    }
    runAction(w.loop);
}

void jvChara::setAnimation(bool force) {
    int dir;
    // Ties go to the horizontal: (2, 2) faces right, while (1.2, 1.6) faces back.
    if (std::fabs(accel.x * 100) >= std::fabs(accel.y * 100))
        dir = accel.x < 0 ? JV::kActionGoLeft : JV::kActionGoRight;
    else
        dir = accel.y > 0 ? JV::kActionGoBack : JV::kActionGoFront;
    if (dir == action_kind && !force) return;
    action_kind = dir;
    runAnimationForever(dir);
}

// action_kind is left alone, so an unforced setAnimation in the unchanged walking direction keeps
// this animation running.
void jvChara::setAnimationID(int animID) {
    if (animID < 0 || animID > 3) return;
    runAnimationForever(animID);
}

bool jvChara::isHitByLightning(jvLightning* lightning) {
    return lightning && lightning->isHitAtPosition(position(), size) == JV::kHitTrue;
}

bool jvChara::isHitByOtherChara(jvChara* other) {
    if (!other) return false;
    float dx = other->position().x - position().x;
    // Half sizes are cut to whole points and touching edges do not count: widths 16 and 24 overlap
    // while the distance is under 20. A character tested against itself is a hit.
    float dy = other->position().y - position().y;
    int a = static_cast<int>((size.width + other->size.width) / 2);
    int b = static_cast<int>((size.height + other->size.height) / 2);
    return -a < dx && dx < a && -b < dy && dy < b;
}
