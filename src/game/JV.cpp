/*
 * Carries out the operations on the game's static record: resetting it, loading and checking the
 * story translations, and turning raw values into a pan, a frame factor, cue ids or score text.
 * The results mostly land in JV's static members, so a change is visible at once to whatever reads
 * them. Story text starts as English; the first initScores tries the asset, and storyProblem
 * accepts or rejects it as a whole. The clock and the assets come from host::current(), so the
 * host must be in place before that first initScores and before kDelta.
 */
#include "game/JV.h"

#include <algorithm>
#include <cmath>

#include "foundation/NSLog.h"
#include "game/jvFormat.h"
#include "host/Host.h"
#include "media/OpenPlayer.h"

namespace {

// The English lines of the four story blocks, drawn in the bitmap font.
const std::array<std::array<const char*, 5>, 4> kStoryEnglish = {{
    {"OH, I HAVE", "OVERSLEPT", " ", "BREAKFAST", "NOT YET?"},
    {"OOPS,", "SHE WAS MISSING.", " ", "I'M POOR AT", "COOKING..."},
    {"I MAY DIE OF", "HUNGER...", " ", "NO, FRUITS IS", "NOT A MEAL."},
    {"OH, I HAVE", "OVERSLEPT AGAIN.", " ", "BREAKFAST IS", "EDIBLE TODAY!"},
}};

// A marker is exactly one byte, so a lone multi-byte UTF-8 character is ordinary text, and so is
// the " " spacer line.
bool isMarker(const std::string& e) { return e.size() == 1 && e != " "; }

// Why `entries` is not a usable story array, or empty when it is.
std::string storyProblem(const std::vector<std::string>& entries) {
    if (static_cast<int>(entries.size()) != JV::kStoryTextCount)
        return std::to_string(entries.size()) + " entries instead of " + std::to_string(JV::kStoryTextCount);
    // The size check above guarantees that back() has an element to read.
    if (entries.back() != "END") return "the last entry is not END";
    if (std::count(entries.begin(), entries.end(), std::string()) != 4) return "not four blocks";
    size_t i = 0;
    for (size_t block = 0; block < kStoryEnglish.size(); ++block) {
        size_t line = 0;
        // Stops at the first marker or block end. The line >= 5 test comes first, so a sixth line
        // is rejected before it could index past the table.
        for (; i < entries.size() && !entries[i].empty() && !isMarker(entries[i]); ++i, ++line) {
            if (line >= 5 || entries[i] != kStoryEnglish[block][line])
                return "block " + std::to_string(block) + " has other English lines";
        }
        if (line != 5) return "block " + std::to_string(block) + " has other English lines";
        std::string codes;
        for (; i < entries.size() && !entries[i].empty(); ++i)
            if (isMarker(entries[i]) && entries[i] != "-") codes += entries[i];
        // Order counts as well as presence: the codes are joined as they appear, with "-" left
        // out, so J, -, C gives "JC".
        if (codes != "JCTSFGI") return "block " + std::to_string(block) + " lacks a language";
        ++i;  // the block end
    }
    return {};
}

}  // namespace

std::vector<std::string> JV::storyText = JV::englishStoryText();

std::vector<std::string> JV::englishStoryText() {
    std::vector<std::string> text;
    for (const auto& block : kStoryEnglish) {
        text.insert(text.end(), block.begin(), block.end());
        text.emplace_back();
    }
    text.emplace_back("END");
    return text;
}

bool JV::loadStoryText() {
    // Set before the outcome is known, so a failed load is not repeated by every later initScores.
    storyTextTried_ = true;
    auto fail = [](const std::string& why) {
        storyText = englishStoryText();
        NS::NSLog("story_text: " + why + "; the story is shown in English only");
        return false;
    };
    auto text = host::current().assets->loadText("story_text");
    if (!text) return fail("missing");

    std::vector<std::string> entries;
    size_t start = 0;
    // A final newline adds no entry: "a\nb\n" and "a\nb" both give two, which matters because
    // storyProblem checks the exact count.
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string e = text->substr(start, end - start);
        // Lines ending in CRLF would otherwise keep the '\r', and block ends would no longer be
        // empty strings.
        if (!e.empty() && e.back() == '\r') e.pop_back();
        entries.push_back(std::move(e));
        start = end + 1;
    }
    if (std::string why = storyProblem(entries); !why.empty()) return fail(why);
    storyText = std::move(entries);
    return true;
}

float JV::kDelta() { return static_cast<float>(host::current().clock->deltaTime() * 60.0); }

