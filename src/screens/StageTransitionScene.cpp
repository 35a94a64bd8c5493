/*
 * Builds the announcement in one go and then waits for one of two ways out. The stage number
 * chooses a story block and a sky map, and the sky is set moving by an action. A per-frame
 * selector watches how far the sky has come, while a tap takes the short way; both meet in
 * goField(), where transitionFlag lets a single scene change through. The timed way also depends
 * on entered_, which is set when the incoming fade has finished.
 */
#include "screens/StageTransitionScene.h"

#include "actions/CCNodeActions.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvSpriteUtil.h"
#include "screens/ScreenKit.h"
#include "screens/TitleScene.h"

using namespace Scene2D;

JV_SELECTOR_TABLE(StageTransitionScene, CCLayer) { JV_SEL(StageTransitionScene, moveCharaAll); }

Ref<CCScene> StageTransitionScene::scene(int number) {
    Ref<StageTransitionScene> layer = node();
    layer->initWithStageNumber(number);
    return screenkit::sceneWith(layer);
}

Ref<StageTransitionScene> StageTransitionScene::node() {
    Ref<StageTransitionScene> l = makeRef<StageTransitionScene>();
    l->init();
    return l;
}

// Stage 0 has block 0 to itself and must be tested first, since 0 % 7 would give block 3. The rest
// repeat by sevens: stages 1, 7 and 8 give 3, stages 2 and 9 give 1, stage 4 gives 2.
int StageTransitionScene::storyBlockForStage(int num) {
    if (num == 0) return 0;
    switch (num % 7) {
        case 0:
        case 1:
            return 3;
        case 2:
        case 3:
            return 1;
        default:
            return 2;
    }
}

// Groups the stages by sevens as the story blocks do, but without an exception for stage 0, which
// gets "sky1".
std::string StageTransitionScene::skyForStage(int num) {
    switch (num % 7) {
        case 0:
        case 1:
            return "sky1";
        case 2:
        case 3:
            return "sky2";
        default:
            return "sky3";
    }
}

StageTransitionScene* StageTransitionScene::initWithStageNumber(int num) {
    const float H = JV::screenSize.height, s = JV::screenScale;
    setIsTouchEnabled(true);
    transitionFlag = false;

    allTexture = jvSpriteUtil::allTexture();
    allSheet = screenkit::addSheet(this, 0);
    showStory(storyBlockForStage(num));

    scroll = CCTMXTiledMap::tiledMapWithTMXFile(skyForStage(num));
    scroll->setScale(2 * s);
    // With H = 480, s = 1 and a map 480 high, y starts at 480 - 960 = -480 and reaches 0 after 8
    // seconds. moveCharaAll() leaves at -128, so a little under 6 seconds into the move.
    scroll->setPosition(CGPoint(0, H - 2 * s * scroll->contentSize().height));
    scroll->runAction(CCMoveTo::actionWithDuration(8, CGPoint(0, 0)));
    addChild(scroll, -100);

    Ref<CCTMXTiledMap> town = CCTMXTiledMap::tiledMapWithTMXFile("silhouette");
    town->setScale(2 * s);
    town->setPosition(CGPoint(-0.5f * town->contentSize().width, 0));
    addChild(town, 0);

    schedule("moveCharaAll");
    TitleScene::addRaster(this);
    scoreText_ = TitleScene::showScore(allSheet.get(), JV::score);
    return this;
}

void StageTransitionScene::showStory(int time) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    const std::string L = screenkit::language();
    const std::vector<std::string>& story = JV::storyText;

    size_t i = 0;
    // Blocks end with an empty entry: count them off to reach the wanted one.
    for (; i < story.size() && story[i] != "END" && time > 0; ++i)
        if (story[i].empty()) --time;

    bool english = true;   // before the first marker
    bool reached = false;  // after the marker of the player's language
    float f = H / 2 + 128 * s;
    float e = float(int(80 * s));
    for (; i < story.size() && story[i] != "END"; ++i) {
        const std::string& entry = story[i];
        if (entry.empty()) break;
        // A one-character entry other than a space is a marker and is not shown. With L = "X", the
        // block "HELLO", "X", "-", "a", "b", "Y", "c" shows HELLO in English, then a and b, and
        // stops at "Y" because foreign lines exist by then.
        if (entry.size() == 1 && entry != " ") {
            english = false;
            if (!foreignLines_.empty()) break;  // the next language begins
            // Each "-" after the player's marker lifts the first translated line by one line step:
            // at s = 1 from 80 to 104.
            if (entry == L)
                reached = true;
            else if (entry == "-" && reached)
                e += 24 * s;
            continue;
        }
        if (english) {
            storyTexts_.push_back(screenkit::addText(allSheet.get(), entry, CGPoint(W / 2, f), 1900, 1000));
            f -= 32 * s;
        } else if (reached && L != "E") {
            foreignLines_.push_back(screenkit::addForeignLine(this, entry, e));
            e -= 24 * s;
        }
    }
    // The lines lie over the sky and the town: panels keep them readable.
    screenkit::addTextBacking(allSheet.get(), storyTexts_, 1900);
    screenkit::addForeignBacking(this, foreignLines_);
}

void StageTransitionScene::moveCharaAll(float) {
    // An empty or broken sky map has "arrived" at once, while the fade that
    // brings this scene in still runs; a scene change asked for then would be
    // lost and the announcement would stand for ever.
    if (entered_ && scroll && scroll->position().y >= -128 * JV::screenScale) goField();
}

void StageTransitionScene::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    entered_ = true;
}

bool StageTransitionScene::ccTouchesEnded(CCTouchSet* touches, UIEvent*) {
    if (!screenkit::firstTouch(touches)) return true;
    goField();
    return true;
}

// The field is opened with JV::stageNumber, not with the number that chose the story and the sky.
void StageTransitionScene::goField() {
    if (transitionFlag) return;
    transitionFlag = true;
    unschedule("moveCharaAll");
    screenkit::stopBGM();
    screenkit::changeScene(FieldScene::scene(JV::stageNumber));
}
