// The game's static record: every game-wide constant, the sprite positions in the
// shared atlas "all_texture", the story texts, and the state that outlives a
// scene (mode, difficulty, stage, score and records, lives, weapons, item
// bonuses, screen metrics, handles to the sound player, ads and achievements).
// Scenes do not pass game state to each other; they read and write JV directly.
// Scores are held in hundreds everywhere and shown with "00" appended.
//
// The object handles (ads, gameCenter, op, player, lightningManager) are never
// destroyed: their objects may own host draw objects or services, and the host
// is gone by the time static storage is torn down. They live until the end.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/CGGeometry.h"
#include "foundation/ccTypes.h"
#include "game/AchievementIds.h"
#include "game/JVRef.h"

class jvCharaPlayer;
class jvLightningManager;
class Ads;
class jvGameCenter;
class OpenPlayer;

class JV {
public:
    JV() = delete;

    // ---- constants -------------------------------------------------------------
    static constexpr int kVersion = 3;         // written with the saved data
    static constexpr int kTagEnemyOffset = 3;  // first enemy kind; beatEnemies index = kind - 3
    static constexpr int kActionGoFront = 0, kActionGoBack = 1, kActionGoLeft = 2, kActionGoRight = 3,
                         kActionDead = 4;
    static constexpr int kEnemyMax = 5;
    static constexpr float kEnemyMaxSpeed = 2.0f;
    static constexpr float kLastEnemyMaxSpeed = 6.0f;
    static constexpr float kPlayerMaxSpeed = 2.0f;
    static constexpr int kPlayerMaxLife = 2;
    static constexpr int kPlayerMutekiTime = 90;
    static constexpr int kHitCheckTiming = 5;
    static constexpr const char* kTagScoreText = "{0:00000000}00";
    static constexpr const char* kTagHiScoreText = "HI {0:00000000}00";
    static constexpr const char* kTagTotalScoreText = "TOTAL {0:D}00";
    static constexpr int kKilledEnemyPoints = 10;
    static constexpr int kLifePoints = 100;
    static constexpr int kFullLifeBonus = 100;
    static constexpr int kHiScoreNumber = 5;
    static constexpr int kSurvivaledScenesNumber = 5;
    static constexpr int kEnemiesKindsNumber = 8;
    static constexpr int kFruitsKindsNumber = 7;
    static constexpr int kSecretItemsKindsNumber = 10;
    static constexpr bool _ENABLE_IPAD_ = true;
    static constexpr bool _ENABLE_2P_ = true;
    static constexpr bool _ENABLE_ROTATION_ = true;
    static constexpr const char* kGameID = "4839201";  // issued by the rewarded-video service
    static constexpr const char* kRewardedAdID = "Rewarded_Android";

    // Fruit kinds; kind k (1 to 7) is counted in fruitsCount[k - 1].
    static constexpr int kFruitsQuestion = 0, kFruitsCherry = 1, kFruitsBanana = 2, kFruitsApple = 3,
                         kFruitsWaterMelon = 4, kFruitsGrape = 5, kFruitsMelon = 6, kFruitsPeach = 7;

    // Item kinds, also the weapon numbers of selectedWeapon; kind k (1 to 10) is
    // counted in secretItems[k - 1].
    static constexpr int kItemQuestion = 0, kItemMono = 1, kItemTrident = 2, kItemPower = 3, kItemGravity = 4,
                         kItemTackle = 5, kItemSpeed = 6, kItemTwin = 7, kItemVoltage = 8, kItemLife = 9,
                         kItemCharger = 10;

    // Entries of the mode menu.
    static constexpr int kMenuNone = -1, kMenuStoryMode = 0, kMenuContinue = 1, kMenuSurvivalMode = 2,
                         kMenuVersusMode = 3, kMenuOption = 4, kMenuDifficulty = 5, kMenuScoreBoard = 6,
                         kMenuEnable2P = 7;

    static constexpr int kDifficultyEasy = 0, kDifficultyNormal = 1, kDifficultyHard = 2,
                         kDifficultyLunatic = 3, kDifficultyPhantasm = 4;

    // Results of a lightning hit test.
    static constexpr int kHitTrue = 0, kHitFalseButSameDirection = 1, kHitFalseAndAgainstDirection = 2;

