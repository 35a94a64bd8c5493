/*
 * Plays the rescue as a sequence timed by the counter frame. On each tick moveCharaAll lets
 * moveCharaAll2 update the ball, the bolt and the hits on the robot, then starts what is due: the
 * ball charges at 69, the bolt fires at 84, the figures meet at 154 and walk off to the left at
 * 214. The end at 244 and a lifted finger both lead to goNextStage, where transitionFlag lets the
 * rescue be counted only once.
 */
#include "screens/RescueScene.h"

#include "actions/CCNodeActions.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvEffects.h"
#include "game/jvSpriteUtil.h"
#include "screens/ScreenKit.h"
#include "screens/StageTransitionScene.h"
#include "screens/TitleScene.h"
#include "tilemap/CCTMXTiledMap.h"

using namespace Scene2D;

// schedule and unschedule name moveCharaAll by a string, so a rename has to change this table and
// both calls together.
JV_SELECTOR_TABLE(RescueScene, CCLayer) { JV_SEL(RescueScene, moveCharaAll); }

namespace {
constexpr int kTopZ = 1900;
constexpr int kHitTag = 1000;
}  // namespace

Ref<CCScene> RescueScene::scene() { return screenkit::sceneWith(node()); }

RescueScene::~RescueScene() {
    // Each entry is cleared only if it still holds this scene's figure, so players stored by a
    // later scene are left alone.
    if (mikoto && JV::player[0] == mikoto.get()) JV::player[0] = nullptr;
    if (mikoto2P && JV::player[1] == mikoto2P.get()) JV::player[1] = nullptr;
}

Ref<RescueScene> RescueScene::node() {
    Ref<RescueScene> l = makeRef<RescueScene>();
    l->init();
    return l;
}

RescueScene* RescueScene::init() {
    CCLayer::init();
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    // The centre line of the figures. walk works out the same height for itself, so a change of b
    // must be made there too or the figures will drift up or down as they walk.
    const float a = W / 2, b = H / 2 + 24 * s;
    setIsTouchEnabled(true);

    // The robot's lair, the arena of every seventh stage.
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(JV::isiPad ? "scene6_pad" : "scene6");
    map->setScale(2 * s);
    // Lines the top of the map up with the top of the screen: with H at 480, s at 1 and a map 256
    // high, y is 480 - 512 = -32, and the excess is below the lower edge.
    map->setPosition(CGPoint(0, H - 2 * s * map->contentSize().height));
    addChild(map, -100);

    allTexture = jvSpriteUtil::allTexture();
    allSheet = screenkit::addSheet(this, 0);
    hitSheet = screenkit::addSheet(this, 0, true);

    Ref<FieldScene::CharaPatternList> patterns = FieldScene::loadAllCharaPattern();
    mikoto =
        dynamic_ref_cast<jvCharaPlayer>(FieldScene::allocChara(JV::Mikoto, CGPoint(a - 96 * s, b), patterns));
    mikoto->setAnimationID(JV::kActionGoRight);
    allSheet->addChild(mikoto, int(b - 2));
    JV::player[0] = mikoto;
    if (JV::is2P) {
        // Moves the first player 12 scaled points right of the solo place and puts the second 12
        // left of it, so the pair stands 24 apart around the same spot.
        mikoto->setCharaPosition(CGPoint(a - 84 * s, b));
        mikoto2P = dynamic_ref_cast<jvCharaPlayer2P>(
            FieldScene::allocChara(JV::_2P, CGPoint(a - 108 * s, b), patterns));
        mikoto2P->setAnimationID(JV::kActionGoRight);
        allSheet->addChild(mikoto2P, int(b - 2));
        JV::player[1] = mikoto2P;
    }
    imouto = dynamic_ref_cast<jvCharaPlayerImouto>(
        FieldScene::allocChara(JV::Imouto, CGPoint(a + 96 * s, b), patterns));
    imouto->setAnimationID(JV::kActionGoLeft);
    allSheet->addChild(imouto, int(b - 2));
    // The robot stands 16 scaled points behind the sister, and its z is higher than hers, so it is
    // drawn over her where they overlap.
    enemy = dynamic_ref_cast<jvCharaEnemyRobo>(
        FieldScene::allocChara(JV::Robo, CGPoint(a + 112 * s, b), patterns));
    enemy->setAnimationID(JV::kActionGoLeft);
    allSheet->addChild(enemy, int(b + 2));

    // The bolt and the ball wait unseen off the corner until the heroine needs them.
    lightning = jvLightning::alloc()->initWithPosition(CGPoint(W, H), CGPoint(W, 0));
    lightningBall = jvLightningBall::alloc()->initWithPosition(CGPoint(W, H));
    addChild(lightning->sprite, kTopZ);
    addChild(lightningBall->sprite, kTopZ);

    schedule("moveCharaAll");
    // The words have a sheet of their own over the figures, the bolt and the
    // hit marks.
    textSheet = screenkit::addSheet(this, kTopZ + 1);
    texts_.push_back(screenkit::addText(textSheet.get(), "CONGRATULATIONS!", CGPoint(a, b + 80 * s), kTopZ));
    texts_.push_back(screenkit::addText(textSheet.get(), "YOU FINALLY", CGPoint(a, b - 80 * s), kTopZ));
    texts_.push_back(screenkit::addText(textSheet.get(), "FOUND OUT AND", CGPoint(a, b - 112 * s), kTopZ));
    texts_.push_back(screenkit::addText(textSheet.get(), "RESCUED HER!", CGPoint(a, b - 144 * s), kTopZ));
    dispForeignTest();

    scoreText_ = TitleScene::showScore(allSheet.get(), JV::score);
    TitleScene::addRaster(this);
    frame = 0;
    screenkit::playBGM(JV::bgm_rescued);
    return this;
}

