// The movement every character shares: knock-back strength and decay, the edge
// clamp that beats enemies, the facing picked from the velocity, invincibility.
#include "GameRulesFixture.h"
#include "game/jvCharaEnemyBall.h"
#include "game/jvCharaEnemyShield.h"

using namespace game_rules_test;
using namespace Scene2D;

namespace {

class CharaMotionTest : public GameRulesTest {};

TEST_F(CharaMotionTest, KnockBackIsFullWithin64PointsAndWeakensBeyond) {
    struct Case {
        float distance, expected;
    };
    for (Case c : {Case{32, 50}, Case{64, 50}, Case{128, 25}, Case{256, 12.5f}}) {
        Ref<jvCharaPlayer> p = player(CGPoint(180, 300));
        p->setDamageFromPosition(CGPoint(180 - c.distance, 300));
        EXPECT_TRUE(p->isDamage);
        EXPECT_NEAR(p->damage_accel.x, c.expected, 1e-4) << "source " << c.distance << " points away";
        EXPECT_FLOAT_EQ(p->damage_accel.y, 0);
    }
}

TEST_F(CharaMotionTest, EnemyKnockBackScalesItsOwnStrengthAndIgnoresASecondHit) {
    Ref<jvCharaEnemy> e = enemy(JV::Kuroko, CGPoint(180, 300));
    e->setDamageFromPosition(CGPoint(180, 270), 1.1f);  // a normal bolt's strength
    EXPECT_NEAR(e->damage_accel.y, 55, 1e-4);
    e->setDamageFromPosition(CGPoint(150, 300), 2.0f);
    EXPECT_NEAR(e->damage_accel.y, 55, 1e-4);
    EXPECT_FLOAT_EQ(e->damage_accel.x, 0);
}

TEST_F(CharaMotionTest, KnockBackDecaysOncePerCallAndMovesByDelta) {
    Ref<jvCharaPlayer> p = player(CGPoint(100, 300));
    p->setDamageFromPosition(CGPoint(68, 300));  // 50 to the right
    // 50, 25, 12.5, 6.25, 3.125, 1.5625 per 60th of a second, doubled at 30 fps;
    // the sixth decay drops below 1 and ends the knock-back.
    float x = 100;
    float v = 50;
    for (int call = 1; call <= 6; ++call) {
        EXPECT_TRUE(p->isDamage) << "before call " << call;
        EXPECT_FALSE(p->moveChara(1, 0.5f));
        x += v * 2;
        v *= 0.5f;
        EXPECT_NEAR(p->position().x, x, 1e-3) << "after call " << call;
    }
    EXPECT_FALSE(p->isDamage);
    EXPECT_NEAR(p->position().x, 100 + 196.875f, 1e-3);
}

TEST_F(CharaMotionTest, KnockBackPastAnEdgeStopsThereReportsTrueAndKeepsTheWalk) {
    Ref<jvCharaEnemy> e = enemy(JV::Kuroko, CGPoint(20, 300));
    e->setCharaTargetPosition(CGPoint(0, 300));  // walking left, into the edge
    ASSERT_LT(e->accel.x, 0);
    const float walk = e->accel.x;
    e->setDamageFromPosition(CGPoint(60, 300), 1);  // 50 to the left
    EXPECT_TRUE(e->moveChara(1));
    EXPECT_FLOAT_EQ(e->position().x, 0);
    EXPECT_FLOAT_EQ(e->accel.x, walk) << "the clamped axis is not bounced in that frame";

    // A knock-back that stays inside the screen beats nobody.
    Ref<jvCharaEnemy> f = enemy(JV::Kuroko, CGPoint(180, 300));
    f->setDamageFromPosition(CGPoint(150, 300), 1);
    EXPECT_FALSE(f->moveChara(1));

    // Walking out of the screen without a knock-back bounces instead.
    Ref<jvCharaEnemy> g = enemy(JV::Kuroko, CGPoint(1, 300));
    g->setCharaTargetPosition(CGPoint(0, 300));
    EXPECT_FALSE(g->moveChara(1));
    EXPECT_GT(g->accel.x, 0);
}

TEST_F(CharaMotionTest, FacingIsPickedFromTheVelocity) {
    struct Case {
        CGPoint accel;
        int facing;
    };
    const Case cases[] = {
        {CGPoint(0, 0), JV::kActionGoRight},  // standing still
        {CGPoint(1, 1), JV::kActionGoRight},  // exact diagonals go sideways
        {CGPoint(-1, 1), JV::kActionGoLeft},     {CGPoint(-1, -1), JV::kActionGoLeft},
        {CGPoint(0.5f, 1), JV::kActionGoBack},  // up the screen shows the back
        {CGPoint(0.5f, -1), JV::kActionGoFront}, {CGPoint(-2, 0.1f), JV::kActionGoLeft},
    };
    Ref<jvCharaEnemy> e = enemy(JV::Kuroko, CGPoint(180, 300));
    for (const Case& c : cases) {
        e->accel = c.accel;
        e->setAnimation(true);
        EXPECT_EQ(e->action_kind, c.facing) << c.accel.x << ", " << c.accel.y;
    }
}

TEST_F(CharaMotionTest, InvincibilityLastsItsFramesAndEndsOnce) {
    Ref<jvCharaPlayer> p = player(CGPoint(180, 300));
    p->mutekiStart(JV::kPlayerMutekiTime);
    EXPECT_EQ(p->opacity(), 128);
    for (int i = 1; i < JV::kPlayerMutekiTime; ++i) p->moveChara(1.2f);
    EXPECT_EQ(p->muteki, 1);
    EXPECT_EQ(p->opacity(), 128);
    p->moveChara(1.2f);
    EXPECT_EQ(p->muteki, 0);
    EXPECT_EQ(p->opacity(), 255);
    p->setOpacity(77);  // nothing ends a second time
    p->moveChara(1.2f);
    EXPECT_EQ(p->opacity(), 77);
}

// A knock-back from the character's own position has no direction. We skip it
// rather than push the character anywhere: a NaN position would poison every
// later distance and hit test of the field.
TEST_F(CharaMotionTest, KnockBackFromTheCharactersOwnPositionLeavesItFinite) {
    std::vector<Ref<jvChara>> all{player(CGPoint(180, 300))};
    for (int kind = JV::Weak; kind <= JV::Shield; ++kind) all.push_back(enemy(kind, CGPoint(180, 300)));
    for (const Ref<jvChara>& c : all) {
        if (auto* ball = dynamic_cast<jvCharaEnemyBall*>(c.get())) ball->introTime = 0;
        c->setCharaPosition(CGPoint(180, 300));
        c->setDamageFromPosition(c->position(), 1.0f);
        c->setDamageFromPosition(c->position());
        for (int i = 0; i < 5; ++i) c->moveChara(1);
        EXPECT_TRUE(finite(c->position())) << "kind " << c->kind;
        EXPECT_TRUE(finite(c->accel)) << "kind " << c->kind;
        EXPECT_TRUE(finite(c->damage_accel)) << "kind " << c->kind;
    }
    // A shield standing still has no front either.
    Ref<jvCharaEnemyShield> s = enemy<jvCharaEnemyShield>(JV::Shield, CGPoint(100, 100));
    s->accel = CGPointZero;
    s->setDamageFromPosition(CGPoint(120, 100), 1.0f);
    EXPECT_EQ(s->stopFrameLeft, 0);
    EXPECT_NEAR(s->damage_accel.x, -50, 1e-4);
}

}  // namespace
