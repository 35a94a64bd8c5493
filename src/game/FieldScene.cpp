#include "game/FieldScene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "actions/CCTransitionScene.h"
#include "foundation/NSLog.h"
#include "foundation/ccMacros.h"
#include "game/JV.h"
#include "game/SceneRegistry.h"
#include "game/jvButtonManager.h"
#include "game/jvCharaEnemy.h"
#include "game/jvCharaEnemyBall.h"
#include "game/jvCharaEnemyBig.h"
#include "game/jvCharaPlayer.h"
#include "game/jvCombo.h"
#include "game/jvEffects.h"
#include "game/jvFont.h"
#include "game/jvFruits.h"
#include "game/jvHeartHit.h"
#include "game/jvLife.h"
#include "game/jvLightningManager.h"
#include "game/jvScreenHelpers.h"
#include "game/jvSpriteUtil.h"
#include "game/stageDefinition.h"
#include "media/Ads.h"
#include "media/OpenPlayer.h"
#include "render/CCTextureCache.h"
#include "runtime/CCDirector.h"
#include "tilemap/CCTMXTiledMap.h"

using namespace Scene2D;

JV_SELECTOR_TABLE(FieldScene, CCLayer) {
    JV_SEL(FieldScene, moveCharaAll);
    JV_SEL(FieldScene, setPauseMode);
    JV_SEL(FieldScene, openItemSelection);
    JV_SEL(FieldScene, openWatchAd);
    JV_SEL(FieldScene, resume);
    JV_SEL(FieldScene, resumeAndRevive);
    JV_SEL(FieldScene, goNextStage);
    JV_SEL(FieldScene, goGetItem);
    JV_SEL(FieldScene, goGameOver);
}

namespace {

constexpr int kZMap = -100;
constexpr int kZSheet = 0;
constexpr int kZWeapon = 10;
constexpr int kZBabble = 1900;
constexpr int kZTop = 1910;  // hearts, the pause button and the big text
constexpr int kZPad = 2000;
constexpr int kZOverlay = 3100;
constexpr int kScoreTextTag = 1001;

FieldScene* g_current = nullptr;

FieldScene::StageResult& lastResult() {
    static auto* r = new FieldScene::StageResult();
    return *r;
}

std::map<std::string, FieldScene::OverlayMaker>& overlayMakers() {
    static auto* m = new std::map<std::string, FieldScene::OverlayMaker>();
    return *m;
}

void play(int id, float pitch = 0) {
    if (JV::op) JV::op->play(id, pitch);
}
void stopSound(int id) {
    if (JV::op) JV::op->stop(id);
}
void playBGM(int id) {
    if (JV::op) JV::op->playBGM(id);
}
void setPitchBGM(float pitch) {
    if (JV::op) JV::op->setPitchBGM(pitch);
}
void setVolumeBGM(float volume) {
    if (JV::op) JV::op->setVolumeBGM(volume);
}

bool videoReady() { return JV::ads && JV::ads->isReady; }

int zForY(float y) { return int(JV::screenSize.height - y); }

}  // namespace

void registerFieldScene() {
    SceneRegistry::add("FieldScene", [] { return FieldScene::scene(); });
}

// ---- making --------------------------------------------------------------------

Ref<CCScene> FieldScene::scene(int number) {
    Ref<CCScene> s = CCScene::node();
    Ref<FieldScene> layer = node();
    layer->initWithStageNumber(number);
    s->addChild(layer);
    return s;
}

Ref<CCScene> FieldScene::scene() { return scene(JV::stageNumber); }

Ref<FieldScene> FieldScene::node() {
    Ref<FieldScene> f = makeRef<FieldScene>();
    f->init();
    return f;
}

FieldScene* FieldScene::current() { return g_current; }

const FieldScene::StageResult& FieldScene::lastStageResult() { return lastResult(); }

void FieldScene::registerOverlay(const std::string& name, OverlayMaker maker) {
    overlayMakers()[name] = std::move(maker);
}

FieldScene::~FieldScene() {
    if (g_current == this) g_current = nullptr;
    for (int p = 0; p < 2; ++p)
        if (mikoto[p] && JV::player[p] == mikoto[p].get()) JV::player[p] = nullptr;
    if (lightningManager[0] && JV::lightningManager == lightningManager[0].get())
        JV::lightningManager = nullptr;
}

