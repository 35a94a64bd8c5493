/*
 * Stores pixels row by row in one vector and does the drawing for tileset sheets and previews.
 * Block copies and outlines go through the blend routine, which drops pixels outside the image, so
 * shapes may hang over an edge. Scaling writes pixels directly, and the image goes to libpng as it
 * lies in memory.
 */
#include "image.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace world {

Image::Image(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Image::blend(int x, int y, Rgba c) {
    if (!contains(x, y) || c.a == 0) return;
    Rgba& d = pixels_[index(x, y)];
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    // Straight-alpha "over".
    const int sa = c.a, da = d.a * (255 - sa) / 255, oa = sa + da;
    // oa cannot be zero here because a transparent source returned early. With 200 at alpha 128
    // over an opaque 100, da is 127, oa is 255 and the result is 150.
    auto mix = [&](int s, int t) { return static_cast<uint8_t>((s * sa + t * da) / oa); };
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(oa)};
}

void Image::draw(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (src.contains(sx + x, sy + y)) blend(dx + x, dy + y, src.at(sx + x, sy + y));
}

void Image::outline(int x, int y, int w, int h, Rgba c, bool dashed) {
    auto put = [&](int px, int py, int step) {
        // Steps 0 to 2 are drawn, 3 to 5 skipped, and so on.
        if (!dashed || (step / 3) % 2 == 0) blend(px, py, c);
    };
    for (int i = 0; i < w; ++i) {
        put(x + i, y, i);
        put(x + i, y + h - 1, i);
    }
    for (int i = 0; i < h; ++i) {
        put(x, y + i, i);
        put(x + w - 1, y + i, i);
    }
}

Image Image::scaled(int factor) const {
    Image out(width_ * factor, height_ * factor);
    for (int y = 0; y < out.height_; ++y)
        for (int x = 0; x < out.width_; ++x) out.set(x, y, at(x / factor, y / factor));
    return out;
}

void Image::writePng(const std::string& path) const {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width_);
    img.height = static_cast<png_uint_32>(height_);
    img.format = PNG_FORMAT_RGBA;
    // The vector is handed over as raw RGBA bytes, which works only while a pixel has no padding.
    static_assert(sizeof(Rgba) == 4);
    if (!png_image_write_to_file(&img, path.c_str(), 0, pixels_.data(), width_ * 4, nullptr)) {
        std::string msg = "cannot write " + path + ": " + img.message;
        png_image_free(&img);
        throw std::runtime_error(msg);
    }
}

}  // namespace world
