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

    // "{0:00000000}00" right-aligned in the top right corner, added to obj.
    static Ref<jvFont> showScore(Scene2D::CCNode* obj, int score);
    // "HI {0:00000000}00" of the better of the one- and two-player records, same place.
    static Ref<jvFont> showHiScore(Scene2D::CCNode* obj);
    // Two translucent sprites of "raster_mini_pad" stretched over the screen,
    // above everything else of the scene.
    static void addRaster(Scene2D::CCNode* parent);
};
