/*
 * Plays a timed cutscene in which the counter frame decides what happens on which tick.
 * sceneWithKind creates the layer and calls initKind, which records the weapon in the JV globals
 * and places the figures. After that the scheduler drives moveCharaAll, which first moves the
 * effects and the heroine through moveCharaAll2 and then starts the event due at this frame. The
 * last event, goNextStage, stops the ticking and opens the field again.
 */
#include "screens/GetItemScene.h"

#include "actions/CCNodeActions.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvLightning.h"
#include "game/jvLightningBall.h"
#include "game/jvSpriteUtil.h"
#include "screens/ScreenKit.h"
#include "screens/TitleScene.h"

using namespace Scene2D;

JV_SELECTOR_TABLE(GetItemScene, CCLayer) { JV_SEL(GetItemScene, moveCharaAll); }

namespace {
constexpr int kTopZ = 1900;
}  // namespace

Ref<CCScene> GetItemScene::sceneWithKind(int kKind) {
    Ref<GetItemScene> layer = node();
    layer->initKind(kKind);
    return screenkit::sceneWith(layer);
}

GetItemScene::~GetItemScene() {
    // The entry is cleared only while it still holds this scene's heroine; a player that another
    // scene has stored there since stays in place.
    if (mikoto && JV::player[0] == mikoto.get()) JV::player[0] = nullptr;
}

Ref<GetItemScene> GetItemScene::node() {
    Ref<GetItemScene> l = makeRef<GetItemScene>();
    l->init();
    return l;
}

GetItemScene* GetItemScene::initKind(int kKind) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    setIsTouchEnabled(false);
    // The kind is one-based and secretItems zero-based, so kind 1 counts in slot 0. A kind outside
    // the range is not counted, but it is still stored as the selected weapon below.
    if (kKind >= JV::kItemMono && kKind <= JV::kItemCharger) JV::countUp(JV::secretItems[size_t(kKind - 1)]);
    JV::selectedWeaponPre = kKind;
    JV::selectedWeapon[0] = kKind;
    newItemKind = kKind;

    allTexture = jvSpriteUtil::allTexture();
    allSheet = screenkit::addSheet(this, 0);

    // The heroine lies on her side in the "dead" pose.
    mikoto = dynamic_ref_cast<jvCharaPlayer>(
        FieldScene::allocChara(JV::Mikoto, CGPoint(W / 2, H / 2), FieldScene::loadAllCharaPattern()));
    mikoto->setAnimationID(JV::kActionDead);
    mikoto->setRotation(90);
    allSheet->addChild(mikoto, int(H / 2 - 2));
    JV::player[0] = mikoto;

    newItem = jvItem::alloc();
    // Starts 32 scaled points above the top edge, out of sight, until the move at frame 59.
    newItem->initWithKind(kKind, CGPoint(W / 2, H + 32 * s));
    allSheet->addChild(newItem, kTopZ);

    lightningManager = jvLightningManager::alloc()->initWithKind(kKind, mikoto->position(), mikoto.get(), 0);
    addChild(lightningManager->lightning->sprite, kTopZ);
    addChild(lightningManager->lightningBall->sprite, kTopZ);

    schedule("moveCharaAll");
    TitleScene::addRaster(this);
    JV::isJustGotNewWeapon = true;
    frame = 0;
    return this;
}

void GetItemScene::moveCharaAll2(float) {
    lightningManager->lightning->moveChara(mikoto->position());
    // The ball follows the item up to frame 179. This runs before the switch that drops newItem in
    // that frame, so the pointer is still set then; from frame 180 the heroine's position is used.
    lightningManager->lightningBall->moveChara(frame < 180 && newItem ? newItem->position()
                                                                      : mikoto->position());
    mikoto->moveChara(1);
}

void GetItemScene::moveCharaAll(float dt) {
    const float W = JV::screenSize.width, s = JV::screenScale;
    moveCharaAll2(dt);
    jvLightningBall* ball = lightningManager->lightningBall.get();
    switch (frame) {
        case 59:
            // At 60 ticks a second the 2-second move takes 120 ticks, and 59 + 120 = 179 is the
            // frame that removes the item.
            newItem->runAction(CCMoveTo::actionWithDuration(2, mikoto->position()));
            ball->startLightning(mikoto->position());
            ball->energy = 2;
            break;
        case 179:
            ball->killChara();
            allSheet->removeChild(newItem, true);
            newItem = nullptr;
            screenkit::play(JV::se_eat);
            showText();
            mikoto->setRotation(0);
            mikoto->setAnimationID(JV::kActionGoFront);
            break;
        case 199:
            lightningManager->startCharge(mikoto->position());
            ball->energy = 1.8f;
            break;
        case 214: {
            ball->energy = 600;
            const CGPoint at = mikoto->position();
            lightningManager->startLightning(at, CGPoint(at.x, at.y - 32));
            if (newItemKind == JV::kItemTackle) {
                mikoto->setCharaTargetPosition(CGPoint(W / 2 + 64 * s, 0));
                mikoto->tackleAccel = jvLightningTackle::kTackleAccel;
            }
            float turn = 0;
            if (newItemKind == JV::kItemMono || newItemKind == JV::kItemTrident ||
                newItemKind == JV::kItemTwin)
                turn = 720;
            else if (newItemKind == JV::kItemPower)
                turn = 360;
            // 720 degrees in 3 seconds is 240 a second. The scene change starts 100 ticks later,
            // so at 60 ticks a second about 400 degrees are reached by then.
            if (turn != 0)
                lightningManager->lightning->sprite->runAction(CCRotateBy::actionWithDuration(3, turn));
            break;
        }
        case 314:
            lightningManager->stopLightning();
            goNextStage();
            break;
        default:
            break;
    }
    ++frame;
}

void GetItemScene::showText() {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    addText("YOU GOT", W / 2, H / 2 + 112 * s);
    addText("A NEW WEAPON!", W / 2, H / 2 + 80 * s);
    if (newItemKind >= JV::kItemMono && newItemKind <= JV::kItemCharger)
        addText(jvItem::itemNames[size_t(newItemKind - 1)] + " BEAM", W / 2, H / 2 - 80 * s);
}

void GetItemScene::addText(const std::string& txt, float x, float y) {
    texts_.push_back(screenkit::addText(allSheet.get(), txt, CGPoint(x, y), kTopZ));
}

void GetItemScene::goNextStage() {
    // Stops the ticks first, so that figures and effects are no longer moved while the next scene
    // comes in.
    unschedule("moveCharaAll");
    screenkit::changeScene(FieldScene::scene(JV::stageNumber));
}
