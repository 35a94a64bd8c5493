/*
 * Places score texts, keeps other texts inside the play area and lays raster strips over a scene,
 * all measured from JV::screenSize with y growing upwards. Both score methods go through
 * placeScore, so they share one corner, layer and tag.
 */
#include "game/jvScreenHelpers.h"

#include <algorithm>

#include "game/JV.h"
#include "render/CCSprite.h"
#include "render/CCTextureCache.h"

using namespace Scene2D;

namespace {
CGPoint scoreCorner() {
    const float s = JV::screenScale;
    return CGPoint(JV::screenSize.width - jvScreenHelpers::kScoreRightMargin * s,
                   JV::screenSize.height - 10 * s - s * JV::safeTop);
}

// The font is returned even when obj is null or there is no sprite to attach.
Ref<jvFont> placeScore(CCNode* obj, const std::string& text, bool gray) {
    Ref<jvFont> f = jvFont::fontWithText(text);
    f->setRighting(scoreCorner());
    if (gray) f->setColor(JV::kGrayColor);
    if (obj && f->sprite()) obj->addChild(f->sprite(), jvScreenHelpers::kScoreZ, jvScreenHelpers::kScoreTag);
    return f;
}
}  // namespace

float jvScreenHelpers::hudBottom() {
    const float s = JV::screenScale;
    return JV::screenSize.height - s * JV::safeTop - kHudRowHeight * s;
}

CGPoint jvScreenHelpers::keepInPlay(CGPoint p, float halfW, float halfH, float rise) {
    const float W = JV::screenSize.width;
    // A text wider than the screen is centred: both ends show as much as can.
    p.x = halfW * 2 >= W ? W / 2 : std::clamp(p.x, halfW, W - halfW);
    // The inner max keeps the upper bound from falling below halfH, which std::clamp requires.
    // With the HUD's lower edge at 400, halfH 10 and rise 40, y ends at 350 at most.
    p.y = std::clamp(p.y, halfH, std::max(halfH, hudBottom() - halfH - rise));
    return p;
}

Ref<jvFont> jvScreenHelpers::showScore(CCNode* obj, int score) {
    return placeScore(obj, JV::scoreText(score), false);
}

Ref<jvFont> jvScreenHelpers::showHiScore(CCNode* obj) {
    // One best score stands for both the one-player and two-player tables.
    int best = std::max(JV::hiscore[0], JV::hiscore2P[0]);
    return placeScore(obj, JV::hiScoreText(best), true);
}

void jvScreenHelpers::addRaster(CCNode* parent) {
    if (!parent) return;
    Ref<CCTexture2D> tex = CCTextureCache::sharedTextureCache()->addImage("raster_mini_pad");
    const float H = JV::screenSize.height;
    for (int i = 0; i < 2; ++i) {
        Ref<CCSprite> r = CCSprite::spriteWithTexture(tex, JV::rectRasterIPad);
        r->setOpacity(51);
        r->setScaleX(0.5f);
        r->setScaleY(H * 0.125f);
        // Each strip is drawn at half its width, so a step of half the width sets the two edge to
        // edge.
        r->setPosition(CGPoint(i == 0 ? 0 : JV::rectRasterIPad.size.width * 0.5f, H * 0.5f));
        parent->addChild(r, kRasterZ);
    }
}
