// The frame step as a player sees it: the intro, the first touch, a charged
// shot, beaten enemies, scores, combos, contacts and the end of a stage.
#include "FieldFixture.h"
#include "game/jvCharaEnemyBig.h"
#include "game/jvFruits.h"
#include "tilemap/CCTMXTiledMap.h"

namespace field_test {
namespace {

std::vector<CGPoint> enemyPositions(FieldScene* f) {
    std::vector<CGPoint> v;
    for (const auto& e : f->enemies()) v.push_back(e->position());
    return v;
}

TEST_F(FieldTest, StoryStageOnePlaysAsThePlayerSeesIt) {
    FieldScene* f = start(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->state().enemyMax, 5);
    EXPECT_EQ(f->state().enemyLeft, 5);
    EXPECT_TRUE(showing("SCENE 1 READY?"));
    EXPECT_TRUE(showing("0000000000"));

    // A touch during the intro does nothing at all.
    frames(30);
    tap(CGPoint(100, 100));
    EXPECT_FALSE(f->state().isStartMove);
    EXPECT_TRUE(f->weapon(0)->lightningBall->isDead);
    frames(FieldScene::kIntroTimer - 32);
    EXPECT_EQ(f->state().introTimer, 0);

    // Waiting for the first touch: nothing moves, the text stays.
    std::vector<CGPoint> before = enemyPositions(f);
    CGPoint me = f->playerChara(0)->position();
    frames(20);
    EXPECT_EQ(enemyPositions(f), before);
    EXPECT_EQ(f->playerChara(0)->position(), me);
    EXPECT_TRUE(showing("SCENE 1 READY?"));

    // The five enemies in a row left of the player; the finger goes down left of them.
    place(Access::player(f, 0), CGPoint(200, 320));
    for (size_t k = 0; k < f->enemies().size(); ++k)
        place(f->enemies()[k].get(), CGPoint(40 + 12.0f * float(k), 320));
    touch(0, TouchPhase::Began, CGPoint(20, 320));
    frames(1);
    EXPECT_TRUE(f->state().isStartMove);
    EXPECT_FALSE(showing("SCENE 1 READY?"));
    EXPECT_FALSE(f->weapon(0)->lightningBall->isDead);  // charging
    EXPECT_LT(f->playerChara(0)->position().x, 200);    // and walking to the finger

    frames(24);
    EXPECT_TRUE(f->weapon(0)->lightningBall->isCharged);
    touch(0, TouchPhase::Ended, CGPoint(20, 320));
    frames(1);
    EXPECT_EQ(f->weapon(0)->mode, jvLightningManager::Fire);
    // One shot hit all five: 1 + 1 + 1 + 2 + 2 points, a floating score for each.
    EXPECT_EQ(Access::scoreCombo(f, 0), 4);
    EXPECT_EQ(JV::score, 7);
    EXPECT_TRUE(showing("0000000700"));
    EXPECT_EQ(babbles(f, 32, 8), 5);

    // Slammed into the left edge, each is beaten.
    frames(3);
    EXPECT_EQ(f->state().enemyLeft, 0);
    EXPECT_EQ(JV::beatEnemies[0], 5);
    EXPECT_TRUE(f->enemies().empty());

    // The stage ends once the bolt is gone and a second has passed since the last score.
    int waited = 4;
    while (made()["StageClearScene"] == 0 && waited < 60) {
        frames(1);
        ++waited;
    }
    EXPECT_EQ(made()["StageClearScene"], 1);
    EXPECT_GE(waited, 29);
    EXPECT_LE(waited, 32);
    const FieldScene::StageResult& r = FieldScene::lastStageResult();
    EXPECT_EQ(r.score, 7);
    EXPECT_EQ(r.enemyMax, 5);
    EXPECT_EQ(r.enemyKinds, std::vector<int>{JV::Weak});
    EXPECT_EQ(r.life[0], 2);
    EXPECT_TRUE(r.isLifeFull);
    EXPECT_EQ(JV::currentLife[0], 2);
    frames(1);
    ASSERT_NE(director_->runningScene(), nullptr);
    EXPECT_TRUE(director_->runningScene()->isTransition());
}

TEST_F(FieldTest, TheLastFifteenPercentSpeedUp) {
    FieldScene* f = start(1);  // ten Weak
    ASSERT_EQ(f->state().enemyMax, 10);
    skipIntro();
    tap(CGPoint(180, 300));
    Access::player(f, 0)->mutekiStart(1000);
    for (int beaten = 1; beaten <= 9; ++beaten) {
        slamIntoLeftEdge(f->enemies()[0].get());
        frames(1);
        ASSERT_EQ(f->state().enemyLeft, 10 - beaten);
        // 0.15 × 10 = 1.5: only the ninth beaten enemy leaves few enough.
        EXPECT_EQ(f->enemies()[0]->isHiSpeed, beaten == 9) << beaten;
    }
}

TEST_F(FieldTest, ABigHasNoChildrenWhile200EnemiesAreLeft) {
    FieldScene* f = start(14);  // five Big
    ASSERT_EQ(f->state().enemyMax, 5);
    skipIntro();
    tap(CGPoint(180, 300));
    Access::player(f, 0)->mutekiStart(1000);

    Access::enemyLeft(f) = 200;
    frames(60);
    EXPECT_EQ(f->enemies().size(), 5u);
    EXPECT_EQ(f->state().enemyMax, 5);

    // One child below 200 makes 200 again: then the Bigs wait once more.
    auto children = [f] {
        int n = 0;
        for (const auto& e : f->enemies()) n += e->kind == JV::TibiDeku;
        return n;
    };
    Access::enemyLeft(f) = 199;
    frames(40);
    EXPECT_EQ(children(), 1);
    EXPECT_EQ(f->state().enemyMax, 6);
    EXPECT_EQ(f->state().enemyLeft, 200);
    frames(40);
    EXPECT_EQ(children(), 1);
}

// Lines up `hits` of the ten enemies in the bolt's way, fires a charged shot
// and waits for the end of it.
struct ComboCase {
    int hits;
    bool comboText;
};

class FieldComboTest : public FieldTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(FieldComboTest, TenHitsBringACombotextAndAFruit) {
    const ComboCase c = GetParam();
    FieldScene* f = start(1);
    skipIntro();
    ASSERT_EQ(f->fruit(), nullptr);
    place(Access::player(f, 0), CGPoint(330, 320));
    for (int k = 0; k < c.hits; ++k)
        place(f->enemies()[size_t(k)].get(), CGPoint(30 + 14.0f * float(k), 320));
    parkEnemies(f, size_t(c.hits));
    touch(0, TouchPhase::Began, CGPoint(10, 320));
    frames(25);
    touch(0, TouchPhase::Ended, CGPoint(10, 320));
    frames(1);
    EXPECT_EQ(Access::scoreCombo(f, 0) + 1, c.hits);
    frames(20);
    EXPECT_TRUE(f->weapon(0)->lightning->isDead);
    EXPECT_EQ(Access::scoreCombo(f, 0), -1);
    EXPECT_EQ(JV::maxCombo, c.hits - 1);
    EXPECT_EQ(babbles(f, 46, 16), c.comboText ? 1 : 0);  // the burst heads the combo text
    EXPECT_EQ(f->fruit() != nullptr, c.comboText);
}

INSTANTIATE_TEST_SUITE_P(Hits, FieldComboTest, ::testing::Values(ComboCase{9, false}, ComboCase{10, true}));

TEST_F(FieldTest, EnemiesHurtOnlyOnEvenBlinkFrames) {
    FieldScene* f = start(0);
    skipIntro();
    CGPoint me(180, 320);
    place(Access::player(f, 0), me);
    tap(me);
    parkEnemies(f, 1);
    Access::player(f, 0)->mutekiEnd();
    place(f->enemies()[0].get(), me);

    Access::blink(f, 0) = 0;  // the next step makes it 1
    frames(1);
    EXPECT_EQ(Access::blink(f, 0), 1);
    EXPECT_EQ(f->state().player[0].lives, 2);
    EXPECT_EQ(system_.vibrations, 0);

    frames(1);
    EXPECT_EQ(Access::blink(f, 0), 2);
    EXPECT_EQ(f->state().player[0].lives, 1);
    EXPECT_EQ(system_.vibrations, 1);
    EXPECT_FALSE(Access::isLifeFull(f));
    EXPECT_EQ(f->playerChara(0)->muteki, JV::kPlayerMutekiTime);
}

TEST_F(FieldTest, BeforeTheFirstTouchNoEnemyCanBeBeaten) {
    FieldScene* f = start(0);
    skipIntro();
    slamIntoLeftEdge(f->enemies()[0].get());
    frames(5);
    EXPECT_EQ(f->state().enemyLeft, 5);
    EXPECT_FALSE(f->enemies()[0]->isDead);
    // Once play runs, the knock-back still under way slams it in.
    tap(CGPoint(180, 300));
    EXPECT_EQ(f->state().enemyLeft, 4);
}

TEST_F(FieldTest, AQuestionBoxOpensTheItemChoice) {
    FieldScene* f = start(2);  // the third stage of a run of seven starts with a box
    ASSERT_NE(f->fruit(), nullptr);
    EXPECT_EQ(f->fruit()->kind, JV::kFruitsQuestion);
    skipIntro();
    CGPoint box = f->fruit()->position();
    tap(CGPoint(180, 300));
    place(Access::player(f, 0), box);
    frames(1);
    EXPECT_EQ(f->fruit(), nullptr);
    EXPECT_EQ(made()["ItemSelectionLayer"], 1);
    EXPECT_TRUE(f->state().isPause);
}

TEST_F(FieldTest, AFruitScoresAndIsCounted) {
    FieldScene* f = start(0);
    skipIntro();
    tap(CGPoint(180, 300));
    Ref<jvFruits>& fruits = Access::fruits(f);
    fruits = f->addFruitsWithPosition(CGPoint(100, 100), false);
    while (fruits->kind == JV::kFruitsQuestion) {  // a tenth of the draws give a box
        Access::sheet(f)->removeChild(fruits, true);
        fruits = f->addFruitsWithPosition(CGPoint(100, 100), false);
    }
    const int kind = fruits->kind;
    place(Access::player(f, 0), CGPoint(100, 100));
    frames(1);
    EXPECT_EQ(f->fruit(), nullptr);
    EXPECT_EQ(JV::fruitsCount[size_t(kind - 1)], 1);
    EXPECT_EQ(JV::fruitsGetHistory, std::vector<int>{kind - 1});
    EXPECT_EQ(JV::score, 512);
}

class FieldArenaTest : public FieldTest, public ::testing::WithParamInterface<int> {};

TEST_P(FieldArenaTest, TheArenaIsTheMapOfTheStagesPlaceInItsRunOfSeven) {
    if (!hasMaps()) GTEST_SKIP() << "the arenas are not baked";
    const int stage = GetParam();
    FieldScene* f = start(stage);
    CCTMXTiledMap* map = nullptr;
    for (const auto& c : f->children()->list())
        if (c->zOrder() == -100) map = dynamic_cast<CCTMXTiledMap*>(c.get());
    ASSERT_NE(map, nullptr);
    Ref<CCTMXTiledMap> expected = CCTMXTiledMap::tiledMapWithTMXFile("scene" + std::to_string(stage % 7));
    EXPECT_EQ(map->properties(), expected->properties());
    EXPECT_EQ(map->mapSize(), expected->mapSize());
    ASSERT_NE(map->children(), nullptr);
    EXPECT_GT(map->children()->count(), 0);
    EXPECT_FLOAT_EQ(map->scale(), 2);
    EXPECT_EQ(map->position(), CGPoint(0, JV::screenSize.height - 2 * map->contentSize().height));
}

INSTANTIATE_TEST_SUITE_P(Stages, FieldArenaTest, ::testing::Values(0, 6, 13, 48));

}  // namespace
}  // namespace field_test