    // Times of day of the rescue scene.
    static constexpr int kTimeToDaytime = 0, kTimeToSunset = 1, kTimeToNight = 2, kTimeToDaytimeAgain = 3;

    // Achievement identifiers, in the order of the achievements list.
    static constexpr const char* NOVICE_RESCUE = jvAchievementIds::NOVICE_RESCUE;
    static constexpr const char* APPRENTICE_RESCUE = jvAchievementIds::APPRENTICE_RESCUE;
    static constexpr const char* JOURNEYMAN_RESCUE = jvAchievementIds::JOURNEYMAN_RESCUE;
    static constexpr const char* CRAFTSMAN_RESCUE = jvAchievementIds::CRAFTSMAN_RESCUE;
    static constexpr const char* ARTISAN_RESCUE = jvAchievementIds::ARTISAN_RESCUE;
    static constexpr const char* ADEPT_RESCUE = jvAchievementIds::ADEPT_RESCUE;
    static constexpr const char* VETERAN_RESCUE = jvAchievementIds::VETERAN_RESCUE;
    static constexpr const char* MASTER_RESCUE = jvAchievementIds::MASTER_RESCUE;
    static constexpr const char* KING_RESCUE = jvAchievementIds::KING_RESCUE;
    static constexpr const char* EMPEROR_RESCUE = jvAchievementIds::EMPEROR_RESCUE;
    static constexpr const char* STATIC_ELECTRICITY = jvAchievementIds::STATIC_ELECTRICITY;
    static constexpr const char* ALKALINE_BATTERY = jvAchievementIds::ALKALINE_BATTERY;
    static constexpr const char* SOLAR_BATTERY = jvAchievementIds::SOLAR_BATTERY;
    static constexpr const char* CAR_BATTERY = jvAchievementIds::CAR_BATTERY;
    static constexpr const char* ELECTRICAL_GENERATOR = jvAchievementIds::ELECTRICAL_GENERATOR;
    static constexpr const char* NUCLEAR_POWER_PLANT = jvAchievementIds::NUCLEAR_POWER_PLANT;
    static constexpr const char* PHILANTHROPIST = jvAchievementIds::PHILANTHROPIST;
    static constexpr const char* FRUITS_LOVER = jvAchievementIds::FRUITS_LOVER;
    static constexpr const char* FRUITS_POISONING = jvAchievementIds::FRUITS_POISONING;
    static constexpr const char* FRUITS_COLLECTOR = jvAchievementIds::FRUITS_COLLECTOR;
    static constexpr const char* FRUITS_PARLOR = jvAchievementIds::FRUITS_PARLOR;
    static constexpr const char* FRUITS_BASKET = jvAchievementIds::FRUITS_BASKET;
    static constexpr const char* BIOLOGIST = jvAchievementIds::BIOLOGIST;
    static constexpr const char* NEO_ELECTRON = jvAchievementIds::NEO_ELECTRON;
    static constexpr const char* WEAPON_MASTER = jvAchievementIds::WEAPON_MASTER;
    static constexpr const char* JOVARIN = jvAchievementIds::JOVARIN;
    static constexpr const auto& kAchievementIds = jvAchievementIds::kAll;

    // Leaderboard identifiers and the score-board line formats.
    static constexpr const char* L_SCORES = "LB_Scores";
    static constexpr const char* L_SURVIVALED_SCENES = "LB_Survivaled_Scenes";
    static constexpr const char* L_2P_SCORES = "LB_2P_Scores";
    static constexpr const char* L_2P_SURVIVALED_SCENES = "LB_2P_Survivaled_Scenes";
    static constexpr const char* L_FRUITS_COUNT = "LB_Fruits_Count";
    static constexpr const char* L_MAX_COMBO = "LB_Max_Combo";
    static constexpr const char* L_RESCUE_COUNT = "LB_Rescue_Count";
    static constexpr const char* L_BEAT_ENEMIES_COUNT = "LB_Beat_Enemies_Count";
    static constexpr const char* FORMAT_1P = "{0}";
    static constexpr const char* FORMAT_2P = "{0} (2P)";

    // The character kinds: a character's `kind`, the index of the field's
    // animation table and the argument of FieldScene.addChara.
    enum CharaPattern : int {
        Mikoto = 0,
        Imouto = 1,
        _2P = 2,
        Weak = 3,
        Kuroko = 4,
        Big = 5,
        TibiDeku = 6,
        Robo = 7,
        Ball = 8,
        RedHat = 9,
        Shield = 10,
    };