FieldScene* FieldScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    frame = 0;
    maxPlayers = JV::is2P ? 2 : 1;
    connection = {nullptr, nullptr};
    connection_active = {false, false};
    isGameIsAlreadyEnd = false;
    JV::isInPlay = true;
    if (JV::ads && !JV::ads->isReady) JV::ads->LoadRewardedAds();
    g_current = this;
    return this;
}

void FieldScene::onExit() {
    CCLayer::onExit();
    if (g_current == this) g_current = nullptr;
}

FieldScene* FieldScene::initWithStageNumber(int) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    const int stage = JV::stageNumber;
    const int stage7 = ((stage % 7) + 7) % 7;

    introTimer = kIntroTimer;

    std::string mapName = "scene" + std::to_string(stage7);
    if (JV::isiPad) mapName = JV::isVersusMode ? "scene0_vs_pad" : mapName + "_pad";
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(mapName);
    map->setScale(2 * s);
    const CGSize mapSize = map->contentSize();
    float x = JV::isiPad ? -(2 * mapSize.width - W) / 2 : 0;
    map->setPosition(CGPoint(x, H - 2 * mapSize.height));
    addChild(map, kZMap);
    fruits = nullptr;

    allTexture = CCTextureCache::sharedTextureCache()->addImage("all_texture");
    allSheet = CCSpriteSheet::spriteSheetWithTexture(allTexture);
    addChild(allSheet, kZSheet);
    anim_seq = loadAllCharaPattern();

    mikoto[0] = dynamic_ref_cast<jvCharaPlayer>(addChara(JV::Mikoto));
    JV::player[0] = mikoto[0];
    if (maxPlayers == 2) {
        mikoto[1] = dynamic_ref_cast<jvCharaPlayer>(addChara(JV::_2P));
        JV::player[1] = mikoto[1];
    }

    setStageEnemy();

    const bool easy = JV::selectedDifficulty == JV::kDifficultyEasy;
    for (int p = 0; p < maxPlayers; ++p) {
        int weapon = maxPlayers == 2 ? JV::selectedWeapon[p] : JV::selectedWeaponPre;
        lightningManager[p] =
            jvLightningManager::alloc()->initWithKind(weapon, CGPoint(480, 320), mikoto[p].get(), p);
        addChild(lightningManager[p]->lightning->sprite, kZWeapon);
        addChild(lightningManager[p]->lightningBall->sprite, kZWeapon);

        if (JV::isSurvivalMode || JV::isVersusMode) {
            if (JV::currentLife[p] <= 0) JV::currentLife[p] = 1;
            life[p] = JV::currentLife[p];
        } else {
            int v = std::max(JV::currentLife[p], easy ? 2 : 1);
            life[p] = JV::currentLife[p] = v;
            isLifeFull = easy || v >= JV::kPlayerMaxLife;
        }
        lifeSprite[p] = jvLife::alloc()->initWithLifeCount(life[p], p);
        if (lifeSprite[p]->sprite) allSheet->addChild(lifeSprite[p]->sprite, kZTop);
        mikoto[p]->mutekiStart(JV::kPlayerMutekiTime);
        scoreCombo[p] = -1;
    }

    JV::lightningManager = lightningManager[0];
    if (maxPlayers == 2) {
        heartHit = jvHeartHit::alloc()->initWithPosition(CGPointZero);
        addChild(heartHit->sprite, kZWeapon);
    } else {
        heartHit = nullptr;
    }

    hitSheet = CCSpriteSheet::spriteSheetWithTexture(allTexture);
    hitSheet->setBlendFunc(jvSpriteUtil::additive());
    addChild(hitSheet, kZWeapon);
    pauseButton = jvButtonManager::spriteOfPause();
    allSheet->addChild(pauseButton, kZTop);
    isStartMove = false;
    schedule("moveCharaAll");

    showStageText(JV::isVersusMode ? "READY TO FIGHT?" : "SCENE " + std::to_string(stage + 1) + " READY?",
                  48 * s);

    if (isStory())
        scoreText = jvScreenHelpers::showScore(allSheet.get(), JV::score);
    else
        scoreText = nullptr;

    controlPadBase = CCSprite::spriteWithTexture(allTexture, JV::rectControlBase);
    controlPadTarget = CCSprite::spriteWithTexture(allTexture, JV::rectControlPoint);
    for (const auto& pad : {controlPadBase, controlPadTarget}) {
        pad->setOpacity(0);
        pad->setScale(2);
        allSheet->addChild(pad, kZPad);
    }
    jvScreenHelpers::addRaster(this);
    getItemFlag = false;

    if (!JV::isSurvivalMode)
        playBGM(stage7 == 6 ? JV::bgm_boss : JV::bgm_main);
    else if (stage == 0 || JV::isJustGotNewWeapon)
        playBGM(JV::bgm_main);
    JV::isJustGotNewWeapon = false;

    blink = {0, 1};

    bool box = JV::isSurvivalMode ? stage % 2 == 0 : (stage7 == 2 || stage7 == 6);
    if (box) fruits = addFruitsWithPosition(getRandomPositionSeparateFromPlayer(), true);
    return this;
}

