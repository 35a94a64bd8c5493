/*
 * Keeps an array of quads with matching triangle indices and draws the first n of them through one
 * host draw object. Inserting, moving and removing shift the quads in between, so array order is
 * drawing order. The methods that edit quads call changed() first, and drawNumberOfQuads uses
 * packed_ and packedCount_ to decide whether the mesh must be uploaded again. The draw object is
 * created on the first draw and can be destroyed and recreated without losing the quads.
 */
#include "render/CCTextureAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/NSAssert.h"
#include "foundation/ccMacros.h"
#include "render/CCTextureCache.h"

namespace Scene2D {

namespace {
bool failNextAllocation = false;
}

void CCTextureAtlas::failNextAllocationForTesting() { failNextAllocation = true; }

Ref<CCTextureAtlas> CCTextureAtlas::textureAtlasWithFile(const std::string& file, int32_t capacity) {
    Ref<CCTextureAtlas> a = alloc();
    // A failed init returns null, so the caller gets a null Ref and the local one frees the
    // unfinished atlas.
    return Ref<CCTextureAtlas>(a->initWithFile(file, capacity));
}

Ref<CCTextureAtlas> CCTextureAtlas::textureAtlasWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity) {
    Ref<CCTextureAtlas> a = alloc();
    return Ref<CCTextureAtlas>(a->initWithTexture(tex, capacity));
}

CCTextureAtlas::~CCTextureAtlas() {
    CCLOG("scene2d: deallocing %@", this);
    if (hostDraw_) hostDraw_->release();
    hostDraw_ = nullptr;
    texture_ = nullptr;
}

CCTextureAtlas* CCTextureAtlas::initWithFile(const std::string& file, int32_t capacity) {
    return initWithTexture(CCTextureCache::sharedTextureCache()->addImage(file), capacity);
}

