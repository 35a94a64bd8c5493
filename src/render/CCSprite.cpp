/*
 * Turns a texture rectangle, a colour and a node transform into a quad and gets it shown in one of
 * two ways. A self-rendered sprite keeps its corners in local points, and draw hands them with the
 * node's matrix to its own draw object. A sprite on a sheet is not drawn itself: updateTransform
 * computes the transformed corners and writes them into the shared atlas at atlasIndex_. init
 * starts in the first mode and useSpriteSheetRender switches to the second. The dirty flags mark a
 * sprite whose atlas entry is stale, and quadChanged_ marks that more than its corners may differ.
 */
#include "render/CCSprite.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "foundation/NSAssert.h"
#include "foundation/ccFastCast.h"
#include "foundation/ccMacros.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTextureCache.h"

namespace Scene2D {

namespace {

constexpr float kTexelInset = 0.01f;

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    // The defaults are the identity map, from which updateTransformNested starts its chain.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void apply(float x, float y, float& ox, float& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
    // This map applied first, then n.
    Affine then(const Affine& n) const {
        // The order matters: scaling by 2 and then moving by 5 takes x = 1 to 7, while the other
        // order would give 12.
        return {n.a * a + n.c * b, n.b * a + n.d * b,          n.a * c + n.c * d,
                n.b * c + n.d * d, n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
    }
};

// p's local space into its parent's: minus the anchor, then scale, clockwise
// rotation and translation as the honour flags allow.
Affine localToParent(const transformValues_& v, uint32_t flags) {
    // A part whose flag is off keeps its neutral value here. The anchor is subtracted whatever the
    // flags say.
    float sx = 1, sy = 1, cr = 1, sr = 0, px = 0, py = 0;
    if (flags & CC_HONOR_PARENT_TRANSFORM_SCALE) {
        sx = v.scale.x;
        sy = v.scale.y;
    }
    if (flags & CC_HONOR_PARENT_TRANSFORM_ROTATE) {
        float r = CC_DEGREES_TO_RADIANS(v.rotation);
        cr = std::cos(r);
        sr = std::sin(r);
    }
    if (flags & CC_HONOR_PARENT_TRANSFORM_TRANSLATE) {
        px = v.pos.x;
        py = v.pos.y;
    }
    Affine m;
    m.a = cr * sx;
    m.b = -sr * sx;
    m.c = sr * sy;
    m.d = cr * sy;
    // Chosen so that the anchor lands on the position. With rotation 90, scale 1, anchor (10, 5)
    // and position (100, 100), a = 0, b = -1, c = 1, d = 0, so tx = 95 and ty = 110. The anchor
    // then maps to (5 + 95, -10 + 110) = (100, 100).
    m.tx = -(m.a * v.ap.x + m.c * v.ap.y) + px;
    m.ty = -(m.b * v.ap.x + m.d * v.ap.y) + py;
    return m;
}

// Cuts toward zero: 3.7 gives 3 and -3.7 gives -3.
inline float wholePoint(float v) { return std::trunc(v); }

// (x, y) of a quad's four vertices; z, colours and texture coordinates stay.
inline void setCorners(ccV3F_C4B_T2F_Quad& q, const ccQuad2& c) {
    // Relies on x and y being the first two floats of a vertex, laid out as in a ccVertex2F.
    std::memcpy(static_cast<void*>(&q.bl.vertices), &c.bl, sizeof c.bl);
    std::memcpy(static_cast<void*>(&q.br.vertices), &c.br, sizeof c.br);
    std::memcpy(static_cast<void*>(&q.tl.vertices), &c.tl, sizeof c.tl);
    std::memcpy(static_cast<void*>(&q.tr.vertices), &c.tr, sizeof c.tr);
}

#if defined(__GNUC__)
// Four floats at a time with the compiler's vector types (SIMD where the
// target has it).
typedef float f4 __attribute__((vector_size(16)));
// Also holds comparison results: a lane is all ones or all zeros, so it can serve as a bit mask.
typedef int32_t i4 __attribute__((vector_size(16)));

// An affine map as lane pairs, mapping two points (x, y) at once:
// ab = (a, b, a, b), cd = (c, d, c, d), t = (tx, ty, tx, ty).
struct PairAffine {
    f4 ab, cd, t;
};

inline PairAffine pairs(const Affine& m) {
    return {f4{m.a, m.b, m.a, m.b}, f4{m.c, m.d, m.c, m.d}, f4{m.tx, m.ty, m.tx, m.ty}};
}

// trunc of each lane through an integer, keeping the sign so -0.5 gives -0
// as trunc does. Lanes an int32 cannot hold (|v| >= 2^31, NaN) are whole
// already and are kept; they are masked to 0 before the conversion, which
// some targets trap or saturate on.
inline f4 trunc4(f4 v) {
    const i4 bits = (i4)v;
    const i4 fits = (f4)(bits & INT32_MAX) < 2147483648.0f;  // all ones where it fits (never for NaN)
    const i4 i = __builtin_convertvector((f4)(bits & fits), i4);
    const i4 whole = (i4)__builtin_convertvector(i, f4) | (bits & INT32_MIN);
    // Picks per lane. -2.7 fits and takes the converted -2; 3e9 does not fit, so its lane takes
    // the original bits.
    return (f4)((whole & fits) | (bits & ~fits));
}

// The corners of the rectangle (x1, y1)-(x2, y2) through m, each coordinate
// truncated: per coordinate the same arithmetic as Affine::apply and
// wholePoint, two corners a vector.
inline ccQuad2 placeCorners(const PairAffine& m, float x1, float y1, float x2, float y2) {
    // The lanes are a x1, b x1, a x2, b x2. The bottom and top rows differ only in y, so both
    // reuse this product.
    const f4 ax = m.ab * f4{x1, x1, x2, x2};
    const f4 bottom = trunc4((ax + m.cd * y1) + m.t);  // bl, br
    const f4 top = trunc4((ax + m.cd * y2) + m.t);     // tl, tr
    ccQuad2 q;
    // Each copy below writes two neighbouring corners at once, so tl and tr must fill the first
    // half of ccQuad2 and bl and br the second.
    static_assert(sizeof(ccQuad2) == 2 * sizeof(f4) && offsetof(ccQuad2, bl) == sizeof(f4));
    std::memcpy(static_cast<void*>(&q.tl), &top, sizeof top);
    std::memcpy(static_cast<void*>(&q.bl), &bottom, sizeof bottom);
    return q;
}
#else
// Passes the map through, so that callers can write placeCorners(pairs(m), ...) in either build.
inline const Affine& pairs(const Affine& m) { return m; }

inline ccQuad2 placeCorners(const Affine& m, float x1, float y1, float x2, float y2) {
    ccQuad2 q;
    const float corners[4][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
    // Must stay in the same order as the corners above: entry i receives the transformed corner i.
    ccVertex2F* out[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i) {
        float x, y;
        m.apply(corners[i][0], corners[i][1], x, y);
        *out[i] = {wholePoint(x), wholePoint(y)};
    }
    return q;
}
#endif

}  // namespace

// ---- creation ------------------------------------------------------------------

Ref<CCSprite> CCSprite::alloc() {
    Ref<CCSprite> s = makeRef<CCSprite>();
    s->init();
    return s;
}

Ref<CCSprite> CCSprite::spriteWithTexture(const Ref<CCTexture2D>& texture) {
    Ref<CCSprite> s = alloc();
    s->initWithTexture(texture);
    return s;
}

Ref<CCSprite> CCSprite::spriteWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect) {
    Ref<CCSprite> s = alloc();
    s->initWithTexture(texture, rect);
    return s;
}

Ref<CCSprite> CCSprite::spriteWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect,
                                          CGPoint offset) {
    // Goes through a frame because setDisplayFrame is what applies an offset. The original size
    // equals the rectangle's size, so no centring is added and the offset is used as given.
    return spriteWithSpriteFrame(CCSpriteFrame::frameWithTexture(texture, rect, offset, rect.size));
}

