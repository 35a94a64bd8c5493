/*
 * Tests the quad array behind sprite sheets: editing it in place, changing its capacity, and
 * uploading it as one mesh. Editing tests tag each quad with a character and read the array back
 * as a string, so a wrong shift shows up as a wrong word. Drawing tests set texture, blend, matrix
 * and order on the atlas first, then draw and look at the host object. Several cases pin down the
 * difference between the count of quads in use and the slots allocated behind it.
 */
#include <gtest/gtest.h>

#include <string>

#include "RenderFixture.h"
#include "render/CCTextureAtlas.h"

using namespace Scene2D;
using render_test::RenderTest;

namespace {

// A quad tagged by a letter in its tl.x, so the atlas order reads as a string.
ccV3F_C4B_T2F_Quad tagged(char c) {
    // Small character codes are exact as floats, so the cast back in order() returns the same
    // character: 'A' is stored as 65.0 and read as 'A'.
    ccV3F_C4B_T2F_Quad q;
    q.tl.vertices.x = float(c);
    return q;
}

class Atlas : public RenderTest {
protected:
    Ref<CCTextureAtlas> make(const std::string& contents, int capacity) {
        Ref<CCTextureAtlas> a = CCTextureAtlas::textureAtlasWithTexture(nullptr, capacity);
        // Fills slots 0 upward through updateQuad, which raises the count as it goes. The capacity
        // must be at least the length of contents.
        for (size_t i = 0; i < contents.size(); ++i) a->updateQuad(tagged(contents[i]), int(i));
        return a;
    }
    static std::string order(const CCTextureAtlas& a) {
        std::string s;
        // Stops at totalQuads(), so stale slots beyond the count do not appear in the string.
        for (int i = 0; i < a.totalQuads(); ++i) s += char(a.quads()[i].tl.vertices.x);
        return s;
    }
};

TEST_F(Atlas, InsertRemoveAndMoveKeepTheOrderOfTheOthers) {
    struct Case {
        const char* start;
        int capacity;
        char op;  // i: insert X, r: remove, m: move
        int a, b;
        const char* expect;
    } cases[] = {
        {"ABC", 4, 'i', 1, 0, "AXBC"},    {"ABC", 4, 'i', 3, 0, "ABCX"},    {"ABCD", 4, 'r', 1, 0, "ACD"},
        {"ABCD", 4, 'r', 3, 0, "ABC"},    {"ABCDE", 5, 'm', 3, 1, "ADBCE"}, {"ABCDE", 5, 'm', 1, 3, "ACDBE"},
        {"ABCDE", 5, 'm', 2, 2, "ABCDE"}, {"ABCDE", 5, 'm', 0, 4, "BCDEA"}, {"ABCDE", 5, 'm', 4, 0, "EABCD"},
    };
    for (const Case& c : cases) {
        Ref<CCTextureAtlas> a = make(c.start, c.capacity);
        if (c.op == 'i') a->insertQuad(tagged('X'), c.a);
        if (c.op == 'r') a->removeQuadAtIndex(c.a);
        // Takes the quad at a and puts it at b, where b is its index after the move. Moving 3 to 1
        // turns ABCDE into ADBCE, and 1 to 3 gives ACDBE; the quads in between shift by one, in
        // opposite directions.
        if (c.op == 'm') a->insertQuadFromIndex(c.a, c.b);
        EXPECT_EQ(order(*a), c.expect) << c.start << " " << c.op << c.a << "," << c.b;
    }
}

TEST_F(Atlas, UpdateBeyondTheCountRaisesItAndLeavesStaleSlots) {
    Ref<CCTextureAtlas> a = make("AB", 8);
    // Slots 0 and 1 are filled, so writing slot 5 makes the count 6 and includes slots 2 to 4,
    // which this test has not written.
    a->updateQuad(tagged('Z'), 5);
    EXPECT_EQ(a->totalQuads(), 6);
    EXPECT_EQ(char(a->quads()[5].tl.vertices.x), 'Z');
    a->removeAllQuads();
    EXPECT_EQ(a->totalQuads(), 0);
    EXPECT_EQ(char(a->quads()[0].tl.vertices.x), 'A');  // not erased
}

TEST_F(Atlas, ResizeKeepsQuadsAndRebuildsIndices) {
    std::string s(29, 'a');
    // Gives each of the 29 quads its own character, so a lost or swapped quad changes the string.
    for (int i = 0; i < 29; ++i) s[size_t(i)] = char('0' + i);
    Ref<CCTextureAtlas> a = make(s, 29);
    ASSERT_TRUE(a->resizeCapacity(40));
    EXPECT_EQ(a->capacity(), 40);
    EXPECT_EQ(order(*a), s);
    // The index list must cover the new capacity and not just the 29 quads in use. The last slot
    // is 39, whose vertices start at 39 * 4 = 156.
    const int32_t* e = a->indices() + 39 * 6;
    EXPECT_EQ(std::vector<int32_t>(e, e + 6), (std::vector<int32_t>{156, 157, 158, 159, 158, 157}));

    ASSERT_TRUE(a->resizeCapacity(10));  // shrinking truncates the count
    EXPECT_EQ(a->totalQuads(), 10);
    EXPECT_EQ(order(*a), s.substr(0, 10));
}

TEST_F(Atlas, FailedResizeEmptiesTheAtlas) {
    Ref<CCTextureAtlas> a = make("ABC", 3);
    CCTextureAtlas::failNextAllocationForTesting();
    // A failed resize does not keep the old contents: capacity and count both drop to 0, so the
    // three quads are gone and a caller has to fill the atlas again.
    EXPECT_FALSE(a->resizeCapacity(4));
    EXPECT_EQ(a->capacity(), 0);
    EXPECT_EQ(a->totalQuads(), 0);
    a->drawQuads();  // still drawable: deactivated
    EXPECT_FALSE(a->hostDraw()->isActive());
}

TEST_F(Atlas, DrawUploadsTextureBlendQuadsMatrixAndOrder) {
    Ref<CCTexture2D> tex = texture("sheet", 16, 16);
    Ref<CCTextureAtlas> empty = CCTextureAtlas::textureAtlasWithTexture(tex, 0);
    // Drawing nothing still creates the draw object but leaves it inactive.
    empty->drawNumberOfQuads(0);
    ASSERT_NE(empty->hostDraw(), nullptr);
    EXPECT_FALSE(empty->hostDraw()->isActive());

    Ref<CCTextureAtlas> a = CCTextureAtlas::textureAtlasWithTexture(tex, 4);
    for (int i = 0; i < 3; ++i) a->updateQuad(tagged(char('A' + i)), i);
    a->setBlendFunc({5, 1});
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 40, 0, 1};
    a->setMatrix(m);
    a->setOrder(-2);
    // The settings above were made before the first draw, so this call has to carry them over
    // together with the 3 quads: 12 vertices and 18 indices.
    a->drawQuads();
    const host::DrawObject* o = a->hostDraw()->drawObject();
    EXPECT_TRUE(o->active);
    EXPECT_EQ(o->material.texture, tex->texture2D());
    EXPECT_EQ(o->material.blendDst, 1.0f);
    EXPECT_EQ(o->mesh.quads.size(), 12u);
    EXPECT_EQ(o->mesh.indices.size(), 18u);
    EXPECT_EQ(o->placement.tx, 30.0f);
    EXPECT_EQ(o->material.renderQueue, 2998);

