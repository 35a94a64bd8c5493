// The six weapons: frames to charge, bolt lives and strengths from the energy,
// the charge-fire cycle, and the hit test of each bolt shape.
#include "GameRulesFixture.h"
#include "game/jvLightning.h"
#include "game/jvLightningBall.h"

using namespace game_rules_test;
using namespace Scene2D;

namespace {

// Builds weapons and steps them without a field. Time passes only through moveChara, one call per
// frame, so each test knows exactly how much energy a charge holds and how much life a bolt has
// left.
class WeaponTest : public GameRulesTest {
protected:
    // The owner may be null. Only the tackle test passes one, because it looks at what the shot
    // does to the player.
    Ref<jvLightningManager> weapon(int kind, jvCharaPlayer* owner = nullptr, int playerNum = 0) {
        Ref<jvLightningManager> m = jvLightningManager::alloc();
        m->initWithKind(kind, CGPoint(480, 320), owner, playerNum);
        return m;
    }

    // Holds the finger for `frames` frame steps, as the field does.
    static void hold(jvLightningManager* m, CGPoint at, int frames) {
        // The charge has to be started before the first step. The steps then add the energy, so
        // `frames` calls give `frames` × the weapon's charge value.
        m->startCharge(at);
        for (int i = 0; i < frames; ++i) m->moveChara(at);
    }