    // ---- 1. colours of menu entries ------------------------------------------------
    static constexpr Scene2D::ccColor3B kSelectedColor{0, 255, 255};
    static constexpr Scene2D::ccColor3B kGrayColor{255, 255, 255};
    static constexpr Scene2D::ccColor3B kDarkGrayColor{128, 128, 128};

    // ---- 2. item bonuses, set by the item choice ------------------------------------
    static inline float playerSpeedPlusPercent = 0.0f;           // +0.2 per speed item
    static inline float playerChargeSpeedPlusPercent = 0.0f;     // +0.2 per charger item
    static inline float playerLightningPowerPlusPercent = 0.0f;  // +0.1 per voltage item

    // ---- 3. histories of the run, read by the totals -----------------------------------
    static inline std::vector<int> itemGetHistory;    // item kinds taken, in order
    static inline std::vector<int> fruitsGetHistory;  // fruit kind - 1 of each fruit eaten

    // ---- 4. rewarded-ads wrapper, set at start-up --------------------------------------
    static inline JVRef<Ads>& ads = *new JVRef<Ads>();

    // ---- 5. switches -----------------------------------------------------------------
    static inline bool _controlRelativePad_ = false;  // true: ring-and-knob pad instead of walk-to-finger
    static inline bool _ALL_WEAPON_ = false;          // every item kind owned from the start
    static inline bool _DEBUG_SCOREBOARD_TO_ITEMGET_ = false;
    static inline bool _DEBUG_SCOREBOARD_TO_RESCUE_ = false;
    static inline bool _DEBUG_SCOREBOARD_TO_HINT_ = false;
    static inline bool _DEBUG_SCOREBOARD_TO_RESULT_ = false;
    static inline bool _DEBUG_SCOREBOARD_TO_TOTALRESULT_ = false;
    static inline int _DEBUG_ENEMYKIND_ = -1;
    static inline bool _DEBUG_GAMECENTER_OFF_ = false;
    static inline bool _DEBUG_GAMECENTER_LOG_ = true;
    static inline bool _DEBUG_ACHIEVEMENTS_CLEAR_ = false;

    // ---- 6. services -------------------------------------------------------------------
    static inline JVRef<jvGameCenter>& gameCenter = *new JVRef<jvGameCenter>();  // achievements client
    static inline JVRef<OpenPlayer>& op = *new JVRef<OpenPlayer>();              // sound player
    // The sound player to call: op, or a silent one while there is none (before
    // the launch makes it, and in tests).
    static OpenPlayer& sound();
    // The pan of an effect caused at x: a little to its side, as arcade
    // cabinets do (at most kEffectPan at the screen's edges).
    static constexpr float kEffectPan = 0.15f;
    static float panFor(float x);

    // ---- 7. sound identifiers: cue ids, -1 until the cue sheet is loaded -----------------
    static inline int se_select = -1, se_hit = -1, se_lightning = -1, se_lightning_ball = -1,
                      se_lightning2P = -1, se_lightning_ball2P = -1, se_damage1 = -1, se_damage2 = -1,
                      se_eat = -1, bgm_main = -1, bgm_clear = -1, bgm_boss = -1, bgm_rescued = -1;

    // ---- 8. screen metrics, set at launch ---------------------------------------------
    static inline CGSize screenSize{};   // window size in points
    static inline float safeTop = 0.0f;  // safe-area insets
    static inline float safeBottom = 0.0f;
    static inline float screenScale = 1.0f;  // every size and distance is multiplied by it
    static inline bool isiPad = false;
    static inline bool isiPadSize = false;
    static inline bool isFilter = false;

    // ---- 9. score and records (scores in hundreds) ---------------------------------------
    static inline int score = 0;                       // the current run
    static inline int scorePre = 0;                    // score when the run began
    static inline int tempScore = 0, tempScore2P = 0;  // an interrupted run
    static inline std::array<int, kHiScoreNumber> hiscore{}, hiscore2P{};
    static inline int tempSurvivaledScenes = 0, tempSurvivaledScenes2P = 0;
    static inline std::array<int, kSurvivaledScenesNumber> survivaledScenes{}, survivaledScenes2P{};
    static inline int rescuedCount = 0, rescuedCountPre = 0;
    static inline int maxCombo = -1;  // best combo ever, -1 = none
    static inline bool maxComboIsNew = false;
    static inline int maxComboCurrent = -1;  // best combo of this run, -1 = none
    static inline std::array<int, kEnemiesKindsNumber> beatEnemies{}, beatEnemiesPre{};  // index = kind - 3
    static inline std::array<int, kFruitsKindsNumber> fruitsCount{}, fruitsCountPre{};   // index = kind - 1
    static inline std::array<int, kSecretItemsKindsNumber> secretItems{},
        secretItemsPre{};  // index = kind - 1

