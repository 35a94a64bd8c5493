// Two players on one field: the one who is out vanishes, their meeting makes
// the heart, and versus mode adds balls and ends with a winner.
#include "FieldFixture.h"
#include "game/jvCharaEnemyBall.h"
#include "game/jvHeartHit.h"

namespace field_test {
namespace {

class FieldTwoPlayerTest : public FieldTest {
protected:
    // Both players in play, far apart and standing; every enemy parked.
    FieldScene* playing() {
        JV::is2P = true;
        FieldScene* f = start(0);
        skipIntro();
        tap(CGPoint(20, 20));
        place(Access::player(f, 0), CGPoint(180, 160));
        place(Access::player(f, 1), CGPoint(180, 480));
        parkEnemies(f, 0);
        return f;
    }
    // An enemy on the vulnerable player p every frame until p is out or the play stops.
    void hurtUntilOut(FieldScene* f, int p, jvCharaEnemy* e) {
        for (int n = 0; n < 100 && f->state().isStartMove && !f->playerChara(p)->isDead &&
                        f->state().player[size_t(p)].lives > 0;
             ++n) {
            Access::player(f, p)->mutekiEnd();
            e->setCharaPosition(f->playerChara(p)->position());
            frames(1);
        }
    }
};

TEST_F(FieldTwoPlayerTest, TheFirstPlayerOutVanishesAndTheOtherPlaysOn) {
    JV::currentLife = {1, 2};
    FieldScene* f = playing();
    ASSERT_EQ(f->state().enemyMax, 7);  // 5 × 1.5, rounded down
    hurtUntilOut(f, 0, f->enemies()[0].get());
    EXPECT_TRUE(f->playerChara(0)->isDead);
    EXPECT_EQ(f->playerChara(0)->parent(), nullptr);
    EXPECT_FALSE(f->state().isGameOver);
    EXPECT_TRUE(f->state().isStartMove);
    EXPECT_FALSE(showing("GAME OVER"));

    // Every finger now steers the second player.
    touch(4, TouchPhase::Began, CGPoint(100, 100));
    frames(1);
    EXPECT_EQ(f->playerChara(1)->targetPosition, CGPoint(100, 100));
    touch(4, TouchPhase::Ended, CGPoint(100, 100));
    frames(1);

    place(Access::player(f, 1), CGPoint(180, 480));
    hurtUntilOut(f, 1, f->enemies()[0].get());
    EXPECT_TRUE(f->state().isGameOver);
    EXPECT_TRUE(showing("GAME OVER"));
    skipIntro();
    tap(CGPoint(180, 300));
    EXPECT_EQ(made()["TotalResultScene"], 1);
    EXPECT_EQ(JV::currentLife[0], 0);
    EXPECT_EQ(JV::currentLife[1], 0);
}

TEST_F(FieldTwoPlayerTest, MeetingMakesTheHeartAndStars) {
    FieldScene* f = playing();
    place(Access::player(f, 1), CGPoint(220, 160));  // 40 apart: within three boxes
    frames(1);
    EXPECT_FALSE(Access::heartHit(f)->isDead);
    // Both knocked apart; the second has already moved in its own pass.
    EXPECT_TRUE(f->playerChara(0)->isDamage);
    EXPECT_LT(f->playerChara(0)->damage_accel.x, 0);
    EXPECT_GT(f->playerChara(1)->position().x, 220);
    int stars = 0;
    for (const auto& c : f->children()->list()) stars += c->zOrder() == 1900;
    EXPECT_EQ(stars, 10);
    EXPECT_EQ(system_.vibrations, 1);
    EXPECT_GT(Access::bubbleFrame(f), 0);
    // No shot has hit anything: zero hits count as a multiple of ten.
    EXPECT_NE(f->fruit(), nullptr);

    // The growing heart makes an enemy near it jealous and scores.
    jvCharaEnemy* e = f->enemies()[0].get();
    place(e, CGPoint(200, 200));
    frames(5);
    EXPECT_TRUE(e->isShitto);
    ASSERT_NE(e->shittoFire, nullptr);
    EXPECT_EQ(e->shittoFire->parent(), Access::hitSheet(f));
    EXPECT_EQ(Access::scoreComboHeart(f), 1);
    EXPECT_EQ(JV::score, 1);
}

TEST_F(FieldTwoPlayerTest, VersusAddsBallsAndEndsWithAWinner) {
    JV::isVersusMode = true;
    JV::currentLife = {1, 1};
    FieldScene* f = playing();
    EXPECT_EQ(Access::enemyKinds(f), std::vector<int>{JV::Ball});
    ASSERT_EQ(f->state().enemyMax, 1);
    frames(31);  // a ball on every 31st frame of play
    EXPECT_EQ(f->state().enemyMax, 2);
    EXPECT_EQ(f->enemies().size(), 2u);
    EXPECT_EQ(f->state().enemyLeft, 1);

    // A ball of the first player's colour does not hurt the first player.
    auto* ball = dynamic_cast<jvCharaEnemyBall*>(f->enemies()[0].get());
    ASSERT_NE(ball, nullptr);
    ball->playerNum = 0;
    for (int n = 0; n < 4; ++n) {
        Access::player(f, 0)->mutekiEnd();
        ball->setCharaPosition(f->playerChara(0)->position());
        frames(1);
    }
    EXPECT_EQ(f->state().player[0].lives, 1);

    hurtUntilOut(f, 1, ball);
    EXPECT_EQ(f->state().player[1].lives, 0);
    EXPECT_FALSE(f->state().isGameOver);
    EXPECT_FALSE(f->state().isStartMove);
    EXPECT_TRUE(showing("BLUE WON!"));
    frames(30);
    tap(CGPoint(180, 300));
    EXPECT_EQ(made()["HintScene"], 0);
    EXPECT_TRUE(showing("BLUE WON!"));  // the result stays until the touch that leaves
    skipIntro();
    tap(CGPoint(180, 300));
    EXPECT_EQ(made()["HintScene"], 1);
}

}  // namespace
}  // namespace field_test
