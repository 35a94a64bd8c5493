// The title: on the first title of a process a flickering boot pattern for 90
// frames, then the logo slides in over a lightning decoration with "TAP TO
// START". A tap opens the mode menu; five quick taps on the shown title switch
// the game into its hidden mode for the rest of the process.
#pragma once

#include "foundation/NSArray.h"
#include "game/jvFont.h"
#include "game/jvLightning.h"
#include "game/jvLightningBall.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class TitleScene : public Scene2D::CCLayer {
    JV_SELECTORS(TitleScene)
public:
    static constexpr int kRomCheckFrames = 90;

    static Ref<Scene2D::CCScene> scene();
    static Ref<TitleScene> node();
    ~TitleScene() override;

    TitleScene* init() override;

    // The helpers every screen uses.
    static Ref<jvFont> showScore(Scene2D::CCNode* obj, int score);
    static Ref<jvFont> showHiScore(Scene2D::CCNode* obj);
    static void addRaster(Scene2D::CCNode* parent);

    void dispTitle();
    // The boot pattern, only on the first title of the process.
    bool dispROMCheck();
    void moveCharaAll(float dt);
    void goNext();
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // ---- state, for tests and tools ----
    int romCheckCount() const { return romCheckCount_; }
    int tapCount() const { return tapCount_; }
    int tapInterval() const { return tapInterval_; }
    bool isTitleShown() const { return bool(titleSprite_); }
    bool isLeaving() const { return isTransition_; }
    bool isDispROMCheck() const { return isDispROMCheck_; }
    const Ref<Scene2D::CCSprite>& titleSprite() const { return titleSprite_; }
    int lightningTiming() const { return lightningTiming_; }
    // The decoration behind the logo.
    const Ref<jvLightningBall>& lightningBall() const { return lightningBall_; }
    const Ref<jvLightning>& lightning() const { return lightning_; }
    const NSMutableArray<Ref<Scene2D::CCSprite>>& checkPatternSprites() const {
        return *checkPatternSprites_;
    }

private:
    void addLightning(CGPoint ballAt, CGPoint boltAt);
    void moveLightning();
    void removePattern();

    Ref<jvLightningBall> lightningBall_;
    Ref<jvLightning> lightning_;
    int lightningTiming_ = 0;
    bool isDispROMCheck_ = false;
    Ref<NSMutableArray<Ref<Scene2D::CCSprite>>> checkPatternSprites_ =
        NSMutableArray<Ref<Scene2D::CCSprite>>::alloc();
    int romCheckCount_ = 0;
    int tapCount_ = 0;
    int tapInterval_ = 0;
    Ref<Scene2D::CCSprite> titleSprite_;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    Ref<Scene2D::CCTexture2D> allTexture_;
    bool isTransition_ = false;
    Ref<jvFont> tapText_;
    Ref<jvFont> hiScoreText_;
    Ref<jvFont> saveWarning_;  // shown while the records cannot be saved
};
