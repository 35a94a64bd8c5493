/*
 * Tests the two layers between the scene classes and the host: the cache that turns asset names
 * into texture wrappers, and the bridge objects that write meshes, materials and placements into
 * host draw objects. Cache tests first write images into the test's assets, then look them up
 * under several spellings and watch when entries and images go away. Bridge tests call a setter
 * and read the result directly from drawObject(), with no scene or visit in between. Both suites
 * are aliases of the same fixture, so the cache, the assets and the host's object list come from
 * the one setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderFixture.h"
#include "render/CCHostDraw.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"

using namespace Scene2D;
using render_test::RenderTest;

namespace {

using TextureCache = RenderTest;

// The dot decides whether a name is shortened at all. With a dot, the directory and the part from
// the last dot on are cut, so "a.b.png" keeps its first dot and gives "a.b". Without one, the
// directory stays.
TEST_F(TextureCache, NameReduction) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"all_texture", "all_texture"},
        {"all_texture.png", "all_texture"},
        {"dir/all_texture.png", "all_texture"},
        {"dir/sub/all_texture", "dir/sub/all_texture"},  // no dot: used whole
        {"a.b.png", "a.b"},
    };
    for (const Case& c : cases) EXPECT_EQ(CCTextureCache::reducedName(c.in), c.out) << c.in;
}

TEST_F(TextureCache, NamesWithExtensionAndDirectoryReachTheSameAsset) {
    writeImage("all_texture", 1024, 512);
    writeImage("dir/raster", 8, 8);
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    Ref<CCTexture2D> t = cache->addImage("all_texture");
    ASSERT_TRUE(t);
    // All three spellings reduce to "all_texture", so the later calls have to return the wrapper
    // made by the first.
    EXPECT_EQ(cache->addImage("all_texture.png"), t);
    EXPECT_EQ(cache->addImage("dir/all_texture.png"), t);
    EXPECT_TRUE(cache->addImage("dir/raster"));       // passed to the host whole
    EXPECT_FALSE(cache->addImage("dir/raster.png"));  // reduced to "raster", which is missing
    EXPECT_FALSE(cache->addImage("missing"));

    EXPECT_EQ(t->pixelsWide(), 1024);
    EXPECT_EQ(t->pixelsHigh(), 512);
    EXPECT_EQ(t->contentSize(), CGSize(1024, 512));
    // The image fills its texture without padding, so the used part reaches 1.0 on both axes.
    EXPECT_FLOAT_EQ(t->maxS(), 1.0f);
    EXPECT_FLOAT_EQ(t->maxT(), 1.0f);
    EXPECT_EQ(t->name(), 0);
    EXPECT_FALSE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->pixelFormat(), kTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(t->texture2D()->name(), "all_texture");
}

TEST_F(TextureCache, RemoveAndPurge) {
    writeImage("a", 4, 4);
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    Ref<CCTexture2D> t = cache->addImage("a");
    // Stores the same wrapper under a second key, which makes the count 2 for one texture.
    // Removing null must change nothing, while removing t must take out both keys, not just the
    // first match.
    cache->textures()->setObject(t, "alias");
    cache->removeTexture(nullptr);
    EXPECT_EQ(cache->textures()->count(), 2);
    // The match is exact, including the two spaces before the number.
    EXPECT_NE(cache->description().find("num of textures =  2>"), std::string::npos);
    cache->removeTexture(t);
    EXPECT_EQ(cache->textures()->count(), 0);

    // Puts an entry back so that the purge has something to discard; the next sharedTextureCache()
    // call must then give an empty cache.
    cache->addImage("a");
    CCTextureCache::purgeSharedTextureCache();
    CCTextureCache* fresh = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(fresh->textures()->count(), 0);
}

TEST_F(TextureCache, RemoveUnusedTexturesReleasesOnlyUnreferencedImages) {
    writeImage("a", 4, 4);
    writeImage("b", 4, 4);
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    // Weak pointers watch the images without keeping them alive. A named Ref to either wrapper
    // would hold its image and spoil the check.
    std::weak_ptr<host::Image> a = cache->addImage("a")->texture2D();
    std::weak_ptr<host::Image> b = cache->addImage("b")->texture2D();
    // Looks "b" up again just to get its wrapper, then drops it from the cache. Image "a" keeps
    // its entry, so the purge of unused images has one to keep and one to release.
    cache->removeTexture(cache->addImage("b"));
    cache->removeUnusedTextures();
    EXPECT_FALSE(a.expired());  // still held by the cache's wrapper
    EXPECT_TRUE(b.expired());
}

// ---- the draw bridge ----------------------------------------------------------

ccV3F_C4B_T2F_Quad makeQuad(float x, float y, float w, float h, ccColor4B c = {255, 255, 255, 255}) {
    ccV3F_C4B_T2F_Quad q;
    // (x, y) is the bottom left corner, and the texture coordinates run from 0 to 1 with v growing
    // upward like y. For a 10 by 10 quad at the origin each coordinate is therefore the position
    // divided by 10, which the corner layout test relies on.
    q.bl = {{x, y, 0}, c, {0, 0}};
    q.br = {{x + w, y, 0}, c, {1, 0}};
    q.tl = {{x, y + h, 0}, c, {0, 1}};
    q.tr = {{x + w, y + h, 0}, c, {1, 1}};
    return q;
}

using HostDraw = RenderTest;

TEST_F(HostDraw, AllocMakesAMeshObjectWithTheSceneShader) {
    Ref<CCHostDraw> d = CCHostDraw::alloc(nullptr, "");
    ASSERT_EQ(objects().size(), 1u);
    host::DrawObject* o = d->drawObject();
    EXPECT_EQ(o->name, "CCHostDraw:");
    EXPECT_EQ(o->kind, host::DrawKind::Mesh);
    EXPECT_EQ(o->material.shader, "Unlit/Scene2D");
    EXPECT_EQ(o->material.color.a, 1.0f);
    EXPECT_TRUE(o->active);
    // Release takes the object out of the host and clears the pointer in d, although d itself
    // lives on. The raw pointer o must not be read after this.
    d->release();
    EXPECT_EQ(objects().size(), 0u);
    EXPECT_EQ(d->drawObject(), nullptr);
    d->release();  // twice is harmless
}

TEST_F(HostDraw, SetQuadLaysCornersOutTlTrBlBrAsOneQuadPolygon) {
    Ref<CCHostDraw> d = CCHostDraw::alloc();
    ccV3F_C4B_T2F_Quad q = makeQuad(0, 0, 10, 10, {255, 128, 0, 255});
    d->SetQuad(q);
    const host::Mesh& m = d->drawObject()->mesh;
    ASSERT_EQ(m.positions.size(), 4u);
    // Expected positions in mesh order: top left, top right, bottom left, bottom right.
    const float expect[4][2] = {{0, 10}, {10, 10}, {0, 0}, {10, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.positions[i].x, expect[i][0]) << i;
        EXPECT_EQ(m.positions[i].y, expect[i][1]) << i;
        EXPECT_EQ(m.uvs[i].x, expect[i][0] / 10) << i;
        EXPECT_EQ(m.uvs[i].y, expect[i][1] / 10) << i;
    }
    EXPECT_FLOAT_EQ(m.colors[0].r, 1.0f);
    // Colour bytes become floats by dividing by 255: 128 / 255 = 0.50196.
    EXPECT_NEAR(m.colors[0].g, 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(m.colors[0].b, 0.0f);
    EXPECT_FLOAT_EQ(m.colors[0].a, 1.0f);
    // A quad polygon has to list its corners around the edge. As the vertices are stored row by
    // row, the last two are swapped: top left, top right, bottom right, bottom left. The order 0,
    // 1, 2, 3 would cross itself.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(m.topology, host::Topology::Quads);
}

TEST_F(HostDraw, SetQuadsCopiesOnlyTheCountDrawnAsTriangles) {
    Ref<CCHostDraw> d = CCHostDraw::alloc();
    ccV3F_C4B_T2F_Quad quads[4] = {makeQuad(0, 0, 1, 1), makeQuad(5, 0, 1, 1), makeQuad(9, 0, 1, 1),
                                   makeQuad(20, 0, 1, 1)};
    int32_t indices[24];
    for (int i = 0; i < 4; ++i) {
        // Two triangles per quad, sharing the diagonal between vertices 1 and 2. Quad 1 gives 4,
        // 5, 6 and 7, 6, 5.
        int32_t e[6] = {4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3, 4 * i + 2, 4 * i + 1};
        std::copy(e, e + 6, indices + 6 * i);
    }
    d->SetQuad(quads[0]);  // a previous single-quad mesh is replaced, not extended
    // Four quads are supplied but three are asked for, so 3 * 4 = 12 vertices and 3 * 6 = 18
    // indices must arrive, and the quad at x = 20 stays out.
    d->SetQuads(quads, indices, 3);
    const host::Mesh& m = d->drawObject()->mesh;
    // A sheet's vertices travel packed, colours as bytes; the other arrays stay empty.
    EXPECT_EQ(m.quads.size(), 12u);
    EXPECT_TRUE(m.positions.empty() && m.colors.empty() && m.colorBytes.empty() && m.uvs.empty());
    EXPECT_TRUE(m.quadPattern);
    ASSERT_EQ(m.indices.size(), 18u);
    EXPECT_EQ(std::vector<uint32_t>(m.indices.begin() + 6, m.indices.begin() + 12),
              (std::vector<uint32_t>{4, 5, 6, 7, 6, 5}));
    EXPECT_EQ(m.topology, host::Topology::Triangles);
    EXPECT_EQ(m.quads[4].x, 5.0f);  // second quad's tl
    EXPECT_EQ(m.quads[4].y, 1.0f);

    // Another index list is taken over and is no longer the quad pattern.
    std::swap(indices[6], indices[7]);
    d->SetQuads(quads, indices, 3);
    // m still refers to the mesh inside the draw object, so it shows the second upload without
    // being fetched again. The swap put 5 where 4 had been.
    EXPECT_EQ(m.indices[6], 5u);
    EXPECT_FALSE(m.quadPattern);
    // A single quad afterwards drops the sheet's packed vertices.
    d->SetQuad(quads[0]);
    EXPECT_TRUE(m.quads.empty());
    EXPECT_EQ(m.colors.size(), 4u);
}

TEST_F(HostDraw, OrderColourBlendAndTexture) {
    writeImage("img", 2, 2);
    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("img");
    Ref<CCHostDraw> d = CCHostDraw::alloc();
    host::DrawObject* o = d->drawObject();
    // Orders are added to the base queue of 3000 and may be negative, which places an object
    // before those of order 0.
    d->SetOrder(-1);
    EXPECT_EQ(o->material.renderQueue, 2999);
    d->SetOrder(10);
    EXPECT_EQ(o->material.renderQueue, 3010);
    d->SetColor({255, 0, 0}, 128);
    EXPECT_FLOAT_EQ(o->material.color.r, 1.0f);
    EXPECT_FLOAT_EQ(o->material.color.g, 0.0f);
    EXPECT_NEAR(o->material.color.a, 0.50196f, 1e-5);
    d->SetBlendMode({5, 1});
    EXPECT_EQ(o->material.blendSrc, 5.0f);
    EXPECT_EQ(o->material.blendDst, 1.0f);
    d->SetTexture(tex.get());
    EXPECT_EQ(o->material.texture, tex->texture2D());
}

TEST_F(HostDraw, RejectedMatrixKeepsThePreviousPlacement) {
    Ref<CCHostDraw> d = CCHostDraw::alloc();
    // Elements 0 and 5 hold the scale, 12 and 13 the translation.
    float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1};
    d->SetMatrix(m);
    // A single NaN in the x translation must reject the whole matrix. The other values are valid
    // and differ from the first matrix, so a partial update would show up as a scale of 1 or a y
    // of 0.
    float bad[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 1};
    d->SetMatrix(bad);
    const host::Placement& p = d->drawObject()->placement;
    EXPECT_EQ(p.a, 2.0f);
    EXPECT_EQ(p.d, 3.0f);
    EXPECT_EQ(p.tx, 7.0f);
    EXPECT_EQ(p.ty, 8.0f);
}

TEST_F(HostDraw, UnitQuadScaledAndPlaced) {
    Ref<CCHostDraw> d = CCHostDraw::alloc();
    d->initWithQuad();
    // The unit quad's mesh is left alone; size and position go into the placement, so a 101 by 51
    // box needs no new vertices.
    d->SetScale(101, 51);
    d->SetPosition(-0.5f, -0.5f);
    const host::DrawObject* o = d->drawObject();
    EXPECT_EQ(o->mesh.positions.size(), 4u);
    EXPECT_TRUE(o->mesh.colors.empty());
    // Unlike SetQuad, this mesh is two triangles, 0, 1, 2 and 1, 3, 2, and it carries no vertex
    // colours.
    EXPECT_EQ(o->mesh.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(o->placement.a, 101.0f);
    EXPECT_EQ(o->placement.d, 51.0f);
    EXPECT_EQ(o->placement.tx, -0.5f);
    EXPECT_EQ(o->placement.ty, -0.5f);
}

TEST_F(HostDraw, LabelObjectDefaults) {
    Ref<CCHostDrawLabel> l = CCHostDrawLabel::alloc(nullptr, "");
    const host::DrawObject* o = l->drawObject();
    EXPECT_EQ(o->name, "CCHostDrawLabel:");
    EXPECT_EQ(o->kind, host::DrawKind::Text);
    EXPECT_EQ(o->text.font, "LanaPixel_NoKorean");
    EXPECT_EQ(o->text.fontSize, 18);
    EXPECT_EQ(o->text.alignment, 7);
    EXPECT_EQ(o->placement.tx, 0.0f);
    EXPECT_EQ(o->placement.ty, -100.0f);
    // The fraction is cut off, not rounded: 20.9 gives 20.
    l->SetFontSize(20.9f);
    EXPECT_EQ(o->text.fontSize, 20);
    l->setText("abc");
    l->setAlignment(6);
    EXPECT_EQ(o->text.text, "abc");
    EXPECT_EQ(o->text.alignment, 6);
    // Labels use the same base queue of 3000 as the mesh objects, so both kinds can be ordered
    // against each other.
    l->SetOrder(5);
    EXPECT_EQ(o->material.renderQueue, 3005);
}

}  // namespace
