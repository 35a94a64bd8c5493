/*
 * Checks how a sprite turns its rectangle, flips, colour and frame into a quad, and how that quad
 * reaches the host as a draw object. Tests on geometry, colour, creators and animations read the
 * sprite straight after a setter, with no scene at all. Tests on drawing first need a running
 * root: the sprite is added below it, and root->visit() then makes the draw object that the
 * assertions inspect. The fixture keeps that root so that TearDown can take the scene down again.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "render/CCSprite.h"
#include "runtime/CCNode.h"

using namespace Scene2D;
using render_test::RenderTest;

namespace {

// Keeps the scene root in a member rather than a local, so the scene is still taken down when an
// ASSERT leaves the test body early.
class Sprites : public RenderTest {
protected:
    // A running root, as the director's running scene would be.
    Ref<CCNode> runningRoot() {
        // onEnter comes before the tests add children, so sprites join a root that is already
        // running. A second call in one test would replace root_, and TearDown would then miss the
        // first root.
        root_ = CCNode::node();
        root_->onEnter();
        return root_;
    }
    void TearDown() override {
        // Tests that never ask for a running root leave root_ null. For the others onExit pairs
        // with the onEnter above, and it runs while the children are still attached so that they
        // can be told as well.
        if (root_) {
            root_->onExit();
            root_->cleanup();
            root_->removeAllChildrenWithCleanup(true);
        }
    }
    Ref<CCNode> root_;
};

TEST_F(Sprites, TextureCoordinatesAreInsetAndFlipped) {
    Ref<CCTexture2D> t = texture("t", 256, 128);
    Ref<CCSprite> s = CCSprite::spriteWithTexture(t, CGRect(64, 32, 16, 16));
    struct Case {
        bool fx, fy;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // Each edge is pulled in by 0.01 texel: l = 64.01 / 256 and r = 79.99 / 256. The rectangle
    // counts y from the top while v grows upward, so top = 1 - 32.01 / 128 and bottom = 1 - 47.99
    // / 128.
    const float l = 0.250039f, r = 0.312461f, top = 0.749922f, bottom = 0.625078f;
    for (const Case& c : cases) {
        s->setFlipX(c.fx);
        s->setFlipY(c.fy);
        ccV3F_C4B_T2F_Quad q = s->quad();
        // A flip swaps the expected texture edges and leaves the corners where they are: with fx
        // set, the left corners expect r and the right corners l. On failure the two flags are
        // printed together, so "10" means flipped in x alone.
        float el = c.fx ? r : l, er = c.fx ? l : r, et = c.fy ? bottom : top, eb = c.fy ? top : bottom;
        EXPECT_NEAR(q.bl.texCoords.u, el, 1e-5) << c.fx << c.fy;
        EXPECT_NEAR(q.tl.texCoords.u, el, 1e-5) << c.fx << c.fy;
        EXPECT_NEAR(q.br.texCoords.u, er, 1e-5) << c.fx << c.fy;
        EXPECT_NEAR(q.tr.texCoords.u, er, 1e-5) << c.fx << c.fy;
        EXPECT_NEAR(q.tl.texCoords.v, et, 1e-5) << c.fx << c.fy;
        EXPECT_NEAR(q.tr.texCoords.v, et, 1e-5) << c.fx << c.fy;
        EXPECT_NEAR(q.bl.texCoords.v, eb, 1e-5) << c.fx << c.fy;
        EXPECT_NEAR(q.br.texCoords.v, eb, 1e-5) << c.fx << c.fy;
    }
}

TEST_F(Sprites, LocalQuadAndDisplayFrameOffset) {
    Ref<CCTexture2D> t = texture("t", 64, 64);
    Ref<CCSprite> s = CCSprite::spriteWithTexture(t, CGRect(0, 0, 16, 16));
    ccV3F_C4B_T2F_Quad q = s->quad();
    // The quad starts at the sprite's own origin; the anchor of (8, 8) is not subtracted from the
    // vertices.
    EXPECT_EQ(q.bl.vertices, (ccVertex3F{0, 0, 0}));
    EXPECT_EQ(q.br.vertices, (ccVertex3F{16, 0, 0}));
    EXPECT_EQ(q.tl.vertices, (ccVertex3F{0, 16, 0}));
    EXPECT_EQ(q.tr.vertices, (ccVertex3F{16, 16, 0}));
    EXPECT_EQ(s->anchorPointInPixels(), CGPoint(8, 8));  // applied by the node transform

    Ref<CCSpriteFrame> f =
        CCSpriteFrame::frameWithTexture(t, CGRect(0, 0, 20, 30), CGPoint(1, -1), CGSize(32, 32));
    s->setDisplayFrame(f);
    // The trimmed rectangle is centred in the untrimmed size and then shifted by the frame's
    // offset: x = 1 + (32 - 20) / 2 = 7 and y = -1 + (32 - 30) / 2 = 0. The content size stays the
    // untrimmed 32 by 32, while the quad covers just the 20 by 30 rectangle, ending at (27, 30).
    EXPECT_EQ(s->offsetPosition(), CGPoint(7, 0));
    EXPECT_EQ(s->contentSize(), CGSize(32, 32));
    EXPECT_EQ(s->quad().bl.vertices, (ccVertex3F{7, 0, 0}));
    EXPECT_EQ(s->quad().tr.vertices, (ccVertex3F{27, 30, 0}));
    // Compared by rectangle, texture name and offset: a trimmed frame's offset is
    // not the sprite's offset position, so it never counts as displayed.
    EXPECT_FALSE(s->isFrameDisplayed(f));
    Ref<CCSpriteFrame> plain = CCSpriteFrame::frameWithTexture(t, CGRect(0, 0, 20, 30));
    s->setDisplayFrame(plain);
    EXPECT_TRUE(s->isFrameDisplayed(plain));
    // Same texture and origin, but one unit taller, so the rectangle's size alone has to make the
    // comparison fail.
    EXPECT_FALSE(s->isFrameDisplayed(CCSpriteFrame::frameWithTexture(t, CGRect(0, 0, 20, 31))));
}

TEST_F(Sprites, OpacityWithAndWithoutModifyingTheColour) {
    Ref<CCSprite> s = CCSprite::spriteWithTexture(texture("t", 8, 8));
    s->setColor({255, 0, 0});
    s->setOpacity(128);
    EXPECT_EQ(s->quad().tl.colors, (ccColor4B{255, 0, 0, 128}));
    EXPECT_EQ(s->quad().br.colors, (ccColor4B{255, 0, 0, 128}));
    // With this flag on, setOpacity writes the opacity into the three colour channels too. It
    // replaces the colour instead of scaling it: red at 128 becomes (128, 128, 128), not (128, 0,
    // 0), and color() reports the new value.
    s->setOpacityModifyRGB(true);
    s->setOpacity(128);
    EXPECT_EQ(s->quad().bl.colors, (ccColor4B{128, 128, 128, 128}));
    EXPECT_EQ(s->color(), (ccColor3B{128, 128, 128}));
}

TEST_F(Sprites, SelfRenderedDrawUploadsQuadTextureBlendMatrixAndOrder) {
    Ref<CCTexture2D> t = texture("t", 32, 32);
    Ref<CCNode> root = runningRoot();
    Ref<CCSprite> s = CCSprite::spriteWithTexture(t, CGRect(0, 0, 16, 16));
    s->setPosition(CGPoint(100, 50));
    s->setBlendFunc({5, 1});
    root->addChild(s, 4);
    EXPECT_EQ(s->hostDraw(), nullptr);  // made at the first draw
    root->visit();
    ASSERT_NE(s->hostDraw(), nullptr);
    const host::DrawObject* o = s->hostDraw()->drawObject();
    // The z order given to addChild is added to a base queue of 3000, so 4 gives 3004.
    EXPECT_EQ(o->material.renderQueue, 3004);
    EXPECT_EQ(o->material.texture, t->texture2D());
    EXPECT_EQ(o->material.blendDst, 1.0f);
    EXPECT_EQ(o->mesh.positions.size(), 4u);
    EXPECT_EQ(o->mesh.topology, host::Topology::Quads);
    EXPECT_FLOAT_EQ(o->placement.tx, 92.0f);  // anchor (8, 8) sits on the position
    EXPECT_FLOAT_EQ(o->placement.ty, 42.0f);
}

TEST_F(Sprites, VisibilityTogglesTheDrawObjectAndLeavingTheSceneReleasesIt) {
    Ref<CCNode> root = runningRoot();
    Ref<CCSprite> parent = CCSprite::spriteWithTexture(texture("t", 8, 8));
    Ref<CCSprite> child = CCSprite::spriteWithTexture(texture("t", 8, 8));
    parent->addChild(child);
    root->addChild(parent);
    root->visit();
    ASSERT_EQ(activeObjects().size(), 2u);

    // No visit follows either setVisible call, so the change has to reach the draw objects of
    // parent and child at once. Hiding deactivates the two objects but keeps them in the host,
    // hence 0 active out of 2.
    parent->setVisible(false);  // hides the subtree
    EXPECT_EQ(activeObjects().size(), 0u);
    EXPECT_EQ(objects().size(), 2u);
    parent->setVisible(true);
    EXPECT_EQ(activeObjects().size(), 2u);

    // The local Refs keep both sprites alive after the removal, so the null hostDraw() results
    // come from leaving the scene and not from destruction.
    root->removeChild(parent, true);
    EXPECT_EQ(objects().size(), 0u);
    EXPECT_EQ(parent->hostDraw(), nullptr);
    EXPECT_EQ(child->hostDraw(), nullptr);

    root->addChild(parent);  // back in the scene: drawn anew at the next visit
    root->visit();
    EXPECT_EQ(activeObjects().size(), 2u);
}

TEST_F(Sprites, FileAndFrameNameCreators) {
    writeImage("pic", 10, 6);
    // The image was written as "pic"; directory and extension are dropped on the way to the asset.
    // Without an explicit rectangle the sprite covers the whole 10 by 6 image.
    Ref<CCSprite> s = CCSprite::spriteWithFile("dir/pic.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->textureRect(), CGRect(0, 0, 10, 6));
    EXPECT_FALSE(CCSprite::spriteWithFile("nothing"));

    Ref<CCSpriteFrame> f = CCSpriteFrame::frameWithTexture(s->texture(), CGRect(2, 2, 4, 4));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(f, "bit");
    Ref<CCSprite> g = CCSprite::spriteWithSpriteFrameName("bit");
    EXPECT_EQ(g->textureRect(), CGRect(2, 2, 4, 4));
    EXPECT_EQ(g->texture(), s->texture());
}

TEST_F(Sprites, AnimationsByName) {
    Ref<CCTexture2D> t = texture("t", 64, 64);
    Ref<CCSprite> s = CCSprite::spriteWithTexture(t, CGRect(0, 0, 8, 8));
    Ref<CCAnimation> a = CCAnimation::animationWithName("hit", 0.03f);
    a->addFrameWithTexture(t, CGRect(8, 0, 8, 8));
    a->addFrameWithTexture(t, CGRect(16, 0, 8, 8));
    s->addAnimation(a);
    EXPECT_EQ(s->animationByName("hit"), a);
    // The frame index counts from zero, so 1 picks the second frame added, the one at x = 16.
    s->setDisplayFrame("hit", 1);
    EXPECT_EQ(s->textureRect(), CGRect(16, 0, 8, 8));
    // The displayed frame is checked by rectangle and texture, not by identity, so it need not be
    // the object the animation holds.
    Ref<CCSpriteFrame> shown = s->displayedFrame();
    EXPECT_EQ(shown->rect(), CGRect(16, 0, 8, 8));
    EXPECT_EQ(shown->texture(), t);
}

}  // namespace
