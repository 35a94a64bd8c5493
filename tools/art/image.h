// RGBA images and PNG input/output for the art baker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Image {
    int w = 0, h = 0;
    std::vector<Rgba> px;

    Image() = default;
    Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgba& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Rgba& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    void set(int x, int y, Rgba c) {
        if (inside(x, y)) at(x, y) = c;
    }
    // Source-over blend of c onto the pixel; used for labels and glow layering.
    void blend(int x, int y, Rgba c);
    void fillRect(int x, int y, int rw, int rh, Rgba c);
};

// Throws std::runtime_error on failure.
void writePng(const std::string& path, const Image& img);
Image readPng(const std::string& path);

}  // namespace art
