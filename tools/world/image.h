// RGBA images for the world baker: tileset sheets and map previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace world {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, Rgba c) { pixels_[index(x, y)] = c; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Source-over blend of c onto the pixel; used to compose map layers.
    void blend(int x, int y, Rgba c);
    // Copies a w x h block of src at (sx, sy) onto this image at (dx, dy), blending.
    void draw(const Image& src, int sx, int sy, int w, int h, int dx, int dy);
    void outline(int x, int y, int w, int h, Rgba c, bool dashed);

    // Nearest-neighbour enlargement, so previews of tiny frames stay readable.
    Image scaled(int factor) const;

    // Throws std::runtime_error on failure.
    void writePng(const std::string& path) const;

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

}  // namespace world