// Fills the caller's vectors and reports failure as false instead of throwing. Capacity 0 succeeds
// with empty arrays. The test flag works once: the call that sees it clears it.
bool CCTextureAtlas::makeArrays(int32_t capacity, std::vector<ccV3F_C4B_T2F_Quad>& quads,
                                std::vector<int32_t>& indices) {
    if (failNextAllocation || capacity < 0) {
        failNextAllocation = false;
        return false;
    }
    try {
        quads.assign(size_t(capacity), ccV3F_C4B_T2F_Quad{});
        indices.assign(size_t(capacity) * 6, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

CCTextureAtlas* CCTextureAtlas::initWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity) {
    NSObject::init();
    changed();
    totalQuads_ = 0;
    capacity_ = capacity;
    texture_ = tex;
    if (!makeArrays(capacity, quads_, indices_)) {
        CCLOG("scene2d: TextureAtlas: not enough memory");
        quads_ = {};
        indices_ = {};
        return nullptr;
    }
    blendFunc_ = {CC::CC_BLEND_SRC, CC::CC_BLEND_DST};
    // Identity matrix: i % 5 is 0 at 0, 5, 10 and 15, the diagonal.
    for (int i = 0; i < 16; ++i) matrixForRender_[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    initIndices();
    return this;
}

// Quad i owns vertices 4i to 4i + 3, drawn as two triangles that share an edge. Quad 1 gives 4, 5,
// 6 and 7, 6, 5. The pattern depends on the slot alone, so moving quads needs no index update.
void CCTextureAtlas::initIndices() {
    for (int32_t i = 0; i < capacity_; ++i) {
        int32_t* e = &indices_[size_t(i) * 6];
        e[0] = i * 4;
        e[1] = i * 4 + 1;
        e[2] = i * 4 + 2;
        e[3] = i * 4 + 3;
        e[4] = i * 4 + 2;
        e[5] = i * 4 + 1;
    }
}

void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad& quad, int32_t atIndex) {
    changed();
    NS::NSAssert(atIndex >= 0 && atIndex < capacity_, "insertQuadWithTexture: Invalid index");
    NS::NSAssert(totalQuads_ + 1 <= capacity_, "invalid totalQuads");
    // Out-of-range calls are caller errors; refusing them keeps memory intact.
    if (atIndex < 0 || atIndex >= capacity_ || totalQuads_ >= capacity_) return;
    int32_t old = totalQuads_++;
    auto q = quads_.begin();
    // With 3 quads and atIndex 1, slots 1 and 2 move to 2 and 3. The copy runs backwards because
    // the ranges overlap. With atIndex 5 nothing moves and the total becomes 6.
    if (atIndex < old)
        std::copy_backward(q + atIndex, q + old, q + old + 1);
    else
        totalQuads_ = atIndex + 1;  // past the end: the slots between stay stale
    quads_[size_t(atIndex)] = quad;
}

// Moves one quad and leaves the count alone. From 0 to 2, slots 1 and 2 slide down to 0 and 1 and
// the saved quad goes into 2; the copy direction follows the overlap.
void CCTextureAtlas::insertQuadFromIndex(int32_t oldIndex, int32_t atIndex) {
    changed();
    NS::NSAssert(oldIndex >= 0 && oldIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    NS::NSAssert(atIndex >= 0 && atIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex < 0 || oldIndex >= totalQuads_ || atIndex < 0 || atIndex >= totalQuads_) return;
    if (oldIndex == atIndex) return;
    ccV3F_C4B_T2F_Quad taken = quads_[size_t(oldIndex)];
    auto q = quads_.begin();
    if (oldIndex < atIndex)
        std::copy(q + oldIndex + 1, q + atIndex + 1, q + oldIndex);
    else
        std::copy_backward(q + atIndex, q + oldIndex, q + oldIndex + 1);
    quads_[size_t(atIndex)] = taken;
}

void CCTextureAtlas::removeQuadAtIndex(int32_t index) {
    changed();
    NS::NSAssert(index >= 0 && index < totalQuads_, "removeQuadAtIndex: Invalid index");
    if (index < 0 || index >= totalQuads_) return;
    auto q = quads_.begin();
    std::copy(q + index + 1, q + totalQuads_, q + index);
    --totalQuads_;
    NS::NSAssert(totalQuads_ >= 0, "invalid totalQuads");
}

bool CCTextureAtlas::resizeCapacity(int32_t newCapacity) {
    changed();
    if (newCapacity == capacity_) return true;
    std::vector<ccV3F_C4B_T2F_Quad> quads;
    std::vector<int32_t> indices;
    if (!makeArrays(newCapacity, quads, indices)) {
        CCLOG("scene2d: TextureAtlas: not enough memory");
        // A failed resize empties the atlas rather than keeping the old arrays, so callers must
        // check the result.
        totalQuads_ = capacity_ = 0;
        quads_ = {};
        indices_ = {};
        return false;
    }
    int32_t keep = std::min(capacity_, newCapacity);
    std::copy_n(quads_.begin(), keep, quads.begin());
    totalQuads_ = std::min(totalQuads_, newCapacity);
    capacity_ = newCapacity;
    quads_ = std::move(quads);
    indices_ = std::move(indices);
    // Needs the new capacity_ and indices_ in place, as it writes indices for the full capacity.
    initIndices();
    return true;
}

void CCTextureAtlas::drawNumberOfQuads(int32_t n) {
    if (!hostDraw_) hostDraw_ = CCHostDraw::alloc(nullptr, "");
    if (n == 0) {
        hostDraw_->setActive(false);
        return;
    }
    hostDraw_->setActive(true);
    n = std::clamp(n, 0, capacity_);
    hostDraw_->SetTexture(texture_.get());
    hostDraw_->SetBlendMode(blendFunc_);
    // While every change since the last draw went into the mesh in place, it is
    // current already.
    if (packedCount_ != n || !packed_ || packed_ != hostDraw_->packedQuads()) {
        hostDraw_->SetQuads(quads_.data(), indices_.data(), n);
        packed_ = hostDraw_->packedQuads();
        // If the host kept no mesh the count is 0, so the next draw uploads again.
        packedCount_ = packed_ ? n : 0;
    }
    hostDraw_->SetMatrix(matrixForRender_);
    hostDraw_->SetOrder(zOrder_);
}

void CCTextureAtlas::setVisible(bool v) {
    if (hostDraw_) hostDraw_->setActive(v);
}

void CCTextureAtlas::destroyDrawer() {
    if (hostDraw_) hostDraw_->release();
    hostDraw_ = nullptr;
    // Forgetting the old mesh makes the next draw fill the new draw object.
    packed_ = nullptr;
    packedCount_ = 0;
}

void CCTextureAtlas::setMatrix(const float value[16]) {
    std::memcpy(matrixForRender_, value, sizeof matrixForRender_);
}

// Overwrites slots from 0 on, capped at the capacity. totalQuads_ does not change, so the caller
// chooses how many to draw.
void CCTextureAtlas::setQuads(const ccV3F_C4B_T2F_Quad* value, int32_t count) {
    changed();
    int32_t n = std::min(count, capacity_);
    if (value && n > 0) std::copy_n(value, n, quads_.begin());
}

std::string CCTextureAtlas::description() {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<%s = %08X | totalQuads =  %i>", "CCTextureAtlas", getHashUInt(),
                  totalQuads_);
    return buf;
}

}  // namespace Scene2D