void RescueScene::dispForeignTest() {
    const std::string L = screenkit::language();
    if (!screenkit::hasTranslation(L)) return;
    const float s = JV::screenScale;
    // The first line is at 80 scaled points and the following ones go down by 24 each: 80, 56, 32
    // at scale 1.
    float y = float(int(80 * s));
    for (const std::string& line : screenkit::splitLines(screenkit::rescueText(L))) {
        foreignLines_.push_back(screenkit::addForeignLine(this, line, y));
        y -= 24 * s;
    }
    // Comes after the loop because the backing is made for the finished set of lines; without a
    // translation the method has returned and there is none.
    screenkit::addForeignBacking(this, foreignLines_);
}

void RescueScene::moveCharaAll2(float) {
    lightningBall->moveChara(mikoto->position());
    // The order of these returns matters: a dead bolt ends the tick before a hit can land, while a
    // dead robot stops the hits but lets the bolt go on following the heroine.
    if (lightning->isDead) return;
    lightning->moveChara(mikoto->position());
    if (enemy->isDead) return;
    if (hitTiming > 0) {
        // Between two hits the robot stands.
        --hitTiming;
        return;
    }
    // The wait counts from 5 down to 0 over the next five ticks, so the robot is hit on every
    // sixth tick while the bolt lasts.
    hitTiming = 5;
    enemy->setDamageFromPosition(lightning->position, lightning->damage * (JV::isiPad ? 1.5f : 1.0f));
    screenkit::play(JV::se_hit);
    jvHit::makeHitMarkWithPosition(enemy->position(), hitSheet.get(), kTopZ, kHitTag);
    // Reached only on a tick with a hit, so the robot is pushed along in steps. The damage must be
    // set before this move, whose result tells whether it struck the edge.
    if (enemy->moveChara(1)) {
        // Slammed into the edge.
        enemy->killChara();
        screenkit::play(JV::se_damage1, 1);
    }
}

void RescueScene::walk(jvChara* who, float x, int dir) {
    // A null figure is accepted because the exit at frame 214 also passes the second player, who
    // does not exist in solo play.
    if (!who) return;
    who->runAction(
        CCMoveTo::actionWithDuration(1, CGPoint(x, JV::screenSize.height / 2 + 24 * JV::screenScale)));
    who->setAnimationID(dir);
}

void RescueScene::moveCharaAll(float dt) {
    const float W = JV::screenSize.width, s = JV::screenScale;
    // Runs before the switch, so a ball or bolt started in this frame is first moved on the next
    // tick.
    moveCharaAll2(dt);
    switch (frame) {
        case 69:
            lightningBall->startLightning(mikoto->position());
            lightningBall->energy = 0.8f;
            screenkit::play(JV::se_lightning_ball, 0, true);
            break;
        case 84:
            // Fifteen ticks after it appeared the ball gives way to the bolt, which is aimed at
            // where the robot stands now.
            lightningBall->prepareKillChara();
            lightning->startLightning(mikoto->position(), enemy->position(), 70);
            screenkit::stop(JV::se_lightning_ball);
            screenkit::play(JV::se_lightning);
            break;
        case 154:
            // Alone, the heroine stops 32 scaled points from the sister, at -16 and +16 around the
            // middle. With two players the nearer one stops 20 away and the other 24 behind.
            if (mikoto2P) {
                walk(mikoto.get(), W / 2 - 4 * s, JV::kActionGoRight);
                walk(mikoto2P.get(), W / 2 - 28 * s, JV::kActionGoRight);
            } else {
                walk(mikoto.get(), W / 2 - 16 * s, JV::kActionGoRight);
            }
            walk(imouto.get(), W / 2 + 16 * s, JV::kActionGoLeft);
            screenkit::stop(JV::se_lightning);
            break;
        case 214:
            // At 60 ticks a second the one-second walk begun at 154 is over by now, so the two
            // moves do not overlap. The target lies 32 scaled points beyond the left edge.
            walk(mikoto.get(), -32 * s, JV::kActionGoLeft);
            walk(mikoto2P.get(), -32 * s, JV::kActionGoLeft);
            walk(imouto.get(), -32 * s, JV::kActionGoLeft);
            break;
        case 244:
            // Only 30 ticks after the walk began, so at 60 ticks a second the change starts with
            // the figures halfway.
            goNextStage();
            break;
        default:
            break;
    }
    ++frame;
}

bool RescueScene::ccTouchesEnded(CCTouchSet* touches, UIEvent*) {
    if (screenkit::firstTouch(touches)) goNextStage();
    return true;
}

void RescueScene::goNextStage() {
    // A tap and frame 244 can both arrive here; without the flag rescuedCount would go up twice
    // and two scene changes would be asked for.
    if (transitionFlag) return;
    transitionFlag = true;
    unschedule("moveCharaAll");
    // A tap may come while the ball or the bolt is still sounding, before the frames that stop
    // them, so both are stopped here.
    screenkit::stop(JV::se_lightning);
    screenkit::stop(JV::se_lightning_ball);
    JV::countUp(JV::rescuedCount);
    screenkit::changeScene(StageTransitionScene::scene(JV::stageNumber));
}
