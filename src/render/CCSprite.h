// The node that shows one rectangle of a texture, either through a draw object
// of its own (self-rendered) or as a quad in its sprite sheet's atlas.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/NSArray.h"
#include "foundation/ccTypes.h"
#include "render/CCHostDraw.h"
#include "render/CCProtocols.h"
#include "render/CCSpriteFrame.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "runtime/CCNode.h"

namespace Scene2D {

class CCSpriteSheet;

// Which parts of its parent sprite's transform a sprite inherits inside a sheet.
enum ccHonorParentTransform : uint32_t {
    CC_HONOR_PARENT_TRANSFORM_TRANSLATE = 1,
    CC_HONOR_PARENT_TRANSFORM_ROTATE = 2,
    CC_HONOR_PARENT_TRANSFORM_SCALE = 4,
    CC_HONOR_PARENT_TRANSFORM_ALL = 7,
};

struct transformValues_ {
    CGPoint pos;
    CGPoint scale;
    float rotation = 0;  // degrees
    CGPoint ap;          // anchor point in pixels
};

class CCSprite : public CCNode, public CCRGBAProtocol, public CCTextureProtocol, public CCFrameProtocol {
public:
    using AnimationDictionary = NSMutableDictionary<Ref<CCAnimation>>;

    // alloc already runs init.
    static Ref<CCSprite> alloc();
    static Ref<CCSprite> node() { return alloc(); }
    static Ref<CCSprite> spriteWithTexture(const Ref<CCTexture2D>& texture);
    static Ref<CCSprite> spriteWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect);
    static Ref<CCSprite> spriteWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                           CGPoint offset);
    static Ref<CCSprite> spriteWithSpriteFrame(const Ref<CCSpriteFrame>& frame);
    static Ref<CCSprite> spriteWithSpriteFrameName(const std::string& name);
    // Null when the host has no such image.
    static Ref<CCSprite> spriteWithFile(const std::string& filename);
    static Ref<CCSprite> spriteWithFile(const std::string& filename, const CGRect& rect);
    static Ref<CCSprite> spriteWithSpriteSheet(CCSpriteSheet* spritesheet, const CGRect& rect);

    CCSprite() = default;
    ~CCSprite() override;

    // ---- node overrides ----
    CCSprite* init() override;
    void release() override;
    std::string description() override;
    void destroyDrawer() override;
    void draw() override;
    void removeAllChildrenWithCleanup(bool doCleanup) override;
    // Inline and final: moving sheet sprites is the hot path of a crowded frame.
    void setPosition(CGPoint p) final {
        position_ = p;
        isTransformDirty_ = isInverseDirty_ = true;
        setDirtyRecursivelyIfNeeded();
    }
    void setRotation(float degrees) final {
        rotation_ = degrees;
        isTransformDirty_ = isInverseDirty_ = true;
        setDirtyRecursivelyIfNeeded();
    }
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void setVertexZ(float z) override;
    void setAnchorPoint(CGPoint p) override;
    void setIsRelativeAnchorPoint(bool relative) override;
    void setVisible(bool v) override;

    // ---- sprite operations, in slot order ----
    virtual bool dirty() const { return dirty_; }
    virtual void setDirty(bool v) { dirty_ = v; }
    virtual ccV3F_C4B_T2F_Quad quad() const { return quad_; }
    virtual int32_t atlasIndex() const { return atlasIndex_; }
    virtual void setAtlasIndex(int32_t v) {
        atlasIndex_ = v;
        quadChanged_ = true;
    }
    virtual CGRect textureRect() const { return rect_; }
    uint8_t opacity() const override { return opacity_; }
    ccColor3B color() const override { return color_; }
    virtual bool usesSpriteSheet() const { return usesSpriteSheet_; }
    virtual void setUsesSpriteSheet(bool v) { usesSpriteSheet_ = v; }
    virtual CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    virtual void setTextureAtlas(const Ref<CCTextureAtlas>& v) {
        textureAtlas_ = v;
        quadChanged_ = true;
    }
    virtual CCSpriteSheet* spriteSheet() const { return spriteSheet_; }
    virtual void setSpriteSheet(CCSpriteSheet* v) { spriteSheet_ = v; }
    virtual uint32_t honorParentTransform() const { return honorParentTransform_; }
    virtual void setHonorParentTransform(uint32_t v) { honorParentTransform_ = v; }
    virtual CGPoint offsetPosition() const { return offsetPosition_; }
    virtual void setOffsetPosition(CGPoint v) { offsetPosition_ = v; }
    virtual ccBlendFunc blendFunc() const { return blendFunc_; }
    // Affects self-rendered drawing only; a sheet blends with its own.
    virtual void setBlendFunc(ccBlendFunc v) { blendFunc_ = v; }
    virtual void updateTextureCoords(const CGRect& rect);
    virtual void initAnimationDictionary();
    virtual void setTextureRect(const CGRect& rect);
    virtual void setTextureRect(const CGRect& rect, CGSize untrimmedSize);
    // Writes this sprite's quad, in the sheet's space, into the sheet's atlas.
    virtual void updateTransform();
    // Final: the sheet's flat fast path reads the same members directly.
    virtual transformValues_ getTransformValues() const final;
    virtual CCSprite* initWithTexture(const Ref<CCTexture2D>& texture);
    virtual CCSprite* initWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect);
    virtual CCSprite* initWithSpriteFrame(const Ref<CCSpriteFrame>& frame);
    virtual CCSprite* initWithSpriteFrameName(const std::string& name);
    virtual CCSprite* initWithFile(const std::string& filename);
    virtual CCSprite* initWithFile(const std::string& filename, const CGRect& rect);
    virtual CCSprite* initWithSpriteSheet(CCSpriteSheet* spritesheet, const CGRect& rect);
    virtual void useSelfRender();
    virtual void useSpriteSheetRender(CCSpriteSheet* sheet);
    // A sprite child of a sheet-rendered sprite also joins the sheet's atlas;
    // other children get the plain node behaviour.
    using CCNode::addChild;
    CCNode* addChild(const Ref<CCNode>& child, int z, int tag) override;
    void reorderChild(const Ref<CCNode>& child, int z) override;
    void removeChild(const Ref<CCNode>& child, bool cleanup) override;
    virtual void setDirtyRecursively(bool b);
    virtual void setFlipX(bool b);
    virtual bool flipX() const { return flipX_; }
    virtual void setFlipY(bool b);
    virtual bool flipY() const { return flipY_; }
    virtual void updateColor();
    void setOpacity(uint8_t op) override;
    void setColor(ccColor3B color3) override;
    void setOpacityModifyRGB(bool modify) override { opacityModifyRGB_ = modify; }
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setDisplayFrame(const Ref<CCSpriteFrame>& frame) override;
    virtual void setDisplayFrame(const std::string& animationName, int index);
    bool isFrameDisplayed(const Ref<CCSpriteFrame>& frame) const override;
    Ref<CCSpriteFrame> displayedFrame() const override;
    virtual void addAnimation(const Ref<CCAnimation>& anim);
    virtual Ref<CCAnimation> animationByName(const std::string& name);
    virtual void updateBlendFunc();
    void setTexture(const Ref<CCTexture2D>& texture) override;
    const Ref<CCTexture2D>& texture() const override { return texture_; }

    // The draw object while self-rendered and drawn at least once.
    CCHostDraw* hostDraw() const { return hostDraw_.get(); }

