// Pieces every menu screen builds the same way: the sheet of "all_texture",
// touch positions in runtime coordinates, sound effects by id,
// the player figures used as selection cursors, and the fade
// through black that every scene change uses.
#pragma once

#include "foundation/UITouch.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTexture2D.h"
#include "runtime/CCScene.h"
#include "runtime/CCTouchDispatcher.h"

namespace screenkit {

// A sheet of the atlas, added to parent.
Ref<Scene2D::CCSpriteSheet> addAllSheet(Scene2D::CCNode* parent, const Ref<Scene2D::CCTexture2D>& tex);
// A sprite of one atlas rectangle at twice its size.
Ref<Scene2D::CCSprite> atlasSprite(const CGRect& rect);

// The touch's location in runtime coordinates.
CGPoint glLocation(const UITouch* touch);
// The first touch of the set, or null.
UITouch* firstTouch(Scene2D::CCTouchSet* touches);

// Plays a sound effect id of JV; nothing for an id of -1 (a cue not loaded).
void playSE(int id);

// A standing player figure (the second player's colours when second), at pos,
// facing target.
Ref<Scene2D::CCSprite> playerFigure(bool second, CGPoint pos, CGPoint target);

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

// A scene holding layer.
Ref<Scene2D::CCScene> sceneWith(const Ref<Scene2D::CCNode>& layer);

}  // namespace screenkit