Ref<CCSprite> CCSprite::spriteWithSpriteFrame(const Ref<CCSpriteFrame>& frame) {
    Ref<CCSprite> s = alloc();
    s->initWithSpriteFrame(frame);
    return s;
}

Ref<CCSprite> CCSprite::spriteWithSpriteFrameName(const std::string& name) {
    Ref<CCSprite> s = alloc();
    s->initWithSpriteFrameName(name);
    return s;
}

Ref<CCSprite> CCSprite::spriteWithFile(const std::string& filename) {
    Ref<CCSprite> s = alloc();
    // initWithFile returns null when the texture cannot be had. Wrapping its result instead of
    // returning s passes that on as a null reference, and the unused sprite goes with s.
    return Ref<CCSprite>(s->initWithFile(filename));
}

Ref<CCSprite> CCSprite::spriteWithFile(const std::string& filename, const CGRect& rect) {
    Ref<CCSprite> s = alloc();
    return Ref<CCSprite>(s->initWithFile(filename, rect));
}

Ref<CCSprite> CCSprite::spriteWithSpriteSheet(CCSpriteSheet* spritesheet, const CGRect& rect) {
    Ref<CCSprite> s = alloc();
    s->initWithSpriteSheet(spritesheet, rect);
    return s;
}

CCSprite::~CCSprite() {
    CCLOG("scene2d: deallocing %@", this);
    if (hostDraw_) hostDraw_->release();
}

