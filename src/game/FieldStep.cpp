// The frame step: weapons, players, enemies, hits, fruits and the end of play.
#include <algorithm>
#include <cmath>

#include "game/FieldParts.h"
#include "game/FieldScene.h"
#include "game/jvCharaEnemyBall.h"
#include "game/jvCharaEnemyBig.h"
#include "game/jvCharaPlayer.h"
#include "game/jvCombo.h"
#include "game/jvScreenHelpers.h"
#include "game/jvEffects.h"
#include "game/jvFruits.h"
#include "game/jvHeartHit.h"
#include "game/jvLife.h"
#include "game/jvLightningManager.h"

using namespace Scene2D;
using namespace fieldparts;

// ---- the frame step --------------------------------------------------------------

void FieldScene::moveCharaAll(float) {
    // The flag is taken once and cleared, so the app's return costs a single frame: it opens the
    // pause and moves nothing.
    if (JV::isBecomeActive) {
        JV::isBecomeActive = false;
        setPauseMode();
        return;
    }
    if (isPause) return;
    ++frame;
    // Holds back everything below, weapons included. With 60 set, sixty calls return here and the
    // sixty-first goes on. stopPlay sets it again, so the end of play freezes for as long.
    if (introTimer > 0) {
        --introTimer;
        return;
    }
    const int P = maxPlayers;
    // Weapons and the heart move before the isStartMove test, so they keep running while the
    // players and enemies stand still.
    for (int p = 0; p < P; ++p) lightningManager[p]->moveChara(mikoto[p]->position());
    if (heartHit) heartHit->moveChara();
    if (bubbleFrame > 0) bubbleFrame -= float(host::current().clock->deltaTime());
    // Counted in seconds, since it falls by deltaTime. The stage-end test below reads this copy,
    // so time added later in this frame does not count until the next one.
    const float b = bubbleFrame;
    if (!isStartMove) return;

    if (JV::isVersusMode) {
        ++ballBlink;
        // A ball joins when the count reaches 31, then the count starts again. Once enemyMax is at
        // 200 no more are added.
        if (ballBlink > 30 && enemyMax <= 199) {
            ballBlink = 0;
            enemy.push_back(dynamic_ref_cast<jvCharaEnemy>(addChara(JV::Ball)));
            ++enemyMax;
        }
    }

    // One pass for each player. Enemies move, spawn and push each other apart in pass 0 only,
    // while bolts and player contacts are tested in both passes.
    for (int i = 0; i < P; ++i) {
        jvCharaPlayer* player = mikoto[i].get();
        if (!player->isDead) player->moveChara(lightningManager[i]->lightningBall->isDead ? 1.2f : 0.8f);
        // Cycles through 0 to 3. Its parity lets enemies hurt the player on every second frame
        // only, and blink[0] also picks which quarter of the enemies is tested for separation.
        blink[i] = (blink[i] + 1) % 4;
        // Must follow the step of blink[0], which chooses the enemies that go into the grid.
        if (i == 0) buildContactGrid();

        // By index: a child spawned during the pass is visited in the same pass.
        for (size_t a = 0; a < enemy.size(); ++a) {
            if (enemy[a]->isDead) continue;
            // A player has just gone out, so the sweep, the pickups and the other pass are
            // skipped. Enemies already dead stay in the list, and the isDead test passes over them
            // next frame.
            if (!enemyPass(i, int(a))) return;
        }
        // Dead enemies keep their places until the pass is over, because the grid refers to them
        // by index. Going from back to front, an erase does not shift the places still to be
        // visited.
        for (size_t a = enemy.size(); a-- > 0;)
            if (enemy[a]->isDead) enemy.erase(enemy.begin() + std::ptrdiff_t(a));
        contactGrid_.clear();  // the indices it holds change with the sweep

        if (P == 2) twoPlayerSteps(i);
        fruitPickup(i);

        if (lightningManager[i]->lightning->isDead) {
            endOfShot(i);
            // The stage ends only after a shot is over, so the last combo is counted first, and
            // only once the floating text or heart has had its time on screen.
            if (b <= 0 && enemyLeft == 0) {
                if (P == 1 || isGameIsAlreadyEnd) {
                    goNextStage();
                    return;
                }
                isGameIsAlreadyEnd = true;
                if (lightningManager[1 - i]->lightning->isDead) {
                    goNextStage();
                    return;
                }
            }
        }
    }
}