    // ---- 10. play state ------------------------------------------------------------------
    static inline int stageNumber = 0;                           // 0-based; shown as stageNumber + 1
    static inline std::array<JVRef<jvCharaPlayer>, 2>& player =  // players of the running field
        *new std::array<JVRef<jvCharaPlayer>, 2>();
    static inline JVRef<jvLightningManager>& lightningManager =  // first player's weapon
        *new JVRef<jvLightningManager>();
    static inline std::array<int, 2> selectedWeapon{};  // weapon kind per player
    static inline int selectedWeaponPre = 1;
    static inline bool isJustGotNewWeapon = false;
    static inline int gameOverCount = 0;
    static inline bool isSurvivalMode = false, isVersusMode = false;  // both false: story
    static inline std::array<int, 2> currentLife{};                   // lives carried into the next stage
    static inline int selectedDifficulty = kDifficultyNormal;

    // The largest record the game keeps: stored records are clamped to it on
    // loading and counters stop there instead of wrapping, so screens show it
    // in their eight digits and eight counters still add up inside an int.
    static constexpr int kRecordMax = 99999999;
    static void countUp(int& counter) {
        if (counter < kRecordMax) ++counter;
    }
    // The weapons among the item kinds (the rest are power-ups).
    static constexpr bool isWeapon(int kind) {
        return (kind >= kItemMono && kind <= kItemTackle) || kind == kItemTwin;
    }
    static inline bool isUra = false;  // the hidden fast mode
    static inline bool is2P = false;   // two players on one device
    static inline bool isUpsideDown = false;
    static inline bool isFirstBoot = true;
    static inline bool isAdWatched = false;  // the continue by video was used in this run

