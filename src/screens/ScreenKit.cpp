/*
 * Small stateless helpers shared by the screens, plus one replaceable set of destinations. Scene
 * changes go through changeScene, whose result tells a screen whether to block further input.
 * Menus ask destinations() for the scenes outside them, and that choice is made anew on each call.
 */
#include "screens/ScreenKit.h"

#include "actions/CCTransitionScene.h"
#include "foundation/NSLog.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"
#include "game/jvSpriteUtil.h"
#include "media/OpenPlayer.h"
#include "runtime/CCDirector.h"
#include "screens/HintScene.h"
#include "screens/StageTransitionScene.h"

using namespace Scene2D;

namespace screenkit {

Ref<CCSpriteSheet> addAllSheet(CCNode* parent, const Ref<CCTexture2D>& tex) {
    Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithTexture(tex);
    if (parent) parent->addChild(sheet);
    return sheet;
}

Ref<CCSprite> atlasSprite(const CGRect& rect) {
    Ref<CCSprite> s = CCSprite::spriteWithTexture(jvSpriteUtil::allTexture(), rect);
    s->setScale(2 * JV::screenScale);
    return s;
}

CGPoint glLocation(const UITouch* touch) {
    // A null touch gives the origin, which a caller cannot tell from a real touch there.
    if (!touch) return CGPointZero;
    return CCDirector::sharedDirector()->convertToGL(touch->locationInView());
}

UITouch* firstTouch(CCTouchSet* touches) {
    if (!touches || touches->count() == 0) return nullptr;
    // The pointer is not an owning one, so use it only while the set holds the touch.
    return touches->objectAtIndex(0).get();
}

void playSE(int id) {
    if (id >= 0) JV::sound().play(id);
}

Ref<CCSprite> playerFigure(bool second, CGPoint pos, CGPoint target) {
    Ref<jvCharaPlayer> c = second ? Ref<jvCharaPlayer>(jvCharaPlayer2P::alloc()) : jvCharaPlayer::alloc();
    // The animation patterns must belong to the same player class as the object made above.
    c->initWithPosition(pos, second ? jvCharaPlayer2P::loadAnimPattern() : jvCharaPlayer::loadAnimPattern());
    c->setCharaTargetPosition(target);
    return c;
}

bool changeScene(const Ref<CCScene>& scene) {
    if (!scene) return false;
    CCDirector::sharedDirector()->replaceScene(CCFadeTransition::transitionWithDuration(1, scene));
    return true;
}

Ref<CCScene> Destinations::stageTransition(int stage) { return StageTransitionScene::scene(stage); }
Ref<CCScene> Destinations::field() { return FieldScene::scene(); }
Ref<CCScene> Destinations::hint() { return HintScene::scene(); }

namespace {
Destinations* g_destinations = nullptr;
}  // namespace

Destinations& destinations() {
    static Destinations real;
    return g_destinations ? *g_destinations : real;
}

// Only the pointer is kept, so d has to outlive its use here or be replaced with null before it is
// destroyed.
void setDestinations(Destinations* d) { g_destinations = d; }

Ref<CCScene> sceneWith(const Ref<CCNode>& layer) {
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(layer);
    return scene;
}

}  // namespace screenkit