    static int framesToCharge(jvLightningManager* m) {
        const CGPoint at(180, 320);
        m->startCharge(at);
        int frames = 0;
        // The limit of 1000 turns a weapon that never charges into a failed comparison instead of
        // an endless loop.
        while (!m->lightningBall->isCharged && frames < 1000) {
            m->moveChara(at);
            ++frames;
        }
        return frames;
    }
};

TEST_F(WeaponTest, EachWeaponChargesInItsNumberOfFrames) {
    struct Case {
        int kind;
        int frames;
        float chargerBonus;
    };
    // A weapon is charged when its energy reaches 2. The normal lightning gains 0.1 a frame and
    // needs 20 frames; with two charger items it gains 0.14, so 14 frames give 1.96 and the 15th
    // completes it.
    const Case cases[] = {
        {JV::kItemMono, 20, 0},    {JV::kItemTrident, 34, 0}, {JV::kItemPower, 34, 0},
        {JV::kItemGravity, 41, 0}, {JV::kItemTackle, 17, 0},  {JV::kItemTwin, 25, 0},
        {JV::kItemSpeed, 20, 0},    // any other number is the normal lightning
        {JV::kItemMono, 15, 0.4f},  // two charger items
    };
    for (const Case& c : cases) {
        JV::playerChargeSpeedPlusPercent = c.chargerBonus;
        Ref<jvLightningManager> m = weapon(c.kind);
        EXPECT_EQ(framesToCharge(m.get()), c.frames) << "weapon " << c.kind << ", bonus " << c.chargerBonus;
        // A full charge does not fire by itself: the mode stays Charge until the release.
        EXPECT_EQ(m->mode, jvLightningManager::Charge);
    }
}

TEST_F(WeaponTest, ReleasingBeforeTheChargeFiresNothing) {
    Ref<jvLightningManager> m = weapon(JV::kItemMono);
    const CGPoint at(180, 320);
    // One frame short: 19 × 0.1 = 1.9. The release then returns false and drops the manager back
    // to Idle, so the next charge can start at once.
    hold(m.get(), at, 19);
    EXPECT_FALSE(m->lightningBall->isCharged);
    EXPECT_FALSE(m->startLightning(at, CGPoint(180, 600)));
    EXPECT_EQ(m->mode, jvLightningManager::Idle);
    EXPECT_TRUE(m->lightning->isDead);
    EXPECT_TRUE(m->lightningBall->isDead) << "the ball fades out";

    hold(m.get(), at, 20);
    EXPECT_TRUE(m->startLightning(at, CGPoint(180, 600)));
    EXPECT_EQ(m->mode, jvLightningManager::Fire);
    EXPECT_FALSE(m->lightning->isDead);

    // No new charge while the bolt lives.
    m->startCharge(at);
    EXPECT_TRUE(m->lightningBall->isDead);
    EXPECT_EQ(m->mode, jvLightningManager::Fire);
    // Leaving Fire takes this call when the bolt has not run out. Until then startCharge is
    // ignored, and the ball stays dead.
    m->stopLightning();
    EXPECT_EQ(m->mode, jvLightningManager::Idle);
    m->startCharge(at);
    EXPECT_FALSE(m->lightningBall->isDead);
}

TEST_F(WeaponTest, HitWhileChargingLosesTheCharge) {
    Ref<jvLightningManager> m = weapon(JV::kItemMono);
    const CGPoint at(180, 320);
    // 30 frames are well past the 20 needed, so the refused shot below can only come from the lost
    // charge.
    hold(m.get(), at, 30);
    m->prepareStopCharge();
    EXPECT_EQ(m->mode, jvLightningManager::Idle);
    EXPECT_FALSE(m->startLightning(at, CGPoint(180, 600)));

    // Charging works again after the loss. This time stopCharge takes the charge away, and the
    // release must again return false.
    hold(m.get(), at, 30);
    m->stopCharge();
    EXPECT_FALSE(m->startLightning(at, CGPoint(180, 600))) << "a vanished charge fires nothing";
}

TEST_F(WeaponTest, BoltLivesGrowWithTheEnergy) {
    struct Case {
        int kind;
        int heldFrames;  // frames the finger was held before the release
        float life;      // frames the bolt lives
    };
    // Energy after n frames is n × chargeValue: 0.1 normal, 0.06 power, 0.12 tackle.
    const Case cases[] = {
        {JV::kItemMono, 20, 10},                                   // just charged: about 5 × 2
        {JV::kItemMono, 100, 50},    {JV::kItemMono, 160, 80},     // energy 16 gives the maximum
        {JV::kItemMono, 400, 80},    {JV::kItemTrident, 100, 30},  // rays inherit the normal life
        {JV::kItemPower, 34, 20.4f},                               // twice the normal life
        {JV::kItemPower, 100, 60},   {JV::kItemPower, 200, 80},    {JV::kItemGravity, 41, 20},  // always 20
        {JV::kItemGravity, 400, 20}, {JV::kItemTackle, 17, 30.2f},  // 20 more than the normal life
        {JV::kItemTackle, 100, 80},
    };
    for (const Case& c : cases) {
        Ref<jvLightningManager> m = weapon(c.kind);
        const CGPoint at(180, 320);
        hold(m.get(), at, c.heldFrames);
        ASSERT_TRUE(m->startLightning(at, CGPoint(180, 600))) << c.kind;
        // Read before the first step, because lifeTime itself counts down while the bolt lives.
        const float life = m->lightning->lifeTime;
        EXPECT_NEAR(life, c.life, 1e-3) << "weapon " << c.kind << ", " << c.heldFrames << " frames";

        int frames = 0;
        while (!m->lightning->isDead && frames < 200) {
            m->moveChara(at);
            ++frames;
        }
        // A broken life is rounded up: with 20.4, a rest of 0.4 is left after 20 frames and the
        // 21st ends the bolt. The value comes from the measured life, so small float errors in the
        // summed energy do not matter.
        EXPECT_EQ(frames, int(std::ceil(life))) << "weapon " << c.kind << " lives its frames";
    }

    Ref<jvLightning> b = jvLightning::alloc();
    b->initWithPosition(CGPoint(0, 0), CGPoint(0, 10));
    EXPECT_TRUE(b->startLightning(CGPoint(0, 0), CGPoint(0, 10), 0.5f));
    EXPECT_FLOAT_EQ(b->lifeTime, 10) << "a life of 1 or less becomes 10";
}

TEST_F(WeaponTest, StrengthsFollowTheWeaponAndTheVoltageBonus) {
    struct Case {
        int kind;
        int heldFrames;
        float voltage;
        float damage;
    };
    // The bonus multiplies the normal and power bolts, as in 1.1 × 1.2 = 1.32. Gravity takes a
    // quarter of its energy, so 400 frames would give 20 / 4 = 5 and are held at 2.5. Its bonus is
    // no plain factor: 2.5 × 1.1 would be 2.75, not 2.57.
    const Case cases[] = {
        {JV::kItemMono, 20, 0, 1.1f},         {JV::kItemMono, 20, 0.2f, 1.32f}, {JV::kItemPower, 34, 0, 2.0f},
        {JV::kItemPower, 34, 0.1f, 2.2f},     {JV::kItemTrident, 34, 0, 1.1f},  {JV::kItemTwin, 25, 0, 1.1f},
        {JV::kItemGravity, 41, 0, 0.5125f},  // energy 2.05 / 4: about 0.5 just charged
        {JV::kItemGravity, 400, 0, 2.5f},    // capped
        {JV::kItemGravity, 400, 0.1f, 2.57f}, {JV::kItemTackle, 17, 0, 2.0f},
    };
    for (const Case& c : cases) {
        // Set anew for each case before the weapon is built, so no bonus carries over from the row
        // before.
        JV::playerLightningPowerPlusPercent = c.voltage;
        Ref<jvLightningManager> m = weapon(c.kind);
        const CGPoint at(180, 320);
        hold(m.get(), at, c.heldFrames);
        ASSERT_TRUE(m->startLightning(at, CGPoint(180, 600)));
        EXPECT_NEAR(m->getDamage(), c.damage, 1e-3) << "weapon " << c.kind << ", voltage " << c.voltage;
    }
}

TEST_F(WeaponTest, TackleMakesItsOwnerInvincibleAndFastUntilTheShotEnds) {
    Ref<jvCharaPlayer> p = player(CGPoint(180, 320));
    Ref<jvLightningManager> m = weapon(JV::kItemTackle, p.get());
    const CGPoint at = p->position();

    p->mutekiStart(90);  // hit just before
    // 120 × 0.12 = 14.4, which would give a life of 5 × 14.4 + 20 = 92. The cap makes it 80.
    hold(m.get(), at, 120);
    ASSERT_TRUE(m->startLightning(at, CGPoint(180, 600)));
    EXPECT_FLOAT_EQ(m->lightning->lifeTime, 80);
    // The invincibility is longer than the bolt's 80 frames, so it cannot run out in the middle of
    // the tackle. The weapon has to end it when the shot is over.
    EXPECT_EQ(p->muteki, 95);
    EXPECT_FLOAT_EQ(p->tackleAccel, 6);

    for (int frame = 1; frame <= 70; ++frame) m->moveChara(at);
    EXPECT_FLOAT_EQ(m->lightning->lifeTime, 10);
    // The speed factor falls in a line from 6 to 1 over the last 20 frames: with 10 left it is 1 +
    // 5 × 10 / 20 = 3.5.
    EXPECT_FLOAT_EQ(p->tackleAccel, 3.5f) << "slowing down over the last 20 frames";
    EXPECT_FLOAT_EQ(m->getDamage(), 0.8f);
    for (int frame = 1; frame <= 10; ++frame) m->moveChara(at);
    EXPECT_TRUE(m->lightning->isDead);
    // The player itself is never stepped in this test, so only the weapon can have brought muteki
    // from 95 to 0.
    EXPECT_EQ(p->muteki, 0) << "the invincibility ends with the shot";
    EXPECT_EQ(p->opacity(), 255);
    EXPECT_FLOAT_EQ(p->tackleAccel, 1);

    // The field stops the dead bolt on every frame; that must not end the
    // invincibility of a later hit.
    m->stopLightning();
    p->mutekiStart(90);
    for (int frame = 0; frame < 5; ++frame) m->stopLightning();
    EXPECT_EQ(p->muteki, 90);
}

TEST_F(WeaponTest, ChargeBallGrowsFollowsItsOwnerAndShrinksAfterRelease) {
    Ref<jvLightningManager> m = weapon(JV::kItemMono);
    hold(m.get(), CGPoint(100, 100), 10);
    jvLightningBall* ball = m->lightningBall.get();
    EXPECT_EQ(ball->position, CGPoint(100, 100));
    // The size flickers, so only its range can be checked: for energy 1 it lies between 0.5 and 1,
    // with a little room for float rounding at the top.
    EXPECT_GE(ball->sprite->scaleX(), 0.5f) << "energy 1, flickering between half and full";
    EXPECT_LE(ball->sprite->scaleX(), 1.0f + 1e-5f);
    m->moveChara(CGPoint(120, 100));
    EXPECT_EQ(ball->position, CGPoint(120, 100));

    // 11 frames are too few to charge, so this release fires no bolt. The ball still fades,
    // shrinking to 0.7 of its size in the next frame and following the new position.
    m->startLightning(CGPoint(120, 100), CGPoint(120, 300));
    float scale = ball->sprite->scaleX();
    m->moveChara(CGPoint(130, 100));
    EXPECT_NEAR(ball->sprite->scaleX(), 0.7f * scale, 1e-5);
    EXPECT_LT(ball->sprite->opacity(), 255);
    EXPECT_EQ(ball->position, CGPoint(130, 100));
}

// ---- hit tests ------------------------------------------------------------------------

class BoltShapeTest : public WeaponTest {
protected:
    // A bolt of `kind` fired from (100, 100) straight up.
    Ref<jvLightning> upwards(int kind) {
        Ref<jvLightningManager> m = weapon(kind);
        // Starts the bolt directly with a life of 40, past the manager's charge and mode. The
        // returned Ref keeps the bolt alive after the manager goes out of scope.
        m->lightning->startLightning(origin, CGPoint(100, 300), 40);
        return m->lightning;
    }
    const CGPoint origin{100, 100};
    const CGSize box{16, 16};
};

TEST_F(BoltShapeTest, RayHitsABandAsWideAsTheTargetAlongItsReach) {
    Ref<jvLightning> b = upwards(JV::kItemMono);
    EXPECT_FLOAT_EQ(b->sprite->rotation(), 180);
    struct Case {
        CGPoint target;
        CGSize size;
        int result;
    };
    // The side is decided before the band: (300, 99) lies far off the ray but counts as behind, as
    // does the origin itself. The band reaches 2 × 16 = 32 to each side, so 31 hits and 33 misses.
    // The narrow target has a band of 16 and is missed at 20; its height of 40 plays no part. The
    // reach ends at y = 100 + 409.6.
    const Case cases[] = {
        {CGPoint(100, 200), box, JV::kHitTrue},
        {CGPoint(131, 200), box, JV::kHitTrue},  // band: 2 × the target's width
        {CGPoint(69, 200), box, JV::kHitTrue},
        {CGPoint(133, 200), box, JV::kHitFalseButSameDirection},
        {CGPoint(120, 200), CGSize(8, 40), JV::kHitFalseButSameDirection},  // a narrow target
        {CGPoint(100, 509), box, JV::kHitTrue},                             // reach 409.6
        {CGPoint(100, 510), box, JV::kHitFalseButSameDirection},
        {CGPoint(100, 100), box, JV::kHitFalseAndAgainstDirection},  // on the origin
        {CGPoint(100, 50), box, JV::kHitFalseAndAgainstDirection},
        {CGPoint(300, 99), box, JV::kHitFalseAndAgainstDirection},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b->isHitAtPosition(c.target, c.size), c.result) << c.target.x << ", " << c.target.y;

    // Aim turns the ray: towards the right it is rotation -90.
    b->setCharaTargetPosition(CGPoint(300, 100));
    EXPECT_FLOAT_EQ(b->sprite->rotation(), -90);
    // Only 10 off the new axis, so inside the band of 32. The next target was in front of the old
    // aim but has x below the origin, which is now behind.
    EXPECT_EQ(b->isHitAtPosition(CGPoint(300, 110), box), JV::kHitTrue);
    EXPECT_EQ(b->isHitAtPosition(CGPoint(50, 200), box), JV::kHitFalseAndAgainstDirection);
}

TEST_F(BoltShapeTest, PowerRayIsTwiceAsWideAndSweepsAfterTheAim) {
    Ref<jvLightning> b = upwards(JV::kItemPower);
    EXPECT_FLOAT_EQ(b->sprite->rotation(), 180) << "a shot starts facing its aim";
    // The band is 4 × 16 = 64 to each side here, so 60 off the axis hits and 65 misses.
    EXPECT_EQ(b->isHitAtPosition(CGPoint(160, 200), box), JV::kHitTrue);
    EXPECT_EQ(b->isHitAtPosition(CGPoint(165, 200), box), JV::kHitFalseButSameDirection);

    auto* power = static_cast<jvLightningPower*>(b.get());
    b->setCharaTargetPosition(CGPoint(300, 100));  // a quarter turn to the right
    EXPECT_FLOAT_EQ(power->rot_target, -90);
    // A new aim does not move the ray yet. The angle is only rewritten from 180 to -180, the same
    // direction, so that the way to -90 is 90 degrees and not 270.
    EXPECT_FLOAT_EQ(b->sprite->rotation(), 180 - 360) << "turns the short way";
    b->moveChara(origin);
    EXPECT_FLOAT_EQ(b->sprite->rotation(), -177) << "3 degrees a frame";
    // The quarter turn takes 30 steps of 3 degrees. The steps beyond that check that the ray rests
    // on its target and does not swing past it.
    for (int i = 0; i < 40; ++i) b->moveChara(origin);
    EXPECT_FLOAT_EQ(b->sprite->rotation(), -90) << "snaps once within one step";
}

TEST_F(BoltShapeTest, TridentAndTwinTestEachBranch) {
    Ref<jvLightning> trident = upwards(JV::kItemTrident);
    Ref<jvLightning> twin = upwards(JV::kItemTwin);
    Ref<jvLightning> mono = upwards(JV::kItemMono);
    // Gives the point at a distance from the origin along a sprite rotation. Rotation 0 points
    // down and 180 up, which is why both terms are subtracted.
    auto along = [this](float rotation, float distance) {
        float r = CC_DEGREES_TO_RADIANS(rotation);
        return CGPoint(origin.x - std::sin(r) * distance, origin.y - std::cos(r) * distance);
    };
    // Branches of the trident at 180, 300 and 420 degrees; of the twin at 210 and 510.
    for (float branch : {180.0f, 300.0f, 420.0f})
        EXPECT_EQ(trident->isHitAtPosition(along(branch, 150), box), JV::kHitTrue) << branch;
    // Straight up is 30 degrees from both branches, so the target is 150 × sin 30 = 75 off each
    // axis, well outside the band of 32. The normal ray misses the twin's branches by the same 75.
    EXPECT_EQ(twin->isHitAtPosition(along(180, 150), box), JV::kHitFalseButSameDirection)
        << "between its branches";
    for (float branch : {210.0f, 510.0f}) {
        EXPECT_EQ(twin->isHitAtPosition(along(branch, 150), box), JV::kHitTrue) << branch;
        EXPECT_NE(mono->isHitAtPosition(along(branch, 150), box), JV::kHitTrue) << branch;
    }
    // A miss reports the side of the last branch (420): straight down lies in
    // front of it, up and to the right behind it.
    EXPECT_EQ(trident->isHitAtPosition(along(0, 150), box), JV::kHitFalseButSameDirection);
    // 240 is exactly opposite to 420, so the point is behind the last branch. The other two
    // branches are 60 degrees away and pass it at about 260.
    EXPECT_EQ(trident->isHitAtPosition(along(240, 300), box), JV::kHitFalseAndAgainstDirection);
}

TEST_F(BoltShapeTest, RingsGrowAroundTheirOwner) {
    Ref<jvLightning> gravity = upwards(JV::kItemGravity);
    gravity->moveChara(origin);  // 1/20 of 24: radius 16 + 8 × 1.2
    // The radius is 16 + 9.6 = 25.6, so a distance of 25.5 hits and 25.7 misses.
    EXPECT_EQ(gravity->isHitAtPosition(CGPoint(125.5f, 100), box), JV::kHitTrue);
    EXPECT_EQ(gravity->isHitAtPosition(CGPoint(125.7f, 100), box), JV::kHitFalseButSameDirection);
    // Ten frames in all make the size 12 and the radius 112. The targets are now above instead of
    // to the right, as a ring tests the distance and not a direction.
    for (int i = 0; i < 9; ++i) gravity->moveChara(origin);  // half grown: 16 + 8 × 12
    EXPECT_EQ(gravity->isHitAtPosition(CGPoint(100, 211), box), JV::kHitTrue);
    EXPECT_EQ(gravity->isHitAtPosition(CGPoint(100, 213), box), JV::kHitFalseButSameDirection);

    Ref<jvLightning> tackle = upwards(JV::kItemTackle);
    // The tackle's ring has its full size after one step, where gravity's grows with each frame. A
    // miss also reports differently: against the direction here, the same direction for gravity.
    tackle->moveChara(origin);  // full size 4: radius 16 + 32
    EXPECT_EQ(tackle->isHitAtPosition(CGPoint(147, 100), box), JV::kHitTrue);
    EXPECT_EQ(tackle->isHitAtPosition(CGPoint(149, 100), box), JV::kHitFalseAndAgainstDirection);
}

}  // namespace