CCSprite* CCSprite::init() {
    CCNode::init();
    dirty_ = recursiveDirty_ = false;
    opacityModifyRGB_ = false;
    opacity_ = 255;
    color_ = ccWHITE;
    blendFunc_ = {CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    flipX_ = flipY_ = false;
    honorParentTransform_ = CC_HONOR_PARENT_TRANSFORM_ALL;
    hasChildren_ = false;
    offsetPosition_ = CGPointZero;
    animations_ = nullptr;
    quad_ = {};
    quadChanged_ = true;
    const ccColor4B white{255, 255, 255, 255};
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = white;
    setAnchorPoint(CGPoint(0.5f, 0.5f));
    // Has to come before setTexture, which asserts that the sprite is not on a sheet.
    useSelfRender();
    // Without a texture updateBlendFunc chooses the pair 5, 10, which replaces the blend function
    // assigned above.
    setTexture(nullptr);
    setTextureRect(CGRectZero);
    return this;
}

CCSprite* CCSprite::initWithTexture(const Ref<CCTexture2D>& texture) {
    NS::NSAssert(texture != nullptr, "Invalid texture for sprite");
    CGSize size = texture ? texture->contentSize() : CGSizeZero;
    return initWithTexture(texture, CGRect(0, 0, size.width, size.height));
}

CCSprite* CCSprite::initWithTexture(const Ref<CCTexture2D>& texture, const CGRect& rect) {
    NS::NSAssert(texture != nullptr, "Invalid texture for sprite");
    // Runs again even after alloc has done so. Colour, opacity, flips, animations and a link to a
    // sheet set before this call are reset.
    init();
    setTexture(texture);
    setTextureRect(rect);
    return this;
}

CCSprite* CCSprite::initWithSpriteFrame(const Ref<CCSpriteFrame>& frame) {
    NS::NSAssert(frame != nullptr, "Invalid spriteFrame for sprite");
    // Without a frame there is nothing to show: a blank sprite.
    if (!frame) return init();
    initWithTexture(frame->texture(), frame->rect());
    // initWithTexture has shown the bare rectangle; this adds the frame's offset and its untrimmed
    // size.
    setDisplayFrame(frame);
    return this;
}

CCSprite* CCSprite::initWithSpriteFrameName(const std::string& name) {
    NS::NSAssert(!name.empty(), "Invalid spriteFrameName for sprite");
    return initWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

CCSprite* CCSprite::initWithFile(const std::string& filename) {
    NS::NSAssert(!filename.empty(), "Invalid filename for sprite");
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture) return nullptr;
    return initWithTexture(texture);
}

CCSprite* CCSprite::initWithFile(const std::string& filename, const CGRect& rect) {
    NS::NSAssert(!filename.empty(), "Invalid filename for sprite");
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture) return nullptr;
    return initWithTexture(texture, rect);
}

