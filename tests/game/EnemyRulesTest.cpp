// The rules of the enemy kinds: shared speed-up, jealousy, aiming and dodging,
// and the special rule of each kind that has one.
#include "GameRulesFixture.h"
#include "game/jvCharaEnemyBall.h"
#include "game/jvCharaEnemyBig.h"
#include "game/jvCharaEnemyRedHat.h"
#include "game/jvCharaEnemyRobo.h"
#include "game/jvCharaEnemyShield.h"
#include "game/jvCharaEnemyTibiDeku.h"
#include "game/jvLightning.h"
#include "runtime/CCNode.h"

using namespace game_rules_test;
using namespace Scene2D;

namespace {

// Adds live bolts to the shared fixture. The tests hand them straight to isHitByLightning, so no
// weapon has to fire them.
class EnemyRulesTest : public GameRulesTest {
protected:
    // A normal bolt from `from` aimed at `to`, alive.
    Ref<jvLightning> bolt(CGPoint from, CGPoint to, int playerNum = 0) {
        Ref<jvLightning> b = jvLightning::alloc();
        b->initWithPosition(from, to);
        b->playerNum = playerNum;
        // A failed start is recorded, but the bolt is still returned, so the calling test carries
        // on.
        EXPECT_TRUE(b->startLightning(from, to, 40));
        return b;
    }
};

TEST_F(EnemyRulesTest, KindsGetTheirNumbers) {
    struct Case {
        int kind;
        float speed, hiSpeed, power, gensui;
        CGSize size;
    };
    // These numbers hold at screen scale 1 with the hidden mode off. The checks after the loop
    // derive theirs from the Kuroko row.
    const Case cases[] = {
        {JV::Weak, 1, 3, 50, 0.8f, CGSize(12, 14)},    {JV::Kuroko, 2, 4, 50, 0.6f, CGSize(16, 16)},
        {JV::Big, 1, 2, 50, 0.4f, CGSize(56, 40)},     {JV::TibiDeku, 1, 3, 50, 0.8f, CGSize(12, 14)},
        {JV::Robo, 0.7f, 3, 50, 0.3f, CGSize(24, 24)}, {JV::Ball, 1, 1, 10, 0.8f, CGSize(32, 32)},
        {JV::RedHat, 2, 5, 50, 0.6f, CGSize(16, 16)},  {JV::Shield, 1, 2, 50, 0.8f, CGSize(12, 14)},
    };
    for (const Case& c : cases) {
        Ref<jvCharaEnemy> e = enemy(c.kind, CGPoint(100, 100));
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_FLOAT_EQ(e->charaNormalSpeed, c.speed) << c.kind;
        EXPECT_FLOAT_EQ(e->charaHiSpeed, c.hiSpeed) << c.kind;
        EXPECT_FLOAT_EQ(e->charaDamagePower, c.power) << c.kind;
        EXPECT_FLOAT_EQ(e->charaDamageGensui, c.gensui) << c.kind;
        EXPECT_EQ(e->size, c.size) << c.kind;
    }
    // On a doubled screen every size but the Weak's grows, and the hidden mode
    // makes both speeds half as fast again.
    JV::screenScale = 2;
    JV::isUra = true;
    EXPECT_EQ(enemy(JV::Weak, CGPoint(100, 100))->size, CGSize(12, 14));
    Ref<jvCharaEnemy> k = enemy(JV::Kuroko, CGPoint(100, 100));
    EXPECT_EQ(k->size, CGSize(32, 32));
    // 2 × 2 for the screen × 1.5 for the mode is 6, and the high speed goes from 4 to 12 the same
    // way.
    EXPECT_FLOAT_EQ(k->charaNormalSpeed, 6);
    EXPECT_FLOAT_EQ(k->charaHiSpeed, 12);
}

TEST_F(EnemyRulesTest, HighSpeedKeepsTheDirectionAndTints) {
    Ref<jvCharaEnemy> k = enemy(JV::Kuroko, CGPoint(100, 100));
    // A target straight above puts the whole velocity into y, so the change from 2 to 4 can be
    // read from one component.
    k->setCharaTargetPosition(CGPoint(100, 400));
    k->enableHiSpeed();
    EXPECT_TRUE(k->isHiSpeed);
    EXPECT_FLOAT_EQ(k->accel.y, 4);
    EXPECT_EQ(k->color(), (ccColor3B{255, 128, 128}));
    k->enableHiSpeed();
    EXPECT_FLOAT_EQ(k->accel.y, 4) << "only once";
    k->setCharaTargetPosition(CGPoint(400, 100));
    EXPECT_FLOAT_EQ(k->accel.x, 4) << "new targets at the high speed";

    JV::selectedDifficulty = JV::kDifficultyLunatic;
    Ref<jvCharaEnemy> ball = enemy(JV::Ball, CGPoint(180, 600));
    // At this difficulty the call slows a ball down instead, so its length is measured first and
    // compared with the half.
    float before = ccpLength(ball->accel);
    ball->enableHiSpeed();
    EXPECT_FLOAT_EQ(ccpLength(ball->accel), before / 2);
}

TEST_F(EnemyRulesTest, NearestPlayerPrefersTheSecondOnATieAndSkipsOneWhoIsOut) {
    Ref<jvCharaPlayer> a = player(CGPoint(100, 100), 0);
    Ref<jvCharaPlayer> b = player(CGPoint(300, 100), 1);
    Ref<jvCharaEnemy> e = enemy(JV::Kuroko, CGPoint(200, 300));
    // The distance is taken from the point passed in, not from the enemy, which stands equally far
    // from both players. With is2P off, the answer stays 0.
    EXPECT_EQ(e->getNearestPlayerNumber(CGPoint(110, 100)), 0) << "one-player play";
    JV::is2P = true;
    EXPECT_EQ(e->getNearestPlayerNumber(CGPoint(110, 100)), 0);
    // Both players are 100 points from this spot, and the tie goes to number 1.
    EXPECT_EQ(e->getNearestPlayerNumber(CGPoint(200, 100)), 1);
    EXPECT_EQ(e->getNearestPlayerNumber(CGPoint(290, 100)), 1);
    b->isDead = true;
    // The point is 10 from the second player and 190 from the first, yet a dead player is no
    // candidate.
    EXPECT_EQ(e->getNearestPlayerNumber(CGPoint(290, 100)), 0);
    b->isDead = false;
    a->isDead = true;
    EXPECT_EQ(e->getNearestPlayerNumber(CGPoint(110, 100)), 1);
}

TEST_F(EnemyRulesTest, JealousEnemyCarriesAFlameAndReaimsEvery61stFrame) {
    Ref<CCNode> sheet = CCNode::node();
    Ref<jvCharaPlayer> p = player(CGPoint(300, 500));
    Ref<jvCharaEnemy> e = enemy(JV::Kuroko, CGPoint(340, 100));
    sheet->addChild(e);
    e->setCharaTargetPosition(CGPoint(0, 100));  // walking left, 4 points a frame
    // The caller receives the flame and has to add it to the sheet itself. A second request
    // returns null, because an enemy carries one flame at most.
    Ref<CCSprite> fire = e->enableShitto();
    ASSERT_TRUE(fire);
    EXPECT_FALSE(e->enableShitto());
    sheet->addChild(fire);

    // Sixty steps of 4 points lead from 340 to 100, so the left edge is not reached and no bounce
    // can be mistaken for the new aim.
    for (int frame = 1; frame <= 60; ++frame) e->moveChara(1);
    EXPECT_LT(e->accel.x, 0) << "not yet";
    // The enemy drags its flame along in moveChara, one body height above its own position.
    EXPECT_EQ(fire->position(), CGPoint(e->position().x, e->position().y + e->size.height));
    e->moveChara(1);
    EXPECT_EQ(e->targetPosition, p->position());
    // By now the enemy is far left of the player at x 300, so aiming at him turns the walk to the
    // right.
    EXPECT_GT(e->accel.x, 0);

    e->killChara();
    // Killing the enemy also takes the flame off the sheet. The local reference keeps the sprite
    // valid for this check.
    EXPECT_EQ(fire->parent(), nullptr);
    EXPECT_EQ(e->parent(), nullptr);
    EXPECT_FALSE(e->moveChara(1));
}

TEST_F(EnemyRulesTest, NearMissesMakeSomeKindsDodge) {
    // Bolt at the origin pointing right; enemies above it are missed "on the
    // bolt's side", enemies to its left "against" it.
    const CGPoint origin(100, 300);
    Ref<jvLightning> b = bolt(origin, CGPoint(300, 300));
    int sideSteps = 0, towards = 0;
    // Dodging is left to chance, so one enemy proves nothing. Forty fresh ones are counted, and
    // anything from 6 to 34 dodges passes.
    for (int i = 0; i < 40; ++i) {
        Ref<jvCharaEnemy> k = enemy(JV::Kuroko, CGPoint(200, 400));
        EXPECT_FALSE(k->isHitByLightning(b.get()));
        // The mirror point is twice the enemy's place minus the origin: (400 - 100, 800 - 300) =
        // (300, 500).
        if (k->targetPosition == CGPoint(300, 500)) ++sideSteps;  // mirrored away from the origin
        // This enemy stands behind the origin, and its reaction is to head for the origin instead
        // of away from it.
        Ref<jvCharaEnemy> l = enemy(JV::Kuroko, CGPoint(50, 300));
        EXPECT_FALSE(l->isHitByLightning(b.get()));
        if (l->targetPosition == origin) ++towards;
    }
    EXPECT_GT(sideSteps, 5);
    EXPECT_LT(sideSteps, 35);
    EXPECT_GT(towards, 5);
    EXPECT_LT(towards, 35);

    for (int kind : {JV::Weak, JV::Robo, JV::RedHat, JV::Shield}) {
        for (int i = 0; i < 10; ++i) {
            Ref<jvCharaEnemy> e = enemy(kind, CGPoint(50, 300));
            // The aim is remembered per enemy, because only a change caused by the bolt matters.
            CGPoint aim = e->targetPosition;
            EXPECT_FALSE(e->isHitByLightning(b.get()));
            EXPECT_EQ(e->targetPosition, aim) << "kind " << kind << " does not dodge";
        }
    }
    // The giant always turns to the bolt's origin.
    for (int i = 0; i < 10; ++i) {
        // Standing 150 points above the bolt's line, it is missed on the side where a Kuroko would
        // step away.
        Ref<jvCharaEnemy> big = enemy(JV::Big, CGPoint(200, 450));  // its band is 112 wide
        EXPECT_FALSE(big->isHitByLightning(b.get()));
        EXPECT_EQ(big->targetPosition, origin);
    }
    EXPECT_TRUE(enemy(JV::Kuroko, CGPoint(200, 300))->isHitByLightning(b.get()));
}

TEST_F(EnemyRulesTest, RoboSeesAlongItsFacingWithASignedBand) {
    // The target must lie ahead, and its sideways offset must stay under a limit, but the offset
    // keeps its sign. Facing front, +30 is too far while -500 is still seen; facing right, -200 in
    // y is seen and +30 is not.
    struct Case {
        int facing;
        CGPoint target;
        bool seen;
    };
    // Robo at (100, 300), 24 wide.
    const Case cases[] = {
        {JV::kActionGoRight, CGPoint(300, 300), true},
        {JV::kActionGoRight, CGPoint(300, 100), true},  // far below
        {JV::kActionGoRight, CGPoint(300, 330), false},
        {JV::kActionGoRight, CGPoint(50, 300), false},
        {JV::kActionGoLeft, CGPoint(20, 310), true},
        {JV::kActionGoLeft, CGPoint(120, 300), false},
        {JV::kActionGoFront, CGPoint(110, 200), true},
        {JV::kActionGoFront, CGPoint(-400, 200), true},
        {JV::kActionGoFront, CGPoint(130, 200), false},
        {JV::kActionGoFront, CGPoint(100, 400), false},
        {JV::kActionGoBack, CGPoint(90, 400), true},
        {JV::kActionGoBack, CGPoint(100, 200), false},
    };
    Ref<jvCharaEnemyRobo> r = enemy<jvCharaEnemyRobo>(JV::Robo, CGPoint(100, 300));
    for (const Case& c : cases) {
        // Sight reads the facing from action_kind, so it can be set directly without making the
        // Robo walk.
        r->action_kind = c.facing;
        EXPECT_EQ(r->isInSightOfPosition(c.target), c.seen)
            << "facing " << c.facing << " target " << c.target.x << ", " << c.target.y;
    }
}

TEST_F(EnemyRulesTest, RoboDashesAfter21FramesInSightAndIgnoresTheSpeedArgument) {
    Ref<jvCharaPlayer> p = player(CGPoint(330, 300));
    Ref<jvCharaEnemyRobo> r = enemy<jvCharaEnemyRobo>(JV::Robo, CGPoint(20, 300));
    r->setCharaTargetPosition(CGPoint(330, 300));
    ASSERT_EQ(r->action_kind, JV::kActionGoRight);
    // The player stands level with the Robo and ahead of it, so each of these frames adds one to
    // tiratira.
    for (int frame = 1; frame <= 20; ++frame) {
        float x = r->position().x;
        r->moveChara(1);
        EXPECT_NEAR(r->position().x - x, 0.7f * 2, 1e-4) << "walking, frame " << frame;
    }
    EXPECT_EQ(r->tiratira, 20);
    EXPECT_EQ(r->dashTime, 0);
    // The 21st frame in sight starts the dash and clears the count, so the next dash needs a full
    // new wait.
    r->moveChara(1);
    EXPECT_EQ(r->dashTime, jvCharaEnemyRobo::kDashTime);
    EXPECT_EQ(r->tiratira, 0);

    float x = r->position().x;
    r->moveChara(0.25f);
    // A dash step is the jet speed × kDelta of 2. The argument 0.25 would make it a quarter as
    // long if it counted.
    EXPECT_NEAR(r->position().x - x, jvCharaEnemyRobo::kCharaJetSpeed * 2, 1e-3);
    EXPECT_EQ(r->dashTime, jvCharaEnemyRobo::kDashTime - 1);

    // Out of sight the count starts over.
    p->setCharaPosition(CGPoint(330, 100));
    Ref<jvCharaEnemyRobo> q = enemy<jvCharaEnemyRobo>(JV::Robo, CGPoint(100, 100));
    q->setCharaTargetPosition(CGPoint(300, 100));
    for (int i = 0; i < 10; ++i) q->moveChara(1);
    EXPECT_EQ(q->tiratira, 10);
    // The player is now behind the Robo, and a single frame without sight drops the count from 10
    // straight to 0.
    p->setCharaPosition(CGPoint(10, 100));
    q->moveChara(1);
    EXPECT_EQ(q->tiratira, 0);
}

TEST_F(EnemyRulesTest, ShieldBlocksHitsFromTheFrontThenTurnsToTheFirstPlayer) {
    Ref<jvCharaPlayer> first = player(CGPoint(180, 600), 0);
    Ref<jvCharaPlayer> second = player(CGPoint(180, 10), 1);
    JV::is2P = true;  // the second player is nearer; the shield still turns to the first
    struct Case {
        float degrees;  // from the walking direction to the source
        bool blocked;
    };
    // The shield covers less than 60 degrees to either side of the walking direction; 59 and 61
    // bracket the limit.
    for (Case c : {Case{0, true}, Case{59, true}, Case{-59, true}, Case{61, false}, Case{90, false},
                   Case{180, false}}) {
        Ref<jvCharaEnemyShield> s = enemy<jvCharaEnemyShield>(JV::Shield, CGPoint(180, 300));
        // The velocity gained from this target is what defines the front, so it has to be set
        // before the hit.
        s->setCharaTargetPosition(CGPoint(300, 300));  // walking right
        float a = CC_DEGREES_TO_RADIANS(c.degrees);
        // At 40 points the source is within the full-strength range, so distance does not weaken
        // the expected values.
        CGPoint source(180 + 40 * std::cos(a), 300 + 40 * std::sin(a));
        s->setDamageFromPosition(source, 1.1f);
        // A blocked hit ignores the scale passed in: 0.15 × 50 = 7.5 instead of 55.
        float expected = c.blocked ? 0.15f * 50 : 1.1f * 50;
        EXPECT_NEAR(ccpLength(s->damage_accel), expected, 1e-3) << c.degrees << " degrees";
        EXPECT_EQ(s->stopFrameLeft, c.blocked ? jvCharaEnemyShield::kStopFrame : 0)
            << c.degrees << " degrees";
    }

    Ref<jvCharaEnemyShield> s = enemy<jvCharaEnemyShield>(JV::Shield, CGPoint(180, 300));
    s->setCharaTargetPosition(CGPoint(300, 300));
    s->setDamageFromPosition(CGPoint(220, 300), 1.1f);
    const float walk = s->accel.x;
    // The loop stops one call short of kStopFrame. Until then the walking velocity is kept
    // unchanged but adds nothing to the position.
    for (int frame = 1; frame < jvCharaEnemyShield::kStopFrame; ++frame) {
        s->moveChara(1);
        EXPECT_FLOAT_EQ(s->accel.x, walk);
    }
    // Pushed back by the knock-back only: 7.5, 6, 4.8 ... per 60th of a second.
    EXPECT_LT(s->position().x, 180);
    EXPECT_FLOAT_EQ(s->position().y, 300);
    // The last frame of the stop picks the new target in the same call.
    s->moveChara(1);
    EXPECT_EQ(s->stopFrameLeft, 0);
    EXPECT_EQ(s->targetPosition, first->position());
    // Upwards is towards the first player at y 600, 300 points off. The second is only 290 away,
    // but below.
    EXPECT_GT(s->accel.y, 0);
}

TEST_F(EnemyRulesTest, RedHatLungesAtTheFirstPlayerInBurstsWhileItsBoltFires) {
    Ref<jvCharaPlayer> p = player(CGPoint(180, 320));
    Ref<jvLightningManager> weapon = jvLightningManager::alloc();
    weapon->initWithKind(JV::kItemMono, CGPoint(480, 320), p.get(), 0);
    // The enemy learns about the bolt through this global, so the weapon has to be installed there
    // before any step.
    JV::lightningManager = weapon;
    Ref<jvCharaEnemyRedHat> r = enemy<jvCharaEnemyRedHat>(JV::RedHat, CGPoint(100, 100));

    weapon->mode = jvLightningManager::Idle;
    r->setCharaTargetPosition(CGPoint(0, 0));
    for (int i = 0; i < 5; ++i) r->moveChara(1);
    EXPECT_EQ(r->targetPosition, CGPoint(0, 0)) << "no lunge without a bolt";

    // A burst doubles the speed argument for its frames, then walking resumes.
    r->setCharaTargetPosition(CGPoint(100, 600));
    // Set by hand to test the burst apart from the lunge: with the weapon idle, the burst still
    // runs out but no new one begins.
    r->tempHiSpeedFramesLeft = 3;
    for (int frame = 1; frame <= 4; ++frame) {
        CGPoint before = r->position();
        r->moveChara(1);
        // Speed 2 × the doubled argument 2 × kDelta 2 gives 8 points during the burst, and 4 on
        // the fourth frame.
        EXPECT_NEAR(ccpDistance(before, r->position()), frame <= 3 ? 2 * 2 * 2 : 2 * 2, 1e-4)
            << "frame " << frame;
    }

    // While the bolt fires, each finished burst picks a new point near the
    // first player and a new length of 0 to 19 frames.
    weapon->mode = jvLightningManager::Fire;
    int bursts = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Both values are taken before the step, because moveChara may count the burst down or
        // choose a new aim and length.
        CGPoint aim = r->targetPosition;
        int left = r->tempHiSpeedFramesLeft;
        r->moveChara(1);
        if (left > 0) {
            EXPECT_EQ(r->targetPosition, aim) << "no new aim during a burst";
            EXPECT_EQ(r->tempHiSpeedFramesLeft, left - 1);
            continue;
        }
        // Each axis is drawn separately, so the aim lies in a square of 100 points around the
        // player at (180, 320).
        EXPECT_LE(std::fabs(r->targetPosition.x - 180), 100);
        EXPECT_LE(std::fabs(r->targetPosition.y - 320), 100);
        EXPECT_LE(r->tempHiSpeedFramesLeft, 18) << "at most 19 frames, one already run";
        // A drawn length of 0 or 1 leaves nothing after this call and is not counted as a burst.
        if (r->tempHiSpeedFramesLeft > 0) ++bursts;
    }
    // A choice lasts at most 19 frames, so 300 frames hold at least 15 of them. More than 3
    // counted bursts leaves wide room for chance.
    EXPECT_GT(bursts, 3);
}

