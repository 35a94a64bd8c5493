/*
 * Checks the two player classes and the sister's animation list through their public state: the
 * frames they load, how fast they walk, how long invincibility lasts and when two players touch. A
 * test sets the JV globals it depends on first, then loads an animation list and builds a player
 * from it, because the mode picks the texture block at load time and the weapon slot decides the
 * walking speed. After that it drives the player by hand, one moveChara call per frame, and
 * compares exact numbers.
 */
#include <gtest/gtest.h>

#include "CharaFixture.h"
#include "game/jvCharaPlayer.h"

namespace game_test {
namespace {

using Player = CharaTest;

// Counts the calls of mutekiEnd and still forwards each one, so that muteki and the opacity are
// reset as usual. A count is needed because a second call would leave both values unchanged and
// could not be seen from them.
class CountingPlayer : public jvCharaPlayer {
public:
    static Ref<CountingPlayer> alloc() { return allocChara<CountingPlayer>(); }
    void mutekiEnd() override {
        ++ends;
        jvCharaPlayer::mutekiEnd();
    }
    int ends = 0;
};

TEST_F(Player, AnimationSetsComeFromTheClassBlockWithADeadPose) {
    struct Case {
        const char* who;
        Ref<jvChara::AnimationList> (*load)();
        bool ura;
        CGPoint block;
    };
    const Case cases[] = {
        {"first", &jvCharaPlayer::loadAnimPattern, false, JV::texPonytail},
        {"first, hidden mode", &jvCharaPlayer::loadAnimPattern, true, JV::texPonytailRam},
        {"second", &jvCharaPlayer2P::loadAnimPattern, false, JV::texPonytailPink},
        {"second, hidden mode", &jvCharaPlayer2P::loadAnimPattern, true, JV::texPonytailRamPink},
        {"sister", &jvCharaPlayerImouto::loadAnimPattern, true, JV::texImouto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Has to be set before the load, since the same function returns a different texture block
        // in each mode.
        JV::isUra = c.ura;
        auto set = c.load();
        ASSERT_EQ(set->count(), 5);
        EXPECT_EQ(set->objectAtIndex(3)->animation()->frameAtIndex(1)->rect(),
                  CGRect(c.block.x + 96, c.block.y + 32, 32, 32));
        const auto& dead = set->objectAtIndex(4)->animation();
        EXPECT_EQ(dead->name(), "dead");
        EXPECT_FLOAT_EQ(dead->delay(), 0.2f);
        ASSERT_EQ(dead->frameCount(), 1);
        EXPECT_EQ(dead->frameAtIndex(0)->rect(), CGRect(c.block.x + 64, c.block.y, 32, 32));
        // The dead pose must come from the same texture as the walking frames. The next check
        // rules out that both are equal just because both are null.
        EXPECT_EQ(dead->frameAtIndex(0)->texture(), set->objectAtIndex(0)->animation()->frameAtIndex(0)->texture());
        EXPECT_NE(dead->frameAtIndex(0)->texture(), nullptr);
    }
}

TEST_F(Player, WalkingSpeedDependsOnWeaponAndMode) {
    struct Case {
        int weapon;
        bool ura, ipad;
        float scale, speed;
    };
    // The speeds are products: 2 × 1.2 = 2.4 for the normal lightning, and hidden mode multiplies
    // by 1.5, giving 3.6. The tablet row is 2 × the screen scale of 2 = 4.
    const Case cases[] = {
        {JV::kItemMono, false, false, 1, 2.4f},
        {JV::kItemGravity, false, false, 1, 3.0f},
        {JV::kItemTackle, false, false, 1, 2.0f},  // the tackle speed-up comes only from its bolt
        {JV::kItemTwin, true, false, 1, 3.0f},
        {JV::kItemMono, true, false, 1, 3.6f},
        {JV::kItemMono, false, false, 2, 2.4f},    // phones: not scaled by the screen
        {JV::kItemPower, false, true, 2, 4.0f},    // tablets: scaled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        JV::selectedWeapon = {c.weapon, JV::kItemMono};
        JV::isUra = c.ura;
        JV::isiPad = c.ipad;
        JV::screenScale = c.scale;
        auto p = make<jvCharaPlayer>(CGPoint(100, 100), jvCharaPlayer::loadAnimPattern());
        EXPECT_FLOAT_EQ(p->charaNormalSpeed, c.speed);
        // Unlike the speed, the box follows the screen scale on phones too: at scale 2 it is 32 ×
        // 32 in both modes of isiPad.
        EXPECT_EQ(p->size, CGSize(16 * c.scale, 16 * c.scale));
        EXPECT_EQ(p->kind, 0);
        EXPECT_EQ(p->muteki, 0);
        EXPECT_FLOAT_EQ(p->tackleAccel, 1);
        // The second player reads the second weapon.
        JV::selectedWeapon = {JV::kItemTackle, c.weapon};
        auto q = make<jvCharaPlayer2P>(CGPoint(100, 100), jvCharaPlayer2P::loadAnimPattern());
        EXPECT_FLOAT_EQ(q->charaNormalSpeed, c.speed);
    }
}

TEST_F(Player, OneFrameOfWalkingMultipliesEveryFactor) {
    JV::selectedWeapon = {JV::kItemMono, JV::kItemMono};
    auto p = make<jvCharaPlayer>(CGPoint(100, 100), jvCharaPlayer::loadAnimPattern());
    p->setCharaTargetPosition(CGPoint(100, 400));
    // 2 × 1.2 (normal lightning) × 1.2 (not charging) × 1 × 2 (kDelta) = 5.76.
    p->moveChara(1.2f);
    EXPECT_NEAR(p->position().y, 105.76f, 1e-4);
    // A tackle at full strength and one speed item: (6 + 0.2) × the speed argument.
    p->tackleAccel = 6;
    JV::playerSpeedPlusPercent = 0.2f;
    // Back to the start, so the expected value below holds this one step alone: 2.4 × 0.8 × 6.2 ×
    // 2 = 23.808, which puts y at 123.808.
    p->setCharaPosition(CGPoint(100, 100));
    p->moveChara(0.8f);
    EXPECT_NEAR(p->position().y, 100 + 2.4f * 0.8f * 6.2f * 2, 1e-3);
}

TEST_F(Player, InvincibilityLastsItsFramesAndEndsOnce) {
    auto p = make<CountingPlayer>(CGPoint(100, 100), jvCharaPlayer::loadAnimPattern());
    p->mutekiStart(JV::kPlayerMutekiTime);
    EXPECT_EQ(p->opacity(), 128);
    // Each moveChara takes one frame off the 90 that mutekiStart set, so after 89 a single frame
    // is left and the player is still half transparent.
    for (int i = 0; i < 89; ++i) p->moveChara(1);
    EXPECT_EQ(p->muteki, 1);
    EXPECT_EQ(p->opacity(), 128);
    EXPECT_EQ(p->ends, 0);
    p->moveChara(1);
    EXPECT_EQ(p->muteki, 0);
    EXPECT_EQ(p->opacity(), 255);
    EXPECT_EQ(p->ends, 1);
    // At zero the countdown rests. Further frames must not run mutekiEnd again.
    for (int i = 0; i < 5; ++i) p->moveChara(1);
    EXPECT_EQ(p->ends, 1);
}

TEST_F(Player, DeadPoseIsTheFifthAnimation) {
    auto p = make<jvCharaPlayer>(CGPoint(100, 100), jvCharaPlayer::loadAnimPattern());
    p->setAnimationID(4);
    EXPECT_EQ(shownRect(p.get()), CGRect(JV::texPonytail.x + 64, JV::texPonytail.y, 32, 32));
    // Animation numbers count from 0, so 4 is the last of the five and 5 lies outside the list.
    // The shown frame has to stay as it was.
    p->setAnimationID(5);  // ignored
    EXPECT_EQ(shownRect(p.get()), CGRect(JV::texPonytail.x + 64, JV::texPonytail.y, 32, 32));
    EXPECT_EQ(p->action_kind, JV::kActionGoFront);
}

TEST_F(Player, PlayersMeetWithinThreeTimesTheBox) {
    auto a = make<jvCharaPlayer>(CGPoint(100, 100), jvCharaPlayer::loadAnimPattern());
    auto b = make<jvCharaPlayer2P>(CGPoint(100, 100), jvCharaPlayer2P::loadAnimPattern());
    b->size = CGSize(16, 10);  // width threshold 48, height threshold 39
    struct Case {
        CGPoint at;
        bool meet;
    };
    // Both limits are exclusive: 47.9 apart meets, 48 does not. Each axis is tested on its own, so
    // the last row meets with offsets of 47 and 38 although the straight distance is about 60.
    const Case cases[] = {{{140, 100}, true},  {{147.9f, 100}, true}, {{148, 100}, false}, {{52.1f, 100}, true},
                          {{100, 138.9f}, true}, {{100, 139}, false},  {{147, 138}, true}};
    for (const Case& c : cases) {
        b->setCharaPosition(c.at);
        EXPECT_EQ(a->isHitByOtherPlayer(b.get()), c.meet) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace game_test
