// Retained draw objects: the runtime rewrites them, the backend draws every
// active one once per frame ordered by render queue (ties in update order).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct Vec2 {
    float x = 0, y = 0;
};
struct Vec3 {
    float x = 0, y = 0, z = 0;
};
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};
// A colour as bytes (255 = 1.0), the form sprite quads carry.
struct ColorB {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

class Image;

// A 2D placement: maps a local point p to (a·x + c·y + tx, b·x + d·y + ty) in
// window (logical) units, z carried through.
struct Placement {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
};

enum class Topology { Triangles, Quads };

// One vertex of a sprite sheet's quad, laid out as the GL renderer streams it
// so a sheet's vertices reach the GPU without being rewritten.
struct QuadVertex {
    float x = 0, y = 0, u = 0, v = 0;
    ColorB color;
};

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Color> colors;  // empty: white (or colorBytes)
    // Per-vertex colours as bytes; when not empty they are used instead of colors.
    std::vector<ColorB> colorBytes;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    Topology topology = Topology::Triangles;
    // Triangles whose index list is the quad pattern 4i, 4i+1, 4i+2, 4i+3,
    // 4i+2, 4i+1 for every quad i (a sprite sheet's): a renderer may draw them
    // with an index list of its own instead of reading this one.
    bool quadPattern = false;
    // A sprite sheet's quads, four vertices each (tl, tr, bl, br), z dropped;
    // when not empty they are the mesh, drawn with the quad index pattern, and
    // positions, colours and uvs are not read.
    std::vector<QuadVertex> quads;
    void clear() {
        quads.clear();
        positions.clear();
        colors.clear();
        colorBytes.clear();
        uvs.clear();
        indices.clear();
        quadPattern = false;
    }
};

struct Material {
    std::string shader;
    std::shared_ptr<Image> texture;  // null: white
    Color color;                     // opaque white by default
    float blendSrc = 5;              // GL-numbered blend factor codes
    float blendDst = 10;
    int renderQueue = 3000;
};

enum class DrawKind { Mesh, Text };

struct TextStyle {
    std::string text;
    std::string font;
    int fontSize = 18;
    int alignment = 7;  // 0..8: upper/middle/lower × left/centre/right
};

class DrawWorld;

class DrawObject {
public:
    std::string name;
    DrawKind kind = DrawKind::Mesh;
    bool active = true;
    Placement placement;
    Mesh mesh;
    Material material;
    TextStyle text;

    // Accepts a column-major 4 × 4 matrix; refuses (returns false, keeps the old
    // placement) when it holds non-finite values.
    bool setMatrix(const float m[16]);
    void setOrder(int renderQueue);
    // Marks the object as updated now; ties in render queue keep this order.
    void stampUpdate();
    uint64_t updateStamp() const { return stamp_; }
    uint64_t id() const { return id_; }

private:
    friend class DrawWorld;
    DrawWorld* world_ = nullptr;
    uint64_t stamp_ = 0;
    uint64_t id_ = 0;
};

class DrawWorld {
public:
    DrawWorld();
    ~DrawWorld();
    DrawWorld(const DrawWorld&) = delete;
    DrawWorld& operator=(const DrawWorld&) = delete;

    DrawObject* create(const std::string& name, DrawKind kind);
    void destroy(DrawObject* obj);
    size_t size() const { return objects_.size(); }
    const std::vector<std::unique_ptr<DrawObject>>& all() const { return objects_; }

    // Active objects sorted by render queue, ties by update stamp. Reuses its
    // own buffer: the returned reference is valid until the next call.
    const std::vector<const DrawObject*>& drawOrder();

    // The logical size of the window the objects are placed in.
    void setLogicalSize(float w, float h) {
        logicalW_ = w;
        logicalH_ = h;
    }
    float logicalWidth() const { return logicalW_; }
    float logicalHeight() const { return logicalH_; }

    uint64_t nextStamp() { return ++stampCounter_; }

private:
    std::vector<std::unique_ptr<DrawObject>> objects_;
    std::vector<const DrawObject*> order_;
    uint64_t stampCounter_ = 0;
    uint64_t idCounter_ = 0;
    float logicalW_ = 0, logicalH_ = 0;
};

}  // namespace host