CCSprite* CCSprite::initWithSpriteSheet(CCSpriteSheet* spritesheet, const CGRect& rect) {
    initWithTexture(spritesheet->textureAtlas()->texture(), rect);
    // Comes last: initWithTexture runs init, which goes back to self rendering, and setTexture
    // asserts once the sprite is on a sheet.
    useSpriteSheetRender(spritesheet);
    return this;
}

// ---- render mode ----------------------------------------------------------------

void CCSprite::useSelfRender() {
    quadChanged_ = true;
    usesSpriteSheet_ = false;
    textureAtlas_ = nullptr;
    spriteSheet_ = nullptr;
    dirty_ = recursiveDirty_ = false;
    atlasIndex_ = CC::CCSpriteIndexNotInitialized;
    // On a sheet the vertices held transformed corners. Drawing with a matrix needs the local ones
    // again, or the transform would be applied twice.
    writeLocalQuad();
}

// Switches the mode and the links but computes no corners; that waits for updateTransform. With a
// null sheet the atlas is null too, and updateTransform returns at once.
void CCSprite::useSpriteSheetRender(CCSpriteSheet* sheet) {
    quadChanged_ = true;
    usesSpriteSheet_ = true;
    spriteSheet_ = sheet;
    textureAtlas_ = sheet ? Ref<CCTextureAtlas>(sheet->textureAtlas()) : nullptr;
}

void CCSprite::writeLocalQuad() {
    // An offset of (3, 4) with a 20 by 10 rectangle gives corners from (3, 4) to (23, 14).
    float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    quad_.bl.vertices = {x1, y1, 0};
    quad_.br.vertices = {x2, y1, 0};
    quad_.tl.vertices = {x1, y2, 0};
    quad_.tr.vertices = {x2, y2, 0};
}

// ---- texture rectangle ----------------------------------------------------------

void CCSprite::setTextureRect(const CGRect& rect) { setTextureRect(rect, rect.size); }

void CCSprite::setTextureRect(const CGRect& rect, CGSize untrimmedSize) {
    rect_ = rect;
    // The node takes the untrimmed size, so its anchor refers to the full picture, while the quad
    // covers only the trimmed rectangle.
    setContentSize(untrimmedSize);
    updateTextureCoords(rect);
    if (usesSpriteSheet_)
        dirty_ = true;
    else
        writeLocalQuad();
}

void CCSprite::updateTextureCoords(const CGRect& rect) {
    // Without a texture, or with one of size 0, the divisor is 1, which keeps the divisions below
    // finite.
    float w = texture_ ? float(texture_->pixelsWide()) : 1.0f;
    float h = texture_ ? float(texture_->pixelsHigh()) : 1.0f;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    // Inset by a hundredth of a pixel so sampling never bleeds into a neighbour.
    float left = (rect.origin.x + kTexelInset) / w;
    // A rectangle at x = 10, 20 wide, in a texture 100 pixels wide gives left = 10.01 / 100 =
    // 0.1001 and right = 29.99 / 100 = 0.2999.
    float right = (rect.origin.x + rect.size.width - kTexelInset) / w;
    // The rectangle's y counts down from the texture's upper edge and the coordinate counts up,
    // hence the 1 minus. At y = 0 with height 50 of 100, top is 0.9999 and bottom is 0.5001.
    float top = 1.0f - (rect.origin.y + kTexelInset) / h;
    float bottom = 1.0f - (rect.origin.y + rect.size.height - kTexelInset) / h;
    if (flipX_) std::swap(left, right);
    if (flipY_) std::swap(top, bottom);
    quadChanged_ = true;
    quad_.bl.texCoords = {left, bottom};
    quad_.br.texCoords = {right, bottom};
    quad_.tl.texCoords = {left, top};
    quad_.tr.texCoords = {right, top};
}

void CCSprite::setFlipX(bool b) {
    if (flipX_ == b) return;
    flipX_ = b;
    setTextureRect(rect_);
}

void CCSprite::setFlipY(bool b) {
    if (flipY_ == b) return;
    flipY_ = b;
    setTextureRect(rect_);
}

// ---- colour and opacity ---------------------------------------------------------

void CCSprite::setColor(ccColor3B color3) {
    color_ = color3;
    const ccColor4B c{color3.r, color3.g, color3.b, opacity_};
    quadChanged_ = true;
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = c;
    updateColor();
}