Ref<FieldScene::CharaPatternList> FieldScene::loadAllCharaPattern() {
    Ref<CharaPatternList> all = CharaPatternList::alloc();
    all->addObject(jvCharaPlayer::loadAnimPattern());
    all->addObject(jvCharaPlayerImouto::loadAnimPattern());
    all->addObject(jvCharaPlayer2P::loadAnimPattern());
    for (int kind = JV::Weak; kind <= JV::Shield; ++kind)
        all->addObject(jvCharaEnemy::loadAnimPatternOfKind(kind));
    return all;
}

Ref<jvChara> FieldScene::allocChara(int kind, CGPoint position, const Ref<CharaPatternList>& allSequence) {
    Ref<jvChara> c;
    switch (kind) {
        case JV::Mikoto:
            c = jvCharaPlayer::alloc();
            break;
        case JV::Imouto:
            c = jvCharaPlayerImouto::alloc();
            break;
        case JV::_2P:
            c = jvCharaPlayer2P::alloc();
            break;
        default:
            c = jvCharaEnemy::allocKind(kind);
            break;
    }
    // Kinds without a class of their own are Kurokos and walk like one.
    int set = kind >= 0 && kind <= JV::Shield ? kind : int(JV::Kuroko);
    Ref<jvChara::AnimationList> sequence;
    if (allSequence && set < allSequence->count()) sequence = allSequence->objectAtIndex(set);
    c->initWithPosition(position, sequence);
    return c;
}

Ref<jvChara> FieldScene::addChara(int kind) {
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    CGPoint pos;
    if (kind == JV::Mikoto)
        pos = maxPlayers == 2 ? CGPoint(W / 2, H / 4) : CGPoint(W / 2, H / 2);
    else if (kind == JV::_2P)
        pos = maxPlayers == 2 ? CGPoint(W / 2, 3 * H / 4) : CGPoint(W / 2, H / 2);
    else
        pos = getRandomPositionSeparateFromPlayer();
    Ref<jvChara> c = allocChara(kind, pos, anim_seq);
    allSheet->addChild(c, zForY(pos.y));
    return c;
}

CGPoint FieldScene::getRandomPositionSeparateFromPlayer() {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    CGPoint p;
    for (int i = 0; i < 1000; ++i) {
        float r1 = CCRANDOM_0_1(), r2 = CCRANDOM_0_1();
        p = CGPoint((16 + r1 * (W - 32)) * s, (16 + r2 * (H - 32)) * s);
        bool far = true;
        for (int k = 0; k < maxPlayers; ++k)
            if (mikoto[k] && ccpDistance(p, mikoto[k]->position()) <= 100 * s) far = false;
        if (far) return p;
    }
    return p;
}

int FieldScene::getNearestPlayerNumber(CGPoint pos) {
    if (maxPlayers < 2 || !mikoto[1]) return 0;
    if (mikoto[0]->isDead) return 1;
    if (mikoto[1]->isDead) return 0;
    return ccpDistance(pos, mikoto[0]->position()) < ccpDistance(pos, mikoto[1]->position()) ? 0 : 1;
}

