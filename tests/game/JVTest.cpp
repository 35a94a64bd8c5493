/*
 * Checks the global state in JV: what initScores resets or leaves alone, how frame time becomes a
 * movement factor, whether the constants and atlas areas agree, and how the story text is loaded.
 * That state is shared by the tests of one process, so the fixtures put back what they change and
 * uninstall their host when a test ends. The story tests write a text file to a temporary folder,
 * install a headless host rooted there, call the loader and then look at both the resulting array
 * and the host's log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "game/JV.h"
#include "host/headless/HeadlessHost.h"

namespace {

// A clock whose frame length the test sets through dt; the remaining overrides are fixed answers
// that only satisfy the interface.
class VariableClock : public host::FrameClock {
public:
    double dt = 1.0 / 30.0;
    double deltaTime() const override { return dt; }
    uint64_t frameCount() const override { return 0; }
    void setTargetFrameRate(int) override {}
    int targetFrameRate() const override { return 30; }
    void setVSync(bool) override {}
};

// Every field initScores resets, set to something else first.
void scribble() {
    // The values here differ from those of a fresh run. A field newly reset by initScores needs a
    // line here too, otherwise its check could pass merely because the field was fresh already.
    JV::tempScore = JV::tempScore2P = JV::score = JV::scorePre = 77;
    JV::hiscore.fill(9);
    JV::hiscore2P.fill(9);
    JV::tempSurvivaledScenes = JV::tempSurvivaledScenes2P = 4;
    JV::survivaledScenes.fill(3);
    JV::survivaledScenes2P.fill(3);
    JV::rescuedCount = JV::rescuedCountPre = 2;
    JV::maxCombo = JV::maxComboCurrent = 30;
    JV::maxComboIsNew = true;
    JV::beatEnemies.fill(5);
    JV::beatEnemiesPre.fill(5);
    JV::fruitsCount.fill(6);
    JV::fruitsCountPre.fill(6);
    JV::secretItems.fill(2);
    JV::secretItemsPre.fill(2);
    JV::itemGetHistory = {1, 2};
    JV::fruitsGetHistory = {3};
    JV::stageNumber = 20;
    JV::selectedWeapon = {5, 7};
    JV::selectedWeaponPre = 5;
    JV::isJustGotNewWeapon = true;
    JV::gameOverCount = 11;
    JV::isSurvivalMode = JV::isVersusMode = true;
    JV::currentLife = {2, 1};
    JV::selectedDifficulty = JV::kDifficultyPhantasm;
    // The fresh value is true, so this one is scribbled with false.
    JV::isFirstBoot = false;
    JV::isUra = JV::is2P = true;
}

class JVState : public ::testing::Test {
protected:
    void SetUp() override {
        host::HeadlessHost::Options o;
        o.assetRoot = "/nonexistent";
        h_ = std::make_unique<host::HeadlessHost>(o);
        h_->install();
    }
    void TearDown() override {
        // The flag must be cleared first: initScores reads it when it fills the owned items, and
        // the other order would leave every weapon owned for the next test.
        JV::_ALL_WEAPON_ = false;
        JV::initScores();
        // Unregisters the host while h_ still owns it; the member is destroyed only after
        // TearDown.
        host::install(nullptr);
    }
    std::unique_ptr<host::HeadlessHost> h_;
};

TEST_F(JVState, InitScoresLeavesAFreshRun) {
    scribble();
    JV::initScores();

    EXPECT_EQ(JV::tempScore, 0);
    EXPECT_EQ(JV::tempScore2P, 0);
    EXPECT_EQ(JV::score, 0);
    EXPECT_EQ(JV::scorePre, 0);
    // An array initialised with empty braces is all zeros.
    EXPECT_EQ(JV::hiscore, (std::array<int, 5>{}));
    EXPECT_EQ(JV::hiscore2P, (std::array<int, 5>{}));
    EXPECT_EQ(JV::tempSurvivaledScenes, 0);
    EXPECT_EQ(JV::tempSurvivaledScenes2P, 0);
    EXPECT_EQ(JV::survivaledScenes, (std::array<int, 5>{}));
    EXPECT_EQ(JV::survivaledScenes2P, (std::array<int, 5>{}));
    EXPECT_EQ(JV::rescuedCount, 0);
    EXPECT_EQ(JV::rescuedCountPre, 0);
    // -1 = no combo yet, so a first combo of a single hit is already a record.
    EXPECT_EQ(JV::maxCombo, -1);
    EXPECT_EQ(JV::maxComboCurrent, -1);
    EXPECT_FALSE(JV::maxComboIsNew);
    EXPECT_EQ(JV::beatEnemies, (std::array<int, 8>{}));
    EXPECT_EQ(JV::beatEnemiesPre, (std::array<int, 8>{}));
    EXPECT_EQ(JV::fruitsCount, (std::array<int, 7>{}));
    EXPECT_EQ(JV::fruitsCountPre, (std::array<int, 7>{}));
    // Only the normal lightning is owned.
    const std::array<int, 10> monoOnly{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(JV::secretItems, monoOnly);
    EXPECT_EQ(JV::secretItemsPre, monoOnly);
    EXPECT_TRUE(JV::itemGetHistory.empty());
    EXPECT_TRUE(JV::fruitsGetHistory.empty());
    EXPECT_EQ(JV::stageNumber, 0);
    EXPECT_EQ(JV::player[0], nullptr);
    EXPECT_EQ(JV::player[1], nullptr);
    EXPECT_EQ(JV::selectedWeapon, (std::array<int, 2>{JV::kItemMono, JV::kItemMono}));
    EXPECT_EQ(JV::selectedWeaponPre, JV::kItemMono);
    EXPECT_FALSE(JV::isJustGotNewWeapon);
    EXPECT_EQ(JV::gameOverCount, 0);
    EXPECT_FALSE(JV::isSurvivalMode);
    EXPECT_FALSE(JV::isVersusMode);
    EXPECT_EQ(JV::currentLife, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(JV::selectedDifficulty, JV::kDifficultyNormal);
    EXPECT_TRUE(JV::isFirstBoot);
    EXPECT_FALSE(JV::isUra);
    EXPECT_FALSE(JV::is2P);
}

TEST_F(JVState, AllWeaponOwnsEveryItemKind) {
    JV::_ALL_WEAPON_ = true;
    scribble();
    JV::initScores();
    // Owned is written as exactly 1, although scribble left 2 in these slots.
    const std::array<int, 10> all{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(JV::secretItems, all);
    EXPECT_EQ(JV::secretItemsPre, all);
}

TEST_F(JVState, InitScoresKeepsWhatIsNotRunState) {
    JV::screenScale = 2.0f;
    JV::_controlRelativePad_ = true;
    JV::playerSpeedPlusPercent = 0.4f;
    JV::initScores();
    EXPECT_EQ(JV::screenScale, 2.0f);
    EXPECT_TRUE(JV::_controlRelativePad_);
    EXPECT_EQ(JV::playerSpeedPlusPercent, 0.4f);
    // Put back by hand, because the initScores in TearDown leaves these three alone, as just
    // checked.
    JV::screenScale = 1.0f;
    JV::_controlRelativePad_ = false;
    JV::playerSpeedPlusPercent = 0.0f;
}

TEST_F(JVState, DeltaIsFrameTimeInSixtieths) {
    VariableClock clock;
    // kDelta reads the clock through the installed host, so a new dt counts from the next call.
    // The factor is dt × 60: 2 / 30 s gives 4.
    h_->host().clock = &clock;
    EXPECT_NEAR(JV::kDelta(), 2.0f, 1e-5f);  // the game's 30 frames per second
    clock.dt = 1.0 / 60.0;
    EXPECT_NEAR(JV::kDelta(), 1.0f, 1e-5f);
    clock.dt = 2.0 / 30.0;  // a slow frame doubles every movement of that frame
    EXPECT_NEAR(JV::kDelta(), 4.0f, 1e-5f);
}

TEST(JVConstants, CharaPatternNumbersTheKinds) {
    // The enemy kinds start at kTagEnemyOffset and fill the eight beatEnemies slots.
    EXPECT_EQ(JV::Weak, JV::kTagEnemyOffset);
    // Both ends are included, hence the + 1: eight kinds run from the offset to the offset + 7.
    EXPECT_EQ(JV::Shield - JV::kTagEnemyOffset + 1, JV::kEnemiesKindsNumber);
    // Fruit and item kinds count from 1, so the last kind equals the number of kinds.
    EXPECT_EQ(JV::kFruitsPeach, JV::kFruitsKindsNumber);
    EXPECT_EQ(JV::kItemCharger, JV::kSecretItemsKindsNumber);
    // Compiles only while the enum converts to int by itself, which a scoped enum would not do.
    int asInt = JV::CharaPattern::Big;
    EXPECT_EQ(asInt, 5);
}

TEST(JVConstants, AtlasSpritesLieInsideTheAtlas) {
    // The atlas is 1024 pixels square; every sprite and every frame block must fit.
    const CGRect rects[] = {JV::rectCopyright,  JV::rectOpenFeint,     JV::rectReturn,      JV::rectPause,
                            JV::rectLeaderBoard, JV::rectAchievement,  JV::rectAchievementBase,
                            JV::rectAchievementCup, JV::rectScroll,    JV::rectControlBase, JV::rectControlPoint,
                            JV::rectHeart,       JV::rectHeartMini,    JV::rectHeartBlue,   JV::rectHeartBlueMini,
                            JV::rectEnergy,      JV::rectTitle,        JV::rectTitleRam,    JV::rectTitleShadow,
                            JV::rectRasterIPad,  JV::rectRasterIPhone, JV::rectBallGray,    JV::rectBallBlue,
                            JV::rectBallPink,    JV::rectHelp};
    for (const CGRect& r : rects) {
        EXPECT_GE(r.origin.x, 0);
        EXPECT_GE(r.origin.y, 0);
        // The far edge may be exactly 1024, since it lies one past the last pixel.
        EXPECT_LE(r.origin.x + r.size.width, 1024);
        EXPECT_LE(r.origin.y + r.size.height, 1024);
    }
    // Character blocks: four 32-pixel frames wide, two high (the Big's are 64).
    const CGPoint blocks[] = {JV::texPonytail, JV::texPonytailRam, JV::texPonytailPink, JV::texPonytailRamPink,
                              JV::texImouto,   JV::texTibi,        JV::texKuroko,       JV::texTibiDeku,
                              JV::texRobo,     JV::texRedHat,      JV::texShield};
    for (const CGPoint& p : blocks) {
        EXPECT_LE(p.x + 128, 1024);
        EXPECT_LE(p.y + 64, 1024);
    }
    // This block has frames of 64 pixels: 4 × 64 = 256 wide and 2 × 64 = 128 high.
    EXPECT_LE(JV::texDeku.x + 256, 1024);
    EXPECT_LE(JV::texDeku.y + 128, 1024);
}

// ---- story texts ------------------------------------------------------------

std::vector<std::string> englishOf(const std::vector<std::string>& story, int block) {
    std::vector<std::string> lines;
    size_t i = 0;
    // An empty entry ends a block. The index still advances after the last one is counted, so it
    // stops on the first line of the wanted block.
    for (int b = 0; b < block; ++i)
        if (story.at(i).empty()) ++b;
    // English lines run up to the first one-character entry, a language code such as J, or to the
    // end of the block. A single space is also one character but is a spacer line of the text, so
    // it is kept. at() throws if the array runs out before either is found.
    for (; !story.at(i).empty() && (story[i].size() != 1 || story[i] == " "); ++i) lines.push_back(story[i]);
    return lines;
}

TEST(JVStory, EnglishFallbackHasTheFourBlocks) {
    auto story = JV::englishStoryText();
    // Twenty English lines, four empty entries that close the blocks, and END.
    ASSERT_EQ(story.size(), 25u);
    EXPECT_EQ(story.back(), "END");
    EXPECT_EQ(englishOf(story, 0),
              (std::vector<std::string>{"OH, I HAVE", "OVERSLEPT", " ", "BREAKFAST", "NOT YET?"}));
    EXPECT_EQ(englishOf(story, 3),
              (std::vector<std::string>{"OH, I HAVE", "OVERSLEPT AGAIN.", " ", "BREAKFAST IS", "EDIBLE TODAY!"}));
}

class StoryAsset : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, which keeps the tests of this fixture from
        // sharing a file.
        dir_ = std::filesystem::temp_directory_path() /
               ("jv_story_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // storyText is global, so a loaded or built story must not stay behind for later tests.
        JV::storyText = JV::englishStoryText();
        host::install(nullptr);
        std::filesystem::remove_all(dir_);
    }
    void install(const std::string& root) {
        host::HeadlessHost::Options o;
        o.assetRoot = root;
        // Each call makes a new host, so the log lines counted afterwards belong to the latest
        // load alone.
        h_ = std::make_unique<host::HeadlessHost>(o);
        h_->install();
    }
    void write(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything loads it. Binary mode keeps the line ends as written.
        std::ofstream(dir_ / "story_text.txt", std::ios::binary) << text;
        install(dir_.string());
    }
    int storyLogLines() const {
        int n = 0;
        for (const auto& l : h_->logLines())
            if (l.rfind("story_text:", 0) == 0) ++n;
        return n;
    }
    std::filesystem::path dir_;
    std::unique_ptr<host::HeadlessHost> h_;
};

TEST_F(StoryAsset, BakedAssetGivesTheFullArray) {
    if (!std::filesystem::exists(std::filesystem::path(JOVARIN_ASSET_DIR) / "story_text.txt"))
        GTEST_SKIP() << "text assets not baked";
    install(JOVARIN_ASSET_DIR);
    // Stops the test on failure, because the checks below index into the array.
    ASSERT_TRUE(JV::loadStoryText());
    ASSERT_EQ(JV::storyText.size(), 119u);
    EXPECT_EQ(JV::storyText.back(), "END");
    EXPECT_EQ(JV::storyText[5], "J");  // the first translation follows block 0's English lines
    EXPECT_EQ(englishOf(JV::storyText, 2),
              (std::vector<std::string>{"I MAY DIE OF", "HUNGER...", " ", "NO, FRUITS IS", "NOT A MEAL."}));
    EXPECT_EQ(storyLogLines(), 0);
}

TEST_F(StoryAsset, MissingOrMalformedAssetFallsBackToEnglishWithOneLogLine) {
    // A story array whose first `threeLiners` translations have three lines.
    auto build = [](int threeLiners) {
        std::vector<std::string> v;
        for (int b = 0; b < 4; ++b) {
            auto english = englishOf(JV::englishStoryText(), b);
            v.insert(v.end(), english.begin(), english.end());
            for (const char* code : {"J", "C", "T", "S", "F", "G", "I"}) {
                v.push_back(code);
                // The count runs on across the blocks, so build(5) gives three lines to the first
                // five languages of block 0 and two to the rest.
                bool three = threeLiners-- > 0;
                // A dash after the language code marks a translation of three lines.
                if (three) v.push_back("-");
                v.push_back(std::string(code) + " one");
                v.push_back(std::string(code) + " two");
                if (three) v.push_back(std::string(code) + " three");
            }
            v.push_back("");
        }
        v.push_back("END");
        return v;
    };
    auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        // Every entry gets its own line end, so an empty entry becomes a blank line in the file.
        for (const auto& e : v) s += e + "\n";
        return s;
    };
    std::vector<std::string> valid = build(5);
    // 20 English lines, 4 × 7 translations of 3 entries = 84, 4 empty entries and END make 109;
    // the five longer translations add 2 each, giving 119.
    ASSERT_EQ(valid.size(), 119u);

    write(joined(valid));
    EXPECT_TRUE(JV::loadStoryText());
    EXPECT_EQ(JV::storyText, valid);
    EXPECT_EQ(storyLogLines(), 0);

    std::vector<std::string> wrongEnglish = valid;
    wrongEnglish[0] = "OH, I HAVE!";
    std::vector<std::string> noEnd = valid;
    noEnd.back() = "FIN";
    std::vector<std::string> missingLanguage = valid;
    // Compares whole entries, so only the code G changes; its text lines and the array's length
    // stay the same, and the missing code is the sole fault.
    std::replace(missingLanguage.begin(), missingLanguage.end(), std::string("G"), std::string("X"));
    // Each case spoils one property of the valid story. With build(4) the array has 117 entries,
    // two too few.
    const std::pair<const char*, std::string> broken[] = {
        {"too short", joined(build(4))},
        {"other English", joined(wrongEnglish)},
        {"no END", joined(noEnd)},
        {"a language missing", joined(missingLanguage)},
        {"empty", ""},
    };
    for (const auto& [why, text] : broken) {
        write(text);
        EXPECT_FALSE(JV::loadStoryText()) << why;
        // The valid story was loaded just before the first case, so a failed load has to replace
        // the old text and not merely leave it.
        EXPECT_EQ(JV::storyText, JV::englishStoryText()) << why;
        EXPECT_EQ(storyLogLines(), 1) << why;
    }

    // A folder that does not exist stands for a missing asset, which must end the same way as a
    // malformed one.
    install((dir_ / "nothing").string());
    EXPECT_FALSE(JV::loadStoryText());
    EXPECT_EQ(JV::storyText, JV::englishStoryText());
    EXPECT_EQ(storyLogLines(), 1);
}

}  // namespace
