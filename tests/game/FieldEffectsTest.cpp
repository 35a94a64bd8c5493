// Pickups, life hearts, the players' heart and the one-shot effects.
#include "GameRulesFixture.h"
#include "actions/CCActions.h"
#include "game/jvCombo.h"
#include "game/jvEffects.h"
#include "game/jvFruits.h"
#include "game/jvHeartHit.h"
#include "game/jvLife.h"
#include "game/jvSpriteNull.h"
#include "game/jvSpriteUtil.h"
#include "render/CCSpriteSheet.h"

using namespace game_rules_test;
using namespace Scene2D;

namespace {

// Adds to the game rules fixture what effects need to play: a running sheet as their parent and a
// way to step time. Actions advance only when the shared manager is ticked, so a test decides
// exactly how far an effect has come.
class FieldEffectsTest : public GameRulesTest {
protected:
    // A running sheet of the atlas, as the field's, so actions play.
    Ref<CCSpriteSheet> runningSheet() {
        Ref<CCSpriteSheet> sheet = CCSpriteSheet::spriteSheetWithTexture(jvSpriteUtil::allTexture());
        // Entered by hand because no scene holds the sheet; children added to a sheet that is not
        // running would have their actions paused. Each test that takes a sheet calls onExit at
        // its end.
        sheet->onEnter();
        return sheet;
    }
    // Frames of 1/30 s; the first step of a new action shows its start.
    static void frames(int n) {
        // Callers write frames(1 + n): one tick to start the action, then n ticks of progress, so
        // 1 + 15 shows an effect after half a second.
        for (int i = 0; i < n; ++i) CCActionManager::sharedManager()->tick(1.0f / 30);
    }
};

// Cells lie four to a row. Fruit kind 7 is column 7 % 4 = 3, row 7 / 4 = 1. Items count from 1 and
// start at row 2, so item 7 is column 6 % 4 = 2, row 2 + 6 / 4 = 3. Kinds out of range fall back
// to kind 0, whose cell is the first one.
TEST_F(FieldEffectsTest, PickupsShowTheirCellOfTheGrid) {
    struct Case {
        bool item;
        int kind, shownKind, column, row;
    };
    const Case cases[] = {
        {false, 1, 1, 1, 0},  {false, 7, 7, 3, 1}, {false, 9, 0, 0, 0},  // too big: the question box
        {false, -2, 0, 0, 0}, {true, 0, 0, 0, 0},  {true, 1, 1, 0, 2},
        {true, 7, 7, 2, 3},  // twin: column 2 of the second item row
        {true, 10, 10, 1, 4}, {true, 11, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The first branch is converted explicitly so that both branches have the type
        // Ref<jvFruits>; the object is still a jvItem, whose own grid rows apply.
        Ref<jvFruits> f = c.item ? Ref<jvFruits>(jvItem::alloc()) : jvFruits::alloc();
        f->initWithKind(c.kind, CGPoint(50, 60));
        EXPECT_EQ(f->kind, c.shownKind) << c.kind;
        EXPECT_EQ(f->textureRect(), CGRect(128 + 32.0f * float(c.column), 128 + 32.0f * float(c.row), 32, 32))
            << (c.item ? "item " : "fruit ") << c.kind;
        EXPECT_EQ(f->size, CGSize(24, 24));
        EXPECT_FLOAT_EQ(f->scaleX(), 2);
        EXPECT_EQ(f->position(), CGPoint(50, 60));
        // An anchor of 0.4 draws real items a tenth of their height higher than fruits; the
        // question box keeps the centre.
        float anchorY = c.item && c.shownKind != 0 ? 0.4f : 0.5f;
        EXPECT_FLOAT_EQ(f->anchorPoint().y, anchorY);
    }
    // The names leave out kind 0, so a kind's name is at kind - 1.
    EXPECT_EQ(jvItem::itemNames[JV::kItemTwin - 1], "TWIN");
}

TEST_F(FieldEffectsTest, FruitTouchesByBoxAndTapsByImage) {
    Ref<jvFruits> f = jvFruits::alloc();
    f->initWithKind(JV::kFruitsApple, CGPoint(100, 100));
    Ref<jvCharaPlayer> p = player(CGPoint(119, 100));  // half-sizes 12 + 8: touching below 20
    // 19 points apart is within the sum of 20; at exactly 20 the boxes only touch, which does not
    // count.
    EXPECT_TRUE(f->isHitByOtherChara(p.get()));
    p->setCharaPosition(CGPoint(120, 100));
    EXPECT_FALSE(f->isHitByOtherChara(p.get()));
    // Drawn 64 × 64 around its position, edges included.
    EXPECT_TRUE(f->isHitByPosition(CGPoint(132, 68)));
    EXPECT_FALSE(f->isHitByPosition(CGPoint(132.5f, 100)));
}

// Only the first heart is placed on the screen; each later one is a child of the one before, so
// its position is an offset from its neighbour. Hearts are taken from the end of the chain, which
// leaves the rest in place.
TEST_F(FieldEffectsTest, LifeHeartsChainAndGoOneByOne) {
    JV::safeTop = 10;
    Ref<jvLife> life = jvLife::alloc();
    life->initWithLifeCount(7, 0);
    ASSERT_EQ(life->spriteArray->count(), 7);
    EXPECT_EQ(life->sprite->position(), CGPoint(18, 640 - 18 - 10));
    EXPECT_EQ(life->sprite->textureRect(), JV::rectHeart);
    const auto& hearts = life->spriteArray->list();
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(hearts[size_t(i)]->parent(), hearts[size_t(i - 1)].get());
        // Five hearts fill a row, so the sixth, at index 5, steps back to the left instead of on
        // to the right.
        EXPECT_EQ(hearts[size_t(i)]->position(), i == 5 ? CGPoint(-32, 0) : CGPoint(18, 8)) << "heart " << i;
    }
    life->decrementLifeCount();
    EXPECT_EQ(life->spriteArray->count(), 6);
    // hearts refers to the life's own list, not to a copy, so it shrinks with it.
    EXPECT_EQ(hearts.size(), 6u);
    life->killAllSprite();
    EXPECT_FALSE(life->sprite);

    // Two players: the first player's blue row sits at the bottom and wraps upwards.
    JV::is2P = true;
    Ref<jvLife> blue = jvLife::alloc();
    blue->initWithLifeCount(6, 0);
    EXPECT_EQ(blue->sprite->textureRect(), JV::rectHeartBlue);
    EXPECT_EQ(blue->sprite->position(), CGPoint(18, 6 - 10));
    EXPECT_EQ(blue->spriteArray->objectAtIndex(5)->position(), CGPoint(-32, 16));
    Ref<jvLife> pink = jvLife::alloc();
    pink->initWithLifeCount(1, 1);
    EXPECT_EQ(pink->sprite->textureRect(), JV::rectHeart);

    // The last heart goes too; the field never asks with none left.
    Ref<CCSpriteSheet> sheet = runningSheet();
    sheet->addChild(pink->sprite, 1910);
    // This reference keeps the sprite alive after the life lets go of it, so its parent and
    // visibility can still be read.
    Ref<CCSprite> last = pink->sprite;
    pink->decrementLifeCount();
    EXPECT_EQ(pink->spriteArray->count(), 0);
    EXPECT_EQ(last->parent(), nullptr);
    EXPECT_FALSE(last->visible());
    // With the count already at 0, this call must do nothing.
    pink->decrementLifeCount();
    sheet->onExit();
}

// A heart lives for twenty calls of moveChara after startHearting, and isDead doubles as the sign
// that it is free to start. Its reach is the mean of the two 16-point sizes plus 24 times the
// current scale, so it widens as the heart grows.
TEST_F(FieldEffectsTest, HeartGrowsForTwentyFramesAndPushesWithinItsRing) {
    Ref<jvHeartHit> heart = jvHeartHit::alloc();
    heart->initWithPosition(CGPoint(0, 0));
    EXPECT_TRUE(heart->isDead);
    EXPECT_FALSE(heart->isHitAtPosition(CGPoint(0, 0), CGSize(16, 16)) && !heart->isDead);

    ASSERT_TRUE(heart->startHearting(CGPoint(180, 320), 99));
    EXPECT_FALSE(heart->startHearting(CGPoint(0, 0), 99)) << "one heart at a time";
    EXPECT_EQ(heart->position, CGPoint(180, 320));
    heart->moveChara();
    EXPECT_FLOAT_EQ(heart->currentSize, 8.0f / 20);
    EXPECT_FLOAT_EQ(heart->sprite->scaleX(), 8.0f / 20);
    EXPECT_EQ(heart->sprite->opacity(), 255);
    // Radius (16 + 16) / 2 + 24 × 0.4 = 25.6.
    EXPECT_TRUE(heart->isHitAtPosition(CGPoint(205.5f, 320), CGSize(16, 16)));
    EXPECT_FALSE(heart->isHitAtPosition(CGPoint(205.7f, 320), CGSize(16, 16)));
    for (int i = 0; i < 14; ++i) heart->moveChara();
    // This is call 15 of 20: five of the ten fading calls remain, giving 127 after truncation.
    EXPECT_EQ(heart->sprite->opacity(), int(5.0f / 10 * 255)) << "fading over its last ten frames";
    for (int i = 0; i < 5; ++i) heart->moveChara();
    EXPECT_TRUE(heart->isDead);
    EXPECT_EQ(heart->sprite->opacity(), 0);
    // Once dead, the same heart can be started again.
    EXPECT_TRUE(heart->startHearting(CGPoint(10, 10), 0));
}

TEST_F(FieldEffectsTest, FloatingScoreShowsTheStripOfItsStepRisesAndGoes) {
    Ref<CCSpriteSheet> sheet = runningSheet();
    // Steps outside 0 to 9 are clamped, so 12 shows strip 9 and -3 shows strip 0. Strips are 9
    // apart but 8 high: step 4 starts at 128 + 36 = 164. All five scores stay on the sheet and
    // play together below.
    for (auto [step, shown] : {std::pair{0, 0}, {4, 4}, {9, 9}, {12, 9}, {-3, 0}}) {
        Ref<CCSprite> s =
            jvBabbleScore::makeBabbleScoreWithPosition(CGPoint(100, 100), step, sheet.get(), 1900, 1000);
        EXPECT_EQ(s->textureRect(), CGRect(256, 128 + 9.0f * float(shown), 32, 8)) << step;
        EXPECT_EQ(s->tag(), 1000);
        EXPECT_EQ(s->parent(), sheet.get());
    }
    frames(1 + 15);
    // Half of the one-second life has passed, and each score has risen 16 points from 100.
    for (const Ref<CCNode>& c : sheet->children()->list()) EXPECT_NEAR(c->position().y, 116, 1e-3);
    frames(15);
    // The sheet may have no child list at all or an empty one; either means that nothing is left.
    EXPECT_TRUE(!sheet->children() || sheet->children()->count() == 0) << "all removed themselves";
    sheet->onExit();
}

TEST_F(FieldEffectsTest, HitMarkPlaysOnceAndStarsFlyOut) {
    Ref<CCSpriteSheet> sheet = runningSheet();
    Ref<CCSprite> hit = jvHit::makeHitMarkWithPosition(CGPoint(50, 50), sheet.get(), 1900, 0);
    EXPECT_EQ(hit->parent(), sheet.get());
    EXPECT_GE(hit->rotation(), 0);
    EXPECT_LE(hit->rotation(), 360);
    // A tiny step makes the animation show its first cell without getting near the second, due at
    // 0.03 s.
    CCActionManager::sharedManager()->tick(0.01f);
    EXPECT_EQ(hit->textureRect(), CGRect(0, 448, 32, 32));
    // Five ticks add about 0.167 s, past the 0.12 s the whole animation takes.
    frames(1 + 4);  // four frames of 0.03 s
    EXPECT_EQ(hit->parent(), nullptr);

    Ref<CCSprite> star = jvStar::makeStarWithPosition(CGPoint(180, 320), sheet.get(), 1900, 0);
    EXPECT_GE(star->rotation(), -180);
    EXPECT_LE(star->rotation(), 180);
    frames(1 + 15);
    EXPECT_EQ(star->opacity(), 255) << "faded in";
    frames(15);
    EXPECT_EQ(star->parent(), nullptr);
    // The star has left the sheet, but the local reference still holds it, so its final position
    // can be read. Only the bounds are checked, as no exact landing place is assumed.
    EXPECT_LE(std::fabs(star->position().x - 180), 180);
    EXPECT_LE(std::fabs(star->position().y - 320), 180) << "within half a screen width";

    Ref<CCSprite> fire = jvFire::makeFireWithPosition(CGPoint(10, 20));
    EXPECT_EQ(fire->parent(), nullptr) << "the caller adds the flame";
    EXPECT_EQ(fire->blendFunc(), jvSpriteUtil::additive());
    sheet->onExit();
}

// A played-out effect is played again instead of a new one made; one still
// playing, or kept by its caller, is not taken.
TEST_F(FieldEffectsTest, EffectsThatEndedArePlayedAgain) {
    Ref<CCSpriteSheet> sheet = runningSheet();
    const CGRect firstFrame(0, 448, 32, 32);
    Ref<CCSprite> hit = jvHit::makeHitMarkWithPosition(CGPoint(50, 50), sheet.get(), 1900, 0);
    // A plain pointer remembers which sprite it was without owning it; a Ref held here would make
    // the sprite count as kept by its caller.
    CCSprite* first = hit.get();
    frames(1 + 4);
    ASSERT_EQ(hit->parent(), nullptr);
    EXPECT_NE(hit->textureRect(), firstFrame) << "ended on its last frame";
    // Gives up the last outside reference, which together with the missing parent makes the sprite
    // free for reuse.
    hit = nullptr;

    // A reused sprite must look new: it carries the last frame, old place and old tag from its
    // first run, and all of them have to be set again.
    Ref<CCSprite> again = jvHit::makeHitMarkWithPosition(CGPoint(70, 80), sheet.get(), 1900, 7);
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->textureRect(), firstFrame);
    EXPECT_EQ(again->position(), CGPoint(70, 80));
    EXPECT_EQ(again->tag(), 7);
    EXPECT_EQ(again->parent(), sheet.get());
    Ref<CCSprite> second = jvHit::makeHitMarkWithPosition(CGPoint(10, 10), sheet.get(), 1900, 0);
    EXPECT_NE(second.get(), first) << "the first is still playing";
    frames(1 + 4);
    EXPECT_EQ(again->parent(), nullptr) << "played whole a second time";
    EXPECT_EQ(second->parent(), nullptr);
    CCSprite* kept = second.get();
    second = nullptr;
    Ref<CCSprite> third = jvHit::makeHitMarkWithPosition(CGPoint(10, 10), sheet.get(), 1900, 0);
    // again has ended too but is still held by this test, so only the sprite behind kept may be
    // taken.
    EXPECT_EQ(third.get(), kept) << "the free one, not the one its caller holds";
    EXPECT_NE(third.get(), again.get());