TEST_F(EnemyRulesTest, BigSpawnsAChildEvery30To39Frames) {
    Ref<jvCharaEnemyBig> big = enemy<jvCharaEnemyBig>(JV::Big, CGPoint(180, 300));
    // The countdown is already drawn at construction, and its value is the number of calls up to
    // and including the first spawn.
    int first = big->spawnCount;
    EXPECT_GE(first, 30);
    EXPECT_LE(first, 39);
    std::vector<int> spawnFrames;
    for (int frame = 1; frame <= 400; ++frame)
        if (big->checkSpawnChild()) spawnFrames.push_back(frame);
    // Even at the longest gap of 39, ten spawns need only 390 of the 400 frames.
    ASSERT_GE(spawnFrames.size(), 10u);
    EXPECT_EQ(spawnFrames[0], first);
    for (size_t i = 1; i < spawnFrames.size(); ++i) {
        EXPECT_GE(spawnFrames[i] - spawnFrames[i - 1], 30);
        EXPECT_LE(spawnFrames[i] - spawnFrames[i - 1], 39);
    }
    // Zero means switched off: the call neither spawns, nor goes negative, nor draws a new
    // countdown.
    big->spawnCount = 0;
    EXPECT_FALSE(big->checkSpawnChild());
    EXPECT_EQ(big->spawnCount, 0);
}

