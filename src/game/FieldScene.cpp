/*
 * Builds a stage of the play field and offers the helpers its play uses for placing characters,
 * scoring and showing text. The scene factory makes the layer, runs init for the player count,
 * then initWithStageNumber, which adds map, sprite sheet, players, enemies, weapons and display in
 * that order and schedules the step. Later stages of the build lean on earlier ones: characters
 * need the sheet and patterns, enemies need the players. Settings, lives and score are shared
 * through JV, and the field withdraws its own pointers from there when destroyed.
 */
#include "game/FieldScene.h"

#include <algorithm>
#include <cmath>

#include "game/FieldParts.h"
#include "game/jvButtonManager.h"
#include "game/jvCharaEnemy.h"
#include "game/jvCharaPlayer.h"
#include "game/jvEffects.h"
#include "game/jvFruits.h"
#include "game/jvHeartHit.h"
#include "game/jvLife.h"
#include "game/jvLightningManager.h"
#include "game/jvScreenHelpers.h"
#include "game/jvSpriteUtil.h"
#include "game/stageDefinition.h"
#include "tilemap/CCTMXTiledMap.h"

using namespace Scene2D;
using namespace fieldparts;

// The scheduler and the overlays reach these methods by name. NS::PerformSelector does nothing for
// a name it cannot find, so a renamed method whose callers keep the old string is silently not
// called.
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
// Not owned. The next field can be made while the old one is still showing, so it is cleared only
// by the field it points to; otherwise the old field's exit would wipe out the new one.
FieldScene* g_current = nullptr;
}  // namespace

// ---- making --------------------------------------------------------------------

Ref<CCScene> FieldScene::scene(int number) {
    Ref<CCScene> s = CCScene::node();
    Ref<FieldScene> layer = node();
    layer->initWithStageNumber(number);
    s->addChild(layer);
    return s;
}

Ref<CCScene> FieldScene::scene() { return scene(JV::stageNumber); }

// Runs init only. The field has no map, sheet or players until initWithStageNumber is called, as
// scene does.
Ref<FieldScene> FieldScene::node() {
    Ref<FieldScene> f = makeRef<FieldScene>();
    f->init();
    return f;
}

FieldScene* FieldScene::current() { return g_current; }

FieldScene::~FieldScene() {
    if (g_current == this) g_current = nullptr;
    // The same caution as above: a newer field may already have put its players in JV::player, and
    // those must stay.
    for (int p = 0; p < 2; ++p)
        if (mikoto[p] && JV::player[p] == mikoto[p].get()) JV::player[p] = nullptr;
    if (lightningManager[0] && JV::lightningManager == lightningManager[0].get())
        JV::lightningManager = nullptr;
}

FieldScene* FieldScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    frame = 0;
    // Set before initWithStageNumber, whose loops, start positions and choice of weapon depend on
    // it.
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
    // However the field was left (another scene put in its place directly).
    stopChargeSounds();
    if (g_current == this) g_current = nullptr;
}

