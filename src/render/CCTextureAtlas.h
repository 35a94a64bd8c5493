// A growable array of quads over one texture, drawn as one mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "foundation/ccTypes.h"
#include "render/CCHostDraw.h"
#include "render/CCTexture2D.h"

namespace Scene2D {

class CCTextureAtlas : public NSObject {
public:
    static Ref<CCTextureAtlas> alloc() { return makeRef<CCTextureAtlas>(); }
    static Ref<CCTextureAtlas> textureAtlasWithFile(const std::string& file, int32_t capacity);
    static Ref<CCTextureAtlas> textureAtlasWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity);
    ~CCTextureAtlas() override;

    CCTextureAtlas* initWithFile(const std::string& file, int32_t capacity);
    // Null when the arrays cannot be made.
    CCTextureAtlas* initWithTexture(const Ref<CCTexture2D>& tex, int32_t capacity);

    // Inline: every sheet sprite calls it every frame.
    void updateQuad(const ccV3F_C4B_T2F_Quad& quad, int32_t atIndex) {
        // An index out of range is a caller error; refusing it keeps memory intact.
        if (atIndex < 0 || atIndex >= capacity_) return;
        if (atIndex >= totalQuads_) totalQuads_ = atIndex + 1;
        quads_[size_t(atIndex)] = quad;
        if (atIndex < packedCount_)
            CCHostDraw::packQuad(quad, packed_ + size_t(atIndex) * 4);
        else
            packedCount_ = 0;
    }
    // The cheapest update, for a quad whose colours, texture coordinates and z
    // are already in place: only the (x, y) of its corners change. False when
    // the index is not a drawn quad (use updateQuad).
    bool updateQuadCorners(int32_t atIndex, const ccQuad2& corners) {
        if (atIndex < 0 || atIndex >= totalQuads_) return false;
        // Eight-byte (x, y) pairs: the first two floats of each vertex.
        auto put = [](void* to, const ccVertex2F& xy) { std::memcpy(to, &xy, sizeof xy); };
        ccV3F_C4B_T2F_Quad& q = quads_[size_t(atIndex)];
        put(&q.bl.vertices, corners.bl);
        put(&q.br.vertices, corners.br);
        put(&q.tl.vertices, corners.tl);
        put(&q.tr.vertices, corners.tr);
        if (atIndex < packedCount_) {
            host::QuadVertex* v = packed_ + size_t(atIndex) * 4;
            put(&v[0], corners.tl);
            put(&v[1], corners.tr);
            put(&v[2], corners.bl);
            put(&v[3], corners.br);
        }
        return true;
    }
    // Bumped by every change that moves, adds or removes quads or may rewrite
    // them wholesale: a sprite that pushed its whole quad in this generation
    // may update only its corners.
    uint32_t generation() const { return generation_; }
    void insertQuad(const ccV3F_C4B_T2F_Quad& quad, int32_t atIndex);
    void insertQuadFromIndex(int32_t oldIndex, int32_t atIndex);
    void removeQuadAtIndex(int32_t index);
    void removeAllQuads() {
        changed();
        totalQuads_ = 0;
    }
    bool resizeCapacity(int32_t newCapacity);

    void drawQuads() { drawNumberOfQuads(totalQuads_); }
    void drawNumberOfQuads(int32_t n);
    void setVisible(bool v);
    void destroyDrawer() override;

    void setMatrix(const float value[16]);
    void setOrder(int32_t z) { zOrder_ = z; }

    int32_t totalQuads() const { return totalQuads_; }
    int32_t capacity() const { return capacity_; }
    const Ref<CCTexture2D>& texture() const { return texture_; }
    void setTexture(Ref<CCTexture2D> value) { texture_ = std::move(value); }
    // Writable access: the caller may change any quad, so it counts as a change.
    ccV3F_C4B_T2F_Quad* quads() {
        changed();
        return quads_.data();
    }
    const ccV3F_C4B_T2F_Quad* quads() const { return quads_.data(); }
    // Copies up to capacity quads into the array; the count is not changed.
    void setQuads(const ccV3F_C4B_T2F_Quad* value, int32_t count);
    const int32_t* indices() const { return indices_.data(); }
    ccBlendFunc blendFunc() const { return blendFunc_; }
    void setBlendFunc(ccBlendFunc value) { blendFunc_ = value; }
    const float* matrixForRender() const { return matrixForRender_; }
    int32_t zOrder() const { return zOrder_; }
    CCHostDraw* hostDraw() const { return hostDraw_.get(); }

    std::string description();

    // Test hook: makes the next array allocation fail, as a real out-of-memory would.
    static void failNextAllocationForTesting();

private:
    void initIndices();
    // Every quad may have moved: sprites push whole quads again, and the host
    // mesh is rebuilt at the next draw.
    void changed() {
        ++generation_;
        packedCount_ = 0;
    }
    bool makeArrays(int32_t capacity, std::vector<ccV3F_C4B_T2F_Quad>& quads, std::vector<int32_t>& indices);

    int32_t totalQuads_ = 0;
    int32_t capacity_ = 0;
    std::vector<ccV3F_C4B_T2F_Quad> quads_;
    std::vector<int32_t> indices_;
    Ref<CCTexture2D> texture_;
    Ref<CCHostDraw> hostDraw_;
    ccBlendFunc blendFunc_{5, 10};
    float matrixForRender_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t zOrder_ = 0;
    uint32_t generation_ = 0;
    // The host mesh's packed vertices, kept current in place between draws for
    // the first packedCount_ quads (0: rebuilt from quads_ at the next draw).
    host::QuadVertex* packed_ = nullptr;
    int32_t packedCount_ = 0;
};

}  // namespace Scene2D
