// A texture: the runtime's handle on one host image, with the size and the
// texture-coordinate conventions sprites and atlases rely on.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/CGGeometry.h"
#include "foundation/NSObject.h"
#include "host/Host.h"

namespace Scene2D {

enum Texture2DPixelFormat : int32_t {
    kTexture2DPixelFormat_Automatic = 0,
    kTexture2DPixelFormat_RGBA8888 = 1,
    kTexture2DPixelFormat_RGB565 = 2,
    kTexture2DPixelFormat_A8 = 3,
    kTexture2DPixelFormat_RGBA4444 = 4,
    kTexture2DPixelFormat_RGB5A1 = 5,
};

// Picture rectangles are in pixels from the image's top-left, y downwards; the
// host samples v = 0 at the bottom row, so (x, y) maps to (x / W, 1 - y / H).
class CCTexture2D : public NSObject {
public:
    static Ref<CCTexture2D> alloc() { return makeRef<CCTexture2D>(); }
    ~CCTexture2D() override;

    CCTexture2D* initWithTexture2D(host::ImageRef texture2D);

    Texture2DPixelFormat pixelFormat() const { return _format; }
    int32_t pixelsWide() const { return _width; }
    int32_t pixelsHigh() const { return _height; }
    int32_t name() const { return _name; }
    CGSize contentSize() const { return _size; }
    float maxS() const { return _maxS; }
    void setMaxS(float value) { _maxS = value; }
    float maxT() const { return _maxT; }
    void setMaxT(float value) { _maxT = value; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const host::ImageRef& texture2D() const { return _texture2D; }

    std::string description();

private:
    int32_t _name = 0;  // no id is ever assigned: every texture compares equal by name
    CGSize _size;
    int32_t _width = 0;
    int32_t _height = 0;
    Texture2DPixelFormat _format = kTexture2DPixelFormat_Automatic;
    float _maxS = 0;
    float _maxT = 0;
    bool _hasPremultipliedAlpha = false;
    // Shared with the host's asset table; the host decides when the image goes.
    host::ImageRef _texture2D;
};

}  // namespace Scene2D