void CCSprite::setOpacity(uint8_t op) {
    opacity_ = op;
    ccColor4B c{color_.r, color_.g, color_.b, op};
    // In this mode the colour channels follow the opacity: 128 gives (128, 128, 128, 128). color_
    // is overwritten as well, so a tint has to be set after the opacity.
    if (opacityModifyRGB_) {
        color_ = {op, op, op};
        c = {op, op, op, op};
    }
    quadChanged_ = true;
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = c;
    updateColor();
}

void CCSprite::updateColor() {
    // Self-rendered sprites upload their quad at the next draw.
    if (!usesSpriteSheet_) return;
    // Without an atlas index there is no entry to write yet, so the sprite is only marked for the
    // next update. With one, the quad goes out at once with the corners it has now.
    if (atlasIndex_ == CC::CCSpriteIndexNotInitialized)
        dirty_ = true;
    else if (textureAtlas_)
        textureAtlas_->updateQuad(quad_, atlasIndex_);
}

// Runs on every setTexture, so a blend function chosen before a texture change is overwritten. A
// premultiplied texture also turns on the mode in which setOpacity changes the colour channels.
void CCSprite::updateBlendFunc() {
    NS::NSAssert(!usesSpriteSheet_,
                 "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteSheet");
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        blendFunc_ = {CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
        opacityModifyRGB_ = true;
    } else {
        blendFunc_ = {5, 10};  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
        opacityModifyRGB_ = false;
    }
}

void CCSprite::setTexture(const Ref<CCTexture2D>& texture) {
    NS::NSAssert(!usesSpriteSheet_,
                 "CCSprite: setTexture doesn't work when the sprite is rendered using a CCSpriteSheet");
    texture_ = texture;
    updateBlendFunc();
}

// ---- frames and animations ------------------------------------------------------

void CCSprite::setDisplayFrame(const Ref<CCSpriteFrame>& frame) {
    if (!frame) return;
    CGSize orig = frame->originalSize();
    CGSize size = frame->rect().size;
    // Centres the trimmed rectangle in the original size, then adds the frame's offset. An
    // original of 100 by 80 trimmed to 60 by 40 with offset (5, -10) gives (5 + 20, -10 + 20) =
    // (25, 10).
    offsetPosition_ = CGPoint(frame->offset().x + (orig.width - size.width) / 2,
                              frame->offset().y + (orig.height - size.height) / 2);
    // Textures compare by name, which is 0 for all of them: only a sprite that
    // has no texture yet takes the frame's.
    const Ref<CCTexture2D>& ft = frame->texture();
    if (!texture_ || (ft && ft->name() != texture_->name())) setTexture(ft);
    // Needs the two steps above first: the vertices are built from offsetPosition_, and the
    // texture coordinates are divided by the size of the current texture.
    setTextureRect(frame->rect(), orig);
}

void CCSprite::setDisplayFrame(const std::string& animationName, int index) {
    if (!animations_) initAnimationDictionary();
    Ref<CCAnimation> anim = animations_->objectForKey(animationName);
    Ref<CCSpriteFrame> frame = anim ? anim->frameAtIndex(index) : nullptr;
    NS::NSAssert(frame != nullptr, "CCSprite#setDisplayFrame. Invalid frame");
    setDisplayFrame(frame);
}

bool CCSprite::isFrameDisplayed(const Ref<CCSpriteFrame>& frame) const {
    if (!frame) return false;
    int32_t frameName = frame->texture() ? frame->texture()->name() : 0;
    int32_t ownName = texture_ ? texture_->name() : 0;
    return frame->rect() == rect_ && frameName == ownName && frame->offset() == offsetPosition_;
}

Ref<CCSpriteFrame> CCSprite::displayedFrame() const {
    return CCSpriteFrame::frameWithTexture(texture_, rect_, CGPointZero);
}

void CCSprite::initAnimationDictionary() { animations_ = AnimationDictionary::dictionaryWithCapacity(2); }

void CCSprite::addAnimation(const Ref<CCAnimation>& anim) {
    if (!animations_) initAnimationDictionary();
    if (!anim) return;
    // Removed first so that a second animation of the same name takes the place of the earlier
    // one.
    animations_->removeObjectForKey(anim->name());
    animations_->setObject(anim, anim->name());
}

