/*
 * Keeps three things in step for the sprites below a sheet: the quads in the texture atlas, the
 * descendants_ list, and the atlas index stored in each sprite. Adding a child links it into the
 * node tree first, then works out its slot from its siblings and inserts quad and sprite there,
 * shifting those behind it; removal closes the gap again. On a visit the sheet applies its
 * transform, has its descendants write their quads, and draws the atlas once. An init method must
 * run before children are added, because it creates both the atlas and the list.
 */
#include "render/CCSpriteSheet.h"

#include <algorithm>
#include <cstdio>

#include "foundation/NSAssert.h"
#include "foundation/NSLog.h"
#include "foundation/ccFastCast.h"
#include "foundation/ccMacros.h"
#include "render/CCTextureCache.h"
#include "runtime/OpenGL.h"

namespace Scene2D {

namespace {
// Null for a node that is not a sprite; callers test for that and skip the node or fall back.
CCSprite* asSprite(const Ref<CCNode>& n) { return fastCast<CCSprite>(n.get()); }

// A missing texture on either side counts as a match. Otherwise the names are compared, not the
// texture objects.
bool sameTexture(const CCSprite* sprite, const CCTextureAtlas* atlas) {
    const Ref<CCTexture2D>& a = sprite->texture();
    const Ref<CCTexture2D>& b = atlas->texture();
    return !a || !b || a->name() == b->name();
}
}  // namespace

Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithTexture(const Ref<CCTexture2D>& tex) {
    return spriteSheetWithTexture(tex, defaultCapacity);
}

Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity) {
    Ref<CCSpriteSheet> s = alloc();
    s->initWithTexture(tex, capacity);
    return s;
}

Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithFile(const std::string& imageFile) {
    return spriteSheetWithFile(imageFile, defaultCapacity);
}

Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithFile(const std::string& fileImage, int32_t capacity) {
    Ref<CCSpriteSheet> s = alloc();
    s->initWithFile(fileImage, capacity);
    return s;
}

// Both members are tested because a sheet that was allocated but never initialised has neither.
CCSpriteSheet::~CCSpriteSheet() {
    // Sprites kept alive elsewhere must not point back at a sheet that is gone.
    if (descendants_)
        for (const Ref<CCSprite>& s : descendants_->list())
            if (s->spriteSheet() == this) s->useSelfRender();
    if (textureAtlas_) textureAtlas_->destroyDrawer();
}

CCSpriteSheet* CCSpriteSheet::initWithFile(const std::string& fileImage, int32_t capacity) {
    return initWithTexture(CCTextureCache::sharedTextureCache()->addImage(fileImage), capacity);
}

CCSpriteSheet* CCSpriteSheet::initWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity) {
    CCNode::init();
    blendFunc_ = {CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    textureAtlas_ = CCTextureAtlas::alloc();
    // A negative capacity becomes 0, and if the atlas refuses the requested size an empty one is
    // set up instead. Starting from 0 is workable, as the first insertion finds the atlas full and
    // grows it to (0 * 4 + 4) / 3 = 1.
    if (!textureAtlas_->initWithTexture(tex, std::max(capacity, 0))) textureAtlas_->initWithTexture(tex, 0);
    // Must follow the atlas set-up, since it reads the texture back from the atlas.
    updateBlendFunc();
    childrenAlloc();
    descendants_ = SpriteList::arrayWithCapacity(capacity);
    return this;
}

// A missing texture is treated like one without premultiplied alpha.
void CCSpriteSheet::updateBlendFunc() {
    const Ref<CCTexture2D>& t = textureAtlas_->texture();
    if (!t || !t->hasPremultipliedAlpha()) blendFunc_ = {5, 10};  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
}

void CCSpriteSheet::setTexture(const Ref<CCTexture2D>& texture) {
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}

// Linear search by identity, -1 when absent. Reordering and removal try the sprite's atlas index
// as a position first and come here only if that misses.
int CCSpriteSheet::indexForDescendants(const CCSprite* node) const {
    const auto& list = descendants_->list();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == node) return int(i);
    return -1;
}