    // ---- 11. sprite positions in "all_texture", pixels from its top-left corner ----------
    // A tex... point is the top-left corner of a block of frames; a rect... is one sprite.
    static constexpr CGPoint texPonytail{0, 0};
    static constexpr CGPoint texPonytailRam{0, 64};
    static constexpr CGPoint texPonytailPink{448, 480};
    static constexpr CGPoint texPonytailRamPink{576, 480};
    static constexpr CGPoint texImouto{0, 128};
    static constexpr CGPoint texTibi{0, 192};
    static constexpr CGPoint texKuroko{0, 256};
    static constexpr CGPoint texTibiDeku{0, 320};
    static constexpr CGPoint texRobo{0, 384};
    static constexpr CGPoint texDeku{128, 0};
    static constexpr CGPoint texRedHat{704, 480};
    static constexpr CGPoint texShield{832, 480};
    static constexpr CGPoint texFruits{128, 128};
    static constexpr CGPoint texHit{0, 448};
    static constexpr CGRect rectCopyright{608, 416, 152, 16};
    static constexpr CGRect rectOpenFeint{0, 496, 16, 16};
    static constexpr CGRect rectReturn{16, 496, 16, 16};
    static constexpr CGRect rectPause{32, 496, 19, 16};
    static constexpr CGRect rectLeaderBoard{32, 512, 19, 16};
    static constexpr CGRect rectAchievement{32, 528, 16, 16};
    static constexpr CGRect rectAchievementBase{0, 800, 160, 11};
    static constexpr CGRect rectAchievementCup{32, 544, 11, 10};
    static constexpr CGRect rectScroll{0, 512, 32, 32};
    static constexpr CGRect rectControlBase{64, 512, 40, 40};
    static constexpr CGRect rectControlPoint{112, 512, 16, 16};
    static constexpr CGPoint texFont{288, 128};
    static constexpr CGPoint texBabbleScore{256, 128};
    static constexpr CGRect rectHeart{288, 192, 16, 16};
    static constexpr CGRect rectHeartMini{304, 192, 16, 16};
    static constexpr CGRect rectHeartBlue{288, 208, 16, 16};
    static constexpr CGRect rectHeartBlueMini{304, 208, 16, 16};
    static constexpr CGRect rectEnergy{288, 182, 8, 10};
    static constexpr CGPoint texComboNew{256, 224};
    static constexpr CGPoint texCombo{320, 192};
    static constexpr CGRect rectTitle{320, 256, 160, 64};
    static constexpr CGRect rectTitleRam{320, 320, 160, 64};
    static constexpr CGRect rectTitleShadow{320, 384, 160, 64};
    // Solid ink; the middle (rectTextBackingFill) is stretched under text.
    static constexpr CGRect rectTextBacking{1008, 0, 8, 8};
    static constexpr CGRect rectTextBackingFill{1010, 2, 4, 4};
    static constexpr CGPoint texRomCheck{320, 448};
    static constexpr CGRect rectRasterIPad{0, 0, 768, 8};
    static constexpr CGRect rectRasterIPhone{0, 0, 320, 8};
    static constexpr CGPoint texSilhouette{0, 608};
    static constexpr CGPoint texDaytime{192, 608};
    static constexpr CGPoint texSunset{192, 736};
    static constexpr CGPoint texNight{0, 864};
    static constexpr CGPoint texToDaytime{448, 544};
    static constexpr CGPoint texToSunset{640, 544};
    static constexpr CGPoint texToNight{832, 544};
    static constexpr CGPoint texLightningBallBlue{128, 288};
    static constexpr CGPoint texLightningBallGreen{128, 352};
    static constexpr CGPoint texLightningBallOrange{128, 416};
    static constexpr CGPoint texLightningBallPink{128, 480};
    static constexpr CGPoint texLightningBallPurple{128, 544};
    static constexpr CGPoint texLightningBallCyan{576, 320};
    static constexpr CGPoint texLightningBlue{384, 0};
    static constexpr CGPoint texLightningGreen{512, 0};
    static constexpr CGPoint texLightningPink{640, 0};
    static constexpr CGPoint texLightningCyan{768, 0};
    static constexpr CGPoint texStar{480, 416};
    static constexpr CGPoint texHeartHit{480, 320};
    static constexpr CGPoint texBall{448, 448};
    static constexpr CGRect rectBallGray{448, 448, 32, 32};
    static constexpr CGRect rectBallBlue{480, 448, 32, 32};
    static constexpr CGRect rectBallPink{512, 448, 32, 32};
    static constexpr CGPoint texFire{512, 416};
    static constexpr CGRect rectHelp{544, 448, 32, 32};

    // ---- 12. field lifecycle -------------------------------------------------------------
    static inline bool isInPlay = false;        // a field scene is running
    static inline bool isBecomeActive = false;  // back in front during play; the field pauses next frame

    // ---- 13. story texts -------------------------------------------------------------------
    // Four blocks, then "END". A block: the English lines (" " is an empty line);
    // per other language a one-letter code line, "-" when the translation has three
    // lines, and its lines; then "" closing the block. The translations come from
    // the text asset "story_text" (loaded by the first initScores); until then, or
    // when the asset is missing or malformed, the blocks hold the English lines only.
    static constexpr int kStoryTextCount = 119;
    static std::vector<std::string> storyText;

    // ---- operations --------------------------------------------------------------------
    // The host's last frame time × 60: 1.0 is one frame at 60 frames per second.
    // Every per-frame movement is multiplied by it; frame counters are not.
    static float kDelta();

    // Resets the run-related state (launch, and wherever a scene starts over).
    static void initScores();
    // Every class-wide value back to what a fresh process has (the story
    // texts stay loaded): what a test starts from, whatever ran before it.
    static void resetAll();

    // Fills the sound identifiers from the sound player; the sound code provides it.
    static void initSounds();

    // Replaces storyText with the asset "story_text"; on a missing or malformed
    // asset keeps the English lines, logs one line and returns false.
    static bool loadStoryText();
    // The English-only story array (four blocks and "END").
    static std::vector<std::string> englishStoryText();

    // Score displays: the stored value in hundreds with "00" appended.
    static std::string scoreText(int score);       // "0000000000" for 0
    static std::string hiScoreText(int score);     // "HI 0000000000" for 0
    static std::string totalScoreText(int score);  // "TOTAL 000" for 0

private:
    static inline bool storyTextTried_ = false;
};
