/*
 * Shows text as a sprite backed by its own host text object. The first non-empty setString makes
 * that object; colour, alignment and visibility are forwarded to it when set, while draw passes on
 * placement, order and blend each time.
 */
#include "render/CCLabel.h"

#include "foundation/NSAssert.h"
#include "foundation/NSException.h"

namespace Scene2D {

Ref<CCLabel> CCLabel::labelWithString(const std::string& string_, const std::string& fontName,
                                      float fontSize) {
    Ref<CCLabel> l = alloc();
    l->initWithString(string_, fontName, fontSize);
    return l;
}

CCLabel::~CCLabel() {
    if (hostDraw_) hostDraw_->release();
}

CCLabel* CCLabel::init() {
    NSException::raise("LabelInit", "Use initWithString:dimensions:aligment:fontName:font instead");
}

CCLabel* CCLabel::initWithString(const std::string& string_, const std::string& fontName, float fontSize) {
    // Calls the base version by name because CCLabel::init raises.
    CCSprite::init();
    dimensions_ = CGSizeZero;
    fontName_ = fontName;
    fontSize_ = fontSize;
    setString(string_);
    setFontSize(fontSize_);
    return this;
}

void CCLabel::setString(const std::string& string_) {
    // An empty string leaves the previous text in place and makes no draw object.
    if (string_.empty()) return;
    if (!hostDraw_) {
        hostDraw_ = CCHostDrawLabel::alloc(nullptr, "");
        // A hidden label's text must not show before it is drawn.
        hostDraw_->setActive(visible_);
        // Colour and opacity set earlier are held only in the label, so the new object must be
        // given them.
        updateColor();
    }
    hostDraw_->setText(string_);
}

void CCLabel::updateColor() {
    if (hostDraw_) hostDraw_->SetColor(color_, opacity_);
}

// The anchor is not stored, so it takes effect only after a non-empty text has been set.
void CCLabel::setAlignment(int anchor) {
    if (hostDraw_) hostDraw_->setAlignment(anchor);
}

void CCLabel::draw() {
    NS::NSAssert(!usesSpriteSheet_,
                 "If CCSprite is being rendered by CCSpriteSheet, CCSprite#draw SHOULD NOT be called");
    if (!hostDraw_) return;
    hostDraw_->SetMatrix(matrixForRender_);
    hostDraw_->SetOrder(zOrder_);
    hostDraw_->SetBlendMode(blendFunc_);
}

void CCLabel::setVisible(bool value) {
    CCSprite::setVisible(value);
    if (hostDraw_) hostDraw_->setActive(value);
}

void CCLabel::destroyDrawer() {
    CCSprite::destroyDrawer();
    if (hostDraw_) hostDraw_->release();
    // Cleared so the destructor does not release it again and a later setString can make a new
    // one.
    hostDraw_ = nullptr;
}

void CCLabel::updateTransform() { NS::NSAssert(false, "CCLabel cannot use in CCSpriteSheet."); }

void CCLabel::setUsesSpriteSheet(bool value) {
    NS::NSAssert(false, "CCLabel cannot use in CCSpriteSheet.");
    CCSprite::setUsesSpriteSheet(value);
}

void CCLabel::release() { CCNode::release(); }

}  // namespace Scene2D