std::string CCSpriteSheet::description() {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<%s = %08X | Tag = %i>", "CCSpriteSheet", getHashUInt(), tag_);
    return buf;
}

// ---- children -------------------------------------------------------------------

CCNode* CCSpriteSheet::addChild(const Ref<CCNode>& child, int z, int tag) {
    NS::NSAssert(child != nullptr, "Argument must be non-nil");
    CCSprite* sprite = asSprite(child);
    NS::NSAssert(sprite != nullptr, "CCSpriteSheet only supports CCSprites as children");
    NS::NSAssert(!sprite || sameTexture(sprite, textureAtlas_.get()),
                 "CCSprite is not using the same texture id");
    // The node must be linked before the slot is chosen: atlasIndexForChild reads the sprite's
    // parent and its place among the siblings.
    CCNode::addChild(child, z, tag);
    // Anything but a sprite is a caller error; it stays a plain child and is never drawn.
    if (sprite) insertChild(Ref<CCSprite>(sprite), atlasIndexForChild(sprite, z));
    return this;
}

void CCSpriteSheet::removeChild(const Ref<CCNode>& child, bool cleanup) {
    if (!child) return;
    bool mine = child->parent() == this;
    NS::NSAssert(mine, "CCSpriteSheet doesn't contain the sprite. Can't remove it");
    // A foreign child must not get further: its atlas index does not refer to this sheet's atlas,
    // so removing that slot would take out some other sprite's quad.
    if (!mine) return;
    if (CCSprite* sprite = asSprite(child)) removeSpriteFromAtlas(sprite);
    CCNode::removeChild(child, cleanup);
}

void CCSpriteSheet::removeChildAtIndex(int index, bool cleanup) {
    if (!children_ || index < 0 || index >= children_->count()) return;
    removeChild(children_->objectAtIndex(index), cleanup);
}

void CCSpriteSheet::removeAllChildrenWithCleanup(bool doCleanup) {
    // Every sprite of the sheet goes back to self-rendering, grandchildren
    // included, so none is left pointing at this sheet.
    for (const Ref<CCSprite>& s : descendants_->list()) s->useSelfRender();
    if (children_)
        for (const Ref<CCNode>& c : children_->list())
            if (CCSprite* s = asSprite(c)) s->useSelfRender();
    CCNode::removeAllChildrenWithCleanup(doCleanup);
    // Emptying the list and the atlas as a whole spares the renumbering that removeSpriteFromAtlas
    // does for each sprite.
    descendants_->removeAllObjects();
    textureAtlas_->removeAllQuads();
}

void CCSpriteSheet::reorderChild(const Ref<CCNode>& child, int z) {
    NS::NSAssert(child != nullptr, "Child must be non-nil");
    CCSprite* sprite = asSprite(child);
    const int old = sprite ? sprite->atlasIndex() : -1;
    // In a flat sheet a sprite's atlas index is its place among the children,
    // which saves the search for it.
    const auto& kids = children_->list();
    int i = old >= 0 && old < int(kids.size()) && kids[size_t(old)] == child
                ? old
                : children_->indexOfObject(child);
    if (i == NS::NSNotFound) {
        CCNode::reorderChild(child, z);
        i = children_->indexOfObject(child);
    } else {
        i = moveChildToZ(i, z);
    }
    if (!sprite) return;
    const int n = i;
    if (n < 0 || n == old) return;
    textureAtlas_->insertQuadFromIndex(old, n);
    auto& list = descendants_->list();
    int at = old >= 0 && old < int(list.size()) && list[size_t(old)].get() == sprite
                 ? old
                 : indexForDescendants(sprite);
    if (at >= 0) {
        // Taken out and put back at n (or at the end when n is past it).
        const int to = std::min<int>(n, int(list.size()) - 1);
        const auto b = list.begin();
        // Rotating shifts only the stretch between the two places. With [A, B, C, D], at = 1 and
        // to = 3 give [A, C, D, B], while at = 3 and to = 1 give [A, D, B, C].
        if (at < to)
            std::rotate(b + at, b + at + 1, b + to + 1);
        else if (to < at)
            std::rotate(b + to, b + at, b + at + 1);
    }
    // Exact while the sheet is flat: child position k is atlas slot k.
    int lo = std::max(std::min(n, old), 0), hi = std::max(n, old);
    // Only slots between the old and the new place changed owner, so a move from 1 to 3 renumbers
    // 1, 2 and 3 and leaves the rest alone.
    for (int k = lo; k <= hi && k < children_->count(); ++k)
        if (CCSprite* s = asSprite(kids[size_t(k)])) s->setAtlasIndex(k);
}