    // Taken out with its parent's children mid-play: free again, and whole.
    frames(2);
    // Cleanup also stops the running animation, so the sprite never reaches its own end. It still
    // becomes free once the reference below is dropped.
    sheet->removeAllChildrenWithCleanup(true);
    third = nullptr;
    Ref<CCSprite> fourth = jvHit::makeHitMarkWithPosition(CGPoint(5, 5), sheet.get(), 1900, 0);
    EXPECT_EQ(fourth.get(), kept);
    EXPECT_EQ(fourth->textureRect(), firstFrame);
    // Three ticks after the start are 0.1 s, still short of 0.12 s. A run resumed from the
    // interrupted one would have ended earlier, so this shows that the animation began afresh.
    frames(1 + 3);
    EXPECT_EQ(fourth->parent(), sheet.get());
    frames(1);
    EXPECT_EQ(fourth->parent(), nullptr);

    Ref<CCSprite> score = jvBabbleScore::makeBabbleScoreWithPosition(CGPoint(100, 100), 9, sheet.get(), 1900, 1000);
    CCSprite* faded = score.get();
    frames(1 + 30);
    ASSERT_EQ(score->parent(), nullptr);
    EXPECT_LT(score->opacity(), 255);
    // Must be cleared before the next call: in a direct reassignment the old reference would still
    // be held while the new score is being made, and the sprite would not be free.
    score = nullptr;
    score = jvBabbleScore::makeBabbleScoreWithPosition(CGPoint(40, 60), 2, sheet.get(), 1900, 1000);
    EXPECT_EQ(score.get(), faded);
    // The fade of the first run must be undone, or the reused score would start out faint.
    EXPECT_EQ(score->opacity(), 255);
    EXPECT_EQ(score->textureRect(), CGRect(256, 128 + 18, 32, 8));
    EXPECT_EQ(score->position(), CGPoint(40, 60));
    frames(1 + 15);
    EXPECT_NEAR(score->position().y, 76, 1e-3) << "rises from its new place";
    frames(15);
    EXPECT_EQ(score->parent(), nullptr);
    sheet->onExit();
}

