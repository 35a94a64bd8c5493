// The installed exits, and the field's overlays and ways out that use them.
#include "game/FieldExits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "actions/CCTransitionScene.h"
#include "game/FieldParts.h"
#include "game/jvCharaEnemy.h"
#include "game/jvCharaPlayer.h"
#include "game/jvFruits.h"
#include "game/jvLife.h"
#include "game/jvLightningManager.h"
#include "runtime/CCDirector.h"

using namespace Scene2D;
using namespace fieldparts;

namespace {
FieldExits* g_exits = nullptr;
}  // namespace

void FieldExits::install(FieldExits* exits) { g_exits = exits; }

bool FieldExits::installed() { return g_exits != nullptr; }

FieldExits& FieldExits::get() {
    require();
    return *g_exits;
}

void FieldExits::require() {
    if (g_exits) return;
    std::fputs(
        "jovarin: no FieldExits installed; the launch must install the screens' exits "
        "before the first frame\n",
        stderr);
    std::abort();
}

namespace {
// One record for all fields, filled by whichever is leaving: goGetItem writes the item kind,
// goNextStage the rest. It is never freed, so a reference from lastStageResult stays valid for the
// whole run.
FieldScene::StageResult& lastResult() {
    static auto* r = new FieldScene::StageResult();
    return *r;
}
}  // namespace

const FieldScene::StageResult& FieldScene::lastStageResult() { return lastResult(); }

// ---- overlays and the ways out ----------------------------------------------------

bool FieldScene::addOverlay(const Ref<CCLayer>& overlay) {
    // Callers halt the field only on true. Halting without an overlay would leave nothing on
    // screen to call resume.
    if (!overlay) return false;
    addChild(overlay, kZOverlay);
    return true;
}

// Setting isPause also blocks a second overlay, since all three openers return early while it is
// set.
void FieldScene::haltForOverlay() {
    isPause = true;
    setIsTouchEnabled(false);
    if (JV::_controlRelativePad_) hidePad();
}

void FieldScene::setPauseMode() {
    if (isGameOver || isPause) return;
    if (addOverlay(FieldExits::get().pause(this))) haltForOverlay();
}

void FieldScene::openItemSelection() {
    if (!isStartMove || isGameOver || isPause) return;
    if (addOverlay(FieldExits::get().itemSelection(this))) haltForOverlay();
}

// Unlike the other two openers this one does not test isGameOver, which resumeAndRevive clears
// again.
void FieldScene::openWatchAd() {
    if (isPause) return;
    if (addOverlay(FieldExits::get().continueOffer(this)))
        haltForOverlay();
    else
        goGameOver();  // without the offer the run ends as if it was declined
}

void FieldScene::resume() {
    isPause = false;
    setIsTouchEnabled(true);
    for (int p = 0; p < maxPlayers; ++p) mikoto[size_t(p)]->mutekiStart(JV::kPlayerMutekiTime);
    if (JV::isSurvivalMode && life[0] >= 3) setPitchBGM(0);
}

void FieldScene::resumeAndRevive() {
    const float s = JV::screenScale;
    resume();
    isGameOver = false;
    // Puts the field back in its opening phase, with the same timer and isStartMove values
    // initWithStageNumber sets.
    introTimer = kIntroTimer;
    isStartMove = false;
    setVolumeBGM(1);
    // Both copies change together: life is the field's own count, JV::currentLife the one carried
    // to the next scene.
    JV::currentLife[0] = life[0] = 2;
    lifeSprite[0]->killAllSprite();
    lifeSprite[0]->initWithLifeCount(2, 0);
    if (lifeSprite[0]->sprite) allSheet->addChild(lifeSprite[0]->sprite, kZTop);
    // Clears a space around the revived player. At scale 1 a living enemy 99 away is moved and one
    // exactly 100 away stays.
    for (const auto& e : enemy)
        if (!e->isDead && ccpDistance(e->position(), mikoto[0]->position()) < 100 * s)
            e->setCharaPosition(getRandomPositionSeparateFromPlayer());
    mikoto[0]->cancelDamage();
    showStageText("READY?", 16 * s);
}

void FieldScene::stopChargeSounds() {
    stopSound(JV::se_lightning_ball);
    stopSound(JV::se_lightning_ball2P);
}