FieldScene* FieldScene::initWithStageNumber(int) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    const int stage = JV::stageNumber;
    // A remainder from 0 to 6 even for negative numbers: 9 gives 2, and -1 gives 6 where a plain %
    // would give -1.
    const int stage7 = ((stage % 7) + 7) % 7;

    introTimer = kIntroTimer;

    // Stage 9 loads "scene2", or "scene2_pad" when isiPad is set; a versus game there uses its one
    // court whatever the stage.
    std::string mapName = "scene" + std::to_string(stage7);
    if (JV::isiPad) mapName = JV::isVersusMode ? "scene0_vs_pad" : mapName + "_pad";
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(mapName);
    map->setScale(2 * s);
    const CGSize mapSize = map->contentSize();
    // The arenas start at the screen's left edge; the versus court is centred.
    float x = JV::isiPad && JV::isVersusMode ? -(2 * mapSize.width - W) / 2 : 0;
    map->setPosition(CGPoint(x, H - 2 * mapSize.height));
    addChild(map, kZMap);
    fruits = nullptr;

    allTexture = CCTextureCache::sharedTextureCache()->addImage("all_texture");
    // Characters, fruits, hearts and the pause button all become children of this sheet, so it
    // must exist before the first addChara.
    allSheet = CCSpriteSheet::spriteSheetWithTexture(allTexture);
    addChild(allSheet, kZSheet);
    anim_seq = loadAllCharaPattern();

    mikoto[0] = dynamic_ref_cast<jvCharaPlayer>(addChara(JV::Mikoto));
    JV::player[0] = mikoto[0];
    if (maxPlayers == 2) {
        mikoto[1] = dynamic_ref_cast<jvCharaPlayer>(addChara(JV::_2P));
        JV::player[1] = mikoto[1];
    }

    // Needs the players in place: enemies are placed away from them and, outside versus, head for
    // the nearest one.
    setStageEnemy();

    const bool easy = JV::selectedDifficulty == JV::kDifficultyEasy;
    for (int p = 0; p < maxPlayers; ++p) {
        int weapon = maxPlayers == 2 ? JV::selectedWeapon[p] : JV::selectedWeaponPre;
        lightningManager[p] =
            jvLightningManager::alloc()->initWithKind(weapon, CGPoint(480, 320), mikoto[p].get(), p);
        addChild(lightningManager[p]->lightning->sprite, kZWeapon);
        addChild(lightningManager[p]->lightningBall->sprite, kZWeapon);

        // Survival and versus carry lives over, with at least 1 to start on.
        if (JV::isSurvivalMode || JV::isVersusMode) {
            if (JV::currentLife[p] <= 0) JV::currentLife[p] = 1;
            life[p] = JV::currentLife[p];
        } else {
            // Story raises a low count to the difficulty's minimum: 1 carried life becomes 2 on
            // easy, and 0 becomes 1 otherwise.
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

    // Additive blending is set for a whole sheet, so sprites drawn this way need one apart from
    // allSheet, though the texture is the same.
    hitSheet = CCSpriteSheet::spriteSheetWithTexture(allTexture);
    hitSheet->setBlendFunc(jvSpriteUtil::additive());
    addChild(hitSheet, kZWeapon);
    pauseButton = jvButtonManager::spriteOfPause();
    allSheet->addChild(pauseButton, kZTop);
    isStartMove = false;
    schedule("moveCharaAll");

    showStageText(JV::isVersusMode ? "READY TO FIGHT?" : "SCENE " + std::to_string(stage + 1) + " READY?",
                  48 * s);

    // Without a score text updateScoreText returns at once, while addScore still counts.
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

    // Story starts its music at each stage, the boss track on stages 6, 13 and so on. Survival
    // starts it only on stage 0 or after a new weapon; otherwise whatever is playing goes on.
    if (!JV::isSurvivalMode)
        playBGM(stage7 == 6 ? JV::bgm_boss : JV::bgm_main);
    else if (stage == 0 || JV::isJustGotNewWeapon)
        playBGM(JV::bgm_main);
    JV::isJustGotNewWeapon = false;

    blink = {0, 1};

    // Survival gives a box on even stages, the other modes on the third and seventh of every
    // seven: 2, 6, 9, 13.
    bool box = JV::isSurvivalMode ? stage % 2 == 0 : (stage7 == 2 || stage7 == 6);
    if (box) fruits = addFruitsWithPosition(getRandomPositionSeparateFromPlayer(), true);
    return this;
}

// The order is a contract: allocChara uses a character's kind as the index into this list, so a
// set added or moved here must agree with the kind numbers.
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
    // Two players start facing each other across the height: with H at 640, one at 160 and the
    // other at 480. A single player starts in the middle.
    if (kind == JV::Mikoto)
        pos = maxPlayers == 2 ? CGPoint(W / 2, H / 4) : CGPoint(W / 2, H / 2);
    else if (kind == JV::_2P)
        pos = maxPlayers == 2 ? CGPoint(W / 2, 3 * H / 4) : CGPoint(W / 2, H / 2);
    else
        pos = getRandomPositionSeparateFromPlayer();
    Ref<jvChara> c = allocChara(kind, pos, anim_seq);
    // Depth follows height, so whoever stands lower is drawn in front: with a height of 640, y 100
    // gives depth 540 and y 500 gives 140.
    allSheet->addChild(c, zForY(pos.y));
    return c;
}

// Tries up to 1000 points and returns the last one even if it is too close, so callers get a
// likely distance from the players, not a promised one.
CGPoint FieldScene::getRandomPositionSeparateFromPlayer() {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    CGPoint p;
    for (int i = 0; i < 1000; ++i) {
        // Drawn one after the other into variables: as two arguments of one call their order would
        // be unspecified, and one seed could give different places.
        float r1 = CCRANDOM_0_1(), r2 = CCRANDOM_0_1();
        p = CGPoint((16 + r1 * (W - 32)) * s, (16 + r2 * (H - 32)) * s);
        bool far = true;
        for (int k = 0; k < maxPlayers; ++k)
            if (mikoto[k] && ccpDistance(p, mikoto[k]->position()) <= 100 * s) far = false;
        if (far) return p;
    }
    return p;
}

