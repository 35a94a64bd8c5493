#include "screens/ScreenKit.h"

#include "actions/CCTransitionScene.h"
#include "foundation/NSLog.h"
#include "game/JV.h"
#include "game/SceneRegistry.h"
#include "game/jvCharaPlayer.h"
#include "game/jvSpriteUtil.h"
#include "media/OpenPlayer.h"
#include "runtime/CCDirector.h"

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
    if (!touch) return CGPointZero;
    return CCDirector::sharedDirector()->convertToGL(touch->locationInView());
}

UITouch* firstTouch(CCTouchSet* touches) {
    if (!touches || touches->count() == 0) return nullptr;
    return touches->objectAtIndex(0).get();
}

void playSE(int id) {
    if (id < 0 || !JV::op) return;
    JV::op->play(id);
}

Ref<CCSprite> playerFigure(bool second, CGPoint pos, CGPoint target) {
    Ref<jvCharaPlayer> c = second ? Ref<jvCharaPlayer>(jvCharaPlayer2P::alloc()) : jvCharaPlayer::alloc();
    c->initWithPosition(pos, second ? jvCharaPlayer2P::loadAnimPattern() : jvCharaPlayer::loadAnimPattern());
    c->setCharaTargetPosition(target);
    return c;
}

bool changeScene(const Ref<CCScene>& scene) {
    if (!scene) return false;
    CCDirector::sharedDirector()->replaceScene(CCFadeTransition::transitionWithDuration(1, scene));
    return true;
}

bool changeSceneByName(const std::string& name) {
    Ref<CCScene> scene = SceneRegistry::make(name);
    if (!scene) {
        NS::NSLog("no scene registered as " + name);
        return false;
    }
    return changeScene(scene);
}

Ref<CCScene> sceneWith(const Ref<CCNode>& layer) {
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(layer);
    return scene;
}

}  // namespace screenkit