void FieldScene::leaveFor(const Ref<CCScene>& next) {
    // The name must match the one initWithStageNumber schedules, or the field would keep moving
    // under the fade.
    unschedule("moveCharaAll");
    stopChargeSounds();
    // Nothing may start a charge (and its looping sound) during the fade.
    setIsTouchEnabled(false);
    if (!next) return;
    CCDirector::sharedDirector()->replaceScene(CCFadeTransition::transitionWithDuration(1, next));
}

void FieldScene::goNextStage() {
    // Saved before the next scene is made, because a new field reads its starting lives from
    // JV::currentLife.
    for (int p = 0; p < maxPlayers; ++p) JV::currentLife[size_t(p)] = life[size_t(p)];
    StageResult& r = lastResult();
    r.score = JV::score;
    r.enemyMax = enemyMax;
    r.enemyKinds = enemyKinds;
    r.life = life;
    r.isLifeFull = isLifeFull;
    if (JV::isSurvivalMode) {
        // Must come before the call below: initWithStageNumber ignores its argument and builds the
        // stage from JV::stageNumber.
        ++JV::stageNumber;
        leaveFor(FieldScene::scene(JV::stageNumber));
    } else {
        leaveFor(FieldExits::get().stageClear(r));
    }
}

bool FieldScene::weaponAwardDue(int gameOverCount) {
    // Only whole tens count. A count of 30 looks at entry 3 of the item list and is due if that
    // entry is a weapon; 35 is never due, nor is a ten past the list's end.
    if (gameOverCount <= 0 || gameOverCount % 10 != 0) return false;
    const size_t index = size_t(gameOverCount / 10);
    return index < jvItem::itemNumbers.size() && JV::isWeapon(jvItem::itemNumbers[index]);
}

void FieldScene::goGetItem() {
    // Counts under 10 give the first item, 25 gives entry 2, and counts past the end of the list
    // keep giving the last.
    int index = std::clamp(JV::gameOverCount / 10, 0, int(jvItem::itemNumbers.size()) - 1);
    int kind = jvItem::itemNumbers[size_t(index)];
    if (JV::isSurvivalMode) {
        // The run goes on with one life more than is left, so a player at 0 starts the next field
        // with 1.
        JV::currentLife[0] = life[0] + 1;
        if (life[0] > 2) setPitchBGM(0);
    }
    play(JV::se_select);
    lastResult().itemKind = kind;
    leaveFor(FieldExits::get().itemChoice(kind));
}

void FieldScene::goGameOver() {
    for (int p = 0; p < maxPlayers; ++p) lightningManager[size_t(p)]->lightningBall->prepareKillChara();
    // Versus leaves before the lives are copied, so JV::currentLife keeps what the match started
    // with.
    if (JV::isVersusMode) {
        play(JV::se_select);
        leaveFor(FieldExits::get().hint());
        return;
    }
    for (int p = 0; p < maxPlayers; ++p) JV::currentLife[size_t(p)] = life[size_t(p)];
    leaveFor(FieldExits::get().totals());
}

// Only the field's count grows here; JV::currentLife follows when the field is left. The hearts
// are rebuilt for the new count, and their new sprite has to be put on the sheet again.
void FieldScene::gainLife() {
    if (!lifeSprite[0]) return;
    life[0] += 1;
    lifeSprite[0]->killAllSprite();
    lifeSprite[0]->initWithLifeCount(life[0], 0);
    if (lifeSprite[0]->sprite && allSheet) allSheet->addChild(lifeSprite[0]->sprite, kZTop);
}

void FieldScene::equipWeapon(int kind) {
    if (!lightningManager[0]) return;
    // Held here so the old manager outlives its replacement in the slot. It is stopped and its
    // sprites leave the field before the new one is made.
    Ref<jvLightningManager> old = lightningManager[0];
    old->stopLightning();
    old->stopCharge();
    old->killChara();
    removeChild(old->lightning->sprite, true);
    removeChild(old->lightningBall->sprite, true);

    jvCharaPlayer* owner = JV::player[0].get();
    CGPoint at = owner ? owner->position() : CGPointZero;
    Ref<jvLightningManager> m = jvLightningManager::alloc()->initWithKind(kind, at, owner, 0);
    addChild(m->lightning->sprite, kZWeapon);
    addChild(m->lightningBall->sprite, kZWeapon);
    // Set together with the slot: the destructor clears this pointer only if it equals
    // lightningManager[0].
    lightningManager[0] = m;
    // The enemies read the first player's weapon from the game state.
    JV::lightningManager = m;
}
