// Draws a DrawWorld with OpenGL, written to the subset that OpenGL ES 2.0 /
// WebGL 1 share with desktop OpenGL 2.1: one program (two more that average
// taps, for pictures drawn at fewer pixels than texels), one streaming vertex
// buffer filled once per frame, consecutive objects with the same texture
// and blend merged into one draw call. Sprite-sheet meshes (the quad index
// pattern) stream four vertices a quad and draw through one static 16-bit
// index buffer; anything else streams its triangles' vertices.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/DrawWorld.h"
#include "host/common/CanvasFit.h"

namespace host {

class System;
class Image;

// The GL enum of a blend-factor code of the material (0..10); fallback for
// anything else.
uint32_t blendFactorFromCode(float code, uint32_t fallback);

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current context; loads the GL entry points through getProc.
    bool init(void* (*getProc)(const char*), bool es, System* log, std::string& error);
    // Frees the GL objects (the context must still be current).
    void shutdown();

    // Clears the drawable to black and draws every active object of the world
    // into the shown canvas, logical units (origin bottom-left) spanning it:
    // straight into the canvas when it is the presentation's whole multiple of
    // the logical screen (or off-screen pictures are missing), otherwise at
    // that multiple off screen and then scaled into the canvas.
    void render(DrawWorld& world, int drawableW, int drawableH, const Presentation& shown, float logicalW,
                float logicalH);
    // The drawable's pixels, RGBA8 rows top to bottom, opaque.
    bool readPixels(int w, int h, std::vector<uint8_t>& rgba);

    // Of the last render: the scene's draw calls and vertices streamed.
    int drawCalls() const { return drawCalls_; }
    size_t vertexCount() const { return vertices_.size() + external_; }
    // The bytes of the scene's vertices streamed by the last render.
    size_t uploadBytes() const { return vertexCount() * sizeof(Vertex); }
    std::string glVersion() const { return version_; }
    // Whether the last render went through the off-screen picture, and its size.
    bool drewOffscreen() const { return offscreen_; }
    int offscreenWidth() const { return target_.w; }
    int offscreenHeight() const { return target_.h; }
    int maxTextureSize() const { return maxTexture_; }

    struct Gl;

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Batch {
        uint32_t texture;
        uint32_t src, dst;
        int first, count;  // vertices
        bool quads;        // four vertices a quad, drawn through the static index buffer
        // Non-zero: an image minified below a pixel a texel, sampled as the
        // average of four taps this far apart in u and v (see fineSteps).
        float stepU, stepV;
        // Streamed from here as they are (first counts among such vertices
        // until the upload places them) instead of from the frame's buffer.
        const void* external;
    };
    struct CachedTexture {
        std::weak_ptr<Image> image;
        uint32_t id = 0;
    };
    struct TextTexture {
        uint32_t id = 0;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };

    uint32_t textureFor(const std::shared_ptr<Image>& img);
    const TextTexture& textTextureFor(const TextStyle& t);
    uint32_t upload(int w, int h, const uint8_t* rgba);
    void appendMesh(const DrawObject& o);
    void appendQuads(const DrawObject& o, uint32_t tex, uint32_t src, uint32_t dst);
    void appendText(const DrawObject& o);
    void push(uint32_t texture, uint32_t src, uint32_t dst, const Vertex* v, int n, float stepU = 0,
              float stepV = 0);
    // A batch of kind `quads` for n more vertices (to be written by the caller).
    Vertex* grow(uint32_t texture, uint32_t src, uint32_t dst, int n, bool quads, float stepU = 0,
                 float stepV = 0);
    // The averaging taps' steps for an object drawn from the whole of an image
    // at fewer pixels than texels (0 along an axis that needs none).
    void fineSteps(const DrawObject& o, float& stepU, float& stepV) const;
    // The vertex attributes read from the given vertex of the stream on.
    void pointAt(size_t firstVertex);
    void sweepCaches();
    void logOnce(const std::string& key, const std::string& line);
    bool ensureTarget(int w, int h);
    void dropTarget();
    void streamAndDraw(const Vertex* v, size_t n);
    void drawBatches(float logicalW, float logicalH);

    std::unique_ptr<Gl> gl_;
    System* log_ = nullptr;
    bool ready_ = false;
    bool hasFbo_ = false, offscreen_ = false;
    struct Target {
        uint32_t fbo = 0, texture = 0;
        int w = 0, h = 0;
    } target_;
    uint32_t program_ = 0, downscale_ = 0, fine_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int uProj_ = -1, uTex_ = -1;
    int downProj_ = -1, downTex_ = -1, downStep_ = -1;
    int fineProj_ = -1, fineTex_ = -1, fineStep_ = -1;
    int maxTexture_ = 2048;
    float pixelsPerUnit_ = 1;  // the pixels a logical unit gets where the scene is drawn
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    std::string version_;
    // The frame's vertices: grown without being cleared first, since every
    // vertex is written before it is uploaded.
    struct VertexBuffer {
        std::unique_ptr<Vertex[]> store;
        size_t used = 0, capacity = 0;
        size_t size() const { return used; }
        const Vertex* data() const { return store.get(); }
        void clear() { used = 0; }
        Vertex* append(size_t n) {
            if (used + n > capacity) {
                size_t c = std::max(used + n, capacity * 2);
                std::unique_ptr<Vertex[]> next(new Vertex[c]);
                if (used) std::copy(store.get(), store.get() + used, next.get());
                store = std::move(next);
                capacity = c;
            }
            Vertex* at = store.get() + used;
            used += n;
            return at;
        }
    };
    VertexBuffer vertices_;
    size_t external_ = 0;  // vertices of the batches streamed as they are
    std::vector<Batch> batches_;
    std::map<const Image*, CachedTexture> textures_;
    std::map<std::string, TextTexture> texts_;
    std::map<std::string, bool> warned_;
};

}  // namespace host