Ref<jvFruits> FieldScene::addFruitsWithPosition(CGPoint pos, bool forceBox) {
    int k = int(1 + 7 * CCRANDOM_0_1());
    k = std::clamp(k, 1, 7);  // a draw of exactly 1 stays a fruit
    int kind = k;
    if (maxPlayers == 1 && (forceBox || CCRANDOM_0_1() < 0.1f)) kind = JV::kFruitsQuestion;
    Ref<jvFruits> f = jvFruits::alloc();
    f->initWithKind(kind, pos);
    allSheet->addChild(f, zForY(pos.y));
    return f;
}

Ref<jvFruits> FieldScene::addFruits(bool forceBox) {
    return addFruitsWithPosition(getRandomPositionSeparateFromPlayer(), forceBox);
}

void FieldScene::setStageEnemy() {
    stageDefinition::Enemies stage = stageDefinition::stageEnemies();
    enemyKinds = stage.kinds;
    enemy.clear();
    enemyMax = 0;
    for (const auto& spawn : stage.spawns) {
        for (int j = 0; j < spawn.count; ++j) {
            Ref<jvCharaEnemy> e = dynamic_ref_cast<jvCharaEnemy>(addChara(spawn.kind));
            if (!JV::isVersusMode)
                e->setCharaTargetPosition(mikoto[getNearestPlayerNumber(e->position())]->position());
            enemy.push_back(e);
            ++enemyMax;
        }
    }
    enemyLeft = enemyMax;
}

// ---- the frame step --------------------------------------------------------------

