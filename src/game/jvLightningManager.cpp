/*
 * Runs one weapon's charge-and-fire cycle by passing each call on to a ball and a bolt built as a
 * pair for the weapon kind. startCharge wakes the ball, moveChara steps both, and startLightning
 * turns the ball's energy into the bolt's life and lets the ball fade. The guards test the isDead
 * flags of the two objects, not mode. initWithKind has to come first, as moving, charging and
 * firing all go through both pointers.
 */
#include "game/jvLightningManager.h"

#include "game/JV.h"
#include "game/jvCharaPlayer.h"
#include "media/OpenPlayer.h"

namespace {

// The heroine's own sounds come from her side of the screen.
void play(int id, float x) { JV::sound().play(id, 0, false, JV::panFor(x)); }

void stop(int id) { JV::sound().stop(id); }

}  // namespace

jvLightningManager* jvLightningManager::initWithKind(int tkind, CGPoint position, jvCharaPlayer* owner,
                                                     int tplayerNum) {
    kind = tkind;
    player = owner;
    playerNum = tplayerNum;
    mode = Idle;
    // Needs player to be set already: the tackle case hands it on to its bolt.
    allocLightning(position);
    lightning->playerNum = playerNum;
    return this;
}

// The bolt takes position as its aim too, which is only a placeholder: it starts dead, and
// startLightning brings the real target.
void jvLightningManager::allocLightning(CGPoint position) {
    switch (kind) {
        case JV::kItemTrident:
            lightning = jvLightningTrident::alloc()->initWithPosition(position, position);
            lightningBall = jvLightningBallTrident::alloc()->initWithPosition(position);
            break;
        case JV::kItemPower:
            lightning = jvLightningPower::alloc()->initWithPosition(position, position);
            lightningBall = jvLightningBallPower::alloc()->initWithPosition(position);
            break;
        case JV::kItemGravity:
            lightning = jvLightningGravity::alloc()->initWithPosition(position, position);
            lightningBall = jvLightningBallGravity::alloc()->initWithPosition(position);
            break;
        case JV::kItemTackle: {
            Ref<jvLightningTackle> tackle = jvLightningTackle::alloc();
            // Set through the derived type, because the `lightning` member is a base class
            // reference without a player field.
            tackle->player = player.get();
            lightning = tackle->initWithPosition(position, position);
            lightningBall = jvLightningBallTackle::alloc()->initWithPosition(position);
            break;
        }
        case JV::kItemTwin:
            lightning = jvLightningTwin::alloc()->initWithPosition(position, position);
            lightningBall = jvLightningBallTwin::alloc()->initWithPosition(position);
            break;
        default:
            lightning = jvLightning::alloc()->initWithPosition(position, position);
            lightningBall = jvLightningBall::alloc()->initWithPosition(position);
            break;
    }
}

// Sounds are stopped by id alone, so each player has its own; with a shared one, ending one charge
// would also silence the other player's.
int jvLightningManager::chargeSound() const {
    return playerNum == 0 ? JV::se_lightning_ball : JV::se_lightning_ball2P;
}

int jvLightningManager::shotSound() const { return playerNum == 0 ? JV::se_lightning : JV::se_lightning2P; }

void jvLightningManager::moveChara(CGPoint pos) {
    lightning->moveChara(pos);
    lightningBall->moveChara(pos);
}

void jvLightningManager::startCharge(CGPoint pos) {
    // A ball that is still fading out already counts as dead, so it doesn't hold up the next
    // charge; a live bolt does.
    if (!lightning->isDead || !lightningBall->isDead) return;
    lightningBall->startLightning(pos);
    play(chargeSound(), player ? player->position().x : JV::screenSize.width / 2);
    mode = Charge;
}

void jvLightningManager::prepareStopCharge() {
    // Returning early also keeps mode as it is, so a Fire set by a shot survives this call.
    if (lightningBall->isDead) return;
    lightningBall->prepareKillChara();
    stop(chargeSound());
    mode = Idle;
}

void jvLightningManager::stopCharge() {
    if (lightningBall->isDead) return;
    lightningBall->killChara();
    stop(chargeSound());
    mode = Idle;
}

bool jvLightningManager::startLightning(CGPoint pos, CGPoint target) {
    // Both values are read before prepareKillChara below ends the charge they describe.
    const float energy = lightningBall->getLightningEnergy();
    const bool charged = lightningBall->isCharged;
    if (charged) {
        play(shotSound(), player ? player->position().x : JV::screenSize.width / 2);
        // At the default threshold energy of 2 this asks for 10 frames; the tackle bolt adds its
        // 20 dissolving frames and runs for 30.
        lightning->startLightning(pos, target, energy * 5);
        mode = Fire;
    } else {
        mode = Idle;
    }
    lightningBall->prepareKillChara();
    stop(chargeSound());
    return charged;
}

// Has to stand repeated calls on a dead bolt; for the tackle bolt each one also puts the owner's
// speed back to 1.
void jvLightningManager::stopLightning() {
    lightning->killChara();
    stop(shotSound());
    mode = Idle;
}

void jvLightningManager::killChara() {
    lightning->killChara();
    lightningBall->killChara();
}

void jvLightningManager::setCharaPosition(CGPoint pos) {
    lightning->setCharaPosition(pos);
    lightningBall->setCharaPosition(pos);
}

void jvLightningManager::setCharaTargetPosition(CGPoint pos) { lightning->setCharaTargetPosition(pos); }

// Read it afresh for each hit: the tackle bolt's value drops to 0.8 while it dissolves.
float jvLightningManager::getDamage() const { return lightning->damage; }
