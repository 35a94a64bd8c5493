// The scroll layer: following the finger, the flick, the overscroll and the
// spring back, the edge taps, the step limit.
#include <gtest/gtest.h>

#include <cmath>

#include "ScreensFixture.h"
#include "game/JV.h"
#include "screens/jvScrollLayer.h"

using namespace Scene2D;

namespace screens_test {
namespace {

class ScrollTest : public ScreensTest {
protected:
    void SetUp() override {
        layer = jvScrollLayer::node();
        layer->setScrollAreaWithMinPosition(CGPointZero, CGPoint(0, 1000));
        layer->schedule("moveScroll");
        Ref<CCScene> scene = CCScene::node();
        scene->addChild(layer);
        start(scene);
    }
    float y() const { return layer->position().y; }
    // A drag from `from` by `step` per frame, n moves, then the release.
    void drag(CGPoint from, CGPoint step, int n) {
        CGPoint p = from;
        touch(host::TouchPhase::Began, p);
        for (int i = 0; i < n; ++i) {
            p = ccpAdd(p, step);
            touch(host::TouchPhase::Moved, p);
        }
        touch(host::TouchPhase::Ended, p);
    }
    Ref<jvScrollLayer> layer;
};

TEST_F(ScrollTest, ContentFollowsTheFingerAndRestsWithoutAFlickAfterASlowDrag) {
    CGPoint p(180, 300);
    touch(host::TouchPhase::Began, p);
    for (int i = 0; i < 10; ++i) {
        p.y += 3;
        touch(host::TouchPhase::Moved, p);
    }
    EXPECT_NEAR(y(), 30, 1);
    touch(host::TouchPhase::Ended, p);
    frames(30);
    EXPECT_NEAR(y(), 30, 1);
    EXPECT_EQ(layer->accel, CGPointZero);
}

TEST_F(ScrollTest, AFlickCarriesTheContentOn) {
    drag(CGPoint(180, 200), CGPoint(0, 20), 5);  // 100 points, fast
    EXPECT_GT(y(), 100);                         // already carried on in the release frame
    frames(60);
    // The 100 points dragged, plus the history's span (the whole drag) doubled.
    EXPECT_NEAR(y(), 300, 1);
}

TEST_F(ScrollTest, OverscrollShowsBeyondTheBoundAndSpringsBack) {
    CGPoint p(180, 400);
    touch(host::TouchPhase::Began, p);
    for (int i = 0; i < 6; ++i) {
        p.y -= 6;
        touch(host::TouchPhase::Moved, p);
    }
    EXPECT_LT(y(), -3);  // beyond the lower bound 0 while held
    EXPECT_EQ(layer->targetPosition.y, 0);
    touch(host::TouchPhase::Ended, p);
    float last = y();
    int frame = 0;
    for (; frame < 30 && y() != 0; ++frame) {
        frames(1);
        EXPECT_GE(y(), last);  // eases back monotonically
        last = y();
    }
    EXPECT_EQ(y(), 0);
    EXPECT_LT(frame, 15);
}

TEST_F(ScrollTest, EdgeTapsJumpToTheStartOrTheEnd) {
    tap(CGPoint(180, 8));  // bottom 16 points: to the end
    frames(60);
    EXPECT_EQ(y(), 1000);
    tap(CGPoint(180, 630));  // top 16 points: back to the start
    frames(5);
    EXPECT_GT(y(), 0);
    EXPECT_LT(y(), 1000);
    frames(60);
    EXPECT_EQ(y(), 0);
}

TEST_F(ScrollTest, StepsAreLimitedAndFollowOnlyTheEnabledAxes) {
    layer->addScrollTargetPosition(CGPoint(0, 100), false);
    EXPECT_FLOAT_EQ(layer->targetPosition.y, 64);
    EXPECT_EQ(layer->position().y, 0);  // not dragging: only the target moved

    layer->setScrollPosition(CGPointZero);
    layer->targetPosition = CGPointZero;
    layer->addScrollTargetPosition(CGPoint(30, 40), true);
    EXPECT_EQ(layer->position(), CGPoint(0, 40));  // horizontal scrolling is off

    layer->setScrollPosition(CGPoint(1.9f, -2.7f));
    EXPECT_EQ(layer->position(), CGPoint(1, -2));
    EXPECT_EQ(layer->realPosition, CGPoint(1.9f, -2.7f));
}

TEST_F(ScrollTest, TouchHistoryKeepsTheLastTenPositions) {
    layer->initTouchPositions(CGPoint(0, 0));
    for (int i = 1; i <= 12; ++i) layer->addTouchPosition(CGPoint(0, float(i)));
    EXPECT_EQ(layer->touchPositions[0], CGPoint(0, 3));
    EXPECT_EQ(layer->touchPositions[9], CGPoint(0, 12));
    EXPECT_EQ(layer->getNewestSubOfTouchPositionsDuring(2), CGPoint(0, 2));
    EXPECT_EQ(layer->getNewestAccelOfTouchPositions(), CGPoint(0, 9));
}

}  // namespace
}  // namespace screens_test
