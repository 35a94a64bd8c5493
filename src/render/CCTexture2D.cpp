/*
 * Fills a texture object from a host image, taking the image's reference and size on init and
 * dropping the reference on destruction.
 */
#include "render/CCTexture2D.h"

#include <cstdio>

#include "foundation/ccMacros.h"

namespace Scene2D {

CCTexture2D::~CCTexture2D() {
    CCLOG("scene2d: deallocing %@", this);
    _texture2D.reset();
}

CCTexture2D* CCTexture2D::initWithTexture2D(host::ImageRef texture2D) {
    NSObject::init();
    _texture2D = std::move(texture2D);
    _width = _texture2D ? _texture2D->width() : 0;
    _height = _texture2D ? _texture2D->height() : 0;
    _size = CGSize(float(_width), float(_height));
    _format = kTexture2DPixelFormat_RGBA8888;
    // Since _size comes from the same width, this gives 1 for an image, e.g. 64 / 64. A null image
    // has width 0 and gets 0 instead of a division by zero.
    _maxS = _width ? _size.width / float(_width) : 0.0f;
    _maxT = _height ? _size.height / float(_height) : 0.0f;
    _hasPremultipliedAlpha = false;
    return this;
}

std::string CCTexture2D::description() {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "<%s = %08X | Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, %.2f)>", "CCTexture2D",
                  getHashUInt(), _name, _width, _height, double(_maxS), double(_maxT));
    return buf;
}

}  // namespace Scene2D