TEST_F(FieldEffectsTest, ComboTextCentresDigitsAndWordOnTheBurst) {
    Ref<CCSpriteSheet> sheet = runningSheet();
    Ref<jvCombo> combo = jvCombo::alloc();
    // W stands for the burst behind the text, the digits follow, and C stands for the word after
    // them. textCount counts the digits only, while the list holds all five sprites.
    combo->initWithText("W123C", CGPoint(180, 300), false, sheet.get(), 1900, 1000);
    EXPECT_EQ(combo->textCount, 3);
    const auto& glyphs = combo->spriteArray->list();
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(combo->sprite, glyphs[0]);
    EXPECT_EQ(glyphs[0]->textureRect(), CGRect(320, 192 + 17, 46, 16));
    // Digit d lies at 320 + 5 × d, so 1 is at 325 and 3 at 335.
    EXPECT_EQ(glyphs[1]->textureRect(), CGRect(320 + 5, 192, 5, 8));
    EXPECT_EQ(glyphs[3]->textureRect(), CGRect(320 + 15, 192, 5, 8));
    EXPECT_EQ(glyphs[4]->textureRect(), CGRect(320, 192 + 8, 29, 8));
    // Digits and word run 3 × 5 + 29 = 44 wide, centred on the burst's 46.
    float left = glyphs[1]->position().x;
    float right = left + 5 * 3 + 29;
    // Equal margins on both sides: the text starts at 1 and ends at 45 on a burst 46 wide.
    EXPECT_FLOAT_EQ(left, 46 - right);
    EXPECT_FLOAT_EQ(glyphs[1]->position().y, 5);
    for (size_t i = 2; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i]->parent(), glyphs[i - 1].get());
        // Each glyph hangs on the previous one, and the offset of 5 is the width of one digit.
        EXPECT_EQ(glyphs[i]->position(), CGPoint(5, 0));
    }
    EXPECT_EQ(combo->sprite->parent(), sheet.get());

    Ref<jvCombo> fresh = jvCombo::alloc();
    fresh->setText("W10C", true);
    // The record set is a second block of the atlas at (256, 224), laid out with the burst 17
    // below its top like the normal one.
    EXPECT_EQ(fresh->sprite->textureRect(), CGRect(256, 224 + 17, 46, 16)) << "record colours";
    Ref<jvCombo> empty = jvCombo::alloc();
    empty->setText("WC", false);
    // Without any digit there is nothing to show, so no sprite is made, not even the burst.
    EXPECT_FALSE(empty->sprite);

    frames(1 + 30);
    // One second of play lifts the burst 32 points from 300; the glyphs move along as its
    // descendants.
    EXPECT_NEAR(combo->sprite->position().y, 332, 1e-3);
    EXPECT_GT(glyphs[2]->opacity(), 250) << "the glyphs wait a second before they fade";
    // About two seconds in all, after which the burst removes itself and takes the chained glyphs
    // with it.
    frames(31);
    EXPECT_EQ(combo->sprite->parent(), nullptr);
    sheet->onExit();
}