void FieldScene::moveCharaAll(float) {
    if (JV::isBecomeActive) {
        JV::isBecomeActive = false;
        setPauseMode();
        return;
    }
    if (isPause) return;
    ++frame;
    if (introTimer > 0) {
        --introTimer;
        return;
    }
    const int P = maxPlayers;
    for (int p = 0; p < P; ++p) lightningManager[p]->moveChara(mikoto[p]->position());
    if (heartHit) heartHit->moveChara();
    if (bubbleFrame > 0) bubbleFrame -= float(host::current().clock->deltaTime());
    const float b = bubbleFrame;
    if (!isStartMove) return;

    if (JV::isVersusMode) {
        ++ballBlink;
        if (ballBlink > 30 && enemyMax <= 199) {
            ballBlink = 0;
            enemy.push_back(dynamic_ref_cast<jvCharaEnemy>(addChara(JV::Ball)));
            ++enemyMax;
        }
    }

    for (int i = 0; i < P; ++i) {
        jvCharaPlayer* player = mikoto[i].get();
        if (!player->isDead) player->moveChara(lightningManager[i]->lightningBall->isDead ? 1.2f : 0.8f);
        blink[i] = (blink[i] + 1) % 4;

        // By index: a child spawned during the pass is visited in the same pass.
        for (size_t a = 0; a < enemy.size(); ++a) {
            if (enemy[a]->isDead) continue;
            if (!enemyPass(i, int(a))) return;
        }
        for (size_t a = enemy.size(); a-- > 0;)
            if (enemy[a]->isDead) enemy.erase(enemy.begin() + std::ptrdiff_t(a));

        if (P == 2) twoPlayerSteps(i);
        fruitPickup(i);

        if (lightningManager[i]->lightning->isDead) {
            endOfShot(i);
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

bool FieldScene::enemyPass(int i, int a) {
    // Held here: a spawned child may move the list's storage.
    Ref<jvCharaEnemy> A = enemy[size_t(a)];
    if (i == 0) {
        if (A->moveChara(1)) {
            beatEnemy(A.get());
            return true;
        }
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
    int record = A->kind - JV::kTagEnemyOffset;
    if (record >= 0 && record < JV::kEnemiesKindsNumber) ++JV::beatEnemies[size_t(record)];
    if (!wasHiSpeed && float(enemyMax) * 0.15f >= float(enemyLeft)) {
        for (const auto& e : enemy) e->enableHiSpeed();
        if (!JV::isSurvivalMode) setPitchBGM(5);
    }
    play(JV::se_damage1, deadCount);
    deadCount += 0.05f;
}

void FieldScene::spawnChild(jvCharaEnemy* big) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    float r1 = CCRANDOM_0_1(), r2 = CCRANDOM_0_1();
    CGPoint pos = ccpAdd(big->position(), CGPoint(64 * r1 - 32 * s, 64 * r2 - 32 * s));
    Ref<jvCharaEnemy> child = dynamic_ref_cast<jvCharaEnemy>(allocChara(JV::TibiDeku, pos, anim_seq));
    float r3 = CCRANDOM_0_1(), r4 = CCRANDOM_0_1();
    child->setCharaTargetPosition(CGPoint(W * r3, H * r4));
    allSheet->addChild(child, zForY(pos.y));
    enemy.push_back(child);
    ++enemyLeft;
    ++enemyMax;
}

void FieldScene::boltTest(int i, jvCharaEnemy* A) {
    if (A->hitCheckTiming >= 1) {
        --A->hitCheckTiming;
        return;
    }
    jvLightning* bolt = lightningManager[i]->lightning.get();
    if (bolt->isDead || !A->isHitByLightning(bolt)) return;
    A->setDamageFromPosition(bolt->position, lightningManager[i]->getDamage());
    play(JV::se_hit);
    jvHit::makeHitMarkWithPosition(A->position(), hitSheet.get(), kZBabble, CC::kCCNodeTagInvalid);
    A->hitCheckTiming = JV::kHitCheckTiming;
    ++scoreCombo[i];
    if (isStory()) {
        int n = scoreCombo[i];
        addScore(n < 30 ? n / 3 : 9, A->position());
    }
}

void FieldScene::separation(int a) {
    jvCharaEnemy* A = enemy[size_t(a)].get();
    for (size_t bi = size_t(a) + 1; bi < enemy.size(); ++bi) {
        if (!(int(bi % 4) == blink[0] || JV::isVersusMode)) continue;
        jvCharaEnemy* B = enemy[bi].get();
        if (B->isDead) continue;
        if (A->kind == JV::Big && B->kind == JV::TibiDeku) continue;
        if (!A->isHitByOtherChara(B)) continue;
        CGPoint d = ccpSub(A->position(), B->position());
        A->setCharaTargetPosition(ccpAdd(A->position(), d));
        B->setCharaTargetPosition(ccpSub(B->position(), d));
    }
}

void FieldScene::heartTest(jvCharaEnemy* A) {
    if (A->hitCheckTiming != 0 || !heartHit || heartHit->isDead) return;
    if (!heartHit->isHitAtPosition(A->position(), A->size)) return;
    Ref<CCSprite> fire = A->enableShitto();
    if (fire) hitSheet->addChild(fire, kZBabble);
    A->setDamageFromPosition(heartHit->position, 1.0f);
    jvHit::makeHitMarkWithPosition(A->position(), hitSheet.get(), kZBabble, CC::kCCNodeTagInvalid);
    A->hitCheckTiming = JV::kHitCheckTiming;
    play(JV::se_hit);
    ++scoreComboHeart;
    if (isStory()) {
        int n = scoreComboHeart;
        addScore(n < 20 ? n / 2 : 9, A->position());
    }
}

bool FieldScene::hurtPlayer(int i, jvCharaEnemy* A) {
    jvCharaPlayer* P = mikoto[i].get();
    A->setCharaTargetPosition(ccpAdd(A->position(), ccpSub(A->position(), P->position())));
    if (JV::isVersusMode) {
        auto* ball = dynamic_cast<jvCharaEnemyBall*>(A);
        if (ball && ball->playerNum == i) return false;  // a ball of the player's own colour
    }
    lightningManager[i]->prepareStopCharge();
    P->setDamageFromPosition(A->position());
    play(JV::se_damage2);
    vibrate();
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
    isGameOver = true;

    const int o = 1 - i;
    if (maxPlayers == 2 && !isOut(o)) {
        isGameOver = false;
        if (JV::isVersusMode) {
            stopPlay();
            showStageText(i == 1 ? "BLUE WON!" : "PINK WON!", 16 * s);
            playBGM(JV::bgm_clear);
            SceneRegistry::call("TotalResultScene.updateOtherHiScores");
        } else {
            jvCharaPlayer* P = mikoto[i].get();
            P->setOpacity(0);
            if (P->parent()) P->parent()->removeChild(mikoto[i], true);
            P->isDead = true;
            connection[size_t(i)] = nullptr;
            connection_active[size_t(i)] = false;
        }
    }
    if (maxPlayers == 1) ++JV::gameOverCount;
    if (isGameOver) {
        stopPlay();
        bool item = maxPlayers == 1 && JV::gameOverCount % 10 == 0 && JV::gameOverCount <= 60;
        if (item) getItemFlag = true;
        showStageText(item ? "EEEEEEEK!" : "GAME OVER", 16 * s);
        setVolumeBGM(0);
    }
}

void FieldScene::stopPlay() {
    isStartMove = false;
    introTimer = kIntroTimer;
    for (int p = 0; p < maxPlayers; ++p) lightningManager[p]->lightningBall->prepareKillChara();
    stopSound(JV::se_lightning_ball);
    stopSound(JV::se_lightning_ball2P);
}

void FieldScene::twoPlayerSteps(int i) {
    const int o = 1 - i;
    jvCharaPlayer* O = mikoto[o].get();
    jvLightning* bolt = lightningManager[i]->lightning.get();
    if (O->hitCheckTiming < 1) {
        // A player who is out has left the field and is not hit any more.
        if (!O->isDead && !bolt->isDead && O->muteki == 0 && O->isHitByLightning(bolt)) {
            // Knocked back as a hit enemy is: its own strength times the bolt's.
            O->setDamageFromPositionWithDamageScale(bolt->position, lightningManager[i]->getDamage());
            play(JV::se_hit);
            jvHit::makeHitMarkWithPosition(O->position(), hitSheet.get(), kZBabble, CC::kCCNodeTagInvalid);
            O->hitCheckTiming = JV::kHitCheckTiming;
        }
    } else {
        --O->hitCheckTiming;
    }

    jvCharaPlayer* m0 = mikoto[0].get();
    jvCharaPlayer* m1 = mikoto[1].get();
    if (bothPlayersIn() && m0->isHitByOtherPlayer(m1)) {
        CGPoint p0 = m0->position(), p1 = m1->position();
        m0->setDamageFromPosition(p1);
        m1->setDamageFromPosition(p0);
        play(JV::se_hit);
        CGPoint mid = ccpMidpoint(p0, p1);
        heartHit->startHearting(mid, jvHeartHit::kMaxLifeTime);
        scoreComboHeart = 0;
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
    Ref<jvFruits> picked = fruits;
    if (k >= JV::kFruitsCherry && k <= JV::kFruitsPeach) {
        ++JV::fruitsCount[size_t(k - 1)];
        JV::fruitsGetHistory.push_back(k - 1);
        play(JV::se_eat);
        allSheet->removeChild(picked, true);
        fruits = nullptr;
        if (isStory()) addScore(9, P->position());
    } else {
        openItemSelection();
        play(JV::se_eat);
        allSheet->removeChild(picked, true);
        fruits = nullptr;
    }
}

void FieldScene::endOfShot(int i) {
    const int combo = scoreCombo[size_t(i)];
    JV::maxComboCurrent = std::max(JV::maxComboCurrent, combo);
    bool isNew = false;
    if (combo > JV::maxCombo) {
        JV::maxCombo = combo;
        JV::maxComboIsNew = true;
        isNew = true;
    }
    if (combo > 8) {
        jvCombo::alloc()->initWithText("W" + std::to_string(combo + 1) + "C", mikoto[i]->position(), isNew,
                                       allSheet.get(), kZBabble, kBabbleTag);
        bubbleFrame = std::max(bubbleFrame, 2.0f);
        fruitRule(i);
    }
    scoreCombo[size_t(i)] = -1;
    deadCount = 1.0f;
    lightningManager[i]->stopLightning();
}

void FieldScene::fruitRule(int i) {
    if (!fruits && (scoreCombo[size_t(i)] + 1) % 10 == 0) fruits = addFruits(false);
}

// ---- helpers -------------------------------------------------------------------

void FieldScene::addScore(int step, CGPoint pos) {
    step = std::clamp(step, 0, 9);
    JV::score += scorePoints[size_t(step)];
    updateScoreText();
    jvBabbleScore::makeBabbleScoreWithPosition(pos, step, allSheet.get(), kZBabble, kBabbleTag);
    bubbleFrame = std::max(bubbleFrame, 1.0f);
}

void FieldScene::updateScoreText() {
    if (!scoreText) return;
    scoreText->changeText(JV::scoreText(JV::score));
    // A longer text is built anew and has to be put back.
    const Ref<CCSprite>& head = scoreText->sprite();
    if (head && !head->parent()) allSheet->addChild(head, kZBabble, kScoreTextTag);
}

void FieldScene::showStageText(const std::string& text, float dy) {
    if (stageText) stageText->killAllSprite();
    stageText = jvFont::fontWithText(text);
    stageText->setCentering(CGPoint(JV::screenSize.width / 2, JV::screenSize.height / 2 + dy));
    if (stageText->sprite()) allSheet->addChild(stageText->sprite(), kZTop, kBabbleTag);
}

void FieldScene::hidePad() {
    controlPadBase->setOpacity(0);
    controlPadTarget->setOpacity(0);
}

void FieldScene::vibrate() {
    if (host::installed() && host::current().system) host::current().system->vibrate();
}

bool FieldScene::isStory() const { return !JV::isSurvivalMode && !JV::isVersusMode; }

bool FieldScene::isOut(int p) const {
    return !mikoto[size_t(p)] || mikoto[size_t(p)]->isDead || life[size_t(p)] < 1;
}

bool FieldScene::bothPlayersIn() const { return maxPlayers == 2 && !isOut(0) && !isOut(1); }

FieldScene::State FieldScene::state() const {
    State st;
    st.enemyLeft = enemyLeft;
    st.enemyMax = enemyMax;
    st.players = maxPlayers;
    for (int p = 0; p < maxPlayers; ++p) {
        PlayerState& ps = st.player[size_t(p)];
        if (mikoto[size_t(p)]) {
            ps.position = mikoto[size_t(p)]->position();
            ps.out = mikoto[size_t(p)]->isDead;
        }
        ps.lives = life[size_t(p)];
        if (lightningManager[size_t(p)]) ps.weaponMode = lightningManager[size_t(p)]->mode;
    }
    st.introTimer = introTimer;
    st.frame = frame;
    st.isStartMove = isStartMove;
    st.isGameOver = isGameOver;
    st.isPause = isPause;
    return st;
}

// ---- touches -------------------------------------------------------------------

CGPoint FieldScene::toField(CGPoint viewPoint) const {
    return CCDirector::sharedDirector()->convertToGL(viewPoint);
}

int FieldScene::playerForBeganTouch(UITouch* touch, CGPoint p) {
    if (maxPlayers == 1) return 0;
    if (isOut(0)) return 1;
    if (isOut(1)) return 0;
    int a;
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
    return -1;
}

bool FieldScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    if (introTimer > 0) return true;
    for (const Ref<UITouch>& t : touches->array()) {
        if (!isStartMove) {
            isStartMove = true;
            if (stageText && stageText->textCount() > 0) stageText->killAllSprite();
            if (maxPlayers == 2) {
                bool none = life[0] < 1 && life[1] < 1;
                bool versusDecided = JV::isVersusMode && (life[0] < 1 || life[1] < 1);
                if (none || versusDecided) {
                    goGameOver();
                    return true;
                }
            } else if (life[0] < 1) {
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
        touchStartPosition = t->locationInView();
        CGPoint p = toField(touchStartPosition);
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
        int f = playerForTouch(t.get());
        if (f >= 0 && maxPlayers == 2) connection_active[size_t(f)] = false;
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
    for (const Ref<UITouch>& t : touches->array()) {
        int f = playerForTouch(t.get());
        if (f >= 0 && maxPlayers == 2) connection_active[size_t(f)] = false;
    }
    return true;
}

// ---- overlays and the ways out ----------------------------------------------------

bool FieldScene::addOverlay(const std::string& name) {
    auto it = overlayMakers().find(name);
    if (it != overlayMakers().end() && it->second) {
        Ref<CCLayer> layer = it->second(this);
        if (!layer) return false;
        addChild(layer, kZOverlay);
        return true;
    }
    // An overlay registered as a scene: its layers move over the field.
    Ref<CCScene> holder = SceneRegistry::make(name);
    if (!holder || !holder->children() || holder->children()->count() == 0) {
        NS::NSLog("no overlay registered as " + name);
        return false;
    }
    std::vector<Ref<CCNode>> layers = holder->children()->list();
    for (const auto& layer : layers) {
        holder->removeChild(layer, false);
        addChild(layer, kZOverlay);
    }
    return true;
}

void FieldScene::haltForOverlay() {
    isPause = true;
    setIsTouchEnabled(false);
    if (JV::_controlRelativePad_) hidePad();
}

void FieldScene::setPauseMode() {
    if (isGameOver || isPause) return;
    if (addOverlay("PauseLayer")) haltForOverlay();
}

void FieldScene::openItemSelection() {
    if (!isStartMove || isGameOver || isPause) return;
    if (addOverlay("ItemSelectionLayer")) haltForOverlay();
}

void FieldScene::openWatchAd() {
    if (isPause) return;
    if (addOverlay("WatchAdLayer"))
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
    introTimer = kIntroTimer;
    isStartMove = false;
    setVolumeBGM(1);
    JV::currentLife[0] = life[0] = 2;
    lifeSprite[0]->killAllSprite();
    lifeSprite[0]->initWithLifeCount(2, 0);
    if (lifeSprite[0]->sprite) allSheet->addChild(lifeSprite[0]->sprite, kZTop);
    for (const auto& e : enemy)
        if (!e->isDead && ccpDistance(e->position(), mikoto[0]->position()) < 100 * s)
            e->setCharaPosition(getRandomPositionSeparateFromPlayer());
    mikoto[0]->cancelDamage();
    showStageText("READY?", 16 * s);
}

void FieldScene::leaveFor(const Ref<CCScene>& next, const std::string& name) {
    unschedule("moveCharaAll");
    // Nothing may start a charge (and its looping sound) during the fade.
    setIsTouchEnabled(false);
    if (!next) {
        NS::NSLog("no scene registered as " + name);
        return;
    }
    CCDirector::sharedDirector()->replaceScene(CCFadeTransition::transitionWithDuration(1, next));
}

void FieldScene::goNextStage() {
    stopSound(JV::se_lightning_ball);
    stopSound(JV::se_lightning_ball2P);
    for (int p = 0; p < maxPlayers; ++p) JV::currentLife[size_t(p)] = life[size_t(p)];
    StageResult& r = lastResult();
    r.score = JV::score;
    r.enemyMax = enemyMax;
    r.enemyKinds = enemyKinds;
    r.life = life;
    r.isLifeFull = isLifeFull;
    if (JV::isSurvivalMode) {
        ++JV::stageNumber;
        leaveFor(FieldScene::scene(JV::stageNumber), "FieldScene");
    } else {
        leaveFor(SceneRegistry::make("StageClearScene"), "StageClearScene");
    }
}

void FieldScene::goGetItem() {
    int index = std::clamp(JV::gameOverCount / 10, 0, int(jvItem::itemNumbers.size()) - 1);
    int kind = jvItem::itemNumbers[size_t(index)];
    if (JV::isSurvivalMode) {
        JV::currentLife[0] = life[0] + 1;
        if (life[0] > 2) setPitchBGM(0);
    }
    play(JV::se_select);
    lastResult().itemKind = kind;
    leaveFor(SceneRegistry::make("GetItemScene"), "GetItemScene");
}

void FieldScene::goGameOver() {
    for (int p = 0; p < maxPlayers; ++p) lightningManager[size_t(p)]->lightningBall->prepareKillChara();
    if (JV::isVersusMode) {
        play(JV::se_select);
        leaveFor(SceneRegistry::make("HintScene"), "HintScene");
        return;
    }
    for (int p = 0; p < maxPlayers; ++p) JV::currentLife[size_t(p)] = life[size_t(p)];
    leaveFor(SceneRegistry::make("TotalResultScene"), "TotalResultScene");
}