// ---- atlas indices --------------------------------------------------------------

int32_t CCSpriteSheet::highestAtlasIndexInChild(CCSprite* sprite) {
    // Goes down through the last child at each level until a sprite has no children or its last
    // child is no sprite. Children with z of 0 or more follow their parent, so a parent in slot 4
    // with two such children in 5 and 6 yields 6, and the next sibling can start at 7.
    CCSprite* s = sprite;
    for (;;) {
        const Ref<CCNode::ChildList>& kids = s->children();
        if (!kids || kids->count() == 0) return s->atlasIndex();
        CCSprite* last = asSprite(kids->lastObject());
        if (!last) return s->atlasIndex();
        s = last;
    }
}

int32_t CCSpriteSheet::lowestAtlasIndexInChild(CCSprite* sprite) {
    // The mirror walk, down through the first child at each level; children with negative z sit
    // ahead of their parent.
    CCSprite* s = sprite;
    for (;;) {
        const Ref<CCNode::ChildList>& kids = s->children();
        if (!kids || kids->count() == 0) return s->atlasIndex();
        CCSprite* first = asSprite(kids->objectAtIndex(0));
        if (!first) return s->atlasIndex();
        s = first;
    }
}

int32_t CCSpriteSheet::atlasIndexForChild(CCSprite* sprite, int atZ) {
    // The sprite must already be in its parent's child list, because its slot is derived from the
    // sibling before it. Without a parent the answer is 0.
    CCNode* parent = sprite->parent();
    if (!parent || !parent->children()) return 0;
    const CCNode::ChildList& siblings = *parent->children();
    // A child just appended is the last one: no scan of a long list of siblings.
    const int n = siblings.count();
    int i = n > 0 && siblings.objectAtIndex(n - 1).get() == sprite ? n - 1 : siblings.indexOfObject(Ref<CCNode>(sprite));
    CCSprite* previous = i > 0 ? asSprite(siblings.objectAtIndex(i - 1)) : nullptr;

    // Directly under the sheet, a child starts right after the whole subtree of the sibling before
    // it. If that sibling is no sprite, the child's own position is used.
    if (parent == this) return i <= 0 ? 0 : (previous ? highestAtlasIndexInChild(previous) + 1 : i);

    auto* p = fastCast<CCSprite>(parent);
    if (!p) return 0;
    // With the parent in slot 5, a first child with z = -1 gets 5, and insertChild then pushes the
    // parent to 6. With z = 0 it gets 6 and the parent stays.
    if (i <= 0) return atZ < 0 ? p->atlasIndex() : p->atlasIndex() + 1;
    // A preceding sibling on the same side of the parent, both negative or both not, is followed
    // directly after its subtree.
    if (previous && ((previous->zOrder() < 0) == (atZ < 0))) return highestAtlasIndexInChild(previous) + 1;
    // The first non-negative child after negative ones sits right after its parent.
    return p->atlasIndex() + 1;
}