// Returns false only when hurtPlayer reports that player i is out. An enemy beaten by its move
// returns early and takes no further part in the frame.
bool FieldScene::enemyPass(int i, int a) {
    // Held here: a spawned child may move the list's storage.
    Ref<jvCharaEnemy> A = enemy[size_t(a)];
    if (i == 0) {
        if (A->moveChara(1)) {
            beatEnemy(A.get());
            return true;
        }
        // The count is tested first, so with 200 enemies left checkSpawnChild is not even asked.
        if (A->kind == JV::Big && enemyLeft <= 199) {
            auto* big = dynamic_cast<jvCharaEnemyBig*>(A.get());
            if (big && big->checkSpawnChild()) spawnChild(big);
        }
    }
    boltTest(i, A.get());

    jvCharaPlayer* P = mikoto[i].get();
    // Asked of the enemy: the box test is symmetric, and a ball still growing in
    // does not touch anyone.
    if (!P->isDead && P->muteki == 0 && blink[i] % 2 == 0 && A->isHitByOtherChara(P)) {
        if (hurtPlayer(i, A.get())) return false;
    } else if (i == 0) {
        // Reached in pass 0 when the enemy did not touch player 0 this frame. An enemy that does
        // touch skips both the push and the heart.
        separation(a);
        heartTest(A.get());
    }
    return true;
}

void FieldScene::beatEnemy(jvCharaEnemy* A) {
    const bool wasHiSpeed = A->isHiSpeed;
    A->killChara();
    --enemyLeft;
    if (enemyLeft == 0 && !JV::isSurvivalMode) playBGM(JV::bgm_clear);
    // Kinds outside the table of records are still beaten, but not counted.
    int record = A->kind - JV::kTagEnemyOffset;
    if (record >= 0 && record < JV::kEnemiesKindsNumber) JV::countUp(JV::beatEnemies[size_t(record)]);
    // The rush starts when 15 percent or less are left: with an enemyMax of 20, at 3 left.
    // wasHiSpeed is read before the kill, and an enemy that was already fast does not start the
    // rush again.
    if (!wasHiSpeed && float(enemyMax) * 0.15f >= float(enemyLeft)) {
        for (const auto& e : enemy) e->enableHiSpeed();
        if (!JV::isSurvivalMode) setPitchBGM(5);
    }
    playAt(JV::se_damage1, A->position().x, deadCount);
    // Beaten enemies in a row sound at 1.0, 1.05, 1.1 and so on, until endOfShot sets the pitch
    // back.
    deadCount += 0.05f;
}

void FieldScene::spawnChild(jvCharaEnemy* big) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    float r1 = CCRANDOM_0_1(), r2 = CCRANDOM_0_1();
    CGPoint pos = ccpAdd(big->position(), CGPoint(64 * r1 - 32 * s, 64 * r2 - 32 * s));
    Ref<jvCharaEnemy> child = dynamic_ref_cast<jvCharaEnemy>(allocChara(JV::TibiDeku, pos, anim_seq));
    float r3 = CCRANDOM_0_1(), r4 = CCRANDOM_0_1();
    child->setCharaTargetPosition(CGPoint(W * r3, H * r4));
    // allocChara adds the child nowhere, so it has to join the sheet, the list and both counts
    // here. Without enemyLeft the stage could end while the child is still alive.
    allSheet->addChild(child, zForY(pos.y));
    enemy.push_back(child);
    ++enemyLeft;
    ++enemyMax;
}