// Clears the records too, so saved values have to be put back after this call, not before it.
void JV::initScores() {
    tempScore = tempScore2P = score = scorePre = 0;

    hiscore.fill(0);
    hiscore2P.fill(0);
    tempSurvivaledScenes = tempSurvivaledScenes2P = 0;
    survivaledScenes.fill(0);
    survivaledScenes2P.fill(0);

    rescuedCount = rescuedCountPre = 0;
    maxCombo = -1;
    maxComboIsNew = false;
    maxComboCurrent = -1;

    beatEnemies.fill(0);
    beatEnemiesPre.fill(0);
    fruitsCount.fill(0);
    fruitsCountPre.fill(0);
    secretItems.fill(_ALL_WEAPON_ ? 1 : 0);
    secretItemsPre.fill(_ALL_WEAPON_ ? 1 : 0);
    secretItems[0] = secretItemsPre[0] = 1;  // the normal lightning is always owned

    itemGetHistory.clear();
    fruitsGetHistory.clear();

    stageNumber = 0;
    player = {};
    selectedWeapon = {kItemMono, kItemMono};
    selectedWeaponPre = kItemMono;
    isJustGotNewWeapon = false;
    gameOverCount = 0;
    isSurvivalMode = isVersusMode = false;

    currentLife = {0, 0};
    selectedDifficulty = kDifficultyNormal;
    isFirstBoot = true;
    isUra = false;
    is2P = false;

    // The first reset runs at launch with the host in place: the moment to pick up
    // the translations.
    if (!storyTextTried_) loadStoryText();
}

float JV::panFor(float x) {
    const float W = screenSize.width;
    // Written as !(W > 0) so that a NaN width is caught along with zero, the value before launch
    // sets the screen size.
    if (!(W > 0) || !std::isfinite(x)) return 0;
    // On a 320-point screen x = 0 gives -0.15, 160 gives 0 and 320 gives 0.15; 400 is clamped to
    // 0.15 as well.
    return std::clamp(2 * x / W - 1, -1.0f, 1.0f) * kEffectPan;
}

// The switches are cleared before initScores runs, because it fills secretItems from _ALL_WEAPON_.
// storyTextTried_ is left as it is, so the asset is not read again.
void JV::resetAll() {
    playerSpeedPlusPercent = playerChargeSpeedPlusPercent = playerLightningPowerPlusPercent = 0;
    ads = nullptr;
    gameCenter = nullptr;
    op = nullptr;
    lightningManager = nullptr;
    _controlRelativePad_ = _ALL_WEAPON_ = false;
    se_select = se_hit = se_lightning = se_lightning_ball = se_lightning2P = se_lightning_ball2P =
        se_damage1 = se_damage2 = se_eat = bgm_main = bgm_clear = bgm_boss = bgm_rescued = -1;
    screenSize = {};
    safeTop = safeBottom = 0;
    screenScale = 1;
    isiPad = isiPadSize = isFilter = false;
    isUpsideDown = isAdWatched = isInPlay = isBecomeActive = false;
    initScores();
}

OpenPlayer& JV::sound() {
    if (op) return *op;
    // Never started, so it has no players and every call is a no-op. Left
    // uninitialised on purpose: an identity would draw from the game's random.
    static auto* silent = new Ref<OpenPlayer>(makeRef<OpenPlayer>());
    return **silent;
}

// The ids are copied, not looked up at play time, so this has to run again once the cue sheet has
// loaded and after resetAll.
void JV::initSounds() {
    // The sound component is made at start-up and stored in op; until its cue
    // sheet has loaded every identifier is -1.
    OpenPlayer& p = sound();
    auto id = [&p](const char* name) { return p.getIdOfCue(name); };
    se_select = id("se_select");
    se_hit = id("se_hit");
    se_lightning = id("se_lightning");
    se_lightning_ball = id("se_lightning_ball");
    se_lightning2P = id("se_lightning2P");
    se_lightning_ball2P = id("se_lightning_ball2P");
    se_damage1 = id("se_damage1");
    se_damage2 = id("se_damage2");
    se_eat = id("se_eat");
    bgm_main = id("bgm_main");
    bgm_clear = id("bgm_clear");
    bgm_boss = id("bgm_boss");
    bgm_rescued = id("bgm_rescued");
}

// A stored 1234 reads "0000123400" here, while totalScoreText does not pad and gives "TOTAL
// 123400".
std::string JV::scoreText(int value) { return jvFormat(kTagScoreText, {value}); }
std::string JV::hiScoreText(int value) { return jvFormat(kTagHiScoreText, {value}); }
std::string JV::totalScoreText(int value) { return jvFormat(kTagTotalScoreText, {value}); }