void CCSpriteSheet::insertChild(const Ref<CCSprite>& sprite, int32_t inAtlasAtIndex) {
    sprite->useSpriteSheetRender(this);
    sprite->setAtlasIndex(inAtlasAtIndex);
    sprite->setDirty(true);
    // Room is made before the quad goes in, as a full atlas has no free slot to insert into.
    if (textureAtlas_->totalQuads() == textureAtlas_->capacity()) increaseAtlasCapacity();
    textureAtlas_->insertQuad(sprite->quad(), inAtlasAtIndex);

    auto& list = descendants_->list();
    size_t at = std::min<size_t>(size_t(std::max(inAtlasAtIndex, 0)), list.size());
    list.insert(list.begin() + ptrdiff_t(at), sprite);
    // Each sprite behind the new one moved up a slot along with its quad: inserting at 2 among
    // five turns the old 2, 3 and 4 into 3, 4 and 5.
    for (size_t k = at + 1; k < list.size(); ++k) list[k]->setAtlasIndex(list[k]->atlasIndex() + 1);

    // Children go in after their parent because their slots are computed from its index, and in
    // list order because each also depends on the sibling before it.
    if (const Ref<CCNode::ChildList>& kids = sprite->children()) {
        std::vector<Ref<CCNode>> copy = kids->list();
        for (const Ref<CCNode>& c : copy)
            if (CCSprite* child = asSprite(c))
                insertChild(Ref<CCSprite>(child), atlasIndexForChild(child, child->zOrder()));
    }
}

void CCSpriteSheet::removeSpriteFromAtlas(CCSprite* sprite) {
    // Holds the sprite through the call, since erasing it from descendants_ could otherwise drop
    // the last reference while its children are still to be walked.
    Ref<CCSprite> keep(sprite);
    textureAtlas_->removeQuadAtIndex(sprite->atlasIndex());
    const int slot = sprite->atlasIndex();
    sprite->useSelfRender();
    // In a flat sheet a sprite's place among the descendants is its atlas slot.
    const auto& all = descendants_->list();
    int i = slot >= 0 && slot < int(all.size()) && all[size_t(slot)].get() == sprite ? slot : indexForDescendants(sprite);
    if (i >= 0) {
        auto& list = descendants_->list();
        list.erase(list.begin() + i);
        // Closes the gap: removing slot 2 of five turns 3 and 4 into 2 and 3. The recursion below
        // relies on this, as each child's current index names the quad to remove.
        for (size_t k = size_t(i); k < list.size(); ++k) list[k]->setAtlasIndex(list[k]->atlasIndex() - 1);
    }
    // Taking a child out of the atlas leaves the child lists as they are: walked
    // in place, by index, without a copy.
    if (const Ref<CCNode::ChildList>& kids = sprite->children())
        for (int k = 0; k < kids->count(); ++k)
            if (CCSprite* child = asSprite(kids->objectAtIndex(k))) removeSpriteFromAtlas(child);
}

// Children with negative z are numbered first, then the node, then the rest. For A with children B
// (z = -1) and C (z = 1), starting at 0 gives B 0, A 1, C 2 and returns 3. Only the indices
// change; quads and descendants_ are not moved.
int32_t CCSpriteSheet::rebuildIndexInOrder(CCNode* node, int32_t atlasIndex) {
    const Ref<CCNode::ChildList>& kids = node->children();
    if (kids)
        for (const Ref<CCNode>& c : kids->list())
            if (c->zOrder() < 0) atlasIndex = rebuildIndexInOrder(c.get(), atlasIndex);
    // The sheet has no quad, so it can be passed as the root without using up an index.
    if (node != this)
        if (auto* s = fastCast<CCSprite>(node)) s->setAtlasIndex(atlasIndex++);
    if (kids)
        for (const Ref<CCNode>& c : kids->list())
            if (c->zOrder() >= 0) atlasIndex = rebuildIndexInOrder(c.get(), atlasIndex);
    return atlasIndex;
}

void CCSpriteSheet::increaseAtlasCapacity() {
    // Grows by about a third, 29 to 40 for example. The added 4 ensures a gain of at least one
    // slot even from 0.
    int32_t quantity = (textureAtlas_->capacity() * 4 + 4) / 3;
    char buf[96];
    std::snprintf(buf, sizeof buf, "scene2d: Resizing TextureAtlas capacity, from [%d] to [%d].",
                  textureAtlas_->capacity(), quantity);
    NS::NSLog(buf);
    if (!textureAtlas_->resizeCapacity(quantity)) {
        NS::NSLog("scene2d: WARNING: Not enough memory to resize the atlas");
        NS::NSAssert(false, "XXX: SpriteSheet#increateAtlasCapacity SHALL handle this assert");
    }
}

