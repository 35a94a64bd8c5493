// The small pictures the record screens list: item icons, fruits and enemy
// figures, each at twice its size and centred on a point.
#pragma once

#include <array>
#include <string>

#include "game/FieldScene.h"
#include "render/CCSprite.h"

namespace pictures {

// Item kinds in the order they are handed out (the equipment entries are the first six).
const std::array<int, 10>& itemNumbers();
// The name of item kind 1 to 10.
std::string itemName(int kind);

// Item kind 0 (the "?" box) to 10.
Ref<Scene2D::CCSprite> item(int kind, CGPoint pos);
// Fruit kind 0 (the "?" box) to 7.
Ref<Scene2D::CCSprite> fruit(int kind, CGPoint pos);
// A walking figure of character kind 3 to 10, from the field's animation sets.
Ref<Scene2D::CCSprite> enemy(int kind, CGPoint pos, const Ref<FieldScene::CharaPatternList>& patterns);

}  // namespace pictures