// With both players dead the answer is 1, as the first is tested first; an equal distance also
// gives 1.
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
    // The order of the tests decides how many random numbers are used: two players or a forced box
    // skip the second draw. With two players forceBox has no effect.
    if (maxPlayers == 1 && (forceBox || CCRANDOM_0_1() < 0.1f)) kind = JV::kFruitsQuestion;
    Ref<jvFruits> f = jvFruits::alloc();
    f->initWithKind(kind, pos);
    allSheet->addChild(f, zForY(pos.y));
    return f;
}

Ref<jvFruits> FieldScene::addFruits(bool forceBox) {
    return addFruitsWithPosition(getRandomPositionSeparateFromPlayer(), forceBox);
}

// Spawn groups of 3 and 2 give an enemyMax and enemyLeft of 5. The kinds are kept for the stage
// result goNextStage fills.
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

// ---- helpers -------------------------------------------------------------------

void FieldScene::addScore(int step, CGPoint pos) {
    // Keeps the index inside the points table; a step of 12 scores and shows as 9.
    step = std::clamp(step, 0, 9);
    JV::score += scorePoints[size_t(step)];
    updateScoreText();
    // The floating score (32 × 8 at twice its size, rising 16) stays on screen
    // and out of the HUD's row.
    const float s = JV::screenScale;
    pos = jvScreenHelpers::keepInPlay(pos, 32 * s, 8 * s, 16);
    jvBabbleScore::makeBabbleScoreWithPosition(pos, step, allSheet.get(), kZBabble, kBabbleTag);
    // Raises the counter to at least 1 without cutting short a larger value.
    bubbleFrame = std::max(bubbleFrame, 1.0f);
}

void FieldScene::updateScoreText() {
    if (!scoreText) return;
    scoreText->changeText(JV::scoreText(JV::score));
    // A longer text is built anew and has to be put back.
    const Ref<CCSprite>& head = scoreText->sprite();
    if (head && !head->parent()) {
        // A text grown by a digit keeps its head's place: right-align it again
        // so the new digit does not run off the right edge.
        scoreText->setRighting(CGPoint(JV::screenSize.width - jvScreenHelpers::kScoreRightMargin * JV::screenScale,
                                       head->position().y));
        allSheet->addChild(head, kZBabble, kScoreTextTag);
    }
}

void FieldScene::showStageText(const std::string& text, float dy) {
    // The sheet holds its own reference to the old text, so replacing stageText alone would leave
    // it on screen.
    if (stageText) stageText->killAllSprite();
    stageText = jvFont::fontWithText(text);
    stageText->setCentering(CGPoint(JV::screenSize.width / 2, JV::screenSize.height / 2 + dy));
    if (stageText->sprite()) allSheet->addChild(stageText->sprite(), kZTop, kBabbleTag);
}

void FieldScene::hidePad() {
    controlPadBase->setOpacity(0);
    controlPadTarget->setOpacity(0);
}

void FieldScene::vibrate() { host::current().system->vibrate(); }

bool FieldScene::isStory() const { return !JV::isSurvivalMode && !JV::isVersusMode; }

// A player who was never made counts as out, so in a one-player game isOut(1) is true.
bool FieldScene::isOut(int p) const {
    return !mikoto[size_t(p)] || mikoto[size_t(p)]->isDead || life[size_t(p)] < 1;
}

bool FieldScene::bothPlayersIn() const { return maxPlayers == 2 && !isOut(0) && !isOut(1); }

// Copies the field's values without changing it. In a one-player game the second player's entry
// keeps its defaults.
FieldScene::State FieldScene::state() const {
    State st;
    st.enemyLeft = enemyLeft;
    st.enemyMax = enemyMax;
    st.players = maxPlayers;
    for (int p = 0; p < maxPlayers; ++p) {
        PlayerState& ps = st.player[size_t(p)];
        if (mikoto[size_t(p)]) {
            ps.position = mikoto[size_t(p)]->position();
            // Narrower than isOut: a player with no lives left but not yet dead is not marked
            // here.
            ps.out = mikoto[size_t(p)]->isDead;
        }
        ps.lives = life[size_t(p)];
        if (lightningManager[size_t(p)]) ps.weaponMode = lightningManager[size_t(p)]->mode;
        // The finger is reported only in two-player games and while that player's touch is active;
        // otherwise its default stays.
        if (maxPlayers == 2 && connection_active[size_t(p)] && connection[size_t(p)])
            ps.finger = connection[size_t(p)]->fingerId();
    }
    st.introTimer = introTimer;
    st.frame = frame;
    st.isStartMove = isStartMove;
    st.isGameOver = isGameOver;
    st.isPause = isPause;
    return st;
}
