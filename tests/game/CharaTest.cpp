/*
 * Drives one plain character at a time through construction, steering, facing, edge contact,
 * knock-back, removal and hit tests. A target given to setCharaTargetPosition first becomes a
 * velocity in accel, and the following moveChara calls turn that into position, so the cases set a
 * state, step it and compare. A knock-back lives beside the walk in isDamage and damage_accel, and
 * moveChara returns true when it is what pushed the character past an edge. Expected distances
 * carry the factor 2 of kDelta, and the edges lie at 320 and 480.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CharaFixture.h"
#include "game/jvLightning.h"

namespace game_test {
namespace {

using Chara = CharaTest;

TEST_F(Chara, WalkSetIsFourDirectionsOfTwoFrames) {
    // The sheet offset of 128 must reach every rectangle: column i starts at 128 + 32 * i, so
    // "right" begins at x 224 and its second frame sits one row lower.
    auto set = walkSet(CGPoint(128, 0));
    ASSERT_EQ(set->count(), 4);
    const char* names[] = {"front", "back", "left", "right"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const auto& anim = set->objectAtIndex(i)->animation();
        EXPECT_EQ(anim->name(), names[i]);
        EXPECT_FLOAT_EQ(anim->delay(), 0.2f);
        // Restoring would bring back the picture shown before the animation started, which may
        // belong to another direction.
        EXPECT_FALSE(set->objectAtIndex(i)->restoreOriginalFrame());
        ASSERT_EQ(anim->frameCount(), 2);
        EXPECT_EQ(anim->frameAtIndex(0)->rect(), CGRect(128 + 32 * i, 0, 32, 32));
        EXPECT_EQ(anim->frameAtIndex(1)->rect(), CGRect(128 + 32 * i, 32, 32, 32));
        EXPECT_NE(anim->frameAtIndex(0)->texture(), nullptr);
    }
}

TEST_F(Chara, NewCharaStandsFacingDownAtItsPlace) {
    // The scale reaches the art, the speed and the body, giving 1.5 × 2 = 3, 2 × 1.5 = 3 and 16 ×
    // 1.5 = 24. Knock-back power and decay stay at 50 and 0.5.
    JV::screenScale = 1.5f;
    auto c = make(CGPoint(100, 200));
    EXPECT_EQ(c->position(), CGPoint(100, 200));
    EXPECT_FLOAT_EQ(c->scaleX(), 3.0f);  // art at half size
    EXPECT_EQ(c->accel, CGPointZero);
    // This initial target lies below the character, yet it starts no walk, because the velocity is
    // still zero.
    EXPECT_EQ(c->targetPosition, CGPoint(100, 100));
    EXPECT_EQ(c->action_kind, JV::kActionGoFront);
    EXPECT_EQ(c->size, CGSize(24, 24));
    EXPECT_FLOAT_EQ(c->charaNormalSpeed, 3.0f);
    EXPECT_FLOAT_EQ(c->charaDamagePower, 50);
    EXPECT_FLOAT_EQ(c->charaDamageGensui, 0.5f);
    EXPECT_FALSE(c->isDead || c->isDamage);
    EXPECT_EQ(shownRect(c.get()), walkFrame(JV::kActionGoFront));
    // It stays put until it gets a target.
    c->moveChara(1);
    EXPECT_EQ(c->position(), CGPoint(100, 200));
}

TEST_F(Chara, AnimationFollowsTheVelocity) {
    struct Case {
        CGPoint accel;
        int dir;
    };
    const Case cases[] = {
        {{0, 0}, JV::kActionGoRight},   // standing still
        {{1, 1}, JV::kActionGoRight},   // exact diagonal: sideways wins
        {{-1, -1}, JV::kActionGoLeft},
        {{0.5f, 1}, JV::kActionGoBack},
        {{-0.5f, -1}, JV::kActionGoFront},
        {{-2, 0.1f}, JV::kActionGoLeft},
    };
    // One character serves all rows, so the update is forced: the first two rows both face right,
    // and an unforced call would leave the animation alone.
    auto c = make(CGPoint(100, 200));
    for (const Case& k : cases) {
        c->accel = k.accel;
        c->setAnimation(true);
        EXPECT_EQ(c->action_kind, k.dir);
        EXPECT_EQ(shownRect(c.get()), walkFrame(k.dir));
    }
    // Unforced, the same direction leaves the running animation alone.
    c->accel = CGPoint(0, 1);
    c->setAnimation(false);
    // Picture and action_kind now disagree on purpose. The next unforced call compares the new
    // direction with action_kind, finds "back" both times and leaves the left picture up.
    c->setAnimationID(JV::kActionGoLeft);  // shows left without changing action_kind
    EXPECT_EQ(c->action_kind, JV::kActionGoBack);
    EXPECT_EQ(shownRect(c.get()), walkFrame(JV::kActionGoLeft));
    c->setAnimation(false);
    EXPECT_EQ(shownRect(c.get()), walkFrame(JV::kActionGoLeft));
    c->setAnimationID(4);  // the base has no fifth animation
    EXPECT_EQ(shownRect(c.get()), walkFrame(JV::kActionGoLeft));
}

TEST_F(Chara, WalksTowardsTargetAndKeepsGoing) {
    auto c = make(CGPoint(100, 200));
    // The target is 100 points away, more than the normal speed of 2, so the velocity is the
    // direction cut to length 2.
    c->setCharaTargetPosition(CGPoint(100, 300));  // far: capped at the speed
    EXPECT_EQ(c->accel, CGPoint(0, 2));
    EXPECT_EQ(c->action_kind, JV::kActionGoBack);
    // With 1 point left and a speed of 5, the velocity is the offset itself, not a vector of
    // length 5.
    c->setCharaTargetPosition(CGPoint(101, 200), 5);  // near: the whole way
    EXPECT_EQ(c->accel, CGPoint(1, 0));

    c->setCharaTargetPosition(CGPoint(100, 300));
    // At 30 frames per second kDelta is 2: 2 points × speed 1.5 × 2 per call.
    c->moveChara(1.5f);
    EXPECT_FLOAT_EQ(c->position().y, 206);
    // Each call adds 2 × 1 × 2 = 4 points: 206 + 80 = 286, and ten more calls reach 326, since
    // arriving at the target does not clear accel.
    for (int i = 0; i < 20; ++i) c->moveChara(1);
    EXPECT_FLOAT_EQ(c->position().y, 286);
    for (int i = 0; i < 10; ++i) c->moveChara(1);
    EXPECT_GT(c->position().y, 300);  // the velocity outlives the target
}

TEST_F(Chara, BouncesOffEdgesAndIsOrderedByHeight) {
    Ref<CCNode> sheet = CCNode::node();
    auto c = make(CGPoint(318, 100));
    sheet->addChild(c);
    c->accel = CGPoint(2, 0);
    c->setAnimation(true);
    EXPECT_FALSE(c->moveChara(1));  // 318 + 4 passes the right edge
    // The overshoot is cut off, not reflected: 322 becomes 320, while the velocity turns round for
    // the next call.
    EXPECT_EQ(c->position(), CGPoint(320, 100));
    EXPECT_EQ(c->accel, CGPoint(-2, 0));
    EXPECT_EQ(c->action_kind, JV::kActionGoLeft);
    // A lower y gives a higher z-order, so characters further down the screen are drawn over those
    // behind them.
    EXPECT_EQ(c->zOrder(), 480 - 100);

    c->setCharaPosition(CGPoint(100, 1));
    c->accel = CGPoint(0, -2);
    c->moveChara(1);
    EXPECT_EQ(c->position(), CGPoint(100, 0));
    EXPECT_EQ(c->accel, CGPoint(0, 2));
    EXPECT_EQ(c->action_kind, JV::kActionGoBack);
    EXPECT_EQ(c->zOrder(), 480);
}

TEST_F(Chara, KnockBackWeakensWithDistanceAndDecays) {
    struct Case {
        float distance, strength;
    };
    // Full strength up to 64 points, proportionally weaker beyond.
    const Case cases[] = {{32, 50}, {64, 50}, {128, 25}, {256, 12.5f}};
    // A fresh character per row is needed because a running knock-back ignores the next one.
    // Beyond 64 points the strength is 50 × 64 / distance, so 128 gives 25.
    for (const Case& k : cases) {
        auto c = make(CGPoint(160, 240));
        c->setDamageFromPosition(CGPoint(160 - k.distance, 240));
        EXPECT_TRUE(c->isDamage);
        EXPECT_NEAR(c->damage_accel.x, k.strength, 1e-4) << k.distance;
        EXPECT_FLOAT_EQ(c->damage_accel.y, 0);
    }

    auto c = make(CGPoint(160, 240));
    c->setDamageFromPositionWithDamageScale(CGPoint(160, 200), 0.1f);  // 50 × 0.1 upwards
    EXPECT_NEAR(c->damage_accel.y, 5, 1e-5);
    c->setDamageFromPosition(CGPoint(100, 240), 80);  // ignored while one runs
    EXPECT_NEAR(c->damage_accel.y, 5, 1e-5);
    EXPECT_FLOAT_EQ(c->damage_accel.x, 0);

    // Each call moves by the knock-back × kDelta, then it decays by the factor.
    EXPECT_FALSE(c->moveChara(1));
    // The move uses the strength from before the decay: 5 × 2 = 10 points, then 5 becomes 2.5.
    EXPECT_NEAR(c->position().y, 250, 1e-4);
    EXPECT_NEAR(c->damage_accel.y, 2.5f, 1e-5);
    c->moveChara(1);  // 1.25 left: still running
    EXPECT_TRUE(c->isDamage);
    c->moveChara(1);  // 0.625: below 1, over
    EXPECT_FALSE(c->isDamage);
    // The two later calls move by 2.5 × 2 and 1.25 × 2. The last step is still taken in full
    // before the value falls below 1 and the knock-back ends.
    EXPECT_NEAR(c->position().y, 250 + 5 + 2.5f, 1e-4);

    // A new knock-back is accepted here only because the previous one has run out. Cancelling must
    // clear both the flag and the vector.
    c->setDamageFromPosition(CGPoint(0, 0));
    c->cancelDamage();
    EXPECT_FALSE(c->isDamage);
    EXPECT_EQ(c->damage_accel, CGPointZero);
}

TEST_F(Chara, KnockBackIntoAnEdgeReportsTheSlam) {
    auto c = make(CGPoint(300, 240));
    c->setCharaTargetPosition(CGPoint(400, 240));  // walking right, into the edge
    c->setDamageFromPosition(CGPoint(260, 240));   // pushed right, 50 a frame
    // The push alone would carry it to 300 + 50 × 2 = 400, so the clamp at 320 belongs to the
    // knock-back and the call reports it.
    EXPECT_TRUE(c->moveChara(1));
    EXPECT_EQ(c->position(), CGPoint(320, 240));
    EXPECT_EQ(c->accel, CGPoint(2, 0));  // clamped by the knock-back, so no bounce this frame
    // Without a knock-back the same edge is a bounce.
    c->cancelDamage();
    // The character still stands on the edge and walks outwards, so this step overshoots by 4 and
    // turns the velocity.
    EXPECT_FALSE(c->moveChara(1));
    EXPECT_EQ(c->accel, CGPoint(-2, 0));
}

TEST_F(Chara, KnockBackFromItsOwnPositionIsSkipped) {
    auto c = make(CGPoint(100, 100));
    // With no distance between source and character, normalising the direction would divide zero
    // by zero, so no knock-back may start.
    c->setDamageFromPosition(CGPoint(100, 100));
    EXPECT_FALSE(c->isDamage);
    c->moveChara(1);
    EXPECT_TRUE(std::isfinite(c->position().x) && std::isfinite(c->position().y));
}

TEST_F(Chara, KilledCharaLeavesItsSheetAndStops) {
    Ref<CCNode> sheet = CCNode::node();
    auto c = make(CGPoint(100, 100));
    sheet->addChild(c);
    // Gives killChara a running knock-back to end along with the life.
    c->setDamageFromPosition(CGPoint(90, 100));
    c->killChara();
    EXPECT_TRUE(c->isDead);
    EXPECT_FALSE(c->isDamage);
    // The local reference keeps the object alive after the sheet lets go of it, so its fields can
    // still be read.
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(sheet->children()->count(), 0);
    EXPECT_EQ(c->position(), CGPoint(320 + 64, 480 + 64));
    // A dead character is not clamped either: an ordinary step would pull it back from (384, 544)
    // to the screen corner.
    EXPECT_FALSE(c->moveChara(1));
    EXPECT_EQ(c->position(), CGPoint(320 + 64, 480 + 64));
}

TEST_F(Chara, OverlapBoxIsHalfTheSummedSizesRoundedDown) {
    auto a = make(CGPoint(100, 100)), b = make(CGPoint(100, 100));
    a->size = CGSize(16, 16);
    b->size = CGSize(12, 13);  // half-sums 14 and 14.5 → 14
    struct Case {
        CGPoint at;
        bool hit;
    };
    // The limits are strict, so 13.9 hits and 14 does not. An offset of 14.2 would hit if 14.5
    // were kept unrounded, and (113, 113) hits because the area is a box, not a circle.
    const Case cases[] = {{{113.9f, 100}, true}, {{114, 100}, false}, {{86.1f, 100}, true}, {{86, 100}, false},
                          {{100, 113.9f}, true}, {{100, 114.2f}, false}, {{113, 113}, true}};
    for (const Case& k : cases) {
        b->setCharaPosition(k.at);
        EXPECT_EQ(a->isHitByOtherChara(b.get()), k.hit) << k.at.x << "," << k.at.y;
    }
}

// A bolt with a preset answer that records what it was asked, so the character's handling of each
// answer can be checked without firing a real one.
class FixedBolt : public jvLightning {
public:
    int answer = JV::kHitTrue;
    CGPoint askedAt;
    CGSize askedSize;
    int isHitAtPosition(CGPoint dstpos, CGSize size) override {
        askedAt = dstpos;
        askedSize = size;
        return answer;
    }
};

TEST_F(Chara, OnlyATrueHitCounts) {
    auto c = make(CGPoint(50, 60));
    auto bolt = makeRef<FixedBolt>();
    EXPECT_TRUE(c->isHitByLightning(bolt.get()));
    EXPECT_EQ(bolt->askedAt, CGPoint(50, 60));
    EXPECT_EQ(bolt->askedSize, c->size);
    // There are two kinds of miss, so the answer has to be compared with kHitTrue instead of being
    // taken as a plain yes or no.
    for (int miss : {JV::kHitFalseButSameDirection, JV::kHitFalseAndAgainstDirection}) {
        bolt->answer = miss;
        EXPECT_FALSE(c->isHitByLightning(bolt.get()));
    }
    EXPECT_EQ(c->position(), CGPoint(50, 60));  // the base has no evasive reaction
    EXPECT_EQ(c->accel, CGPointZero);
}

}  // namespace
}  // namespace game_test
