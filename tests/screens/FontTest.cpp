// The bitmap font, the two-tap menu and the icon buttons.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "game/JV.h"
#include "game/jvButtonManager.h"
#include "game/jvFont.h"
#include "game/jvMenu.h"
#include "game/jvScreenHelpers.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTextureCache.h"

using namespace Scene2D;

namespace screens_test {
namespace {

using FontTest = ScreensTest;

// Rect of glyph i in the atlas: 8 by 8 cells, eight to a row, starting at (288, 128). For example
// i = 41 gives column 1 and row 5, so (296, 168).
CGRect cell(int i) { return CGRect(288 + 8 * float(i % 8), 128 + 8 * float(i / 8), 8, 8); }

TEST_F(FontTest, CharactersMapToTheirCellsAndEverythingElseToTheBlank) {
    struct Case {
        char c;
        int cell;
    };
    // Only upper-case letters have images. Lower case is not folded to upper case, so 'a' lands on
    // the blank cell 41 together with the space and the signs that have no image.
    for (Case k : {Case{'0', 0},
                   {'9', 9},
                   {'A', 10},
                   {'Z', 35},
                   {'!', 36},
                   {'?', 37},
                   {'.', 38},
                   {',', 39},
                   {'\'', 40},
                   {' ', 41},
                   {'a', 41},
                   {':', 41},
                   {'-', 41},
                   {'%', 41}})
        EXPECT_EQ(jvFont::getCharacterFromASCIIRect(k.c), cell(k.cell)) << k.c;

    // Four letters, a space, four letters, a space and five letters make 15. A space takes a glyph
    // like a letter does, which keeps the index in the text and the index in the sprite array
    // equal.
    Ref<jvFont> f = jvFont::fontWithText("FULL LIFE BONUS");
    ASSERT_EQ(f->textCount(), 15);
    ASSERT_EQ(f->spriteArray().count(), 15);
    EXPECT_EQ(f->spriteArray().objectAtIndex(4)->textureRect(), cell(41));
    // Letters follow the ten digits, so 'F' is cell 10 + 5 = 15.
    EXPECT_EQ(f->spriteArray().objectAtIndex(0)->textureRect(), cell(10 + 'F' - 'A'));
    Ref<jvFont> lower = jvFont::fontWithText("full life bonus");
    for (const Ref<CCSprite>& g : lower->spriteArray().list()) EXPECT_EQ(g->textureRect(), cell(41));
}

TEST_F(FontTest, GlyphsChainOneCellToTheRightOfTheGlyphBefore) {
    Ref<jvFont> f = jvFont::fontWithText("ABC");
    const auto& g = f->spriteArray();
    // The first glyph is the sprite a caller places, colours and adds to a parent. The later
    // glyphs hang below it, so moving the head moves the whole text.
    EXPECT_EQ(f->sprite(), g.objectAtIndex(0));
    // Only the head needs the factor 2. The others inherit it through the parent chain, so an 8
    // point cell shows as 16 points.
    EXPECT_FLOAT_EQ(g.objectAtIndex(0)->scale(), 2);
    EXPECT_EQ(g.objectAtIndex(1)->parent(), g.objectAtIndex(0).get());
    EXPECT_EQ(g.objectAtIndex(2)->parent(), g.objectAtIndex(1).get());
    // Measured in the unscaled space of the parent glyph, from its lower left corner: one cell of
    // 8 plus half a cell gives x = 12, and half a cell gives y = 4.
    EXPECT_EQ(g.objectAtIndex(2)->position(), CGPoint(12, 4));
    // For three glyphs the width is 32, the two steps of 16 from the first centre to the last, not
    // 48. The hit test below relies on the same width.
    EXPECT_EQ(f->getSize(), CGSize(32, 16));
}

TEST_F(FontTest, EmptyTextKeepsTheGlyphsShown) {
    Ref<jvFont> f = jvFont::fontWithText("AB");
    Ref<CCSprite> head = f->sprite();
    f->setText("");
    // After an empty text the count and the sprite array disagree: no characters, but the two old
    // glyphs remain. Code that walks the glyphs must take its bound from the array.
    EXPECT_EQ(f->textCount(), 0);
    EXPECT_EQ(f->sprite(), head);
    EXPECT_EQ(f->spriteArray().count(), 2);
}

TEST_F(FontTest, ChangeTextSwapsImagesInPlaceAndRebuildsOnlyToGrow) {
    Ref<jvFont> f = jvFont::fontWithText("0000001200");
    // These references keep the glyphs alive after the font drops them, so the one at index 5 can
    // still be examined once the text has shrunk.
    std::vector<Ref<CCSprite>> before = f->spriteArray().list();
    f->changeText("0000009900");
    ASSERT_EQ(f->spriteArray().count(), 10);
    // Same length means the same sprite objects with new texture rects. Positions, parents and
    // colour therefore need no second set-up, which suits a counter that changes often.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f->spriteArray().objectAtIndex(i), before[size_t(i)]);
    EXPECT_EQ(f->spriteArray().objectAtIndex(6)->textureRect(), cell(9));
    EXPECT_EQ(f->text(), "0000009900");

    f->changeText("00");  // shorter: the tail glyphs go
    EXPECT_EQ(f->textCount(), 2);
    EXPECT_EQ(f->spriteArray().count(), 2);
    // A dropped glyph is also scaled to 0, seen here through the reference saved before the
    // change.
    EXPECT_EQ(before[5]->scale(), 0);

    // Growing rebuilds at the old head's (rounded) place and colour, without a parent.
    Ref<CCSpriteSheet> sheet =
        CCSpriteSheet::spriteSheetWithTexture(CCTextureCache::sharedTextureCache()->addImage("all_texture"));
    Ref<jvFont> g = jvFont::fontWithText("12");
    g->sprite()->setPosition(CGPoint(100.5f, 41.6f));
    g->setColor(JV::kSelectedColor);
    sheet->addChild(g->sprite());
    // Holding the old head keeps its address from being reused, so the comparison after the change
    // really tells two sprites apart.
    Ref<CCSprite> oldHead = g->sprite();
    g->changeText("123");
    EXPECT_NE(g->sprite(), oldHead);
    EXPECT_EQ(oldHead->parent(), nullptr);
    // Whoever grows a text has to add the new head to the sheet again. The old one has been taken
    // out, which leaves the sheet without descendants.
    EXPECT_EQ(g->sprite()->parent(), nullptr);
    EXPECT_EQ(g->sprite()->position(), CGPoint(100, 42));  // halves go to the even integer
    EXPECT_EQ(g->sprite()->color(), JV::kSelectedColor);
    EXPECT_EQ(sheet->descendants().count(), 0);
}

TEST_F(FontTest, PlacingSnapsGlyphCentresToEvenCoordinates) {
    struct Case {
        const char* text;
        CGPoint at;
        bool right;
        CGPoint head;
    };
    // Centring moves the head left by half the distance between the end centres: five glyphs at
    // 240 give 240 - 32 = 208. Right alignment puts the last glyph's right edge on the point: 356
    // - 8 - 32 = 316. An odd result moves up to the next even number, 217 to 218 and 317 to 318,
    // and in those cases y is expected 0.1 higher.
    const Case cases[] = {
        {"ABCDE", {240, 100.7f}, false, {208, 100}}, {"ABCD", {240, 100}, false, {216, 100}},
        {"ABCD", {241, 100}, false, {218, 100.1f}},  {"ABC", {356, 620}, true, {316, 620}},
        {"ABC", {357, 620}, true, {318, 620.1f}},
    };
    for (const Case& c : cases) {
        Ref<jvFont> f = jvFont::fontWithText(c.text);
        if (c.right)
            f->setRighting(c.at);
        else
            f->setCentering(c.at);
        EXPECT_FLOAT_EQ(f->sprite()->position().x, c.head.x) << c.text << " at " << c.at.x;
        EXPECT_FLOAT_EQ(f->sprite()->position().y, c.head.y) << c.text << " at " << c.at.x;
    }
}

TEST_F(FontTest, HitAreaBoundsAreInclusive) {
    Ref<jvFont> f = jvFont::fontWithText("ABC");  // width 32
    f->sprite()->setPosition(CGPoint(100, 200));
    // The area starts 8 left of the head's centre and is as wide as getSize says: 92 to 124.
    // Vertically it reaches 16 to both sides of the centre, 184 to 216, which is more than the 16
    // point glyph itself covers.
    EXPECT_TRUE(f->isHitByPosition(CGPoint(92, 184)));
    EXPECT_TRUE(f->isHitByPosition(CGPoint(124, 216)));
    EXPECT_FALSE(f->isHitByPosition(CGPoint(91.9f, 200)));
    EXPECT_FALSE(f->isHitByPosition(CGPoint(124.1f, 200)));
    EXPECT_FALSE(f->isHitByPosition(CGPoint(100, 216.1f)));
}

TEST_F(FontTest, MenuSelectsOnTheFirstTapAndConfirmsOnTheSecond) {
    Ref<CCSprite> cursor = CCSprite::node();
    Ref<jvMenu> menu = jvMenu::menuWithCursor(cursor);
    EXPECT_FALSE(cursor->visible());
    Ref<jvFont> items[3] = {jvFont::fontWithText("FIRST"), jvFont::fontWithText("SECOND"),
                            jvFont::fontWithText("OFF")};
    // The lines sit at y = 300, 236 and 172. The third is added as disabled.
    for (int i = 0; i < 3; ++i) {
        items[i]->sprite()->setPosition(CGPoint(100, 300 - 64 * float(i)));
        menu->addItem(items[i], i != 2);
    }

    // The first tap returns the plain index and only marks the line.
    EXPECT_EQ(menu->getHitItemNumberWithPosition(CGPoint(110, 236)), 1);
    EXPECT_EQ(items[1]->sprite()->color(), JV::kSelectedColor);
    EXPECT_EQ(items[0]->sprite()->color(), JV::kGrayColor);
    // A disabled line has its own darker colour, which selecting another line leaves alone.
    EXPECT_EQ(items[2]->sprite()->color(), JV::kDarkGrayColor);
    EXPECT_TRUE(cursor->visible());
    // The cursor goes 32 points to the left of the selected line's head, at the same height.
    EXPECT_EQ(cursor->position(), CGPoint(68, 236));

    // A tap on the line already selected returns its index plus 100, which is how a caller tells a
    // confirmation from a selection.
    EXPECT_EQ(menu->getHitItemNumberWithPosition(CGPoint(110, 236)), 101);
    EXPECT_EQ(menu->getHitItemNumberWithPosition(CGPoint(110, 172)), jvMenu::kMenuNone);  // disabled
    EXPECT_EQ(menu->getHitItemNumberWithPosition(CGPoint(110, 268)), jvMenu::kMenuNone);  // between lines
    // Neither the disabled line nor the gap clears the selection, so a stray tap does not cost the
    // player the first one.
    EXPECT_EQ(menu->selectedNumber(), 1);
    EXPECT_EQ(items[1]->sprite()->color(), JV::kSelectedColor);

    menu->selectMenuWithNumber(7);  // out of range: nothing
    EXPECT_EQ(menu->selectedNumber(), 1);
}

TEST_F(FontTest, ButtonsHitWithinTwentyPointsOfTheirCentre) {
    Ref<jvButtonSprite> exit = jvButtonManager::spriteOfExit();
    // Button centres are 16 points in from the screen edges, here on a screen 640 high.
    EXPECT_EQ(exit->position(), CGPoint(16, 640 - 16));
    EXPECT_FLOAT_EQ(exit->scale(), 2);
    EXPECT_EQ(exit->textureRect(), JV::rectReturn);
    EXPECT_TRUE(exit->isHitByPosition(CGPoint(36, 624)));
    EXPECT_FALSE(exit->isHitByPosition(CGPoint(36.5f, 624)));
    // Exactly 20 away on both axes still hits, so the area is a square and not a circle. At that
    // corner the distance from the centre is about 28.
    EXPECT_TRUE(exit->isHitByPosition(CGPoint(-4, 604)));

    JV::safeTop = 20;
    // The safe area pushes the row down: 640 - 16 - 20 = 604. The x values do not depend on it.
    EXPECT_EQ(jvButtonManager::spriteOfPause()->position(), CGPoint(164, 604));
    EXPECT_EQ(jvButtonManager::spriteOfAchievement()->position(), CGPoint(344, 604));
}

TEST_F(FontTest, ScoresSitInTheTopRightCorner) {
    JV::hiscore[0] = 120;
    JV::hiscore2P[0] = 345;
    Ref<CCNode> parent = CCNode::node();
    Ref<jvFont> hi = jvScreenHelpers::showHiScore(parent.get());
    // With 120 in one table and 345 in the other, 345 is shown. Stored scores are a hundredth of
    // what the player sees, and the number is padded to ten digits: 345 becomes 0000034500.
    EXPECT_EQ(hi->text(), "HI 0000034500");
    EXPECT_EQ(hi->sprite()->parent(), parent.get());
    EXPECT_EQ(hi->sprite()->zOrder(), 1900);
    EXPECT_EQ(hi->sprite()->tag(), 1001);
    // The right edge of the last glyph on W - 4.
    EXPECT_FLOAT_EQ(hi->sprite()->position().x + 16 * 12 + 8, 356);
    EXPECT_FLOAT_EQ(hi->sprite()->position().y, 630);
    EXPECT_EQ(jvScreenHelpers::showScore(parent.get(), 7)->text(), "0000000700");
}

}  // namespace
}  // namespace screens_test