// The holder hands each value on to its children instead of applying the scale to itself. If it
// also scaled itself, the children would be drawn at 3 × 3 = 9 times their width.
TEST_F(FieldEffectsTest, NullSpritePassesOpacityAndScaleToItsChildren) {
    Ref<jvSpriteNull> holder = jvSpriteNull::node();
    EXPECT_EQ(holder->getOpacity(), 0);
    Ref<CCSprite> a = CCSprite::spriteWithTexture(jvSpriteUtil::allTexture(), CGRect(0, 0, 8, 8));
    Ref<CCSprite> b = CCSprite::spriteWithTexture(jvSpriteUtil::allTexture(), CGRect(0, 0, 8, 8));
    holder->addChild(a);
    holder->addChild(b);
    holder->setOpacity(90);
    holder->setScaleX(3);
    holder->setScaleY(0.5f);
    for (const Ref<CCSprite>& s : {a, b}) {
        EXPECT_EQ(s->opacity(), 90);
        EXPECT_FLOAT_EQ(s->scaleX(), 3);
        EXPECT_FLOAT_EQ(s->scaleY(), 0.5f);
    }
    // Reading the opacity gives back the value last set, not the initial 0.
    EXPECT_EQ(holder->getOpacity(), 90);
    EXPECT_FLOAT_EQ(holder->scaleX(), 1) << "the container itself keeps scale 1";
}

}  // namespace
