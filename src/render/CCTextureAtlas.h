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
    }
    void insertQuad(const ccV3F_C4B_T2F_Quad& quad, int32_t atIndex);
    void insertQuadFromIndex(int32_t oldIndex, int32_t atIndex);
    void removeQuadAtIndex(int32_t index);
    void removeAllQuads() { totalQuads_ = 0; }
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
    ccV3F_C4B_T2F_Quad* quads() { return quads_.data(); }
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
};

}  // namespace Scene2D