protected:
    // Marks this sprite, and through setDirtyRecursively its children, dirty
    // when sheet-rendered.
    void setDirtyRecursivelyIfNeeded() {
        if (!usesSpriteSheet_ || recursiveDirty_) return;
        dirty_ = recursiveDirty_ = true;
        if (hasChildren_) setDirtyRecursively(true);
    }
    void writeLocalQuad();
    // updateTransform for a hidden sprite or one under another sprite.
    void updateTransformNested();
    void cacheRotation(uint32_t bits);

    Ref<CCTextureAtlas> textureAtlas_;
    int32_t atlasIndex_ = CC::CCSpriteIndexNotInitialized;
    CCSpriteSheet* spriteSheet_ = nullptr;  // back reference: the sheet owns its sprites
    uint32_t honorParentTransform_ = CC_HONOR_PARENT_TRANSFORM_ALL;
    bool dirty_ = false;
    bool recursiveDirty_ = false;
    bool hasChildren_ = false;
    ccBlendFunc blendFunc_{CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    Ref<CCTexture2D> texture_;
    bool usesSpriteSheet_ = false;
    CGRect rect_;
    CGPoint offsetPosition_;
    ccV3F_C4B_T2F_Quad quad_;
    uint8_t opacity_ = 255;
    ccColor3B color_ = ccWHITE;
    bool opacityModifyRGB_ = false;
    bool flipX_ = false, flipY_ = false;
    // (cos, -sin, cos, -sin, sin, cos, sin, cos) of the rotation whose bits are
    // rotationBits_, as the flat sheet path multiplies them: most sprites keep
    // their rotation, and sin/cos is the dearest part of a sheet update.
    uint32_t rotationBits_ = 0;
    float rotationPairs_[8] = {1, -0.f, 1, -0.f, 0, 1, 0, 1};
    // quad_ has colours, texture coordinates or z its atlas slot lacks; until
    // then (and while the atlas is in pushedGeneration_) a sheet update writes
    // only the corners.
    bool quadChanged_ = true;
    uint32_t pushedGeneration_ = 0;
    Ref<AnimationDictionary> animations_;
    Ref<CCHostDraw> hostDraw_;
};

}  // namespace Scene2D