Ref<CCAnimation> CCSprite::animationByName(const std::string& name) {
    NS::NSAssert(!name.empty(), "animationName parameter must be non nil");
    return animations_ ? animations_->objectForKey(name) : nullptr;
}

// ---- children -------------------------------------------------------------------

CCNode* CCSprite::addChild(const Ref<CCNode>& child, int z, int tag) {
    NS::NSAssert(child != nullptr, "Argument must be non-nil");
    // The child joins the node's list before the sheet is asked for its atlas index, so the sheet
    // finds it in place.
    CCNode::addChild(child, z, tag);
    auto* sprite = fastCast<CCSprite>(child.get());
    if (usesSpriteSheet_ && spriteSheet_) {
        NS::NSAssert(sprite != nullptr,
                     "CCSprite only supports CCSprites as children when using SpriteSheet");
        NS::NSAssert(!sprite || !sprite->texture() || !textureAtlas_->texture() ||
                         sprite->texture()->name() == textureAtlas_->texture()->name(),
                     "CCSprite is not using the same texture id");
        if (sprite)
            spriteSheet_->insertChild(Ref<CCSprite>(sprite), spriteSheet_->atlasIndexForChild(sprite, z));
    }
    hasChildren_ = true;
    return this;
}

void CCSprite::reorderChild(const Ref<CCNode>& child, int z) {
    NS::NSAssert(
        !usesSpriteSheet_,
        "reorderChild not implemented while using Spritesheet. Please open a bug, and if possible attach the "
        "patch. Thanks");
    CCNode::reorderChild(child, z);
}

void CCSprite::removeChild(const Ref<CCNode>& child, bool cleanup) {
    // The atlas entry is given up before the node lets go of the child. The parent test keeps a
    // sprite that belongs to another node in the atlas.
    if (usesSpriteSheet_ && spriteSheet_ && child && child->parent() == this)
        if (auto* sprite = fastCast<CCSprite>(child.get())) spriteSheet_->removeSpriteFromAtlas(sprite);
    CCNode::removeChild(child, cleanup);
    hasChildren_ = children_ && children_->count() > 0;
}

void CCSprite::removeAllChildrenWithCleanup(bool doCleanup) {
    if (usesSpriteSheet_ && spriteSheet_ && children_) {
        // A copy: removing from the atlas does not touch the child list, but be safe.
        std::vector<Ref<CCNode>> kids = children_->list();
        for (const Ref<CCNode>& c : kids)
            if (auto* sprite = fastCast<CCSprite>(c.get())) spriteSheet_->removeSpriteFromAtlas(sprite);
    }
    CCNode::removeAllChildrenWithCleanup(doCleanup);
    hasChildren_ = false;
}

// ---- dirty marking --------------------------------------------------------------

void CCSprite::setDirtyRecursively(bool b) {
    dirty_ = recursiveDirty_ = b;
    // On a sheet a child's corners are computed through its ancestors' transforms, so a change
    // here makes the children's stale as well. hasChildren_ ends the walk early for a leaf.
    if (!hasChildren_ || !children_) return;
    for (const Ref<CCNode>& c : children_->list())
        if (auto* sprite = fastCast<CCSprite>(c.get())) sprite->setDirtyRecursively(true);
}

void CCSprite::setScaleX(float s) {
    CCNode::setScaleX(s);
    setDirtyRecursivelyIfNeeded();
}

void CCSprite::setScaleY(float s) {
    CCNode::setScaleY(s);
    setDirtyRecursivelyIfNeeded();
}

void CCSprite::setScale(float s) {
    CCNode::setScale(s);
    setDirtyRecursivelyIfNeeded();
}

void CCSprite::setVertexZ(float z) {
    vertexZ_ = z;
    // The corners-only atlas update carries just x and y, so a new depth needs the whole quad sent
    // again.
    quadChanged_ = true;
    setDirtyRecursivelyIfNeeded();
}

void CCSprite::setAnchorPoint(CGPoint p) {
    CCNode::setAnchorPoint(p);
    setDirtyRecursivelyIfNeeded();
}

