/*
 * Picks a random rumour that suits the mode just played and shows it in English, with a
 * translation underneath when the system language has one. init builds the background, the sister
 * and her help mark, then calls dispHintText, which stores the choice in shown_, lays out its
 * lines and passes the text found under its key to dispText. A touch then leads to the mode menu,
 * with transitionFlag letting only the first one through.
 */
#include "screens/HintScene.h"

#include <algorithm>
#include <cmath>

#include "actions/CCIntervalAction.h"
#include "actions/CCNodeActions.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvSpriteUtil.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "tilemap/CCTMXTiledMap.h"

using namespace Scene2D;

namespace {

constexpr int kTextZ = 1900;

// The hint's own lines; the opening and closing lines are the same for all.
const std::vector<std::vector<std::string>> kSolo = {
    {"10 GAMEOVERS FOR", "NEW SOMETHING", "WEAPON..."},
    {"BEAM POWER IS", "STRONGER IF IT'S", "NEARER..."},
    {"FRUITS APPEARS", "EVERY JUST", "10 COMBOS..."},
    {"THE BIG BRINGS", "CHILDREN INTO", "THE WORLD..."},
    {"THE ROBOT", "QUICKENS", "SUDDENLY..."},
    {"IF DECREASED", "EVERYONE IS", "RED AND FAST..."},
    {"TAPPING MANY AT", "TITLE SCREEN", "IS..."},
    {"IT'S NO DAMAGE", "FOR A WHILE", "START..."},
    {"A CHARGER MAKES", "20 PERCENT UP..."},
    {"FULL HEARTS", "AGAIN, WHEN", "NEXT SCENE..."},
    {"A BOOTS MAKES", "20 PERCENT SPEED"},
};
// Takes the place of kSolo[9] in survival play, under a key of its own.
const std::vector<std::string> kSoloSurvival9 = {"EASY MODE IS", "SUITABLE FOR", "SURVIVAL..."};
// dispHintText draws from these tables with the literal counts 4, 5 and 11, so a line added here
// is not shown until the matching count is raised.
const std::vector<std::vector<std::string>> kVersus = {
    {"THE BALL OF", "YOUR COLOR IS", "YOUR FRIEND..."},
    {"BALL SPEED IS", "RELATED TO", "DIFFICULTY..."},
    {"BALLS BECOMES", "GRADUALLY", "FAST..."},
    {"THE CHOICE OF", "WEAPON RELATES", "TO VICTORY..."},
};
const std::vector<std::vector<std::string>> kCouple = {
    {"LOVE ARISES", "WHEN 2 PLAYERS", "TOUCH..."},
    {"JEALOUSY HAS", "PERSISTENCE", "AND FEAR..."},
    {"LOVE GROWS", "THE FRUIT..."},
    {"LOVE CAUSES", "JEALOUSY..."},
    {"BLITZ IS", "EFFECTIVE FOR", "THE LOVER TOO..."},
};

// A uniform draw times k, as an index of at most k - 1.
int drawIndex(int k) { return std::min(int(CCRANDOM_0_1() * float(k)), k - 1); }

}  // namespace

Ref<CCScene> HintScene::scene() { return screenkit::sceneWith(node()); }

Ref<HintScene> HintScene::node() {
    Ref<HintScene> l = makeRef<HintScene>();
    l->init();
    return l;
}

// The number is clamped to the group's table, so a solo number of -1 gives rumour 0 and 20 gives
// rumour 10. The key is the group name and the clamped number, such as "versus_2"; the translation
// is looked up by it, so reordering a table also changes which translation belongs to which line.
HintScene::Hint HintScene::hint(Group group, int n, bool survival) {
    switch (group) {
        case Group::Versus:
            n = std::clamp(n, 0, int(kVersus.size()) - 1);
            return {"versus_" + std::to_string(n), kVersus[size_t(n)]};
        case Group::Couple:
            n = std::clamp(n, 0, int(kCouple.size()) - 1);
            return {"couple_" + std::to_string(n), kCouple[size_t(n)]};
        case Group::Solo:
            break;
    }
    n = std::clamp(n, 0, int(kSolo.size()) - 1);
    if (n == 9) return survival ? Hint{"solo_9_survival", kSoloSurvival9} : Hint{"solo_9_story", kSolo[9]};
    return {"solo_" + std::to_string(n), kSolo[size_t(n)]};
}

std::vector<std::string> HintScene::englishLines(const Hint& h) {
    // The single space is a line like the others and so takes up a row, which leaves a gap after
    // the cry for help.
    std::vector<std::string> lines = {"HELP! MY SISTER!", " ", "BY THE WAY,", "I HEARD THAT..."};
    lines.insert(lines.end(), h.lines.begin(), h.lines.end());
    lines.push_back("WHAT MEANING?");
    return lines;
}