TEST_F(EnemyRulesTest, TibiDekuIsUntouchableForItsFirst30Frames) {
    const CGPoint origin(100, 300);
    Ref<jvCharaEnemyTibiDeku> t = enemy<jvCharaEnemyTibiDeku>(JV::TibiDeku, CGPoint(200, 300));
    Ref<jvLightning> hit = bolt(origin, CGPoint(300, 300));
    Ref<jvLightning> miss = bolt(CGPoint(300, 300), CGPoint(400, 300));  // behind it: a Kuroko would turn
    // The checks come before the step, so the first frame is covered, and so is the last one with
    // a single frame of muteki left.
    for (int frame = 0; frame < jvCharaEnemyTibiDeku::kMutekiTime; ++frame) {
        EXPECT_FALSE(t->isHitByLightning(hit.get())) << "frame " << frame;
        EXPECT_FALSE(t->isHitByLightning(miss.get()));
        EXPECT_EQ(t->accel, CGPointZero) << "no evasive step either";
        t->moveChara(1);
    }
    EXPECT_EQ(t->muteki, 0);
    // With zero velocity it has not left the bolt's line, so only the end of muteki can explain
    // this hit.
    EXPECT_TRUE(t->isHitByLightning(hit.get()));
}

TEST_F(EnemyRulesTest, BallGrowsInUntouchableThenTakesTheShootersColour) {
    Ref<CCNode> field = CCNode::node();
    field->onEnter();  // running, so the animations play
    Ref<jvCharaPlayer> p = player(CGPoint(180, 320));
    // The place passed in is where the ball will head, not where it appears.
    Ref<jvCharaEnemyBall> ball = enemy<jvCharaEnemyBall>(JV::Ball, CGPoint(180, 600));
    field->addChild(ball);
    EXPECT_EQ(ball->position(), CGPoint(180, 320)) << "enters at the centre";
    EXPECT_GT(ball->accel.y, 0) << "heading for its point";
    EXPECT_FLOAT_EQ(ball->scaleX(), 0);
    EXPECT_EQ(ball->opacity(), 0);

    // Both bolts run along the same line through the centre and differ only in the shooter.
    Ref<jvLightning> blue = bolt(CGPoint(180, 100), CGPoint(180, 500), 0);
    Ref<jvLightning> pink = bolt(CGPoint(180, 100), CGPoint(180, 500), 1);
    for (int frame = 1; frame <= jvCharaEnemyBall::kIntroTime; ++frame) {
        // The ball grows right on the bolts' line and on the player's own place, so nothing but
        // the intro keeps these contacts from counting.
        EXPECT_FALSE(ball->isHitByLightning(blue.get())) << "frame " << frame;
        EXPECT_FALSE(ball->isHitByOtherChara(p.get())) << "frame " << frame;
        EXPECT_FALSE(ball->moveChara(1));
        // Size and opacity follow the same fraction: at frame 15 it is 0.5, giving scale 1 and
        // opacity int(127.5) = 127.
        float a = float(frame) / 30;
        EXPECT_NEAR(ball->scaleX(), a * 2, 1e-5);
        EXPECT_EQ(ball->opacity(), int(a * 255));
        EXPECT_EQ(ball->zOrder(), jvCharaEnemyBall::kIntroTime - frame);
    }
    EXPECT_EQ(ball->position(), CGPoint(180, 320)) << "it does not move while growing";
    EXPECT_TRUE(ball->isHitByOtherChara(p.get()));

    // Ticking the action manager lets the running animation put its frame on the sprite. The
    // column is then the offset from the ball's art in steps of 32.
    auto shownColumn = [&] {
        CCActionManager::sharedManager()->tick(0.01f);
        return int((ball->textureRect().origin.x - JV::texBall.x) / 32);
    };
    EXPECT_EQ(shownColumn(), jvCharaEnemyBall::kAnimGray);
    // For a ball this is more than a question: a hit also stores the shooter's number and switches
    // the animation.
    ASSERT_TRUE(ball->isHitByLightning(blue.get()));
    EXPECT_EQ(ball->playerNum, 0);
    EXPECT_EQ(shownColumn(), jvCharaEnemyBall::kAnimBlue);
    // The colour is not final, as a hit by the other player takes the ball over.
    ASSERT_TRUE(ball->isHitByLightning(pink.get()));
    EXPECT_EQ(ball->playerNum, 1);
    EXPECT_EQ(shownColumn(), jvCharaEnemyBall::kAnimPink);
    ball->accel = CGPoint(1, 1);
    ball->setAnimation(true);
    EXPECT_EQ(shownColumn(), jvCharaEnemyBall::kAnimPink) << "direction never changes its look";
    // Balances onEnter, so the field and its ball do not stay marked as running when the
    // references go.
    field->onExit();
}

