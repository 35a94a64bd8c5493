// Draws a DrawWorld with OpenGL, written to the subset that OpenGL ES 2.0 /
// WebGL 1 share with desktop OpenGL 2.1: one program, one streaming vertex
// buffer filled once per frame, consecutive objects with the same texture
// and blend merged into one draw call.
#pragma once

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
    // at the presentation's whole multiple off screen, then scaled into the
    // canvas (straight into the canvas when off-screen pictures are missing).
    void render(DrawWorld& world, int drawableW, int drawableH, const Presentation& shown, float logicalW,
                float logicalH);
    // The drawable's pixels, RGBA8 rows top to bottom, opaque.
    bool readPixels(int w, int h, std::vector<uint8_t>& rgba);

    // Of the last render: the scene's draw calls and vertices streamed.
    int drawCalls() const { return drawCalls_; }
    size_t vertexCount() const { return vertices_.size(); }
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
        int first, count;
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
    void appendText(const DrawObject& o);
    void push(uint32_t texture, uint32_t src, uint32_t dst, const Vertex* v, int n);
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
    uint32_t program_ = 0, vbo_ = 0, white_ = 0;
    int uProj_ = -1, uTex_ = -1;
    int maxTexture_ = 2048;
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    std::string version_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::map<const Image*, CachedTexture> textures_;
    std::map<std::string, TextTexture> texts_;
    std::map<std::string, bool> warned_;
};

}  // namespace host