// hitCheckTiming is the pause between two hits, shared with heartTest. A call that counts it down
// does no hit test, and with two players this runs in both passes, so it falls twice a frame.
void FieldScene::boltTest(int i, jvCharaEnemy* A) {
    if (A->hitCheckTiming >= 1) {
        --A->hitCheckTiming;
        return;
    }
    jvLightning* bolt = lightningManager[i]->lightning.get();
    if (bolt->isDead || !A->isHitByLightning(bolt)) return;
    A->setDamageFromPosition(bolt->position, lightningManager[i]->getDamage());
    playAt(JV::se_hit, A->position().x);
    jvHit::makeHitMarkWithPosition(A->position(), hitSheet.get(), kZBabble, CC::kCCNodeTagInvalid);
    A->hitCheckTiming = JV::kHitCheckTiming;
    // Starts from -1, so the first hit gives 0. Every three hits raise the step: the seventh has n
    // = 6 and step 2, and from n = 27 on it stays at 9, the last entry of scorePoints.
    ++scoreCombo[i];
    if (isStory()) {
        int n = scoreCombo[i];
        addScore(n < 30 ? n / 3 : 9, A->position());
    }
}

// Built before any enemy moves; an enemy keeps its place until its own turn,
// and only enemies after the current one are asked for.
void FieldScene::buildContactGrid() {
    contactEntries_.clear();
    for (size_t b = 0; b < enemy.size(); ++b) {
        // Takes a quarter of the places each frame: with blink[0] at 1, places 1, 5, 9 and so on.
        // Versus mode takes them all.
        if (!(int(b % 4) == blink[0] || JV::isVersusMode)) continue;
        const jvCharaEnemy* B = enemy[b].get();
        if (B->isDead) continue;
        contactEntries_.push_back({int(b), B->position(), B->size});
    }
    contactGrid_.build(contactEntries_, JV::screenSize.width, JV::screenSize.height);
    // Marks where the children spawned during this pass begin, for separation.
    contactGridSize_ = enemy.size();
}

void FieldScene::separation(int a) {
    jvCharaEnemy* A = enemy[size_t(a)].get();
    auto test = [&](size_t bi) {
        jvCharaEnemy* B = enemy[bi].get();
        if (B->isDead) return;
        // A Big does not push a TibiDeku that comes after it in the list, as its own children do,
        // being appended near it.
        if (A->kind == JV::Big && B->kind == JV::TibiDeku) return;
        if (!A->isHitByOtherChara(B)) return;
        // Each gets a target as far beyond itself as the other is away. With A at x 100 and B at
        // 110, d is -10, so A heads for 90 and B for 120.
        CGPoint d = ccpSub(A->position(), B->position());
        A->setCharaTargetPosition(ccpAdd(A->position(), d));
        B->setCharaTargetPosition(ccpSub(B->position(), d));
    };
    // The grid holds the enemies that were in the list when the pass began, in
    // their places; children spawned since are tested one by one after them.
    size_t tail = size_t(a) + 1;
    if (contactGrid_.built()) {
        contactGrid_.candidates(a, A->position(), A->size, contactCandidates_);
        for (int bi : contactCandidates_) test(size_t(bi));
        tail = std::max(tail, contactGridSize_);
    }
    // Without a built grid, tail is still a + 1 and every later enemy of this quarter is tested
    // directly.
    for (size_t bi = tail; bi < enemy.size(); ++bi)
        if (int(bi % 4) == blink[0] || JV::isVersusMode) test(bi);
}

void FieldScene::heartTest(jvCharaEnemy* A) {
    // Runs after boltTest, so a bolt hit in the same frame sets the pause and keeps the heart from
    // hitting too.
    if (A->hitCheckTiming != 0 || !heartHit || heartHit->isDead) return;
    if (!heartHit->isHitAtPosition(A->position(), A->size)) return;
    Ref<CCSprite> fire = A->enableShitto();
    if (fire) hitSheet->addChild(fire, kZBabble);
    A->setDamageFromPosition(heartHit->position, 1.0f);
    jvHit::makeHitMarkWithPosition(A->position(), hitSheet.get(), kZBabble, CC::kCCNodeTagInvalid);
    A->hitCheckTiming = JV::kHitCheckTiming;
    playAt(JV::se_hit, A->position().x);
    ++scoreComboHeart;
    if (isStory()) {
        // Counts from 0, unlike the bolt's combo, so the first hit has n = 1 and step 0. Every two
        // hits raise the step, up to 9.
        int n = scoreComboHeart;
        addScore(n < 20 ? n / 2 : 9, A->position());
    }
}

