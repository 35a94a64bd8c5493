/*
 * Checks how labels and colour layers drive the draw objects that the host keeps for them. Each
 * test builds a node, changes it through its setters, and reads the resulting text, material and
 * placement back from the host's draw object. Tests of order and of leaving the scene hang the
 * node under a shared root and visit it. The two kinds part ways after removal: a label gets a new
 * draw object with its next string, while a layer's fill does not come back.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "foundation/NSException.h"
#include "render/CCColorLayer.h"
#include "render/CCLabel.h"
#include "runtime/CCNode.h"

using namespace Scene2D;
using render_test::RenderTest;

namespace {

class Labels : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        root_ = CCNode::node();
        // Entered by hand, so that adding a child puts it on the scene and removing it makes it
        // leave.
        root_->onEnter();
    }
    void TearDown() override {
        root_->onExit();
        root_->cleanup();
        root_->removeAllChildrenWithCleanup(true);
    }
    Ref<CCNode> root_;
};

TEST_F(Labels, DrawLabelAppearsWithTheFirstNonEmptyString) {
    Ref<CCLabel> l = CCLabel::labelWithString("", "Helvetica", 32);
    EXPECT_EQ(l->drawLabel(), nullptr);
    EXPECT_EQ(host_.draw().size(), 0u);
    l->setAlignment(6);  // ignored: nothing to align yet
    l->setString("abc");
    ASSERT_NE(l->drawLabel(), nullptr);
    const host::DrawObject* o = l->drawLabel()->drawObject();
    // A new text starts at 7; the 6 set before it existed left no trace.
    EXPECT_EQ(o->text.alignment, 7);
    EXPECT_EQ(o->text.fontSize, 18);  // whatever size was asked for
    EXPECT_EQ(o->text.text, "abc");
    l->setString("");
    // An empty string neither clears nor frees a text that already exists; the old words stay in
    // the draw object.
    EXPECT_EQ(o->text.text, "abc");
    l->setAlignment(8);
    EXPECT_EQ(o->text.alignment, 8);
    EXPECT_EQ(l->fontName(), "Helvetica");
}

TEST_F(Labels, DrawPlacesAndOrdersTheText) {
    Ref<CCLabel> l = CCLabel::labelWithString("hint", "Helvetica", 16);
    l->setPosition(CGPoint(30, 40));
    root_->addChild(l, 5);
    root_->visit();
    const host::DrawObject* o = l->drawLabel()->drawObject();
    // The z order is added to a base of 3000: 3000 + 5 here, and 3007 for the layer added at 7
    // further down.
    EXPECT_EQ(o->material.renderQueue, 3005);
    EXPECT_FLOAT_EQ(o->placement.tx, 30.0f);  // no content size: the origin is the position
    EXPECT_FLOAT_EQ(o->placement.ty, 40.0f);
    EXPECT_TRUE(o->mesh.positions.empty());
    l->setVisible(false);
    EXPECT_FALSE(o->active);
    l->setVisible(true);
    EXPECT_TRUE(o->active);
}

TEST_F(Labels, TheColourAndOpacityTintTheHostText) {
    // Set before the text exists and after it.
    Ref<CCLabel> early = CCLabel::labelWithString("", "Helvetica", 16);
    early->setColor(ccYELLOW);
    early->setString("100.00%");
    const host::Color& a = early->drawLabel()->drawObject()->material.color;
    EXPECT_FLOAT_EQ(a.r, 1);
    EXPECT_FLOAT_EQ(a.g, 1);
    EXPECT_FLOAT_EQ(a.b, 0);

    Ref<CCLabel> late = CCLabel::labelWithString("50.00%", "Helvetica", 16);
    // Held by reference, so the checks after the setters see the new colour without fetching it
    // again.
    const host::Color& b = late->drawLabel()->drawObject()->material.color;
    EXPECT_FLOAT_EQ(b.b, 1) << "white until told";
    late->setColor(ccColor3B{255, 0, 0});
    late->setOpacity(51);
    EXPECT_FLOAT_EQ(b.g, 0);
    // 51 / 255 = 0.2.
    EXPECT_NEAR(b.a, 0.2f, 1e-6);
}

TEST_F(Labels, LeavingTheSceneLosesTheTextUntilItIsSetAgain) {
    Ref<CCLabel> l = CCLabel::labelWithString("story", "Helvetica", 16);
    root_->addChild(l);
    root_->visit();
    root_->removeChild(l, false);
    EXPECT_EQ(l->drawLabel(), nullptr);
    EXPECT_EQ(host_.draw().size(), 0u);
    root_->addChild(l);
    root_->visit();
    EXPECT_EQ(host_.draw().size(), 0u);
    // The same words as before still make a new draw object, so setting an unchanged string is not
    // skipped.
    l->setString("story");
    EXPECT_EQ(host_.draw().size(), 1u);
}

TEST_F(Labels, PlainInitRaises) {
    Ref<CCLabel> l = CCLabel::alloc();
    try {
        l->init();
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "LabelInit");
        EXPECT_EQ(e.reason(), "Use initWithString:dimensions:aligment:fontName:font instead");
    }
}

using ColorLayers = Labels;

TEST_F(ColorLayers, FillIsPlacedOnceInWindowSpace) {
    Ref<CCColorLayer> c = CCColorLayer::layerWithColor({0, 0, 0, 128}, 360, 640);
    const host::DrawObject* o = c->hostDraw()->drawObject();
    // One more than the size asked for, 360 + 1 and 640 + 1, with the origin moved back by half of
    // that extra.
    EXPECT_FLOAT_EQ(o->placement.a, 361.0f);
    EXPECT_FLOAT_EQ(o->placement.d, 641.0f);
    EXPECT_FLOAT_EQ(o->placement.tx, -0.5f);
    EXPECT_FLOAT_EQ(o->placement.ty, -0.5f);
    // 128 / 255 = 0.50196.
    EXPECT_NEAR(o->material.color.a, 0.50196f, 1e-5);
    EXPECT_EQ(o->material.color.r, 0.0f);
    EXPECT_EQ(o->material.texture, nullptr);
    EXPECT_TRUE(o->mesh.colors.empty());

    root_->addChild(c, 7);
    c->setPosition(CGPoint(100, 100));
    root_->visit();
    EXPECT_FLOAT_EQ(o->placement.tx, -0.5f);  // the fill does not follow the layer
    EXPECT_EQ(o->material.renderQueue, 3007);

    c->changeWidth(100);
    EXPECT_FLOAT_EQ(o->placement.a, 101.0f);
    c->setOpacity(255);
    c->setColor({255, 0, 0});
    EXPECT_EQ(o->material.color.a, 1.0f);
    EXPECT_EQ(o->material.color.r, 1.0f);
    c->setBlendFunc({5, 1});
    EXPECT_EQ(o->material.blendDst, 1.0f);
    c->setVisible(false);
    EXPECT_FALSE(o->active);
    c->setVisible(true);
    EXPECT_TRUE(o->active);

    // The draw object goes with the removal, so o must not be read after this line.
    root_->removeChild(c, true);  // leaves the scene: the fill is gone for good
    EXPECT_EQ(c->hostDraw(), nullptr);
    EXPECT_EQ(host_.draw().size(), 0u);
    c->setOpacity(10);
    root_->addChild(c);
    root_->visit();
    EXPECT_EQ(host_.draw().size(), 0u);
}

}  // namespace
