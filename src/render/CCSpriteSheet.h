// A node that draws every sprite below it through one texture atlas, so with
// one draw object. It keeps its descendant sprites in atlas order (children
// with negative z before their parent, the others after it) and renumbers their
// atlas indices as sprites are added, reordered and removed.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/NSArray.h"
#include "render/CCProtocols.h"
#include "render/CCSprite.h"
#include "render/CCTextureAtlas.h"
#include "runtime/CCNode.h"

namespace Scene2D {

class CCSpriteSheet : public CCNode, public CCTextureProtocol {
public:
    using SpriteList = NSMutableArray<Ref<CCSprite>>;
    static constexpr int32_t defaultCapacity = 29;

    static Ref<CCSpriteSheet> alloc() { return makeRef<CCSpriteSheet>(); }
    static Ref<CCSpriteSheet> spriteSheetWithTexture(const Ref<CCTexture2D>& tex);
    static Ref<CCSpriteSheet> spriteSheetWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity);
    static Ref<CCSpriteSheet> spriteSheetWithFile(const std::string& imageFile);
    static Ref<CCSpriteSheet> spriteSheetWithFile(const std::string& fileImage, int32_t capacity);

    CCSpriteSheet() = default;
    ~CCSpriteSheet() override;

    CCSpriteSheet* initWithFile(const std::string& fileImage, int32_t capacity);
    CCSpriteSheet* initWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity);

    // ---- node overrides ----
    std::string description() override;
    void release() override;
    void destroyDrawer() override;
    void setVisible(bool v) override;
    // Transforms and draws; the children are drawn only through the atlas.
    void visit() override;
    using CCNode::addChild;
    CCNode* addChild(const Ref<CCNode>& child, int z, int tag) override;
    void reorderChild(const Ref<CCNode>& child, int z) override;
    void removeChild(const Ref<CCNode>& child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool doCleanup) override;
    void draw() override;

    // ---- texture protocol ----
    const Ref<CCTexture2D>& texture() const override { return textureAtlas_->texture(); }
    void setTexture(const Ref<CCTexture2D>& texture) override;

    void removeChildAtIndex(int index, bool cleanup);
    void updateBlendFunc();

    CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(const Ref<CCTextureAtlas>& v) { textureAtlas_ = v; }
    ccBlendFunc blendFunc() const { return blendFunc_; }
    void setBlendFunc(ccBlendFunc v) { blendFunc_ = v; }
    const SpriteList& descendants() const { return *descendants_; }
    int indexForDescendants(const CCSprite* node) const;

    // ---- atlas-index bookkeeping (also used by sheet-rendered sprites) ----
    int32_t atlasIndexForChild(CCSprite* sprite, int atZ);
    // Not the node's insertChild(child, z): this one takes an atlas slot.
    using CCNode::insertChild;
    void insertChild(const Ref<CCSprite>& sprite, int32_t inAtlasAtIndex);
    void removeSpriteFromAtlas(CCSprite* sprite);
    int32_t highestAtlasIndexInChild(CCSprite* sprite);
    int32_t lowestAtlasIndexInChild(CCSprite* sprite);
    // Renumbers node's subtree in tree order from atlasIndex; returns the next free index.
    int32_t rebuildIndexInOrder(CCNode* node, int32_t atlasIndex);
    void increaseAtlasCapacity();

    // ---- tile-map entry points: quads without the child bookkeeping ----
    void addQuadFromSprite(const Ref<CCSprite>& sprite, int32_t quadIndex);
    CCNode* addSpriteWithoutQuad(const Ref<CCSprite>& child, int z, int tag);

protected:
    Ref<CCTextureAtlas> textureAtlas_;
    ccBlendFunc blendFunc_{CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    Ref<SpriteList> descendants_;
};

}  // namespace Scene2D
