// The announcement before a stage of the story: the stage's story lines over a
// sky that scrolls down behind a town silhouette. It leads to the play field
// when the sky has arrived, or at once on a tap.
#pragma once

#include <vector>

#include "game/jvFont.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTexture2D.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"
#include "screens/ScreenKit.h"
#include "tilemap/CCTMXTiledMap.h"

class StageTransitionScene : public Scene2D::CCLayer {
    JV_SELECTORS(StageTransitionScene)
public:
    static Ref<Scene2D::CCScene> scene(int number);
    static Ref<StageTransitionScene> node();

    StageTransitionScene* initWithStageNumber(int num);

    // The story block (0 to 3) and the sky map of a stage number.
    static int storyBlockForStage(int num);
    static std::string skyForStage(int num);

    // Shows block `time` of JV::storyText: the English lines in the bitmap
    // font, the player's translation (if any) in the system font below them.
    void showStory(int time);
    void moveCharaAll(float dt);
    bool ccTouchesEnded(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;
    void onEnterTransitionDidFinish() override;

    Ref<Scene2D::CCTMXTiledMap> scroll;
    Ref<Scene2D::CCSpriteSheet> allSheet;
    Ref<Scene2D::CCTexture2D> allTexture;
    bool transitionFlag = false;

    const std::vector<Ref<jvFont>>& storyTexts() const { return storyTexts_; }
    const std::vector<screenkit::ForeignLine>& foreignLines() const { return foreignLines_; }

private:
    void goField();

    std::vector<Ref<jvFont>> storyTexts_;
    std::vector<screenkit::ForeignLine> foreignLines_;
    Ref<jvFont> scoreText_;
    bool entered_ = false;  // the fade that brought this scene in is over
};
