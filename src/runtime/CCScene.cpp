/*
 * Sizes a new scene once, in init(), from the shared director's winSize(); the size is not read
 * again here.
 */
#include "runtime/CCScene.h"

#include "runtime/CCDirector.h"

namespace Scene2D {

Ref<CCScene> CCScene::node() {
    auto s = alloc();
    s->init();
    return s;
}

CCScene* CCScene::init() {
    CCNode::init();
    setIsRelativeAnchorPoint(false);
    setAnchorPoint(ccp(0.5f, 0.5f));
    setContentSize(CCDirector::sharedDirector()->winSize());
    return this;
}

}  // namespace Scene2D
