// What the in-play windows and the scenes between stages build the same way:
// window frames with their grow and shrink, centred bitmap-font texts, the
// translated lines drawn in the system font under the English ones, the baked
// rescue and hint texts, and sounds that tolerate a missing sound player.
#pragma once

#include <string>
#include <vector>

#include "game/jvFont.h"
#include "render/CCLabel.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCAction.h"
#include "runtime/CCNode.h"
#include "runtime/CCScene.h"
#include "screens/ScreenKit.h"
#include "tilemap/CCTMXTiledMap.h"

namespace flowkit {

// ---- languages ----------------------------------------------------------------
// The player's language code ("E" for English).
std::string language();
// The codes with a translation drawn in the system font: J C T S F G I.
bool hasTranslation(const std::string& code);

// One translated line on screen.
struct ForeignLine {
    std::string text;
    Ref<Scene2D::CCLabel> label;
};
// A "Helvetica" label of size 16·s centred horizontally at (W/2, y), z 2000 on layer.
ForeignLine addForeignLine(Scene2D::CCNode* layer, const std::string& text, float y);
// A dark translucent panel under a block of translated lines (each standing on
// its y, as addForeignLine places them), at z 1999 on layer so the lines read
// over any art; null for no lines.
Ref<Scene2D::CCSprite> addForeignBacking(Scene2D::CCNode* layer, const std::vector<ForeignLine>& lines);
// The same under a block of bitmap-font lines, in the sheet just below z.
Ref<Scene2D::CCSprite> addTextBacking(Scene2D::CCNode* sheet, const std::vector<Ref<jvFont>>& lines, int z);

// ---- baked texts ----------------------------------------------------------------
// Splits at line feeds; an empty text has no lines.
std::vector<std::string> splitLines(const std::string& text);
// The rescue message of a language, lines joined by "\n"; empty when the asset
// or the language is missing.
std::string rescueText(const std::string& code);
// A hint ("solo_3", "solo_9_story", "versus_0", "couple_4" ...) in a language;
// empty when missing.
std::string hintText(const std::string& hint, const std::string& code);

// ---- building -------------------------------------------------------------------
// A sheet of "all_texture" on parent at z (additive blending when asked).
Ref<Scene2D::CCSpriteSheet> addSheet(Scene2D::CCNode* parent, int z, bool additive = false);
// A bitmap-font text centred on centre, in sheet at z (with tag when given).
Ref<jvFont> addText(Scene2D::CCNode* sheet, const std::string& text, CGPoint centre, int z,
                    int tag = Scene2D::CC::kCCNodeTagInvalid);
// A window frame map: anchor (0.5, 0.5) at the screen centre, scale 2·s, on parent at z.
Ref<Scene2D::CCTMXTiledMap> addFrame(Scene2D::CCNode* parent, const std::string& name, int z);
// Opens a window: horizontal scale 1, vertical scale 0, grown to (1, 1) in 0.1 s.
void growIn(Scene2D::CCNode* window);
// The reverse: a shrink to (1, 0) in 0.1 s.
Ref<Scene2D::CCFiniteTimeAction> shrinkOut();

// Replaces the running scene through the one-second fade; false for a null scene.
using screenkit::changeScene;

// ---- sound ----------------------------------------------------------------------
void play(int id, float pitch = 0, bool loop = false);
void stop(int id);
void playBGM(int id);
void stopBGM();

}  // namespace flowkit
