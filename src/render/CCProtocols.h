// What fades, tints and animate need of their targets, independent of the
// node class that provides it.
#pragma once

#include <cstdint>

#include "foundation/NSObject.h"
#include "foundation/ccTypes.h"

namespace Scene2D {

class CCSpriteFrame;
class CCTexture2D;

// Colour and opacity (sprites, labels, colour layers).
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual void setColor(ccColor3B color) = 0;
    virtual ccColor3B color() const = 0;
    virtual uint8_t opacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    // Only sprites have the opacity-modifies-colour mode.
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool doesOpacityModifyRGB() const { return false; }
};

class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual void setBlendFunc(ccBlendFunc value) = 0;
    virtual ccBlendFunc blendFunc() const = 0;
};

class CCTextureProtocol {
public:
    virtual ~CCTextureProtocol() = default;
    virtual const Ref<CCTexture2D>& texture() const = 0;
    virtual void setTexture(const Ref<CCTexture2D>& texture) = 0;
};

// The displayed sprite frame (animate).
class CCFrameProtocol {
public:
    virtual ~CCFrameProtocol() = default;
    virtual void setDisplayFrame(const Ref<CCSpriteFrame>& frame) = 0;
    virtual bool isFrameDisplayed(const Ref<CCSpriteFrame>& frame) const = 0;
    virtual Ref<CCSpriteFrame> displayedFrame() const = 0;
};

}  // namespace Scene2D
