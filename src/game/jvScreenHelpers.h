// What every screen shows the same way: the running score and the high score in
// the top right corner, and the scan-line overlay over the whole scene.
#pragma once

#include "game/jvFont.h"
#include "runtime/CCNode.h"

class jvScreenHelpers {
public:
    static constexpr int kScoreZ = 1900;
    static constexpr int kScoreTag = 1001;
    static constexpr int kRasterZ = 2500;
    // The HUD's top row (score, pause button, hearts) is this many points tall
    // under the top edge and the safe area; nothing else belongs in it.
    static constexpr float kHudRowHeight = 32;
    // The score's place: ten glyphs right-aligned 4 points from the right edge.
    static constexpr int kScoreGlyphs = 10;
    static constexpr float kScoreRightMargin = 4;

    // The lowest y of the HUD's top row.
    static float hudBottom();
    // The centre of a floating text or sprite of half size (halfW, halfH) that
    // starts at p and rises by rise: moved the least so that all of its way
    // stays inside the screen and under the HUD's top row.
    static CGPoint keepInPlay(CGPoint p, float halfW, float halfH, float rise);

    // "{0:00000000}00" right-aligned in the top right corner, added to obj.
    static Ref<jvFont> showScore(Scene2D::CCNode* obj, int score);
    // "HI {0:00000000}00" of the better of the one- and two-player records, same place.
    static Ref<jvFont> showHiScore(Scene2D::CCNode* obj);
    // Two translucent sprites of "raster_mini_pad" stretched over the screen,
    // above everything else of the scene.
    static void addRaster(Scene2D::CCNode* parent);
};