TEST_F(EnemyRulesTest, BallIsPushedAwayBouncesOffEveryEdgeAndIsNeverBeaten) {
    Ref<jvCharaEnemyBall> ball = enemy<jvCharaEnemyBall>(JV::Ball, CGPoint(180, 600));
    // Skips the growing phase, during which the ball would neither move nor be hit.
    ball->introTime = 0;
    ball->setCharaPosition(CGPoint(20, 320));
    ball->setDamageFromPosition(CGPoint(60, 320), 1.0f);
    EXPECT_NEAR(ball->damage_accel.x, -100, 1e-3) << "10 × 10 × the scale";
    EXPECT_LT(ball->accel.x, 0) << "walks away from the hit";
    // The push leads to 20 - 100 × 2 = -180 and is clamped at 0. Other enemies would report true
    // here and be beaten, whereas the ball returns false.
    EXPECT_FALSE(ball->moveChara(1));
    EXPECT_FLOAT_EQ(ball->position().x, 0);
    EXPECT_GT(ball->accel.x, 0) << "an edge reached by a knock-back bounces too";

    // Speed grows by 0.1 % per frame lived.
    Ref<jvCharaEnemyBall> b = enemy<jvCharaEnemyBall>(JV::Ball, CGPoint(180, 600));
    b->introTime = 0;
    // The step first raises this to 1000, and 1 + 1000 × 0.001 gives the factor 2 below. Using 999
    // would miss by 0.002, more than the tolerance.
    b->livingTime = 999;
    float y = b->position().y;
    b->moveChara(1);
    EXPECT_NEAR(b->position().y - y, 1 * 2 * 2.0f, 1e-4);
    // A ball never becomes jealous, so callers get no flame to add and must expect null.
    EXPECT_EQ(b->enableShitto(), nullptr);
}

}  // namespace
