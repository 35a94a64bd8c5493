/*
 * Checks which frame a sprite shows while an animation action runs on it. The fixture builds four
 * frames and a sprite that starts on a fifth picture, and the tests compare texture rectangles to
 * tell which one is showing. Some tests call the action directly, others tick the shared action
 * manager, because restoring the first picture depends on whether the action is stopped or merely
 * removed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ActionsFixture.h"
#include "actions/CCAnimate.h"
#include "actions/CCIntervalAction.h"
#include "render/CCSprite.h"

using namespace Scene2D;

namespace {

class Animate : public actions_test::ActionsTest {
protected:
    Animate() {
        // The frames lie side by side at x = 0, 16, 32 and 48, all at y = 0.
        for (int i = 0; i < 4; ++i)
            frames.push_back(CCSpriteFrame::frameWithTexture(tex, CGRect(16.0f * i, 0, 16, 16)));
        // 1/16 s per frame: the summed frame times are exact.
        anim = CCAnimation::animationWithName("walk", 0.0625f, *makeRef<CCSpriteFrameList>(frames));
        sprite = CCSprite::spriteWithSpriteFrame(CCSpriteFrame::frameWithTexture(tex, kOriginal));
    }

    // Index of the frame the sprite shows; -1 for the original frame.
    int shown() const {
        CGRect r = sprite->textureRect();
        if (r == kOriginal) return -1;
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i]->rect() == r) return int(i);
        // Neither the original nor a known frame, so a wrong rectangle cannot pass for either.
        return -2;
    }

    // Ticks the manager until the sprite has no action left; returns the frames shown.
    std::vector<int> runOut(float dt, int maxTicks = 20) {
        std::vector<int> seen;
        // maxTicks bounds the loop, so an action that never ends gives a wrong list instead of a
        // hang.
        for (int i = 0; i < maxTicks && manager()->numberOfRunningActionsInTarget(sprite.get()) > 0; ++i) {
            manager()->tick(dt);
            seen.push_back(shown());
        }
        return seen;
    }

    // At y = 32 this rectangle equals none of the frames, which is what lets shown() tell it
    // apart.
    static constexpr CGRect kOriginal{0, 32, 16, 16};
    Ref<CCTexture2D> tex = actions_test::blankTexture();
    std::vector<Ref<CCSpriteFrame>> frames;
    Ref<CCAnimation> anim;
    Ref<CCSprite> sprite;
};

TEST_F(Animate, ChoosesTheFrameByProgress) {
    auto a = CCAnimate::actionWithAnimation(
        CCAnimation::animationWithName("x", 0.05f, *makeRef<CCSpriteFrameList>(frames)));
    EXPECT_FLOAT_EQ(a->duration(), 0.2f);
    a->startWithTarget(sprite.get());
    struct {
        float t;
        int frame;
    } table[] = {{0, 0}, {0.24f, 0}, {0.25f, 1}, {0.49f, 1}, {0.5f, 2}, {0.99f, 3}, {1, 3}};
    // The index is progress times 4, rounded down: 0.49 gives 1.96, so frame 1. Progress 1 would
    // give 4, one past the end, and must stay on frame 3.
    for (const auto& row : table) {
        a->update(row.t);
        EXPECT_EQ(shown(), row.frame) << "t = " << row.t;
    }
}

TEST_F(Animate, RestoresTheOriginalFrameOnlyWhenAskedAndWhenStopped) {
    for (bool restore : {true, false}) {
        // Both rounds must start from the original picture, since that is what the action has to
        // put back.
        sprite->setDisplayFrame(CCSpriteFrame::frameWithTexture(tex, kOriginal));
        manager()->addAction(CCAnimate::actionWithAnimation(anim, restore).get(), sprite.get(), false);
        std::vector<int> seen = runOut(0.0625f);
        // The first tick shows frame 0; the tick that ends the animation stops it.
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, restore ? -1 : 3})) << "restore " << restore;
    }
}

TEST_F(Animate, RemovedEarlyItKeepsTheFrameItReached) {
    Ref<CCAnimate> a = CCAnimate::actionWithAnimation(anim, true);
    manager()->addAction(a.get(), sprite.get(), false);
    // Three ticks give progress 0, 0.25 and 0.5, hence frame 2. Removal does not stop the action,
    // so nothing is restored although restoring was asked for.
    for (int i = 0; i < 3; ++i) manager()->tick(0.0625f);
    ASSERT_EQ(shown(), 2);
    sprite->stopAction(a.get());
    EXPECT_EQ(shown(), 2);
}

TEST_F(Animate, ASequenceMovingPastItRestoresAtThatMoment) {
    manager()->addAction(
        CCSequence::actionOne(CCAnimate::actionWithAnimation(anim, true), CCDelayTime::actionWithDuration(1))
            .get(),
        sprite.get(), false);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        manager()->tick(0.0625f);
        seen.push_back(shown());
    }
    // The animation takes 0.25 s of the 1.25 s sequence. The fifth tick reaches that point, and
    // the sequence stops its first part there, so the original returns while the delay is still
    // running.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, -1, -1}));
}

TEST_F(Animate, RepeatForeverRestartsWithoutRestoring) {
    manager()->addAction(CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(anim, true)).get(),
                         sprite.get(), false);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        manager()->tick(0.0625f);
        seen.push_back(shown());
    }
    // The fifth tick ends the round and shows frame 0 of the next one at once. A -1 in the list
    // would mean the inner action had been stopped between rounds.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
}

TEST_F(Animate, ReverseCopiesTheFramesBackwardsAndCopySharesTheAnimation) {
    Ref<CCAnimate> a = CCAnimate::actionWithAnimation(anim, false);
    auto r = dynamic_ref_cast<CCAnimate>(a->reverse());
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->duration(), a->duration());
    EXPECT_FALSE(r->restoreOriginalFrame());
    EXPECT_EQ(r->animation()->name(), "walk");
    EXPECT_FLOAT_EQ(r->animation()->delay(), 0.0625f);
    ASSERT_EQ(r->animation()->frameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        Ref<CCSpriteFrame> f = r->animation()->frameAtIndex(i);
        // The reversed animation holds frame objects of its own with equal rectangles, while the
        // copy below keeps the very same animation object.
        EXPECT_NE(f, frames[size_t(3 - i)]);
        EXPECT_EQ(f->rect(), frames[size_t(3 - i)]->rect());
    }
    auto c = a->copyAs<CCAnimate>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->animation(), anim);
    EXPECT_FALSE(c->restoreOriginalFrame());
}

}  // namespace
