/*
 * Plays an effect between the director's running scene and an incoming one, then makes the
 * incoming scene the running one. initWithDuration captures both scenes and shuts touches off,
 * onEnter enters the incoming scene early so it runs alongside the other, and draw visits the
 * pair. The base class starts no effect of its own: a subclass does so in onEnter and must see
 * that finish is called, since only the setNewScene it schedules replaces the scene and turns
 * touches back on.
 */
#include "actions/CCTransitionScene.h"

#include "actions/CCInstantAction.h"
#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "foundation/NSAssert.h"
#include "render/CCColorLayer.h"
#include "runtime/CCDirector.h"
#include "runtime/CCTouchDispatcher.h"

namespace Scene2D {

JV_SELECTOR_TABLE(CCTransitionScene, CCNode) {
    JV_SEL(CCTransitionScene, finish);
    JV_SEL(CCTransitionScene, setNewScene);
    JV_SEL(CCTransitionScene, hideOutShowIn);
}

namespace {
constexpr int kFadeLayerZ = 2600;

void resetPlacement(CCScene* s, bool visible) {
    s->setVisible(visible);
    s->setPosition(ccp(0, 0));
    s->setScale(1);
    s->setRotation(0);
    if (const auto& cam = s->camera()) cam->restore();
}
}  // namespace

// ---- CCTransitionScene ------------------------------------------------------

Ref<CCTransitionScene> CCTransitionScene::transitionWithDuration(float t, const Ref<CCScene>& scene) {
    auto s = alloc();
    s->initWithDuration(t, scene);
    return s;
}

// The outgoing scene is read here, not on entering, so build the transition while that scene is
// still running. It is null when the director runs nothing, hence the tests of outScene further
// down.
CCTransitionScene* CCTransitionScene::initWithDuration(float t, const Ref<CCScene>& scene) {
    NS::NSAssert(scene != nullptr, "Argument scene must be non-nil");
    CCScene::init();
    duration = t;
    inScene = scene;
    outScene = CCDirector::sharedDirector()->runningScene();
    NS::NSAssert(inScene != outScene, "Incoming scene must be different from the outgoing scene");
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(false);
    sceneOrder();
    return this;
}

void CCTransitionScene::sceneOrder() { inSceneOnTop = true; }

void CCTransitionScene::draw() {
    CCScene* first = inSceneOnTop ? outScene.get() : inScene.get();
    CCScene* second = inSceneOnTop ? inScene.get() : outScene.get();
    if (first) first->visit();
    if (second) second->visit();
}

void CCTransitionScene::hideOutShowIn() {
    inScene->setVisible(true);
    if (outScene) outScene->setVisible(false);
}

void CCTransitionScene::finish() {
    resetPlacement(inScene.get(), true);
    if (outScene) resetPlacement(outScene.get(), false);
    // The swap waits for the scheduler, so the fade's action sequence is not torn down from inside
    // the callback that called finish.
    schedule("setNewScene", 0);
}

void CCTransitionScene::setNewScene(float dt) {
    // Without this the zero-interval timer could fire again and replace the scene twice.
    unschedule("setNewScene");
    CCDirector* director = CCDirector::sharedDirector();
    // How the director installed this transition decides whether the outgoing
    // scene gets cleaned up with it.
    sendCleanupToScene = director->sendCleanupToScene();
    director->replaceScene(inScene);
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(true);
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    inScene->onEnter();
}

void CCTransitionScene::onExit() {
    // Both scenes may lose their last other owner in here.
    Ref<CCScene> in = inScene, out = outScene;
    CCScene::onExit();
    if (out) {
        out->onExit();
        out->destroyDrawer();
    }
    in->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    // The flag is false until setNewScene copies it from the director, so an earlier cleanup
    // leaves the outgoing scene alone.
    if (sendCleanupToScene && outScene) outScene->cleanup();
}

// ---- CCFadeTransition -------------------------------------------------------

Ref<CCFadeTransition> CCFadeTransition::transitionWithDuration(float d, const Ref<CCScene>& scene) {
    auto s = alloc();
    s->initWithDuration(d, scene);
    return s;
}

Ref<CCFadeTransition> CCFadeTransition::transitionWithDuration(float d, const Ref<CCScene>& scene,
                                                               ccColor3B withColor) {
    auto s = alloc();
    s->initWithDuration(d, scene, withColor);
    return s;
}

CCFadeTransition* CCFadeTransition::initWithDuration(float d, const Ref<CCScene>& scene) {
    return initWithDuration(d, scene, ccBLACK);
}

CCFadeTransition* CCFadeTransition::initWithDuration(float d, const Ref<CCScene>& scene,
                                                     ccColor3B withColor) {
    color = ccc4(withColor.r, withColor.g, withColor.b, 0);
    // The qualified name matters: a plain two-argument call would pick the override above, which
    // calls this overload again without end.
    CCTransitionScene::initWithDuration(d, scene);
    return this;
}

void CCFadeTransition::onEnter() {
    CCTransitionScene::onEnter();
    Ref<CCColorLayer> layer = CCColorLayer::layerWithColor(color);
    // The base onEnter has just entered the incoming scene; drawn on top, it would cover the
    // outgoing one before the midpoint.
    inScene->setVisible(false);
    addChild(layer, kFadeLayerZ, CC::kSceneFade);
    // A duration of 1 gives 0.5 in, the swap, then 0.5 out and finish.
    float half = duration / 2;
    layer->runAction(CCSequence::actions(
        CCFadeIn::actionWithDuration(half),
        {CCCallFunc::actionWithTarget(this, "hideOutShowIn"), CCFadeOut::actionWithDuration(half),
         CCCallFunc::actionWithTarget(this, "finish")}));
}

void CCFadeTransition::onExit() {
    CCTransitionScene::onExit();
    if (Ref<CCNode> layer = getChildByTag(CC::kSceneFade)) {
        layer->destroyDrawer();
        removeChild(layer, false);
    }
}

}  // namespace Scene2D
