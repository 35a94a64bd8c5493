// Touches: which finger steers which player, the pad, charging and firing.
#include <algorithm>
#include <cmath>

#include "game/FieldParts.h"
#include "game/FieldScene.h"
#include "game/jvButtonManager.h"
#include "game/jvCharaPlayer.h"
#include "game/jvFont.h"
#include "game/jvLightningManager.h"
#include "runtime/CCDirector.h"

using namespace Scene2D;
using namespace fieldparts;

// ---- touches -------------------------------------------------------------------

CGPoint FieldScene::toField(CGPoint viewPoint) const {
    return CCDirector::sharedDirector()->convertToGL(viewPoint);
}

int FieldScene::playerForBeganTouch(UITouch* touch, CGPoint p) {
    // The first three returns record no connection, since there is just one player to steer;
    // playerForTouch repeats them in the same order and so gives the same answer.
    if (maxPlayers == 1) return 0;
    if (isOut(0)) return 1;
    if (isOut(1)) return 0;
    int a;
    // With one player held, the new finger gets the other one. With both or neither held, the
    // nearer player is taken, and a finger that held that player is replaced.
    if (connection_active[1])
        a = connection_active[0] ? getNearestPlayerNumber(p) : 0;
    else
        a = connection_active[0] ? 1 : getNearestPlayerNumber(p);
    connection[size_t(a)] = touch;
    connection_active[size_t(a)] = true;
    return a;
}

// A finger is the same touch across phases; the touch objects are new every frame.
int FieldScene::playerForTouch(UITouch* touch) const {
    if (maxPlayers == 1) return 0;
    if (isOut(0)) return 1;
    if (isOut(1)) return 0;
    for (int k = 0; k < 2; ++k)
        if (connection_active[size_t(k)] && connection[size_t(k)] &&
            connection[size_t(k)]->fingerId() == touch->fingerId())
            return k;
    // Reached by a finger that holds nobody, for instance one whose player was taken over by a
    // newer finger. Callers must check for -1 before indexing.
    return -1;
}

bool FieldScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    if (introTimer > 0) return true;
    for (const Ref<UITouch>& t : touches->array()) {
        // Reached by the first touch of a stage and by the first one after stopPlay. The lives
        // tell the two apart: if play is decided, the touch leaves the field instead of steering.
        if (!isStartMove) {
            isStartMove = true;
            if (stageText && stageText->textCount() > 0) stageText->killAllSprite();
            if (maxPlayers == 2) {
                // Playing together, the game ends when both are out; in versus mode one player out
                // decides it.
                bool none = life[0] < 1 && life[1] < 1;
                bool versusDecided = JV::isVersusMode && (life[0] < 1 || life[1] < 1);
                if (none || versusDecided) {
                    goGameOver();
                    return true;
                }
            } else if (life[0] < 1) {
                // An earned item comes first. Otherwise a video is offered if one is ready and
                // none was used in this run; setting isAdWatched sends the next loss straight to
                // the game-over scene.
                if (getItemFlag) {
                    goGetItem();
                } else if (JV::isAdWatched || !videoReady()) {
                    goGameOver();
                } else {
                    openWatchAd();
                    JV::isAdWatched = true;
                }
                return true;
            }
        }
        // Kept in view coordinates, because ccTouchesMoved subtracts it from another view position
        // to get the drag.
        touchStartPosition = t->locationInView();
        CGPoint p = toField(touchStartPosition);
        // Tested before a player is chosen, so a finger on the pause button neither claims nor
        // moves anyone.
        if (pauseButton->isHitByPosition(p)) {
            setPauseMode();
            return true;
        }
        int a = playerForBeganTouch(t.get(), p);
        if (isOut(a)) continue;
        jvLightningManager* weapon = lightningManager[size_t(a)].get();
        if (JV::_controlRelativePad_) {
            controlPadBase->setPosition(p);
            controlPadBase->setOpacity(weapon->mode == jvLightningManager::Fire ? 0 : 128);
        }
        // Once the last enemy is beaten no new charge begins, but the player still walks to the
        // finger.
        if (enemyLeft > 0) weapon->startCharge(mikoto[size_t(a)]->position());
        mikoto[size_t(a)]->setCharaTargetPosition(p);
        weapon->setCharaTargetPosition(p);
    }
    return true;
}

bool FieldScene::ccTouchesMoved(CCTouchSet* touches, UIEvent*) {
    if (introTimer > 0 || !isStartMove) return true;
    for (const Ref<UITouch>& t : touches->array()) {
        CGPoint p = toField(t->locationInView());
        CGPoint button = pauseButton->position();
        // The button hides while the first player or the moving finger is within 100 of it, and
        // ccTouchesEnded shows it again.
        pauseButton->setVisible(ccpDistance(mikoto[0]->position(), button) > 100 &&
                                ccpDistance(p, button) > 100);

        int f = playerForTouch(t.get());
        if (f < 0 || isOut(f)) continue;
        jvCharaPlayer* player = mikoto[size_t(f)].get();
        jvLightningManager* weapon = lightningManager[size_t(f)].get();
        if (!JV::_controlRelativePad_) {
            if (enemyLeft > 0) weapon->startCharge(player->position());
            player->setCharaTargetPosition(p);
            weapon->setCharaTargetPosition(p);
            continue;
        }
        CGPoint d = ccpSub(t->locationInView(), touchStartPosition);
        if (weapon->mode == jvLightningManager::Charge)
            player->setCharaTargetPosition(toField(ccpAdd(player->position(), ccpMult(d, 100))));
        else
            player->setCharaTargetPosition(p);
        weapon->setCharaTargetPosition(p);
        if (weapon->mode != jvLightningManager::Fire) {
            float len = ccpLength(d);
            // The knob stays within 80 of the starting point: a drag of 120 is scaled by 80 / 120,
            // while one of 50 leaves the knob under the finger.
            CGPoint knob = len > 80 ? toField(ccpAdd(touchStartPosition, ccpMult(d, 80 / len))) : p;
            controlPadTarget->setPosition(knob);
            controlPadBase->setOpacity(128);
            controlPadTarget->setOpacity(128);
        } else {
            hidePad();
            controlPadTarget->setPosition(p);
        }
    }
    return true;
}

bool FieldScene::ccTouchesEnded(CCTouchSet* touches, UIEvent*) {
    if (introTimer > 0) return true;
    for (const Ref<UITouch>& t : touches->array()) {
        // The lookup must come before the release below, since playerForTouch matches only active
        // connections.
        int f = playerForTouch(t.get());
        if (f >= 0 && maxPlayers == 2) connection_active[size_t(f)] = false;
        // The shot goes from where the player stands towards the point where the finger was
        // lifted. The connection is already released by then, even for a player who is out.
        if (f >= 0 && !isOut(f)) {
            lightningManager[size_t(f)]->startLightning(mikoto[size_t(f)]->position(),
                                                        toField(t->locationInView()));
            if (JV::_controlRelativePad_) hidePad();
        }
        pauseButton->setVisible(true);
    }
    return true;
}

// A cancelled finger fires nothing but lets go of its player.
bool FieldScene::ccTouchesCancelled(CCTouchSet* touches, UIEvent*) {
    // There is no introTimer test here, so a finger cancelled during the intro also frees its
    // player for the next touch.
    for (const Ref<UITouch>& t : touches->array()) {
        int f = playerForTouch(t.get());
        if (f >= 0 && maxPlayers == 2) connection_active[size_t(f)] = false;
    }
    return true;
}