bool FieldScene::hurtPlayer(int i, jvCharaEnemy* A) {
    jvCharaPlayer* P = mikoto[i].get();
    // The enemy turns away from the player even when the touch does no harm, as with a ball of the
    // player's own.
    A->setCharaTargetPosition(ccpAdd(A->position(), ccpSub(A->position(), P->position())));
    if (JV::isVersusMode) {
        auto* ball = dynamic_cast<jvCharaEnemyBall*>(A);
        if (ball && ball->playerNum == i) return false;  // a ball of the player's own colour
    }
    lightningManager[i]->prepareStopCharge();
    P->setDamageFromPosition(A->position());
    playAt(JV::se_damage2, P->position().x);
    vibrate();
    // Keeps the enemies that still overlap the player from taking another life on the next frames,
    // since enemyPass requires muteki to be 0.
    P->mutekiStart(JV::kPlayerMutekiTime);

    --life[size_t(i)];
    if (JV::isSurvivalMode && life[size_t(i)] == 2) setPitchBGM(5);
    isLifeFull = false;
    lifeSprite[size_t(i)]->decrementLifeCount();
    if (life[size_t(i)] < 1) {
        playerOut(i);
        return true;
    }
    return false;
}

void FieldScene::playerOut(int i) {
    const float s = JV::screenScale;
    lightningManager[i]->prepareStopCharge();
    if (JV::_controlRelativePad_) hidePad();
    // Assumed first and taken back below when the other player is still in. Versus mode then stops
    // with a winner; otherwise the partner plays on alone.
    isGameOver = true;

    const int o = 1 - i;
    if (maxPlayers == 2 && !isOut(o)) {
        isGameOver = false;
        if (JV::isVersusMode) {
            stopPlay();
            showStageText(i == 1 ? "BLUE WON!" : "PINK WON!", 16 * s);
            playBGM(JV::bgm_clear);
            FieldExits::get().updateOtherHiScores();
        } else {
            jvCharaPlayer* P = mikoto[i].get();
            P->setOpacity(0);
            if (P->parent()) P->parent()->removeChild(mikoto[i], true);
            P->isDead = true;
            // Lets go of the finger that steered the player who is out.
            connection[size_t(i)] = nullptr;
            connection_active[size_t(i)] = false;
        }
    }
    // Counted before weaponAwardDue reads it, so the game over happening now is included.
    if (maxPlayers == 1) JV::countUp(JV::gameOverCount);
    if (isGameOver) {
        stopPlay();
        bool item = maxPlayers == 1 && weaponAwardDue(JV::gameOverCount);
        if (item) getItemFlag = true;
        showStageText(item ? "EEEEEEEK!" : "GAME OVER", 16 * s);
        setVolumeBGM(0);
    }
}

void FieldScene::stopPlay() {
    // Ends the frame step after the weapons' part, once introTimer has run down.
    isStartMove = false;
    introTimer = kIntroTimer;
    for (int p = 0; p < maxPlayers; ++p) lightningManager[p]->lightningBall->prepareKillChara();
    stopChargeSounds();
}

