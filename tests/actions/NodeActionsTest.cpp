/*
 * Drives actions by hand: an action is started on a node, update is called with a chosen progress
 * instead of running a clock, and the node's properties are compared with expected numbers. Most
 * checks sit in one table of PropertyCase rows, which feeds a single parameterised test. The tests
 * after the table cover what a row cannot express: targets without colour, repeated starts and
 * copies, and reverses that raise.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "actions/CCNodeActions.h"
#include "foundation/NSException.h"
#include "render/CCSprite.h"

using namespace Scene2D;

namespace {

using Values = std::vector<float>;

// t is progress from 0 to 1, not seconds: the moveTo row has a duration of 2 and still expects its
// end at t = 1. expect needs as many values as the row's reader returns.
struct Sample {
    float t;
    Values expect;
};

// Actions are built by a function, so each test makes its own instead of sharing one made with the
// table. All samples of a row are applied in order to one started action, so a later sample also
// shows that earlier updates left nothing behind.
struct PropertyCase {
    // Used as the test name's suffix, so it must be unique in the table and hold only characters
    // gtest accepts there.
    const char* name;
    std::function<Ref<CCFiniteTimeAction>()> make;
    std::function<void(CCSprite*)> setup;
    std::function<Values(CCSprite*)> read;
    std::vector<Sample> samples;
};

// Jumps are checked through this too. With two hops of height 20 over 100, t = 0.25 is the top of
// the first hop, (25, 20), and t = 0.5 is the landing between them, (50, 0).
Values position(CCSprite* s) { return {s->position().x, s->position().y}; }
// The angle is compared as it stands, not wrapped to 0..360, so the rows pin the turning direction
// as well. From 920 to 0, the remainder is 200 and the short way is +160, hence the expected 360
// and not 0.
Values rotation(CCSprite* s) { return {s->rotation()}; }
// Both axes are read because one target value may mean different steps: scaling (1, 3) to 2 passes
// (1.5, 2.5) halfway.
Values scales(CCSprite* s) { return {s->scaleX(), s->scaleY()}; }
// As 1 or 0, visibility fits the same float comparison. Four blinks give slices of 0.25, hidden in
// the first half and shown in the second: 0.1 is hidden, 0.2 shown, and 0.3 hidden again in the
// next slice.
Values visibility(CCSprite* s) { return {s->visible() ? 1.0f : 0.0f}; }
Values opacity(CCSprite* s) { return {float(s->opacity())}; }
// Channels are whole numbers, so a tint from 255 to 0 reads 127 halfway, not 127.5.
Values colour(CCSprite* s) { return {float(s->color().r), float(s->color().g), float(s->color().b)}; }

// The setup helpers return lambdas that capture by value. They run long after the helper has
// returned, when a reference to its parameters would dangle.
std::function<void(CCSprite*)> at(float x, float y) {
    return [=](CCSprite* s) { s->setPosition(ccp(x, y)); };
}
std::function<void(CCSprite*)> rotated(float r) {
    return [=](CCSprite* s) { s->setRotation(r); };
}
std::function<void(CCSprite*)> scaled(float x, float y) {
    return [=](CCSprite* s) {
        s->setScaleX(x);
        s->setScaleY(y);
    };
}
// Opacity defaults to opaque; the fade rows that start elsewhere pass it, such as 0 for fadeIn or
// 200 for fadeTo.
std::function<void(CCSprite*)> tinted(uint8_t r, uint8_t g, uint8_t b, uint8_t o = 255) {
    return [=](CCSprite* s) {
        s->setColor(ccc3(r, g, b));
        s->setOpacity(o);
    };
}

// Whether the points are offsets or absolute positions depends on the action that receives them:
// CCBezierBy takes offsets from the start, CCBezierTo absolute points.
ccBezierConfig curve(CGPoint c1, CGPoint c2, CGPoint end) {
    ccBezierConfig c;
    c.controlPoint_1 = c1;
    c.controlPoint_2 = c2;
    c.endPosition = end;
    return c;
}

class PropertyActions : public actions_test::ActionsTest,
                        public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(PropertyActions, WritesTheInterpolatedValue) {
    const PropertyCase& c = GetParam();
    Ref<CCSprite> sprite = CCSprite::spriteWithTexture(actions_test::blankTexture());
    c.setup(sprite.get());
    Ref<CCFiniteTimeAction> a = c.make();
    // Must follow the setup: the action takes its starting value from the sprite here, and the
    // relative and shortest-way results depend on it.
    a->startWithTarget(sprite.get());
    for (const Sample& s : c.samples) {
        a->update(s.t);
        Values got = c.read(sprite.get());
        // Stops the test before the loop below could index past the end of expect.
        ASSERT_EQ(got.size(), s.expect.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], s.expect[i], 1e-3) << "t = " << s.t << ", value " << i;
    }
}

// Cubic curve starting at the origin. At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, so x = 37.5 +
// 12.5 = 50 and y = 37.5 + 37.5 = 75, as the bezierBy row expects.
const ccBezierConfig kArch = curve(ccp(0, 100), ccp(100, 100), ccp(100, 0));

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyActions,
    ::testing::Values(
        PropertyCase{"moveTo", [] { return CCMoveTo::actionWithDuration(2, ccp(100, 50)); }, at(0, 0), position,
                     {{0.5f, {50, 25}}, {1, {100, 50}}}},
        PropertyCase{"moveBy", [] { return CCMoveBy::actionWithDuration(1, ccp(10, 0)); }, at(5, 5), position,
                     {{1, {15, 5}}}},
        PropertyCase{"moveByReverse", [] { return CCMoveBy::actionWithDuration(1, ccp(10, 0))->reverse(); },
                     at(15, 5), position, {{1, {5, 5}}}},
        // The short way round, through 360.
        PropertyCase{"rotateToThrough360", [] { return CCRotateTo::actionWithDuration(1, 10); }, rotated(350),
                     rotation, {{0.5f, {360}}, {1, {370}}}},
        // The remainder keeps the sign of the rotation.
        PropertyCase{"rotateToFromNegative", [] { return CCRotateTo::actionWithDuration(1, 10); }, rotated(-30),
                     rotation, {{0.5f, {-10}}, {1, {10}}}},
        PropertyCase{"rotateToSameAngle", [] { return CCRotateTo::actionWithDuration(1, 10); }, rotated(-350),
                     rotation, {{1, {-350}}}},
        PropertyCase{"rotateToFromWound", [] { return CCRotateTo::actionWithDuration(1, 0); }, rotated(920),
                     rotation, {{1, {360}}}},
        PropertyCase{"rotateBy", [] { return CCRotateBy::actionWithDuration(1, 90); }, rotated(10), rotation,
                     {{0.5f, {55}}}},
        PropertyCase{"rotateByReverse", [] { return CCRotateBy::actionWithDuration(1, 90)->reverse(); },
                     rotated(100), rotation, {{1, {10}}}},
        // The closing pop-up: flat, full width.
        PropertyCase{"scaleToXY", [] { return CCScaleTo::actionWithDuration(0.1f, 1, 0); }, scaled(1, 1), scales,
                     {{0.5f, {1, 0.5f}}, {1, {1, 0}}}},
        PropertyCase{"scaleTo", [] { return CCScaleTo::actionWithDuration(1, 2); }, scaled(1, 3), scales,
                     {{0.5f, {1.5f, 2.5f}}}},
        PropertyCase{"scaleBy", [] { return CCScaleBy::actionWithDuration(1, 2); }, scaled(1.5f, 1.5f), scales,
                     {{1, {3, 3}}}},
        PropertyCase{"scaleByReverse", [] { return CCScaleBy::actionWithDuration(1, 2, 4)->reverse(); },
                     scaled(2, 4), scales, {{1, {1, 1}}}},
        PropertyCase{"jumpBy", [] { return CCJumpBy::actionWithDuration(1, ccp(100, 0), 20, 2); }, at(0, 0),
                     position, {{0.25f, {25, 20}}, {0.5f, {50, 0}}, {1, {100, 0}}}},
        PropertyCase{"jumpByReverse",
                     [] { return CCJumpBy::actionWithDuration(1, ccp(100, 0), 20, 2)->reverse(); }, at(100, 0),
                     position, {{0.25f, {75, 20}}}},
        PropertyCase{"jumpTo", [] { return CCJumpTo::actionWithDuration(1, ccp(100, 0), 20, 1); }, at(10, 0),
                     position, {{0.5f, {55, 20}}, {1, {100, 0}}}},
        PropertyCase{"bezierBy", [] { return CCBezierBy::actionWithDuration(1, kArch); }, at(0, 0), position,
                     {{0.5f, {50, 75}}, {0.75f, {84.375f, 56.25f}}, {1, {100, 0}}}},
        // The reverse walks the same curve back.
        PropertyCase{"bezierByReverse", [] { return CCBezierBy::actionWithDuration(1, kArch)->reverse(); },
                     at(100, 0), position, {{0.25f, {84.375f, 56.25f}}, {1, {0, 0}}}},
        PropertyCase{"bezierTo",
                     [] {
                         // Absolute points: less the start (10, 10) they are the offsets of kArch,
                         // so the midpoint is (50, 75) + (10, 10) = (60, 85).
                         return CCBezierTo::actionWithDuration(1, curve(ccp(10, 110), ccp(110, 110), ccp(110, 10)));
                     },
                     at(10, 10), position, {{0.5f, {60, 85}}, {1, {110, 10}}}},
        PropertyCase{"blink4", [] { return CCBlink::actionWithDuration(1, 4); }, at(0, 0), visibility,
                     {{0, {0}}, {0.1f, {0}}, {0.2f, {1}}, {0.3f, {0}}, {0.45f, {1}}, {1, {0}}}},
        // Truncated, not rounded.
        PropertyCase{"fadeIn", [] { return CCFadeIn::actionWithDuration(1); }, tinted(255, 255, 255, 0), opacity,
                     {{0, {0}}, {0.25f, {63}}, {0.5f, {127}}, {0.75f, {191}}, {1, {255}}}},
        PropertyCase{"fadeOut", [] { return CCFadeOut::actionWithDuration(1); }, tinted(255, 255, 255), opacity,
                     {{0, {255}}, {0.25f, {191}}, {0.5f, {127}}, {0.75f, {63}}, {1, {0}}}},
        PropertyCase{"fadeInReverse", [] { return CCFadeIn::actionWithDuration(1)->reverse(); },
                     tinted(255, 255, 255), opacity, {{0.25f, {191}}}},
        PropertyCase{"fadeToDown", [] { return CCFadeTo::actionWithDuration(1, 0); }, tinted(255, 255, 255, 200),
                     opacity, {{0.5f, {100}}, {1, {0}}}},
        PropertyCase{"fadeToUp", [] { return CCFadeTo::actionWithDuration(1, 255); }, tinted(255, 255, 255, 200),
                     opacity, {{0.5f, {227}}}},
        PropertyCase{"tintTo", [] { return CCTintTo::actionWithDuration(1, 0, 0, 255); }, tinted(255, 255, 255),
                     colour, {{0.5f, {127, 127, 255}}, {1, {0, 0, 255}}}},
        PropertyCase{"tintBy", [] { return CCTintBy::actionWithDuration(1, -255, 0, 0); }, tinted(255, 255, 255),
                     colour, {{0.5f, {127, 255, 255}}, {1, {0, 255, 255}}}},
        PropertyCase{"tintByReverse", [] { return CCTintBy::actionWithDuration(1, -255, 0, 0)->reverse(); },
                     tinted(0, 255, 255), colour, {{1, {255, 255, 255}}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

using NodeActions = actions_test::ActionsTest;

// A plain CCNode has no colour or opacity to write, so the whole start, update and stop cycle has
// to pass without failing on it.
TEST_F(NodeActions, FadesAndTintsLeaveNodesWithoutColourAlone) {
    Ref<CCNode> node = CCNode::node();
    // Each element is wrapped explicitly because a braced list in a range-for needs one common
    // type.
    for (Ref<CCFiniteTimeAction> a : {Ref<CCFiniteTimeAction>(CCFadeIn::actionWithDuration(1)),
                                      Ref<CCFiniteTimeAction>(CCFadeTo::actionWithDuration(1, 9)),
                                      Ref<CCFiniteTimeAction>(CCTintTo::actionWithDuration(1, 1, 2, 3)),
                                      Ref<CCFiniteTimeAction>(CCTintBy::actionWithDuration(1, 1, 2, 3))}) {
        a->startWithTarget(node.get());
        a->update(0.5f);
        a->stop();
    }
    EXPECT_TRUE(node->visible());
}

// The absolute kinds aim at the same place whenever they are (re)started.
TEST_F(NodeActions, AbsoluteMovesAimAtTheirEndOnEveryStart) {
    Ref<CCNode> node = CCNode::node();
    std::vector<Ref<CCFiniteTimeAction>> moves = {
        CCMoveTo::actionWithDuration(1, ccp(100, 0)), CCJumpTo::actionWithDuration(1, ccp(100, 0), 5, 3),
        CCBezierTo::actionWithDuration(1, curve(ccp(0, 50), ccp(50, 50), ccp(100, 0)))};
    for (const auto& a : moves) {
        // The second start reuses the same action. An offset kept from the first, (100, 0), would
        // carry the node from (30, 40) to (130, 40).
        for (CGPoint from : {ccp(0, 0), ccp(30, 40)}) {
            node->setPosition(from);
            a->startWithTarget(node.get());
            a->update(1);
            EXPECT_NEAR(node->position().x, 100, 1e-3);
            EXPECT_NEAR(node->position().y, 0, 1e-3);
        }
        // Copied after the action has run, so the copy must carry the absolute end. The last
        // offset, (70, -40), would take it from x = -20 to 50 instead of 100.
        auto copy = a->copyAs<CCFiniteTimeAction>();
        node->setPosition(ccp(-20, 7));
        copy->startWithTarget(node.get());
        copy->update(1);
        EXPECT_NEAR(node->position().x, 100, 1e-3);
    }
}

TEST_F(NodeActions, AbsoluteKindsHaveNoReverse) {
    for (Ref<CCFiniteTimeAction> a :
         {Ref<CCFiniteTimeAction>(CCMoveTo::actionWithDuration(1, ccp(1, 1))),
          Ref<CCFiniteTimeAction>(CCRotateTo::actionWithDuration(1, 5)),
          Ref<CCFiniteTimeAction>(CCJumpTo::actionWithDuration(1, ccp(1, 1), 1, 1)),
          Ref<CCFiniteTimeAction>(CCScaleTo::actionWithDuration(1, 2)),
          Ref<CCFiniteTimeAction>(CCTintTo::actionWithDuration(1, 1, 2, 3))}) {
        try {
            a->reverse();
            // Reached only when reverse returns normally. An exception of another type is not
            // caught here and gtest reports it as a failure.
            ADD_FAILURE() << "reverse should raise";
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), "ReverseActionNotImplemented");
        }
    }
}

}  // namespace