void CCSprite::setIsRelativeAnchorPoint(bool relative) {
    NS::NSAssert(!usesSpriteSheet_, "relativeTransformAnchor is invalid in CCSprite");
    CCNode::setIsRelativeAnchorPoint(relative);
}

void CCSprite::setVisible(bool v) {
    if (v == visible_) return;
    CCNode::setVisible(v);
    // draw returns early for a hidden sprite and leaves the draw object as it was, so the object
    // has to be switched here.
    if (hostDraw_) hostDraw_->setActive(v);
    if (usesSpriteSheet_ && !recursiveDirty_) {
        dirty_ = recursiveDirty_ = true;
        if (children_)
            for (const Ref<CCNode>& c : children_->list()) c->setVisible(v);
    }
}

// ---- drawing --------------------------------------------------------------------

void CCSprite::draw() {
    NS::NSAssert(!usesSpriteSheet_,
                 "If CCSprite is being rendered by CCSpriteSheet, CCSprite#draw SHOULD NOT be called");
    if (!visible_) return;
    // Made at the first visible draw, and again at the next one after destroyDrawer. A sprite that
    // stays on a sheet never gets one here.
    if (!hostDraw_) hostDraw_ = CCHostDraw::alloc(nullptr, "");
    hostDraw_->SetMatrix(matrixForRender_);
    hostDraw_->SetOrder(zOrder_);
    hostDraw_->SetQuad(quad_);
    hostDraw_->SetTexture(texture_.get());
    hostDraw_->SetBlendMode(blendFunc_);
}

transformValues_ CCSprite::getTransformValues() const {
    transformValues_ v;
    v.pos = position_;
    v.scale = CGPoint(scaleX_, scaleY_);
    v.rotation = rotation_;
    v.ap = anchorPointInPixels_;
    return v;
}

inline void CCSprite::cacheRotation(uint32_t bits) {
    const float r = CC_DEGREES_TO_RADIANS(rotation_);
    const float cr = std::cos(r), sr = std::sin(r);
    // Laid out as the lane pairs (a, b, a, b) and (c, d, c, d) at scale 1. updateTransform then
    // multiplies the first four by scaleX_ and the last four by scaleY_.
    const float lanes[8] = {cr, -sr, cr, -sr, sr, cr, sr, cr};
    std::memcpy(rotationPairs_, lanes, sizeof lanes);
    // The caller passes the bit pattern of the rotation_ used above; it is the key that tells
    // whether the cached values still hold.
    rotationBits_ = bits;
}

void CCSprite::updateTransform() {
    if (!usesSpriteSheet_ || !textureAtlas_) return;
    // Hidden sprites and sprites below another sprite take the general path, which sends the whole
    // quad each time. A sprite without a parent goes the direct way below.
    if (!visible_ || (parent_ && parent_ != spriteSheet_)) {
        updateTransformNested();
        textureAtlas_->updateQuad(quad_, atlasIndex_);
        quadChanged_ = true;  // a hidden sprite's quad has no z: the next one is whole again
    } else {
        // A visible sprite straight on its sheet (nearly all of them): its own
        // local-to-parent map with every flag, sin and cos reused while the
        // rotation stays.
        uint32_t bits;
        std::memcpy(&bits, &rotation_, sizeof bits);
        // Comparing bits rather than floats lets a NaN match itself. 0 and -0 count as different,
        // which costs one extra computation.
        if (bits != rotationBits_) cacheRotation(bits);
        const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
        const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
#if defined(__GNUC__)
        // a = cr sx, b = -sr sx, c = sr sy, d = cr sy;
        // (tx, ty) = -(a, b) apx - (c, d) apy + position, as Affine spells it.
        PairAffine m;
        f4 unitAB, unitCD;
        // Copied because rotationPairs_ is read here as floats, without relying on the alignment a
        // vector load may need.
        std::memcpy(&unitAB, rotationPairs_, sizeof unitAB);
        std::memcpy(&unitCD, rotationPairs_ + 4, sizeof unitCD);
        m.ab = unitAB * scaleX_;
        m.cd = unitCD * scaleY_;
        const f4 p = {position_.x, position_.y, position_.x, position_.y};
        m.t = -(m.ab * anchorPointInPixels_.x + m.cd * anchorPointInPixels_.y) + p;
#else
        const float cr = rotationPairs_[0], sr = rotationPairs_[4];
        Affine m;
        m.a = cr * scaleX_;
        m.b = -sr * scaleX_;
        m.c = sr * scaleY_;
        m.d = cr * scaleY_;
        m.tx = -(m.a * anchorPointInPixels_.x + m.c * anchorPointInPixels_.y) + position_.x;
        m.ty = -(m.b * anchorPointInPixels_.x + m.d * anchorPointInPixels_.y) + position_.y;
#endif
        // Sheet sprites sit on whole points.
        const ccQuad2 c = placeCorners(m, x1, y1, x2, y2);
        setCorners(quad_, c);
        // Sending only the corners is enough while the colours, texture coordinates and depth are
        // those of the last whole push and the atlas still has the same generation. If
        // updateQuadCorners reports false, the whole quad is sent as well.
        if (quadChanged_ || pushedGeneration_ != textureAtlas_->generation() ||
            !textureAtlas_->updateQuadCorners(atlasIndex_, c)) {
            quad_.bl.vertices.z = quad_.br.vertices.z = quad_.tl.vertices.z = quad_.tr.vertices.z = vertexZ_;
            textureAtlas_->updateQuad(quad_, atlasIndex_);
            quadChanged_ = false;
            // Read after the push, so that the generation remembered is the one the atlas has once
            // the quad is in it.
            pushedGeneration_ = textureAtlas_->generation();
        }
    }
    dirty_ = recursiveDirty_ = false;
}

