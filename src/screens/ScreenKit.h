// What the screens build the same way: sheets of "all_texture", atlas sprites,
// centred bitmap-font texts, window frames with their grow and shrink, the
// translated lines drawn in the system font under the English ones, the baked
// rescue and hint texts, touch positions in runtime coordinates, sounds by id
// (an id of -1, a cue not loaded, plays nothing), the player figures used as
// selection cursors, and the fade through black that every scene change uses.
#pragma once

#include <string>
#include <vector>

#include "foundation/UITouch.h"
#include "game/jvFont.h"
#include "render/CCLabel.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCAction.h"
#include "runtime/CCNode.h"
#include "runtime/CCScene.h"
#include "runtime/CCTouchDispatcher.h"
#include "tilemap/CCTMXTiledMap.h"

namespace screenkit {

// ---- building -------------------------------------------------------------------
// A sheet of "all_texture" on parent at z (additive blending when asked).
Ref<Scene2D::CCSpriteSheet> addSheet(Scene2D::CCNode* parent, int z = 0, bool additive = false);
// A sprite of one atlas rectangle at twice its size.
Ref<Scene2D::CCSprite> atlasSprite(const CGRect& rect);
// A bitmap-font text centred on centre, in sheet at z (with tag when given).
Ref<jvFont> addText(Scene2D::CCNode* sheet, const std::string& text, CGPoint centre, int z,
                    int tag = Scene2D::CC::kCCNodeTagInvalid);
// A window frame map: anchor (0.5, 0.5) at the screen centre, scale 2·s, on parent at z.
Ref<Scene2D::CCTMXTiledMap> addFrame(Scene2D::CCNode* parent, const std::string& name, int z);
// Opens a window: horizontal scale 1, vertical scale 0, grown to (1, 1) in 0.1 s.
void growIn(Scene2D::CCNode* window);
// The reverse: a shrink to (1, 0) in 0.1 s.
Ref<Scene2D::CCFiniteTimeAction> shrinkOut();
// A standing player figure (the second player's colours when second), at pos,
// facing target.
Ref<Scene2D::CCSprite> playerFigure(bool second, CGPoint pos, CGPoint target);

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

// ---- touches --------------------------------------------------------------------
// The touch's location in runtime coordinates.
CGPoint glLocation(const UITouch* touch);
// The first touch of the set, or null.
UITouch* firstTouch(Scene2D::CCTouchSet* touches);

// ---- sound ----------------------------------------------------------------------
void play(int id, float pitch = 0, bool loop = false);
void stop(int id);
void playBGM(int id);
void stopBGM();

// ---- scenes ---------------------------------------------------------------------
// A scene holding layer.
Ref<Scene2D::CCScene> sceneWith(const Ref<Scene2D::CCNode>& layer);
// replaceScene with the one-second fade; false (and nothing happens) for a null scene.
bool changeScene(const Ref<Scene2D::CCScene>& scene);

// Where the menus lead out of the screens: the stage announcement, the field
// and the hint after the totals. The launch uses the real scenes; a test puts
// stand-ins in to see where a menu went without building a field.
class Destinations {
public:
    virtual ~Destinations() = default;
    virtual Ref<Scene2D::CCScene> stageTransition(int stage);
    virtual Ref<Scene2D::CCScene> field();
    virtual Ref<Scene2D::CCScene> hint();
};
// The destinations in use (the real ones unless a test set others).
Destinations& destinations();
// Uses d (not owned) from now on; null goes back to the real ones.
void setDestinations(Destinations* d);

}  // namespace screenkit
