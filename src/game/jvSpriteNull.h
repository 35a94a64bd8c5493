// An imageless container sprite. Multi-branch bolts hang their branch sprites
// below one of these so that one position, rotation, fade and scale drive all
// branches: opacity and scale set on the container go to its sprite children,
// while the container itself stays at scale 1 and draws nothing.
#pragma once

#include <cstdint>

#include "render/CCSprite.h"

class jvSpriteNull : public Scene2D::CCSprite {
public:
    // A new container at (0, 0), scale 1, own opacity 0.
    static Ref<jvSpriteNull> node();

    void setOpacity(uint8_t value) override;
    void setScale(float value) override;
    void setScaleX(float value) override;
    void setScaleY(float value) override;
    uint8_t getOpacity() const { return opacity_; }

    void draw() override {}
};