// Leaves its result in quad_ only; updateTransform sends it to the atlas afterwards.
[[gnu::noinline]] void CCSprite::updateTransformNested() {
    if (!visible_) {
        // A hidden sprite keeps its atlas entry, so its four corners are put on one point, which
        // covers no area.
        quad_.bl.vertices = quad_.br.vertices = quad_.tl.vertices = quad_.tr.vertices = ccVertex3F{0, 0, 0};
        return;
    }
    Affine m;
    uint32_t flags = CC_HONOR_PARENT_TRANSFORM_ALL;
    // Climbs from the sprite to just below the sheet, because atlas corners are in the sheet's
    // space. With no rotation, scale 1 and zero anchors, a child at (10, 0) under a parent at
    // (100, 50) puts its origin at (110, 50). An ancestor that is not a sprite ends the climb.
    for (CCNode* p = this; p && p != spriteSheet_;) {
        auto* sp = fastCast<CCSprite>(p);
        if (!sp) break;
        m = m.then(localToParent(sp->getTransformValues(), flags));
        // Takes effect in the next round: the child's flags decide which parts of its parent's
        // transform count. The sprite's own transform was applied in full.
        flags = sp->honorParentTransform_;
        p = sp->parent();
    }
    const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    const ccQuad2 c = placeCorners(pairs(m), x1, y1, x1 + rect_.size.width, y1 + rect_.size.height);
    quad_.bl.vertices = {c.bl.x, c.bl.y, vertexZ_};
    quad_.br.vertices = {c.br.x, c.br.y, vertexZ_};
    quad_.tl.vertices = {c.tl.x, c.tl.y, vertexZ_};
    quad_.tr.vertices = {c.tr.x, c.tr.y, vertexZ_};
}

void CCSprite::destroyDrawer() {
    CCNode::destroyDrawer();
    if (hostDraw_) hostDraw_->release();
    // With the reference null, the next visible draw makes a new draw object.
    hostDraw_ = nullptr;
}

void CCSprite::release() {
    CCNode::release();
    if (hostDraw_) hostDraw_->release();
    hostDraw_ = nullptr;
}

std::string CCSprite::description() {
    char buf[192];
    // snprintf cuts the text to 191 characters if it would be longer.
    std::snprintf(buf, sizeof buf, "<%s = %08X | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %i | atlasIndex = %i>",
                  "CCSprite", getHashUInt(), double(rect_.origin.x), double(rect_.origin.y),
                  double(rect_.size.width), double(rect_.size.height), tag_, atlasIndex_);
    return buf;
}

}  // namespace Scene2D