HintScene* HintScene::init() {
    CCLayer::init();
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    const float oy = 16 * s;
    setIsTouchEnabled(true);

    Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile("scene_hint");
    map->setScale(2 * s);
    const CGSize size = map->contentSize();
    // Shifts the map by half of what it exceeds the screen. With s at 1, a map 200 wide is drawn
    // 400 wide; on a screen of 320 its x is -(400 - 320) / 2 = -40.
    map->setPosition(CGPoint((2 * size.width - W) * -0.5f, 24 * s + oy + (2 * size.height - H) * -0.5f));
    addChild(map, -100);

    // The texture and the sheet must exist before the calls below: dispHelpBlink uses both, and
    // dispHintText puts its lines on the sheet.
    allTexture = jvSpriteUtil::allTexture();
    allSheet = screenkit::addSheet(this, 0);

    imouto = dynamic_ref_cast<jvCharaPlayerImouto>(FieldScene::allocChara(
        JV::Imouto, CGPoint(W / 2 + 2 * s, oy + H - 130 * s), FieldScene::loadAllCharaPattern()));
    imouto->setAnimationID(JV::kActionGoFront);
    allSheet->addChild(imouto, int(oy + H / 2 + 40 * s - 2));

    dispHelpBlink(ccpAdd(imouto->position(), CGPoint(-40 * s, 34 * s)));
    dispHintText(oy);
    TitleScene::addRaster(this);
    return this;
}

void HintScene::dispHelpBlink(CGPoint pos) {
    Ref<CCSprite> help = CCSprite::spriteWithTexture(allTexture, JV::rectHelp);
    help->setScale(2 * JV::screenScale);
    help->setPosition(pos);
    // With H at 480 and s at 1 the sister's z is 294, so the mark at 500 is drawn in front of her.
    allSheet->addChild(help, 500);
    help->runAction(CCRepeatForever::actionWithAction(CCBlink::actionWithDuration(1.5f, 1)));
}

void HintScene::dispHintText(float oy) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    // In a play for two, about one draw in four replaces the rumour chosen first with one about
    // couples.
    const bool pair = JV::is2P || JV::isVersusMode;
    if (JV::isVersusMode) {
        // drawIndex turns a draw of 0.4 into int(1.6) = 1; a draw of exactly 1 would give 4 and is
        // held at 3, the last index.
        shown_ = hint(Group::Versus, drawIndex(4), false);
    } else {
        // Rumour 0 is drawn again rather than swapped for a fixed one, which keeps the other ten
        // equally likely for two players.
        int n = drawIndex(11);
        // The weapon rumour is for one player only.
        while (JV::is2P && n == 0) n = drawIndex(11);
        shown_ = hint(Group::Solo, n, JV::isSurvivalMode);
    }
    // nearbyint rounds halves to even: 0 for draws up to a quarter.
    if (pair && std::nearbyint(CCRANDOM_0_1() * 2) == 0) shown_ = hint(Group::Couple, drawIndex(5), false);

    // With H at 480, s at 1 and no pad, the first line is at 240 + 48 + 16 + 44 = 348. A rumour of
    // three lines makes eight in all, the last at 348 - 7 * 24 = 180, just above the translation's
    // start at 160.
    float y = float(int(H / 2 + 48 * s + oy + 44 * s + (JV::isiPad ? 16 * s : 0)));
    for (const std::string& line : englishLines(shown_)) {
        texts_.push_back(screenkit::addText(allSheet.get(), line, CGPoint(W / 2, y), kTextZ));
        y -= 24 * s;
    }
    dispText(screenkit::hintText(shown_.key, screenkit::language()));
}

void HintScene::dispText(const std::string& str) {
    const std::string L = screenkit::language();
    if (!screenkit::hasTranslation(L)) return;
    const float s = JV::screenScale;
    float y = float(int(160 * s));
    for (const std::string& line : screenkit::splitLines(str)) {
        // The dash is a layout mark and not text: it raises the following lines by 12 scaled
        // points, from 160 to 172 at scale 1, and adds no line.
        if (line == "-") {
            // A five-line translation starts higher.
            y += 12 * s;
            continue;
        }
        foreignLines_.push_back(screenkit::addForeignLine(this, line, y));
        y -= 24 * s;
    }
    screenkit::addForeignBacking(this, foreignLines_);
}

bool HintScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    if (transitionFlag || !screenkit::firstTouch(touches)) return true;
    // Set before the scene change, so a second tap during the transition neither plays the sound
    // nor starts another change.
    transitionFlag = true;
    screenkit::play(JV::se_select);
    // Versus is tested first and wins if the survival flag is set too.
    const int entry = JV::isVersusMode     ? JV::kMenuVersusMode
                      : JV::isSurvivalMode ? JV::kMenuSurvivalMode
                                           : JV::kMenuStoryMode;
    screenkit::changeScene(SelectScene::sceneWithSelectMenu(entry));
    return true;
}
