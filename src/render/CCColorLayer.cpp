/*
 * Keeps a solid rectangle on screen by pushing each change straight to a host draw object. The
 * constructor makes the quad; the init calls then store colour and opacity, send them, and size
 * the quad through setContentSize. Later setters keep the layer's own state and the draw object in
 * step. Once destroyDrawer has run, only the layer's own state still changes.
 */
#include "render/CCColorLayer.h"

#include "runtime/CCDirector.h"

namespace Scene2D {

CCColorLayer::CCColorLayer() {
    hostDraw_ = CCHostDraw::alloc(nullptr, "");
    hostDraw_->initWithQuad();
}

CCColorLayer::~CCColorLayer() {
    if (hostDraw_) hostDraw_->release();
}

Ref<CCColorLayer> CCColorLayer::layerWithColor(ccColor4B color, float width, float height) {
    Ref<CCColorLayer> l = alloc();
    l->initWithColor(color, width, height);
    return l;
}

Ref<CCColorLayer> CCColorLayer::layerWithColor(ccColor4B color) {
    Ref<CCColorLayer> l = alloc();
    l->initWithColor(color);
    return l;
}

CCColorLayer* CCColorLayer::initWithColor(ccColor4B color, float width, float height) {
    CCLayer::init();
    blendFunc_ = {CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    color_ = {color.r, color.g, color.b};
    // The colour's alpha becomes the layer's opacity. updateColor sends both fields together, so
    // it has to follow both assignments.
    opacity_ = color.a;
    updateColor();
    setContentSize(CGSize(width, height));
    return this;
}

CCColorLayer* CCColorLayer::initWithColor(ccColor4B color) {
    CGSize s = CCDirector::sharedDirector()->winSize();
    return initWithColor(color, s.width, s.height);
}

void CCColorLayer::setContentSize(CGSize size) {
    if (hostDraw_) {
        // The quad's corners run from 0 to 1, so the scale is the size. A width of 480 becomes 481
        // from -0.5, covering -0.5 to 480.5: half a unit past each edge.
        hostDraw_->SetScale(size.width + 1, size.height + 1);
        hostDraw_->SetPosition(-0.5f, -0.5f, 0);
    }
    CCLayer::setContentSize(size);
}

void CCColorLayer::changeWidth(float w) { setContentSize(CGSize(w, contentSize_.height)); }
void CCColorLayer::changeHeight(float h) { setContentSize(CGSize(contentSize_.width, h)); }
void CCColorLayer::changeWidth(float width, float height) { setContentSize(CGSize(width, height)); }

void CCColorLayer::updateColor() {
    if (hostDraw_) hostDraw_->SetColor(color_, opacity_);
}

void CCColorLayer::setColor(ccColor3B color) {
    color_ = color;
    updateColor();
}

void CCColorLayer::setOpacity(uint8_t o) {
    opacity_ = o;
    updateColor();
}

void CCColorLayer::setBlendFunc(ccBlendFunc value) {
    blendFunc_ = value;
    if (hostDraw_) hostDraw_->SetBlendMode(value);
}

void CCColorLayer::_setZOrder(int value) {
    CCLayer::_setZOrder(value);
    if (hostDraw_) hostDraw_->SetOrder(value);
}

void CCColorLayer::setVisible(bool value) {
    CCLayer::setVisible(value);
    if (hostDraw_) hostDraw_->setActive(value);
}

void CCColorLayer::destroyDrawer() {
    CCLayer::destroyDrawer();
    if (hostDraw_) hostDraw_->release();
    // The null reference is what the checks in the other setters test for.
    hostDraw_ = nullptr;
}

}  // namespace Scene2D