void FieldScene::twoPlayerSteps(int i) {
    const int o = 1 - i;
    jvCharaPlayer* O = mikoto[o].get();
    jvLightning* bolt = lightningManager[i]->lightning.get();
    // Only the pass of the other player comes here for O, so its pause falls once a frame.
    if (O->hitCheckTiming < 1) {
        // A player who is out has left the field and is not hit any more.
        if (!O->isDead && !bolt->isDead && O->muteki == 0 && O->isHitByLightning(bolt)) {
            // Knocked back as a hit enemy is: its own strength times the bolt's.
            O->setDamageFromPositionWithDamageScale(bolt->position, lightningManager[i]->getDamage());
            playAt(JV::se_hit, O->position().x);
            jvHit::makeHitMarkWithPosition(O->position(), hitSheet.get(), kZBabble, CC::kCCNodeTagInvalid);
            O->hitCheckTiming = JV::kHitCheckTiming;
        }
    } else {
        --O->hitCheckTiming;
    }

    jvCharaPlayer* m0 = mikoto[0].get();
    jvCharaPlayer* m1 = mikoto[1].get();
    if (bothPlayersIn() && m0->isHitByOtherPlayer(m1)) {
        // Both positions are taken before either knock, so each player is pushed from where the
        // other stood at the touch.
        CGPoint p0 = m0->position(), p1 = m1->position();
        m0->setDamageFromPosition(p1);
        m1->setDamageFromPosition(p0);
        CGPoint mid = ccpMidpoint(p0, p1);
        playAt(JV::se_hit, mid.x);
        heartHit->startHearting(mid, jvHeartHit::kMaxLifeTime);
        scoreComboHeart = 0;
        // Keeps the stage open while the heart lasts; max does not cut short a longer wait already
        // running.
        bubbleFrame = std::max(bubbleFrame, heartHit->lifeTime / 30);
        for (int k = 0; k < 10; ++k) jvStar::makeStarWithPosition(mid, this, kZBabble, CC::kCCNodeTagInvalid);
        fruitRule(i);
        vibrate();
    }
}

void FieldScene::fruitPickup(int i) {
    jvCharaPlayer* P = mikoto[i].get();
    if (!fruits || P->isDead || !fruits->isHitByOtherChara(P)) return;
    const int k = fruits->kind;
    // Keeps the fruit alive after the field lets go of it. Clearing fruits is what allows
    // fruitRule to bring the next one.
    Ref<jvFruits> picked = fruits;
    if (k >= JV::kFruitsCherry && k <= JV::kFruitsPeach) {
        JV::countUp(JV::fruitsCount[size_t(k - 1)]);
        JV::fruitsGetHistory.push_back(k - 1);
        playAt(JV::se_eat, P->position().x);
        allSheet->removeChild(picked, true);
        fruits = nullptr;
        if (isStory()) addScore(9, P->position());
    } else {
        openItemSelection();
        playAt(JV::se_eat, P->position().x);
        allSheet->removeChild(picked, true);
        fruits = nullptr;
    }
}

// Runs on every frame the bolt is dead, not just once. After the first, the combo is -1 and only
// the resets are repeated.
void FieldScene::endOfShot(int i) {
    const int combo = scoreCombo[size_t(i)];
    JV::maxComboCurrent = std::max(JV::maxComboCurrent, combo);
    bool isNew = false;
    if (combo > JV::maxCombo) {
        JV::maxCombo = combo;
        JV::maxComboIsNew = true;
        isNew = true;
    }
    // combo is one less than the hits, so the text starts at ten hits: combo 9 shows "W10C".
    if (combo > 8) {
        const std::string digits = std::to_string(combo + 1);
        // The burst or its digits and word, whichever is wider, at twice their
        // size, rising 32 points: kept whole on screen and out of the HUD's row.
        const float s = JV::screenScale;
        const float run = float(jvCombo::kTextWidth * int(digits.size()) + jvCombo::kComboWidth);
        const float halfW = std::max(float(jvCombo::kGizagizaWidth), run) * s;
        const CGPoint at = jvScreenHelpers::keepInPlay(mikoto[i]->position(), halfW, 16 * s, 32 * s);
        jvCombo::alloc()->initWithText("W" + digits + "C", at, isNew, allSheet.get(), kZBabble, kBabbleTag);
        bubbleFrame = std::max(bubbleFrame, 2.0f);
        fruitRule(i);
    }
    // Must come after fruitRule, which reads the combo.
    scoreCombo[size_t(i)] = -1;
    deadCount = 1.0f;
    lightningManager[i]->stopLightning();
}

void FieldScene::fruitRule(int i) {
    // Ten or twenty hits bring a fruit, twelve do not. With no hits the combo is -1, which gives 0
    // and passes too, so two players touching can bring one between shots. A fruit still on the
    // field blocks the next.
    if (!fruits && (scoreCombo[size_t(i)] + 1) % 10 == 0) fruits = addFruits(false);
}
