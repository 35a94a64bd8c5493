/*
 * Holds the pixel operations of Image and converts between its pixel array and PNG files through
 * libpng's simplified API. Both directions use 8-bit RGBA, so the array passes to and from the
 * library without repacking.
 */
#include "image.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace art {

void Image::blend(int x, int y, Rgba c) {
    if (!inside(x, y) || c.a == 0) return;
    Rgba& d = at(x, y);
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    // Alpha is not premultiplied, hence the division by oa: 200 at alpha 128 over an opaque 100
    // gives da 127, oa 255 and a result of 150.
    const int sa = c.a, da = d.a * (255 - sa) / 255, oa = sa + da;
    auto mix = [&](int s, int t) { return static_cast<std::uint8_t>((s * sa + t * da) / oa); };
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<std::uint8_t>(oa)};
}

void Image::fillRect(int x, int y, int rw, int rh, Rgba c) {
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) set(i, j, c);
}

void writePng(const std::string& path, const Image& img) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(img.w);
    pi.height = static_cast<png_uint_32>(img.h);
    pi.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&pi, path.c_str(), 0, img.px.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + pi.message);
}

Image readPng(const std::string& path) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str()))
        throw std::runtime_error("cannot read " + path + ": " + pi.message);
    // Set after the header is read, which fills in the file's own format, and before decoding, so
    // libpng converts to four bytes per pixel.
    pi.format = PNG_FORMAT_RGBA;
    Image img(static_cast<int>(pi.width), static_cast<int>(pi.height));
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) {
        png_image_free(&pi);
        throw std::runtime_error("cannot decode " + path + ": " + pi.message);
    }
    return img;
}

}  // namespace art
