/*
 * Checks sprite frames, animations and the shared frame cache as plain data, with nothing drawn.
 * Frames are built over textures from the render fixture, gathered into animations, and stored in
 * the cache by name. The tests centre on ownership and identity: which copies are independent,
 * which objects are shared, and what a purge leaves behind.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "render/CCSpriteFrame.h"

using namespace Scene2D;
using render_test::RenderTest;

namespace {

using Frames = RenderTest;

TEST_F(Frames, ConstructorsDefaultTheOffsetAndOriginalSize) {
    Ref<CCTexture2D> t = texture("t", 64, 64);
    Ref<CCSpriteFrame> f = CCSpriteFrame::frameWithTexture(t, CGRect(10, 20, 30, 40));
    // With neither given, the offset is zero and the original size is that of the rectangle.
    EXPECT_EQ(f->offset(), CGPoint(0, 0));
    EXPECT_EQ(f->originalSize(), CGSize(30, 40));
    Ref<CCSpriteFrame> g = CCSpriteFrame::frameWithTexture(t, CGRect(10, 20, 30, 40), CGPoint(1, 2));
    EXPECT_EQ(g->originalSize(), CGSize(30, 40));
    EXPECT_EQ(g->offset(), CGPoint(1, 2));

    // The copy is a new frame sharing the same texture; changing its rectangle must leave the
    // source alone.
    Ref<CCSpriteFrame> c = g->copyFrame();
    EXPECT_NE(c.get(), g.get());
    EXPECT_EQ(c->rect(), g->rect());
    EXPECT_EQ(c->texture(), g->texture());
    c->setRect(CGRect(0, 0, 1, 1));
    EXPECT_EQ(g->rect(), CGRect(10, 20, 30, 40));
}

TEST_F(Frames, AnimationOwnsItsFrameList) {
    Ref<CCTexture2D> t = texture("t", 64, 64);
    auto list = NSMutableArray<Ref<CCSpriteFrame>>::alloc();
    for (int i = 0; i < 5; ++i)
        list->addObject(CCSpriteFrame::frameWithTexture(t, CGRect(float(i), 0, 1, 1)));
    Ref<CCAnimation> a = CCAnimation::animationWithName("fire", 0.05f, *list->toNSArray());
    // Emptying the source list must not shrink the animation, which keeps its own five frames.
    list->removeAllObjects();
    EXPECT_EQ(a->frames()->count(), 5);

    CCSpriteFrameList three({CCSpriteFrame::frameWithTexture(t, CGRect(7, 0, 1, 1)),
                             CCSpriteFrame::frameWithTexture(t, CGRect(8, 0, 1, 1)),
                             CCSpriteFrame::frameWithTexture(t, CGRect(9, 0, 1, 1))});
    // Replaces the earlier frames instead of appending, so the count drops from 5 to 3.
    a->setFrames(three);
    ASSERT_EQ(a->frames()->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a->frames()->objectAtIndex(i), three.objectAtIndex(i));

    a->addFrameWithTexture(t, CGRect(1, 2, 3, 4));
    // The fixture wrote texture "t" as t.png. A frame made from a file covers the whole image,
    // hence the 64 by 64 rectangle below.
    a->addFrameWithFilename("t.png");
    // Three from setFrames plus the two just added, at indices 3 and 4.
    EXPECT_EQ(a->frameCount(), 5);
    EXPECT_EQ(a->frameAtIndex(3)->offset(), CGPoint(0, 0));
    EXPECT_EQ(a->frameAtIndex(4)->rect(), CGRect(0, 0, 64, 64));
    EXPECT_EQ(a->name(), "fire");
    EXPECT_FLOAT_EQ(a->delay(), 0.05f);
}

TEST_F(Frames, CacheReplacesByNameAndEmptiesOnPurge) {
    Ref<CCTexture2D> t = texture("t", 8, 8);
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    Ref<CCSpriteFrame> first = CCSpriteFrame::frameWithTexture(t, CGRect(0, 0, 1, 1));
    Ref<CCSpriteFrame> second = CCSpriteFrame::frameWithTexture(t, CGRect(0, 0, 2, 2));
    cache->addSpriteFrame(first, "f");
    // A second frame under a used name takes the place of the first.
    cache->addSpriteFrame(second, "f");
    EXPECT_EQ(cache->spriteFrameByName("f"), second);
    EXPECT_EQ(cache->spriteFrameByName("g"), nullptr);
    cache->removeSpriteFrameByName("f");
    EXPECT_EQ(cache->spriteFrameByName("f"), nullptr);
    // Put back so that the purge has something to remove; otherwise the final lookup would find
    // nothing anyway.
    cache->addSpriteFrame(first, "f");
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    // Goes through the accessor again, since the pointer in cache dates from before the purge.
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("f"), nullptr);
}

}  // namespace