// ---- tile-map entry points ------------------------------------------------------

void CCSpriteSheet::addQuadFromSprite(const Ref<CCSprite>& sprite, int32_t quadIndex) {
    NS::NSAssert(sprite != nullptr, "Argument must be non-nil");
    NS::NSAssert(sprite != nullptr, "CCSpriteSheet only supports CCSprites as children");
    if (!sprite || quadIndex < 0) return;
    // One growth step may not reach quadIndex: for index 60 a capacity of 29 goes to 40, 54 and
    // then 73.
    while (quadIndex >= textureAtlas_->capacity() ||
           textureAtlas_->capacity() == textureAtlas_->totalQuads()) {
        int32_t before = textureAtlas_->capacity();
        increaseAtlasCapacity();
        if (textureAtlas_->capacity() <= before) return;  // out of memory: nothing to add to
    }
    sprite->useSpriteSheetRender(this);
    sprite->setAtlasIndex(quadIndex);
    textureAtlas_->insertQuad(sprite->quad(), quadIndex);
    // The sprite is not entered in descendants_, which is what draw refreshes from, so its quad
    // has to be written here.
    sprite->updateTransform();
}

CCNode* CCSpriteSheet::addSpriteWithoutQuad(const Ref<CCSprite>& child, int z, int tag) {
    NS::NSAssert(child != nullptr, "Argument must be non-nil");
    NS::NSAssert(child != nullptr, "CCSpriteSheet only supports CCSprites as children");
    if (!child) return this;
    // Here z doubles as the atlas index. The sprite goes before the first descendant whose index
    // is at least z, so among 0, 3 and 7 a z of 5 lands before 7, and no other sprite is
    // renumbered.
    child->setAtlasIndex(z);
    auto& list = descendants_->list();
    auto it =
        std::find_if(list.begin(), list.end(), [z](const Ref<CCSprite>& s) { return s->atlasIndex() >= z; });
    list.insert(it, child);
    // The base method is named explicitly because the sheet's own addChild would also insert a
    // quad and shift the indices.
    return CCNode::addChild(child, z, tag);
}

// ---- drawing --------------------------------------------------------------------

void CCSpriteSheet::visit() {
    if (!visible_) return;
    NS::SideObjects side(side_);
    // Push and pop bracket the transform, so nodes visited later start from the matrix that was
    // current before this sheet.
    OpenGL::GL::glPushMatrix();
    transform();
    draw();
    OpenGL::GL::glPopMatrix();
}

void CCSpriteSheet::draw() {
    if (!textureAtlas_) return;
    if (textureAtlas_->totalQuads() == 0) {
        // An empty sheet hides its atlas instead of drawing zero quads; the first draw with quads
        // shows it again.
        textureAtlas_->setVisible(false);
        return;
    }
    textureAtlas_->setVisible(true);
    // Every quad is rewritten from its sprite's state each frame, dirty or not.
    for (const Ref<CCSprite>& s : descendants_->list()) s->updateTransform();
    const ccBlendFunc defaultBlend{CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    if (!(blendFunc_ == defaultBlend)) textureAtlas_->setBlendFunc(blendFunc_);
    textureAtlas_->setOrder(zOrder_);
    textureAtlas_->setMatrix(matrixForRender_);
    textureAtlas_->drawNumberOfQuads(textureAtlas_->totalQuads());
}

void CCSpriteSheet::setVisible(bool v) {
    CCNode::setVisible(v);
    // The atlas has to be hidden here, because visit returns early for an invisible sheet and draw
    // never gets to do it.
    if (textureAtlas_) textureAtlas_->setVisible(v);
}

void CCSpriteSheet::destroyDrawer() {
    CCNode::destroyDrawer();
    // The atlas belongs to this class, so the base call cannot reach its draw object. The test
    // covers a sheet that was never initialised.
    if (textureAtlas_) textureAtlas_->destroyDrawer();
}

void CCSpriteSheet::release() {
    CCNode::release();
    if (textureAtlas_) textureAtlas_->destroyDrawer();
}

}  // namespace Scene2D