    // Takes effect without another draw. After destroyDrawer() below, o must not be read any more.
    a->setVisible(false);
    EXPECT_FALSE(o->active);
    a->destroyDrawer();
    EXPECT_EQ(a->hostDraw(), nullptr);
    a->drawQuads();  // a new draw object next time
    EXPECT_NE(a->hostDraw(), nullptr);
    EXPECT_EQ(host_.draw().size(), 2u);  // this one and the empty atlas's
}

TEST_F(Atlas, DestroyingTheAtlasReleasesItsDrawObject) {
    {
        Ref<CCTextureAtlas> a = make("A", 1);
        a->drawQuads();
        EXPECT_EQ(host_.draw().size(), 1u);
    }
    // Leaving the block drops the last Ref, and the atlas has to take its draw object with it.
    EXPECT_EQ(host_.draw().size(), 0u);
}

TEST_F(Atlas, SteadyStateDrawReusesTheMeshStorage) {
    Ref<CCTextureAtlas> a = make("ABCD", 4);
    a->drawQuads();
    const host::Mesh& m = a->hostDraw()->drawObject()->mesh;
    const host::QuadVertex* before = m.quads.data();
    // Drawing fewer quads must keep the buffer, so that going back to four fits without a new
    // allocation. An unchanged data pointer shows this.
    a->drawNumberOfQuads(2);
    a->drawQuads();
    EXPECT_EQ(m.quads.data(), before);
}

}  // namespace
