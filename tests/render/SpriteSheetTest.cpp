/*
 * Checks that a sprite sheet keeps its children, its descendants list, the sprites' atlas indices,
 * the atlas quads and the host mesh in step. Sprites are added, nested, reordered and removed, and
 * the helpers turn the resulting order into short strings to compare. Structural changes show in
 * the atlas at once, while moves, turns and visibility are read after root_->visit(). The last two
 * tests stress this: one compares hundreds of reorders with a simple model, the other compares
 * partial quad updates with full rewrites.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCNode.h"

using namespace Scene2D;
using render_test::RenderTest;

namespace {

// Sprites named by a letter; the letter is also their rectangle's x, so an
// atlas quad's left texture coordinate tells which sprite wrote it.
class Sheets : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // 256 pixels wide, so a texture coordinate times 256 gives back a pixel column; nameOf
        // relies on this.
        tex_ = texture("sheet", 256, 16);
        root_ = CCNode::node();
        // Entered by hand because no director runs, so that sheets added to it are in a live
        // scene.
        root_->onEnter();
    }
    void TearDown() override {
        root_->onExit();
        root_->cleanup();
        root_->removeAllChildrenWithCleanup(true);
    }

    // The sheet is attached to the root straight away, so one root_->visit() updates every sheet a
    // test has made.
    Ref<CCSpriteSheet> sheet(int capacity = CCSpriteSheet::defaultCapacity) {
        Ref<CCSpriteSheet> s = CCSpriteSheet::spriteSheetWithTexture(tex_, capacity);
        root_->addChild(s);
        return s;
    }
    Ref<CCSprite> sprite(char name) {
        // 'C' gets x = 2. The rectangle is one pixel, so the sprite's local quad runs from 0 to 1.
        return CCSprite::spriteWithTexture(tex_, CGRect(float(name - 'A'), 0, 1, 1));
    }
    static char nameOf(const ccV3F_C4B_T2F_Quad& q) {
        // Reverses sprite(): for 'S', x is 18 and u * 256 is close to 18. Rounding absorbs an
        // offset of less than about half a pixel in u.
        return char('A' + int(std::lround(q.bl.texCoords.u * 256 - 0.01f)));
    }
    static char nameOf(const CCSprite* s) { return char('A' + int(s->textureRect().origin.x)); }

    // "C0 A1 B2": each descendant with its atlas index.
    static std::string indices(const CCSpriteSheet& s) {
        std::string out;
        // The order comes from the descendants list and the number from the sprite itself, so a
        // mismatch between the two shows in the string.
        for (const Ref<CCSprite>& d : s.descendants().list()) {
            if (!out.empty()) out += ' ';
            out += nameOf(d.get());
            out += std::to_string(d->atlasIndex());
        }
        return out;
    }
    static std::string quads(CCSpriteSheet& s) {
        std::string out;
        // Reads the letters back from the atlas data, which shows whether the quads really moved
        // and not just the indices.
        for (int i = 0; i < s.textureAtlas()->totalQuads(); ++i) out += nameOf(s.textureAtlas()->quads()[i]);
        return out;
    }

    Ref<CCTexture2D> tex_;
    Ref<CCNode> root_;
};

TEST_F(Sheets, AtlasIndicesFollowZOrderWhenAdding) {
    Ref<CCSpriteSheet> s = sheet();
    Ref<CCSprite> a = sprite('A'), b = sprite('B'), c = sprite('C');
    s->addChild(a, 0);
    s->addChild(b, 0);
    // Equal z keeps the order of adding.
    EXPECT_EQ(indices(*s), "A0 B1");
    // A lower z goes in front, so the quads already there shift up by one and their sprites are
    // renumbered.
    s->addChild(c, -1);
    EXPECT_EQ(indices(*s), "C0 A1 B2");
    EXPECT_EQ(quads(*s), "CAB");
    EXPECT_TRUE(a->usesSpriteSheet());
    EXPECT_EQ(a->spriteSheet(), s.get());
}

TEST_F(Sheets, ChildrenOfSheetSpritesGoBeforeOrAfterTheirParentByZ) {
    // A child with positive z is drawn after its parent and one with negative z before it, which
    // pushes the parent's own index up.
    for (int z : {1, -1}) {
        Ref<CCSpriteSheet> s = sheet();
        for (char n : std::string("ABC")) s->addChild(sprite(n), 0);
        Ref<CCSprite> p = sprite('S');
        s->addChild(p, 0);
        // The parent comes last on the sheet, so the child's place beside it can be read directly
        // from the end of the string.
        ASSERT_EQ(p->atlasIndex(), 3);
        Ref<CCSprite> t = sprite('T');
        p->addChild(t, z);
        EXPECT_EQ(indices(*s), z > 0 ? "A0 B1 C2 S3 T4" : "A0 B1 C2 T3 S4") << z;
        EXPECT_EQ(quads(*s), z > 0 ? "ABCST" : "ABCTS") << z;

        p->removeChild(t, true);  // a sprite's own removeChild leaves the atlas too
        EXPECT_EQ(indices(*s), "A0 B1 C2 S3") << z;
        EXPECT_FALSE(t->usesSpriteSheet());
    }
}

TEST_F(Sheets, AddingASpriteWithChildrenInsertsTheWholeSubtree) {
    Ref<CCSpriteSheet> s = sheet();
    s->addChild(sprite('A'), 0);
    // The subtree is built before the sprite joins the sheet, so adding P has to bring both
    // children in with it.
    Ref<CCSprite> p = sprite('P');
    p->addChild(sprite('N'), -1);
    p->addChild(sprite('Q'), 1);
    s->addChild(p, 0);
    // Within the subtree the order is negative z, the parent, then positive z, all after A.
    EXPECT_EQ(indices(*s), "A0 N1 P2 Q3");
    EXPECT_EQ(quads(*s), "ANPQ");
}

TEST_F(Sheets, RemovingAChildRenumbersAndSelfRendersIt) {
    Ref<CCSpriteSheet> s = sheet();
    Ref<CCSprite> a = sprite('A'), b = sprite('B'), c = sprite('C');
    s->addChild(a, 0);
    s->addChild(b, 0);
    s->addChild(c, -1);
    // The order before this is C0 A1 B2, so removing the middle one must close the gap and turn B2
    // into B1.
    s->removeChild(a, true);
    EXPECT_EQ(indices(*s), "C0 B1");
    EXPECT_EQ(quads(*s), "CB");
    EXPECT_FALSE(a->usesSpriteSheet());
    EXPECT_EQ(a->atlasIndex(), -1);
    EXPECT_EQ(a->spriteSheet(), nullptr);
    // On a sheet a sprite's quad is in sheet space. Once off it, the quad is back to the sprite's
    // own one-pixel rectangle.
    EXPECT_EQ(a->quad().tr.vertices, (ccVertex3F{1, 1, 0}));  // local quad again

    s->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(s->descendants().count(), 0);
    EXPECT_EQ(s->textureAtlas()->totalQuads(), 0);
    // Sprites removed in bulk are released from the sheet just as with removeChild.
    EXPECT_FALSE(b->usesSpriteSheet());
}

TEST_F(Sheets, ReorderMovesTheQuadAndRenumbers) {
    Ref<CCSpriteSheet> s = sheet();
    Ref<CCSprite> a = sprite('A'), b = sprite('B'), c = sprite('C');
    for (const auto& x : {a, b, c}) s->addChild(x, 0);
    // Moves C from the end to the front, so the quads in between shift up.
    s->reorderChild(c, -1);
    EXPECT_EQ(indices(*s), "C0 A1 B2");
    EXPECT_EQ(quads(*s), "CAB");
    // The opposite direction: C goes from the front to the end and the others shift down.
    s->reorderChild(c, 5);
    EXPECT_EQ(indices(*s), "A0 B1 C2");
    EXPECT_EQ(quads(*s), "ABC");
}

TEST_F(Sheets, CapacityGrowsByAThirdAndLogsIt) {
    Ref<CCSpriteSheet> s = sheet();
    // Fills the default capacity exactly; the next sprite forces the growth.
    for (int i = 0; i < 29; ++i) s->addChild(sprite('A'), 0);
    EXPECT_EQ(s->textureAtlas()->capacity(), 29);
    s->addChild(sprite('B'), 0);
    // Matches (capacity + 1) * 4 / 3 in whole numbers: 30 * 4 / 3 = 40.
    EXPECT_EQ(s->textureAtlas()->capacity(), 40);
    const auto& log = host_.logLines();
    EXPECT_NE(
        std::find(log.begin(), log.end(), "scene2d: Resizing TextureAtlas capacity, from [29] to [40]."),
        log.end());

    Ref<CCSpriteSheet> z = sheet(0);
    std::vector<int> caps;
    for (int i = 0; i < 5; ++i) {
        z->addChild(sprite('A'), 0);
        caps.push_back(z->textureAtlas()->capacity());
    }
    // The same rule from zero: 4 / 3 = 1, then 8 / 3 = 2, then 12 / 3 = 4. The fourth sprite still
    // fits, and the fifth gives 20 / 3 = 6. The added one is what lets an empty atlas grow at all.
    EXPECT_EQ(caps, (std::vector<int>{1, 2, 4, 4, 6}));
}

TEST_F(Sheets, QuadsAreTransformedIntoSheetSpaceOnWholePoints) {
    // The sprite is 16 by 16 and centred on its position, so unscaled corners lie 8 away. At 100.7
    // the left edge is 92.7 and becomes 92; at -10.6 it is -18.6 and becomes -18, not -19. A
    // clockwise quarter turn takes the lower left offset (-8, -8) to (-8, 8), hence (42, 58). At
    // 3e9 an offset of 8 is lost in float, so the corners coincide.
    struct Case {
        const char* what;
        CGPoint pos;
        float rotation, scale;
        ccVertex3F bl, br, tr;
    } cases[] = {
        {"truncated", {100.7f, 50.2f}, 0, 1, {92, 42, 0}, {108, 42, 0}, {108, 58, 0}},
        {"clockwise", {50, 50}, 90, 1, {42, 58, 0}, {42, 42, 0}, {58, 42, 0}},
        {"scaled", {50, 50}, 0, 2, {34, 34, 0}, {66, 34, 0}, {66, 66, 0}},
        // Toward zero below it too, and values past 2^23 are whole already.
        {"negative", {-10.6f, -20.2f}, 0, 1, {-18, -28, 0}, {-2, -28, 0}, {-2, -12, 0}},
        {"huge",
         {1e8f, -1e8f},
         0,
         1,
         {1e8f - 8, -1e8f - 8, 0},
         {1e8f + 8, -1e8f - 8, 0},
         {1e8f + 8, -1e8f + 8, 0}},
        // Past what an int32 holds (rounded to the float grid, ulp 256 there).
        {"past int32", {3e9f, -3e9f}, 0, 1, {3e9f, -3e9f, 0}, {3e9f, -3e9f, 0}, {3e9f, -3e9f, 0}},
    };
    Ref<CCSpriteSheet> s = sheet();
    Ref<CCSprite> p = CCSprite::spriteWithTexture(tex_, CGRect(0, 0, 16, 16));
    s->addChild(p);
    for (const Case& c : cases) {
        // Each case sets position, rotation and scale, so nothing carries over from the one
        // before.
        p->setPosition(c.pos);
        p->setRotation(c.rotation);
        p->setScale(c.scale);
        // The visit is what writes the transformed corners to the atlas.
        root_->visit();
        const ccV3F_C4B_T2F_Quad& q = s->textureAtlas()->quads()[0];
        EXPECT_EQ(q.bl.vertices, c.bl) << c.what;
        EXPECT_EQ(q.br.vertices, c.br) << c.what;
        EXPECT_EQ(q.tr.vertices, c.tr) << c.what;
    }
}

TEST_F(Sheets, NestedSpritesHonourTheirParentsTransformAsFlagged) {
    Ref<CCSpriteSheet> s = sheet();
    Ref<CCSprite> p = CCSprite::spriteWithTexture(tex_, CGRect(0, 0, 16, 16));
    p->setPosition(CGPoint(100, 100));
    p->setScale(2);
    s->addChild(p);
    Ref<CCSprite> t = CCSprite::spriteWithTexture(tex_, CGRect(0, 0, 4, 4));
    t->setPosition(CGPoint(8, 8));  // the parent's centre
    p->addChild(t, 1);
    ASSERT_EQ(t->atlasIndex(), 1);

    root_->visit();
    // The child's half size of 2 is doubled by the parent, giving 100 - 4 and 100 + 4.
    EXPECT_EQ(s->textureAtlas()->quads()[1].bl.vertices, (ccVertex3F{96, 96, 0}));
    EXPECT_EQ(s->textureAtlas()->quads()[1].tr.vertices, (ccVertex3F{104, 104, 0}));

    t->setHonorParentTransform(CC_HONOR_PARENT_TRANSFORM_TRANSLATE);  // ignore the parent's scale
    root_->visit();
    // The centre stays at 100, but the half size is now the child's own 2, giving 98 and 102.
    EXPECT_EQ(s->textureAtlas()->quads()[1].bl.vertices, (ccVertex3F{98, 98, 0}));
    EXPECT_EQ(s->textureAtlas()->quads()[1].tr.vertices, (ccVertex3F{102, 102, 0}));
}

TEST_F(Sheets, InvisibleSpritesDrawADegenerateQuad) {
    Ref<CCSpriteSheet> s = sheet();
    Ref<CCSprite> a = sprite('A');
    a->setPosition(CGPoint(20, 20));
    s->addChild(a);
    a->setVisible(false);
    root_->visit();
    const ccV3F_C4B_T2F_Quad& q = s->textureAtlas()->quads()[0];
    // The hidden sprite keeps its slot, and its four corners collapse to one point so that it
    // covers no area.
    for (const ccV3F_C4B_T2F* c : {&q.bl, &q.br, &q.tl, &q.tr}) EXPECT_EQ(c->vertices, (ccVertex3F{0, 0, 0}));
}

TEST_F(Sheets, OneDrawObjectFollowsTheSheetsVisibilityOrderBlendAndScene) {
    Ref<CCSpriteSheet> s = sheet(0);
    root_->reorderChild(s, 6);
    root_->visit();
    EXPECT_EQ(activeObjects().size(), 0u);  // empty: nothing shown

    for (char n : std::string("ABC")) s->addChild(sprite(n), 0);
    root_->visit();
    ASSERT_EQ(activeObjects().size(), 1u);
    // Borrowed from the host, and the same object is expected to serve the sheet through the
    // changes below.
    const host::DrawObject* o = activeObjects()[0];
    EXPECT_EQ(o->material.renderQueue, 3006);
    // Three sprites with four vertices each.
    EXPECT_EQ(o->mesh.quads.size(), 12u);
    EXPECT_EQ(o->material.blendDst, 10.0f);

    s->setBlendFunc({5, 1});
    root_->visit();
    EXPECT_EQ(o->material.blendDst, 1.0f);
    s->setBlendFunc({5, 10});  // the atlas keeps the last non-default function
    root_->visit();
    EXPECT_EQ(o->material.blendDst, 1.0f);

    s->setVisible(false);
    // Hiding works at once, without a visit; the check for showing again comes after one.
    EXPECT_EQ(activeObjects().size(), 0u);
    s->setVisible(true);
    root_->visit();
    EXPECT_EQ(activeObjects().size(), 1u);

    s->removeAllChildrenWithCleanup(true);  // emptied: hidden at the next frame
    root_->visit();
    EXPECT_EQ(activeObjects().size(), 0u);
    s->addChild(sprite('A'));
    root_->visit();
    EXPECT_EQ(activeObjects().size(), 1u);

    // The draw object is gone from here on, so o must no longer be used.
    root_->removeChild(s, true);
    EXPECT_EQ(host_.draw().size(), 0u);
    EXPECT_EQ(s->textureAtlas()->hostDraw(), nullptr);
}

TEST_F(Sheets, TileEntryPointsManageQuadsWithoutChildBookkeeping) {
    Ref<CCSpriteSheet> s = sheet(2);
    Ref<CCSprite> t0 = sprite('A'), t5 = sprite('F');
    s->addQuadFromSprite(t0, 0);
    // The index is chosen by the caller and may skip slots. Writing slot 5 into an atlas made for
    // two needs room for at least six.
    s->addQuadFromSprite(t5, 5);
    EXPECT_GE(s->textureAtlas()->capacity(), 6);
    EXPECT_EQ(t5->atlasIndex(), 5);
    EXPECT_EQ(nameOf(s->textureAtlas()->quads()[5]), 'F');
    // Neither sprite became a child or a descendant; only the quads and the atlas indices were
    // set.
    EXPECT_EQ(s->descendants().count(), 0);
    EXPECT_EQ(s->children()->count(), 0);

    Ref<CCSprite> x = sprite('X'), y = sprite('Y');
    s->addSpriteWithoutQuad(x, 4, 1);
    // The second argument is the atlas index. Y is added later but has the lower index, so the
    // descendants list is kept sorted by index and not by time of adding.
    s->addSpriteWithoutQuad(y, 2, 2);
    EXPECT_EQ(indices(*s), "Y2 X4");
    EXPECT_EQ(s->children()->count(), 2);
}


// Many reorders with small and large moves, equal z-orders and unchanged ones,
// against a model of remove-and-insert-after-equals: the children, the
// descendants, the atlas indices and the quads stay in the same order.
TEST_F(Sheets, ReordersKeepTheOrderOfRemoveAndInsert) {
    Ref<CCSpriteSheet> s = sheet();
    std::vector<Ref<CCSprite>> model;  // children in their expected order
    std::vector<int> zs;
    // A fixed seed makes each run go through the same sequence, so a failing step number can be
    // reproduced.
    uint32_t r = 12345;
    auto next = [&r](int n) {
        r = r * 1103515245u + 12345u;
        // Gives 0 to n - 1, taken from the upper bits because the low bits of such a generator
        // repeat quickly.
        return int((r >> 16) % uint32_t(n));
    };
    // 40 letters run from 'A' on past 'Z' to 'h'; they serve only as distinct labels.
    for (char c = 'A'; c < 'A' + 40; ++c) {
        int z = next(12) - 3;
        Ref<CCSprite> sp = sprite(c);
        s->addChild(sp, z);
        // The first larger z marks the end of the equals: in {0, 0, 2} a new 0 goes to position 2.
        auto at = std::find_if(zs.begin(), zs.end(), [z](int v) { return v > z; });
        // Must come before zs.insert, which invalidates the iterator at.
        model.insert(model.begin() + (at - zs.begin()), sp);
        zs.insert(at, z);
    }
    for (int step = 0; step < 400; ++step) {
        const int i = next(int(model.size()));
        // Every third step keeps the current z, which still sends the child behind its equals; the
        // others move z by -4 to 4.
        const int z = step % 3 == 0 ? zs[size_t(i)] : zs[size_t(i)] + next(9) - 4;
        // A reference of its own, since the model's entry is erased before the sprite is inserted
        // again.
        Ref<CCSprite> sp = model[size_t(i)];
        s->reorderChild(sp, z);
        model.erase(model.begin() + i);
        zs.erase(zs.begin() + i);
        auto at = std::find_if(zs.begin(), zs.end(), [z](int v) { return v > z; });
        model.insert(model.begin() + (at - zs.begin()), sp);
        zs.insert(at, z);

        std::string want, wantIdx;
        // The sheet is flat, so a sprite's expected atlas index is simply its position in the
        // model.
        for (size_t k = 0; k < model.size(); ++k) {
            want += nameOf(model[k].get());
            wantIdx += (k ? " " : "") + std::string(1, nameOf(model[k].get())) + std::to_string(k);
        }
        std::string kids;
        for (const auto& c : s->children()->list()) kids += nameOf(static_cast<CCSprite*>(c.get()));
        // Stops at the first difference, since later steps build on the order reached here.
        ASSERT_EQ(kids, want) << "step " << step;
        ASSERT_EQ(indices(*s), wantIdx) << "step " << step;
        ASSERT_EQ(quads(*s), want) << "step " << step;
    }
}

// Between structural changes a sheet sprite writes only its corners, into the
// atlas and straight into the host mesh. Two sheets take the same steps; the
// second is made to rewrite every quad whole each frame (its quads are opened
// for writing), so anything the short path leaves stale shows as a
// difference. The mesh must always be the atlas's quads, packed.
TEST_F(Sheets, CornerUpdatesLeaveAtlasAndMeshAsWholeRewritesDo) {
    struct Side {
        Ref<CCSpriteSheet> sheet;
        std::vector<Ref<CCSprite>> sprites;  // A, B, C on the sheet; D a child of A
    };
    // Room for four is just enough for A, D, B and C, so adding E and F after D has left must make
    // the atlas grow.
    Side fast{sheet(4), {}}, whole{sheet(4), {}};
    for (Side* side : {&fast, &whole}) {
        for (char c : {'A', 'B', 'C', 'D'}) {
            Ref<CCSprite> sp = sprite(c);
            sp->setPosition(CGPoint(float(10 * (c - 'A')), 5));
            side->sprites.push_back(sp);
        }
        side->sheet->addChild(side->sprites[0]);
        side->sheet->addChild(side->sprites[1]);
        side->sheet->addChild(side->sprites[2]);
        // D joins after its parent is on the sheet, and its z of 1 puts it right behind A, ahead
        // of B and C.
        side->sprites[0]->addChild(side->sprites[3], 1);
    }
    using Step = void (*)(Side&);
    // The steps build on each other and their order matters: each one starts from the state the
    // previous ones left on both sides.
    const std::pair<const char*, Step> steps[] = {
        {"first frame", [](Side&) {}},
        {"moves", [](Side& s) { s.sprites[0]->setPosition(CGPoint(40.6f, 20.2f)); }},
        {"turns", [](Side& s) { s.sprites[1]->setRotation(30); }},
        {"turns on", [](Side& s) { s.sprites[1]->setRotation(31.5f); }},
        {"tints", [](Side& s) { s.sprites[2]->setColor(ccColor3B{10, 20, 30}); }},
        {"fades", [](Side& s) { s.sprites[2]->setOpacity(99); }},
        {"moves after a tint", [](Side& s) { s.sprites[2]->setPosition(CGPoint(-3.5f, 7)); }},
        {"changes frame", [](Side& s) { s.sprites[1]->setTextureRect(CGRect(7, 0, 2, 3)); }},
        {"flips", [](Side& s) { s.sprites[1]->setFlipX(true); }},
        {"lifts", [](Side& s) { s.sprites[0]->setVertexZ(3); }},
        {"moves a lifted one", [](Side& s) { s.sprites[0]->setPosition(CGPoint(41, 21)); }},
        {"hides", [](Side& s) { s.sprites[2]->setVisible(false); }},
        {"shows", [](Side& s) { s.sprites[2]->setVisible(true); }},
        {"moves a child", [](Side& s) { s.sprites[3]->setPosition(CGPoint(2, 2)); }},
        // Reorders renumber as in a flat sheet: the child leaves first.
        {"child leaves", [](Side& s) { s.sprites[0]->removeChild(s.sprites[3], true); }},
        {"reorders", [](Side& s) { s.sheet->reorderChild(s.sprites[2], -1); }},
        {"moves after a reorder", [](Side& s) { s.sprites[1]->setPosition(CGPoint(60, 60)); }},
        {"grows", [](Side& s) {
             for (char c : {'E', 'F'}) {
                 Ref<CCSprite> sp = CCSprite::spriteWithTexture(s.sheet->texture(), CGRect(float(c - 'A'), 0, 1, 1));
                 s.sheet->addChild(sp, -2);
                 // Entries are never taken out of this vector, so D still holds index 3 after
                 // leaving and E gets index 4, which a later step uses.
                 s.sprites.push_back(sp);
             }
         }},
        {"removes", [](Side& s) { s.sheet->removeChild(s.sprites[1], true); }},
        {"moves after a removal", [](Side& s) { s.sprites[4]->setPosition(CGPoint(1, 1)); }},
        {"written from outside", [](Side& s) { s.sheet->textureAtlas()->quads()[0].tl.colors = {1, 2, 3, 4}; }},
        {"far away", [](Side& s) {
             // Beyond the int32 range, so the corners must survive the cut to whole points without
             // passing through an int.
             s.sprites[0]->setPosition(CGPoint(3e9f, -3e9f));
             s.sprites[0]->setRotation(45);
         }},
        {"nowhere", [](Side& s) { s.sprites[2]->setPosition(CGPoint(std::nanf(""), 1)); }},
        {"back", [](Side& s) { s.sprites[2]->setPosition(CGPoint(5, 5)); }},
    };
    for (const auto& [what, step] : steps) {
        step(fast);
        step(whole);
        // Called on the second sheet only; doing the same to the first would take it off the short
        // path being tested.
        whole.sheet->textureAtlas()->quads();  // every quad rewritten whole
        // Both sheets hang under the root, so one visit updates the two sides together.
        root_->visit();
        // Const references, so the reads below use the const quads() and do not open the first
        // atlas for writing.
        const CCTextureAtlas& a = *fast.sheet->textureAtlas();
        const CCTextureAtlas& b = *whole.sheet->textureAtlas();
        // Checked before the loop, which uses the first atlas's count to index both.
        ASSERT_EQ(a.totalQuads(), b.totalQuads()) << what;
        const std::vector<host::QuadVertex>& mesh = a.hostDraw()->drawObject()->mesh.quads;
        ASSERT_EQ(mesh.size(), size_t(a.totalQuads()) * 4) << what;
        for (int i = 0; i < a.totalQuads(); ++i) {
            // Compared as bytes, because a NaN coordinate, as in the "nowhere" step, is not equal
            // to itself under ==.
            EXPECT_EQ(std::memcmp(&a.quads()[i], &b.quads()[i], sizeof a.quads()[i]), 0) << what << ", quad " << i;
            host::QuadVertex packed[4];
            // Quad i takes up four mesh vertices from i * 4 on, in the layout packQuad produces.
            CCHostDraw::packQuad(a.quads()[i], packed);
            EXPECT_EQ(std::memcmp(packed, &mesh[size_t(i) * 4], sizeof packed), 0) << what << ", mesh quad " << i;
        }
        for (const Ref<CCSprite>& d : fast.sheet->descendants().list()) {
            // The sprite's own quad must match its atlas slot too. After the "written from
            // outside" step this means that the foreign colour has been overwritten by the
            // sprite's.
            const ccV3F_C4B_T2F_Quad q = d->quad();
            EXPECT_EQ(std::memcmp(&q, &a.quads()[d->atlasIndex()], sizeof q), 0) << what << ", " << nameOf(d.get());
        }
    }
}

}  // namespace
