/*
 * Draws the draw world through OpenGL: render walks the draw order, turns meshes and texts into
 * vertices in logical coordinates, and gathers neighbours of equal state into batches, which
 * drawBatches uploads and draws in the same order. The picture goes straight into the canvas, or
 * into an off-screen texture at a whole multiple of the logical screen that one quad then scales
 * into place. Textures made from images and texts are cached between frames and swept now and
 * then. init must have succeeded before render, readPixels or shutdown do anything, and the GL
 * context must be current for them.
 */
#include "host/common/gl/GlRenderer.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/Host.h"
#include "host/common/PixelFont.h"

namespace host {

// Every entry point is loaded by name, so the same code runs on a desktop
// context (GLX) and an ES one (EGL) without linking either library's symbols.
#define JV_GL_FUNCTIONS(X)                                                                            \
    X(void, Clear, (GLbitfield))                                                                      \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                               \
    X(void, Enable, (GLenum))                                                                         \
    X(void, Disable, (GLenum))                                                                        \
    X(void, BlendFunc, (GLenum, GLenum))                                                              \
    X(void, GenTextures, (GLsizei, GLuint*))                                                          \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                 \
    X(void, BindTexture, (GLenum, GLuint))                                                            \
    X(void, ActiveTexture, (GLenum))                                                                  \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                   \
    X(void, PixelStorei, (GLenum, GLint))                                                             \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                      \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                     \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                     \
    X(GLenum, GetError, ())                                                                           \
    X(const GLubyte*, GetString, (GLenum))                                                            \
    X(void, GetIntegerv, (GLenum, GLint*))                                                            \
    X(GLuint, CreateShader, (GLenum))                                                                 \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                      \
    X(void, CompileShader, (GLuint))                                                                  \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                    \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                   \
    X(void, DeleteShader, (GLuint))                                                                   \
    X(GLuint, CreateProgram, ())                                                                      \
    X(void, AttachShader, (GLuint, GLuint))                                                           \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                                      \
    X(void, LinkProgram, (GLuint))                                                                    \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                   \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                  \
    X(void, UseProgram, (GLuint))                                                                     \
    X(void, DeleteProgram, (GLuint))                                                                  \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                             \
    X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                                     \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                   \
    X(void, Uniform1i, (GLint, GLint))                                                                \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                           \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                  \
    X(void, BindBuffer, (GLenum, GLuint))                                                             \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                    \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                               \
    X(void, EnableVertexAttribArray, (GLuint))                                                        \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))

// Framebuffer objects are core in ES 2.0 and WebGL 1 but an extension of
// desktop GL 2.1; without them the scene is drawn straight into the canvas.
#define JV_GL_FBO_FUNCTIONS(X)                                             \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                           \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                  \
    X(void, BindFramebuffer, (GLenum, GLuint))                             \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint)) \
    X(GLenum, CheckFramebufferStatus, (GLenum))

// The renderer's table of GL entry points, filled by init. Both lists above are expanded here and
// again by the loaders, so a function added to a list is declared and loaded together: the first
// list is required, the second optional.
struct GlRenderer::Gl {
// X(void, Clear, (GLbitfield)) becomes the member void (APIENTRY* Clear)(GLbitfield), null until
// it is loaded.
#define JV_GL_MEMBER(ret, name, args) ret(APIENTRY* name) args = nullptr;
    JV_GL_FUNCTIONS(JV_GL_MEMBER)
    JV_GL_FBO_FUNCTIONS(JV_GL_MEMBER)
#undef JV_GL_MEMBER
};

namespace {

// No #version line: GLSL 1.10 on desktop and GLSL ES 1.00 both take this.
// Images hold rows top to bottom while v = 0 is the image's bottom row, so
// v is turned over here rather than every image at upload.
const char* kVertexShader = R"(
#ifdef GL_ES
precision highp float;
#endif
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec4 uProj;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPos * uProj.xy + uProj.zw, 0.0, 1.0);
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vColor = aColor;
}
)";

// Texel times vertex colour, alpha included and not premultiplied, so the material's blend factors
// see plain source alpha. With the one-texel white texture bound the result is the vertex colour
// alone.
const char* kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTex, vUv) * vColor;
}
)";

// The step from the off-screen picture to a canvas about half its size or
// less: four taps a quarter of a canvas pixel around its centre, averaged, so
// detail finer than a canvas pixel (the scan-line overlay) evens out instead
// of beating into light and dark bands as one bilinear tap would.
const char* kDownscaleFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTex;
uniform vec2 uStep;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vec4 sum = texture2D(uTex, vUv + vec2(-uStep.x, -uStep.y)) + texture2D(uTex, vUv + vec2(uStep.x, -uStep.y)) +
               texture2D(uTex, vUv + vec2(-uStep.x, uStep.y)) + texture2D(uTex, vUv + vec2(uStep.x, uStep.y));
    gl_FragColor = sum * 0.25 * vColor;
}
)";

// An image drawn at fewer pixels than texels: four taps around the pixel's
// centre, averaged by their coverage (a transparent texel's colour must not
// tint its opaque neighbours), then tinted.
const char* kFineFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTex;
uniform vec2 uStep;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vec4 a = texture2D(uTex, vUv + vec2(-uStep.x, -uStep.y));
    vec4 b = texture2D(uTex, vUv + vec2(uStep.x, -uStep.y));
    vec4 c = texture2D(uTex, vUv + vec2(-uStep.x, uStep.y));
    vec4 d = texture2D(uTex, vUv + vec2(uStep.x, uStep.y));
    float cover = a.a + b.a + c.a + d.a;
    vec3 rgb = (a.rgb * a.a + b.rgb * b.a + c.rgb * c.a + d.rgb * d.a) / max(cover, 1.0 / 1024.0);
    gl_FragColor = vec4(rgb, cover * 0.25) * vColor;
}
)";

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5, which rounds to 128. The negated
// comparison sends NaN to 0 as well, before lround could meet it.
uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// 16-bit indices (the only kind ES 2.0 and WebGL 1 have without an extension)
// reach 65536 vertices: the static list covers this many quads, and longer
// runs are drawn in pieces.
constexpr int kQuadsPerDraw = 16383;

// Off-screen pixels a canvas pixel from which the step down averages four taps.
constexpr double kBoxStep = 1.8;

}  // namespace

// Turns a material's numeric blend code into a GL factor. The code is an index into the table and
// must lie within 0.01 of a whole number from 0 to 10: 5 gives GL_SRC_ALPHA, while 5.2, -1 and 11
// give the fallback.
uint32_t blendFactorFromCode(float code, uint32_t fallback) {
    static const GLenum table[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_DST_COLOR,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_SRC_ALPHA_SATURATE,
                                   GL_ONE_MINUS_SRC_ALPHA};
    // Checked before lround, whose result is unspecified for NaN and infinity.
    if (!std::isfinite(code)) return fallback;
    long i = std::lround(code);
    if (i < 0 || i > 10 || std::fabs(code - static_cast<float>(i)) > 0.01f) return fallback;
    return table[i];
}

GlRenderer::GlRenderer() : gl_(std::make_unique<Gl>()) {}
// Defined here, where Gl is a complete type, as the unique_ptr needs. It does not call shutdown:
// the owner must do that while the context is still current, or the GL objects stay allocated.
GlRenderer::~GlRenderer() = default;

// Keeps a fault that comes back each frame from flooding the log. The key is marked even when
// there is no log to write to, and the key rather than the text decides what counts as the same
// message.
void GlRenderer::logOnce(const std::string& key, const std::string& line) {
    if (warned_[key]) return;
    warned_[key] = true;
    if (log_) log_->log(line);
}

// Loads the functions, then builds the three programs, the two buffers and the white texture. The
// context must already be current. On failure error says why and ready_ is not set, so render,
// readPixels and shutdown return at once.
bool GlRenderer::init(void* (*getProc)(const char*), bool es, System* log, std::string& error) {
    log_ = log;
// The macro returns from init itself at the first required function that getProc does not find,
// naming it in error.
#define JV_GL_LOAD(ret, name, args)                                         \
    gl_->name = reinterpret_cast<ret(APIENTRY*) args>(getProc("gl" #name)); \
    if (!gl_->name) {                                                       \
        error = "the OpenGL function gl" #name " is missing";               \
        return false;                                                       \
    }
    JV_GL_FUNCTIONS(JV_GL_LOAD)
#undef JV_GL_LOAD
    bool fbo = true;
// Tries the core name, then the extension's, such as glGenFramebuffers and then
// glGenFramebuffersEXT. A missing one is no error; fbo stays true only if the whole list was
// found, because ensureTarget needs the complete set.
#define JV_GL_LOAD_OPTIONAL(ret, name, args)                                                      \
    gl_->name = reinterpret_cast<ret(APIENTRY*) args>(getProc("gl" #name));                       \
    if (!gl_->name) gl_->name = reinterpret_cast<ret(APIENTRY*) args>(getProc("gl" #name "EXT")); \
    fbo = fbo && gl_->name;
    JV_GL_FBO_FUNCTIONS(JV_GL_LOAD_OPTIONAL)
#undef JV_GL_LOAD_OPTIONAL
    hasFbo_ = fbo;
    Gl& gl = *gl_;
    const GLubyte* ver = gl.GetString(GL_VERSION);
    const GLubyte* ren = gl.GetString(GL_RENDERER);
    version_ = std::string(ver ? reinterpret_cast<const char*>(ver) : "?") + " (" +
               (ren ? reinterpret_cast<const char*>(ren) : "?") + ")" + (es ? " ES" : "");

    // Returns 0 with error filled when the source is refused; the failed shader object is deleted
    // here, so the caller has nothing to clean up.
    auto compile = [&](GLenum kind, const char* src) -> GLuint {
        GLuint s = gl.CreateShader(kind);
        gl.ShaderSource(s, 1, &src, nullptr);
        gl.CompileShader(s);
        GLint ok = 0;
        gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Zeroed and offered one byte short, so the log text is terminated whatever its
            // length.
            char info[1024] = {};
            gl.GetShaderInfoLog(s, sizeof info - 1, nullptr, info);
            error = std::string("shader does not compile: ") + info;
            gl.DeleteShader(s);
            return 0;
        }
        return s;
    };
    // Builds a program from the shared vertex shader, compiled anew each time, and the given
    // fragment shader. Returns 0 with error set, and with both shaders released, on any failure.
    auto link = [&](const char* fragment) -> GLuint {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        if (!vs) return 0;
        GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
        if (!fs) {
            gl.DeleteShader(vs);
            return 0;
        }
        GLuint program = gl.CreateProgram();
        gl.AttachShader(program, vs);
        gl.AttachShader(program, fs);
        // Attribute locations take effect only at the link, so they are bound before it. All three
        // programs use the same 0, 1 and 2, which lets one set of attribute pointers serve
        // whichever program is current.
        gl.BindAttribLocation(program, 0, "aPos");
        gl.BindAttribLocation(program, 1, "aUv");
        gl.BindAttribLocation(program, 2, "aColor");
        gl.LinkProgram(program);
        // An attached shader is only marked for deletion and lives as long as its program, so both
        // can be let go here whether or not the link worked.
        gl.DeleteShader(vs);
        gl.DeleteShader(fs);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char info[1024] = {};
            gl.GetProgramInfoLog(program, sizeof info - 1, nullptr, info);
            error = std::string("shader program does not link: ") + info;
            gl.DeleteProgram(program);
            return 0;
        }
        return program;
    };
    program_ = link(kFragmentShader);
    if (!program_) return false;
    downscale_ = link(kDownscaleFragmentShader);
    // From here on each failure gives back the programs linked before it, because shutdown does
    // nothing until ready_ is set.
    if (!downscale_) {
        gl.DeleteProgram(program_);
        program_ = 0;
        return false;
    }
    uProj_ = gl.GetUniformLocation(program_, "uProj");
    uTex_ = gl.GetUniformLocation(program_, "uTex");
    fine_ = link(kFineFragmentShader);
    if (!fine_) {
        gl.DeleteProgram(program_);
        gl.DeleteProgram(downscale_);
        program_ = downscale_ = 0;
        return false;
    }
    // Uniform locations belong to one program, so each program has its own set even where the
    // uniform names are the same.
    fineProj_ = gl.GetUniformLocation(fine_, "uProj");
    fineTex_ = gl.GetUniformLocation(fine_, "uTex");
    fineStep_ = gl.GetUniformLocation(fine_, "uStep");
    downProj_ = gl.GetUniformLocation(downscale_, "uProj");
    downTex_ = gl.GetUniformLocation(downscale_, "uTex");
    downStep_ = gl.GetUniformLocation(downscale_, "uStep");
    gl.GenBuffers(1, &vbo_);
    // The quad pattern 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1, uploaded once.
    std::vector<uint16_t> pattern(size_t(kQuadsPerDraw) * 6);
    // Quad 1 gives 4, 5, 6, 7, 6, 5: two triangles sharing the edge between its second and third
    // corners. The last quad, 16382, starts at 65528 and ends at 65531, which still fits 16 bits.
    for (int q = 0; q < kQuadsPerDraw; ++q) {
        const uint16_t b = uint16_t(q * 4);
        const uint16_t six[6] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 2), uint16_t(b + 1)};
        std::copy(six, six + 6, pattern.begin() + q * 6);
    }
    gl.GenBuffers(1, &ibo_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pattern.size() * sizeof(uint16_t)),
                  pattern.data(), GL_STATIC_DRAW);
    GLint maxTex = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    // If the driver answers nothing useful, the value maxTexture_ already had stays in force.
    if (maxTex > 0) maxTexture_ = maxTex;
    const uint8_t white[4] = {255, 255, 255, 255};
    // Stands in for a missing or unusable image, so untextured objects go through the same shader
    // and batches as textured ones.
    white_ = upload(1, 1, white);
    // GL can hold several error flags at once, so they are read until none is left; otherwise the
    // first frame would report an error raised during set-up.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    ready_ = true;
    return true;
}

// Gives back the GL objects while the context is still current. Clearing ready_ at the end makes a
// second call do nothing.
void GlRenderer::shutdown() {
    if (!ready_) return;
    Gl& gl = *gl_;
    for (auto& [k, t] : textures_) gl.DeleteTextures(1, &t.id);
    // A text too large for the GPU is cached with id 0, which glDeleteTextures silently ignores.
    for (auto& [k, t] : texts_) gl.DeleteTextures(1, &t.id);
    dropTarget();
    textures_.clear();
    texts_.clear();
    gl.DeleteTextures(1, &white_);
    gl.DeleteBuffers(1, &vbo_);
    gl.DeleteBuffers(1, &ibo_);
    gl.DeleteProgram(program_);
    gl.DeleteProgram(downscale_);
    gl.DeleteProgram(fine_);
    ready_ = false;
}

// Makes a texture from w * h * 4 tightly packed bytes; the caller vouches for that size, as GL
// reads them unchecked. The new texture is left bound, so drawBatches cannot assume any binding
// when it starts.
uint32_t GlRenderer::upload(int w, int h, const uint8_t* rgba) {
    Gl& gl = *gl_;
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    // Nearest sampling keeps the pixel art crisp; clamping is what ES 2.0
    // allows for textures whose sides are not powers of two.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

// Gives the texture for an image, uploading it on first use; no image means white. The cache is
// keyed by address and holds only a weak reference, so it does not keep an unloaded image alive.
uint32_t GlRenderer::textureFor(const std::shared_ptr<Image>& img) {
    if (!img) return white_;
    auto it = textures_.find(img.get());
    if (it != textures_.end()) {
        // The same address may be a new image once the old one was unloaded.
        if (it->second.image.lock() == img) return it->second.id;
        gl_->DeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
    const auto& px = img->pixels();
    int w = img->width(), h = img->height();
    uint32_t id = white_;
    // The byte count must match exactly, as TexImage2D would read past the end of a short buffer:
    // a 16 by 8 image needs 512 bytes. The sides are widened to size_t before multiplying, so the
    // product does not overflow int.
    if (w <= 0 || h <= 0 || px.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        logOnce("px:" + img->name(), "render: image \"" + img->name() + "\" has no pixels; drawn white");
    } else if (w > maxTexture_ || h > maxTexture_) {
        logOnce("big:" + img->name(), "render: image \"" + img->name() + "\" is larger than the GPU's " +
                                          std::to_string(maxTexture_) + " pixels; drawn white");
    } else {
        id = upload(w, h, px.data());
    }
    // The white fallback is not cached. An entry holding white_ would make sweepCaches delete the
    // shared texture once that image was gone, and this way an image whose pixels turn up later is
    // uploaded on a later frame.
    if (id != white_) textures_[img.get()] = CachedTexture{img, id};
    return id;
}

// Rasterizes a text once per alignment and string; an alignment outside 0 to 8 counts as 7. Font
// size and colour are left out of the key because appendText applies them through the quad's
// corners and vertex colours, so one texture serves a text at several sizes and tints.
const GlRenderer::TextTexture& GlRenderer::textTextureFor(const TextStyle& t) {
    int align = t.alignment >= 0 && t.alignment <= 8 ? t.alignment : 7;
    std::string key = std::to_string(align) + '\x1f' + t.text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextTexture tt;
        auto px = PixelFont::shared(log_).rasterize(t.text, align, tt.w, tt.h);
        if (tt.w > maxTexture_ || tt.h > maxTexture_) {
            logOnce("text:" + key, "render: a text is wider than the GPU's textures; not drawn");
            // The failure is cached too, so the oversized text is not rasterized again each frame;
            // appendText skips id 0.
            tt.id = 0;
        } else {
            tt.id = upload(tt.w, tt.h, px.data());
        }
        it = texts_.emplace(key, tt).first;
    }
    // Stamped on hits and misses alike; sweepCaches measures a text's age from this frame number.
    it->second.lastUsed = frame_;
    return it->second;
}

// Makes room for n vertices at the end of the frame's list and returns where to write them,
// extending the last batch if its state matches or opening a new one. The caller must fill all n
// before adding anything more.
GlRenderer::Vertex* GlRenderer::grow(uint32_t texture, uint32_t src, uint32_t dst, int n, bool quads,
                                     float stepU, float stepV) {
    // Only the last batch is compared: joining an earlier one of equal state would change the draw
    // order and so the blending. External batches are not extended because their vertices lie in a
    // mesh, not in vertices_.
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().src != src ||
        batches_.back().dst != dst || batches_.back().quads != quads || batches_.back().external ||
        batches_.back().stepU != stepU || batches_.back().stepV != stepV)
        batches_.push_back(
            {texture, src, dst, static_cast<int>(vertices_.size()), 0, quads, stepU, stepV, nullptr});
    batches_.back().count += n;
    return vertices_.append(size_t(n));
}

// Adds loose triangles, three vertices each, to be drawn without an index list.
void GlRenderer::push(uint32_t texture, uint32_t src, uint32_t dst, const Vertex* v, int n, float stepU,
                      float stepV) {
    // Returning before grow avoids opening an empty batch, which would also split the run around
    // it.
    if (n <= 0) return;
    std::copy(v, v + n, grow(texture, src, dst, n, false, stepU, stepV));
}

// Works out how far from a pixel's centre the averaging shader takes its taps, in texture
// coordinates. Both steps stay 0, which means the plain program, unless a whole image is drawn
// clearly smaller than its texels. Needs pixelsPerUnit_ for the current frame.
void GlRenderer::fineSteps(const DrawObject& o, float& stepU, float& stepV) const {
    stepU = stepV = 0;
    const Mesh& m = o.mesh;
    const Image* img = o.material.texture.get();
    if (!img || m.indices.size() < 3 || m.uvs.size() < m.positions.size()) return;
    // Only an image drawn whole: the taps then clamp to its own edges and
    // never reach a neighbour, as they would in an atlas.
    float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
    for (const Vec2& t : m.uvs) {
        u0 = std::min(u0, t.x), u1 = std::max(u1, t.x);
        v0 = std::min(v0, t.y), v1 = std::max(v1, t.y);
    }
    constexpr float kEdge = 1e-3f;
    // Each axis is judged on its own: a strip that spans the full width but only some rows may be
    // averaged across, not down. A thousandth of slack forgives coordinates a hair inside the
    // edge.
    const bool wholeU = u0 <= kEdge && u1 >= 1 - kEdge, wholeV = v0 <= kEdge && v1 >= 1 - kEdge;
    if (!wholeU && !wholeV) return;
    const uint32_t i0 = m.indices[0], i1 = m.indices[1], i2 = m.indices[2];
    const size_t nv = m.positions.size();
    // Indices come from the mesh unchecked; the size test above has already ensured a texture
    // coordinate for each position.
    if (i0 >= nv || i1 >= nv || i2 >= nv) return;
    // The first triangle's texture coordinates as a function of logical x, y.
    const Placement& p = o.placement;
    auto at = [&](uint32_t i) {
        const Vec3& q = m.positions[i];
        return Vec2{p.a * q.x + p.c * q.y + p.tx, p.b * q.x + p.d * q.y + p.ty};
    };
    const Vec2 a = at(i0), b = at(i1), c = at(i2);
    const float e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    const float det = e1x * e2y - e1y * e2x;
    // A triangle of no area has no usable slope and would divide by zero; written negated, the
    // test also rejects NaN.
    if (!(std::fabs(det) > 1e-12f)) return;
    const Vec2 ta = m.uvs[i0], tb = m.uvs[i1], tc = m.uvs[i2];
    const float du1 = tb.x - ta.x, du2 = tc.x - ta.x, dv1 = tb.y - ta.y, dv2 = tc.y - ta.y;
    // Solves the two edge equations by Cramer's rule. For a 100 by 50 image with corners (0,0),
    // (100,0), (0,50) and coordinates (0,0), (1,0), (0,1), det is 5000, so dudx is 50 / 5000 =
    // 0.01 and dvdy on the next line is 100 / 5000 = 0.02. The first triangle speaks for the whole
    // mesh.
    const float dudx = (du1 * e2y - du2 * e1y) / det, dudy = (du2 * e1x - du1 * e2x) / det;
    const float dvdx = (dv1 * e2y - dv2 * e1y) / det, dvdy = (dv2 * e1x - dv1 * e2x) / det;
    // A pixel's extent in the texture, each way.
    const float pu = (std::fabs(dudx) + std::fabs(dudy)) / pixelsPerUnit_;
    const float pv = (std::fabs(dvdx) + std::fabs(dvdy)) / pixelsPerUnit_;
    // From one and a half texels a pixel, nearest sampling would show one
    // texel of each pixel's few and beat into bands: four taps a quarter of a
    // pixel around its centre average them (a pair of half-point columns at a
    // pixel a point lands exactly on the two texel centres).
    constexpr float kFine = 1.5f;
    // A 64-texel image across 32 pixels has pu = 1/32, two texels a pixel, so the step is 1/128,
    // half a texel to either side. Across 48 pixels it is 1.33 texels a pixel and the step stays
    // 0.
    if (wholeU && std::isfinite(pu) && pu * float(img->width()) >= kFine) stepU = 0.25f * pu;
    if (wholeV && std::isfinite(pv) && pv * float(img->height()) >= kFine) stepV = 0.25f * pv;
}

// Turns a mesh into batch vertices by one of three routes: interleaved quad vertices go to
// appendQuads, a quad-pattern mesh is written once per vertex for the static index list, and
// anything else is spread into loose triangles.
void GlRenderer::appendMesh(const DrawObject& o) {
    const Mesh& m = o.mesh;
    const Placement& p = o.placement;
    const Color& mc = o.material.color;
    uint32_t tex = textureFor(o.material.texture);
    // A blend code that cannot be read falls back to ordinary alpha blending.
    uint32_t src = blendFactorFromCode(o.material.blendSrc, GL_SRC_ALPHA);
    uint32_t dst = blendFactorFromCode(o.material.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    if (!m.quads.empty()) {
        appendQuads(o, tex, src, dst);
        return;
    }
    size_t nv = m.positions.size();
    // Builds one vertex: placement applied, z ignored, and the material colour multiplied in. A
    // missing texture coordinate becomes the default one, and where a vertex has both kinds of
    // colour the byte colour wins. The index must already be checked against nv.
    auto vertex = [&](uint32_t i) {
        const Vec3& q = m.positions[i];
        Vertex v;
        v.x = p.a * q.x + p.c * q.y + p.tx;
        v.y = p.b * q.x + p.d * q.y + p.ty;
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        v.u = uv.x;
        v.v = uv.y;
        Color c = i < m.colors.size() ? m.colors[i] : Color{};
        if (i < m.colorBytes.size()) {
            const ColorB& cb = m.colorBytes[i];
            c = {cb.r / 255.0f, cb.g / 255.0f, cb.b / 255.0f, cb.a / 255.0f};
        }
        v.r = toByte(c.r * mc.r);
        v.g = toByte(c.g * mc.g);
        v.b = toByte(c.b * mc.b);
        v.a = toByte(c.a * mc.a);
        return v;
    };
    float stepU = 0, stepV = 0;
    // Meshes flagged with the quad pattern keep zero steps, so neighbouring sheets of one texture
    // can share a batch.
    if (!m.quadPattern) fineSteps(o, stepU, stepV);
    Vertex tri[6];
    // Checks the whole group before pushing any of it, so a quad with one bad index loses both its
    // triangles, not just one.
    auto emit = [&](const uint32_t* idx, int count) {
        for (int k = 0; k < count; ++k)
            if (idx[k] >= nv) return;  // a broken index list draws nothing rather than garbage
        for (int k = 0; k < count; ++k) tri[k] = vertex(idx[k]);
        push(tex, src, dst, tri, count, stepU, stepV);
    };
    const auto& ix = m.indices;
    // Here the mesh's own indices are counted but not read: the static list replaces them, so
    // quadPattern is a promise that they follow 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1. Twelve indices
    // mean two quads and need eight vertices; with fewer the mesh takes the checked route below.
    if (m.quadPattern && m.topology == Topology::Triangles && ix.size() % 6 == 0 && ix.size() / 6 * 4 <= nv) {
        // Each vertex once: four a quad, the triangles come from the static list.
        const size_t quads = ix.size() / 6, n = quads * 4;
        // With a tint of exactly one, byte colours can be copied without the trip through floats.
        const bool white = mc.r == 1 && mc.g == 1 && mc.b == 1 && mc.a == 1;
        const bool bytes = m.colorBytes.size() >= n;
        Vertex* out = grow(tex, src, dst, int(n), true);
        if (bytes && white && m.uvs.size() >= n) {
            // The common case, a sheet of sprites: placement and copy only.
            const Vec3* pos = m.positions.data();
            const Vec2* uv = m.uvs.data();
            const ColorB* col = m.colorBytes.data();
            const float a = p.a, b = p.b, c = p.c, d = p.d, tx = p.tx, ty = p.ty;
            for (size_t i = 0; i < n; ++i) {
                out[i].x = a * pos[i].x + c * pos[i].y + tx;
                out[i].y = b * pos[i].x + d * pos[i].y + ty;
                out[i].u = uv[i].x;
                out[i].v = uv[i].y;
                // Copies all four channels at once, which relies on ColorB and the vertex keeping
                // r, g, b, a as consecutive bytes.
                std::memcpy(&out[i].r, &col[i], 4);
            }
            return;
        }
        // The same quads when something is missing or tinted. Byte colours count here only if they
        // cover all n vertices; otherwise the float colours are used, or the default colour past
        // their end.
        for (size_t i = 0; i < n; ++i, ++out) {
            const Vec3& q = m.positions[i];
            out->x = p.a * q.x + p.c * q.y + p.tx;
            out->y = p.b * q.x + p.d * q.y + p.ty;
            const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
            out->u = uv.x;
            out->v = uv.y;
            if (bytes && white) {
                const ColorB& c = m.colorBytes[i];
                out->r = c.r, out->g = c.g, out->b = c.b, out->a = c.a;
            } else {
                Color c = i < m.colors.size() ? m.colors[i] : Color{};
                if (bytes) {
                    const ColorB& cb = m.colorBytes[i];
                    c = {cb.r / 255.0f, cb.g / 255.0f, cb.b / 255.0f, cb.a / 255.0f};
                }
                // A byte of 128 under a tint of 0.5 becomes 0.251, which is stored as 64.
                out->r = toByte(c.r * mc.r);
                out->g = toByte(c.g * mc.g);
                out->b = toByte(c.b * mc.b);
                out->a = toByte(c.a * mc.a);
            }
        }
        return;
    }
    // Four indices a, b, c, d become the triangles a b c and a c d. One to three indices left over
    // at the end are ignored.
    if (m.topology == Topology::Quads) {
        for (size_t i = 0; i + 3 < ix.size(); i += 4) {
            const uint32_t q[6] = {ix[i], ix[i + 1], ix[i + 2], ix[i], ix[i + 2], ix[i + 3]};
            emit(q, 6);
        }
    } else {
        // Each triangle is checked on its own, so a broken one does not take its neighbours with
        // it.
        for (size_t i = 0; i + 2 < ix.size(); i += 3) emit(&ix[i], 3);
    }
}

// Handles meshes whose vertices are already interleaved: uploaded untouched when neither placement
// nor tint changes them, transformed into the frame's list when they follow the quad pattern, and
// spread triangle by triangle otherwise.
void GlRenderer::appendQuads(const DrawObject& o, uint32_t tex, uint32_t src, uint32_t dst) {
    // drawBatches hands the mesh's memory to GL under the Vertex attribute layout, so a changed
    // field order or size in either type must stop the build rather than scramble the picture.
    static_assert(sizeof(QuadVertex) == sizeof(Vertex) && offsetof(QuadVertex, u) == offsetof(Vertex, u) &&
                      offsetof(QuadVertex, color) == offsetof(Vertex, r),
                  "a sheet's vertices are streamed as they are");
    const Mesh& m = o.mesh;
    const Placement& p = o.placement;
    const Color& mc = o.material.color;
    const QuadVertex* in = m.quads.data();
    const size_t nv = m.quads.size();
    const auto& ix = m.indices;
    const bool white = mc.r == 1 && mc.g == 1 && mc.b == 1 && mc.a == 1;
    auto vertex = [&](const QuadVertex& q, Vertex& out) {
        out.x = p.a * q.x + p.c * q.y + p.tx;
        out.y = p.b * q.x + p.d * q.y + p.ty;
        out.u = q.u;
        out.v = q.v;
        if (white) {
            out.r = q.color.r, out.g = q.color.g, out.b = q.color.b, out.a = q.color.a;
        } else {
            out.r = toByte(q.color.r / 255.0f * mc.r);
            out.g = toByte(q.color.g / 255.0f * mc.g);
            out.b = toByte(q.color.b / 255.0f * mc.b);
            out.a = toByte(q.color.a / 255.0f * mc.a);
        }
    };
    // quadPattern alone is not enough: the indices must come in whole sixes and the vertices must
    // cover them, or the static list would reach past the mesh's end.
    if (!(m.quadPattern && ix.size() % 6 == 0 && ix.size() / 6 * 4 <= nv)) {
        // Another index list: its triangles, each vertex streamed per use.
        Vertex tri[3];
        for (size_t i = 0; i + 2 < ix.size(); i += 3) {
            if (ix[i] >= nv || ix[i + 1] >= nv || ix[i + 2] >= nv) continue;  // broken: nothing, not garbage
            for (int k = 0; k < 3; ++k) vertex(in[ix[i + size_t(k)]], tri[k]);
            push(tex, src, dst, tri, 3);
        }
        return;
    }
    const size_t n = ix.size() / 6 * 4;
    // Compared exactly, since even a small shift or scale means that the vertices have to be
    // rewritten.
    const bool identity = p.a == 1 && p.b == 0 && p.c == 0 && p.d == 1 && p.tx == 0 && p.ty == 0;
    if (identity && white && n > 0) {
        // The common case, a sheet in the screen's own frame: its vertices are
        // uploaded straight from the mesh.
        batches_.push_back({tex, src, dst, int(external_), int(n), true, 0, 0, in});
        // The batch's first counts only within the external meshes, because the length of
        // vertices_ is not known until the walk is over; drawBatches adds it. The batch keeps a
        // bare pointer into the mesh, so the mesh must stay unchanged until then.
        external_ += n;
        return;
    }
    // Still one write per vertex and the static index list, and the result can join a neighbouring
    // quad batch of equal state.
    Vertex* out = grow(tex, src, dst, int(n), true);
    for (size_t i = 0; i < n; ++i) vertex(in[i], out[i]);
}

// Draws a text as one textured quad: the texture comes from the cache and the rectangle from the
// font's layout at the wanted size, in the object's own coordinates before placement.
void GlRenderer::appendText(const DrawObject& o) {
    if (o.text.text.empty()) return;
    const TextTexture& tt = textTextureFor(o.text);
    if (!tt.id) return;
    TextLayout lay = PixelFont::shared(log_).layout(o.text.text, o.text.fontSize, o.text.alignment);
    const Placement& p = o.placement;
    const Color& mc = o.material.color;
    // The tint travels in the vertices, so a changed colour needs no new texture.
    uint8_t r = toByte(mc.r), g = toByte(mc.g), b = toByte(mc.b), a = toByte(mc.a);
    float x0 = lay.left, y0 = lay.bottom, x1 = lay.left + lay.width, y1 = lay.bottom + lay.height;
    auto corner = [&](float x, float y, float u, float v) {
        return Vertex{p.a * x + p.c * y + p.tx, p.b * x + p.d * y + p.ty, u, v, r, g, b, a};
    };
    // v runs from 0 at the bottom to 1 at the top; the vertex shader turns it over for the
    // raster's top-first rows.
    Vertex bl = corner(x0, y0, 0, 0), br = corner(x1, y0, 1, 0), tr = corner(x1, y1, 1, 1),
           tl = corner(x0, y1, 0, 1);
    const Vertex quad[6] = {bl, br, tr, bl, tr, tl};
    push(tt.id, blendFactorFromCode(o.material.blendSrc, GL_SRC_ALPHA),
         blendFactorFromCode(o.material.blendDst, GL_ONE_MINUS_SRC_ALPHA), quad, 6);
}

// Deletes textures whose image is gone and those of texts long out of use. Without it, a counter
// that shows a new number each time would leave a texture behind for each one.
void GlRenderer::sweepCaches() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.image.expired()) {
            gl_->DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Texts not shown for ten seconds give their textures back.
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Age is counted in rendered frames, so 300 is ten seconds at 30 frames a second and five
        // at 60. As render sweeps at multiples of 60, a text last shown in frame 10 survives the
        // sweep at 300 and goes at 360.
        if (frame_ - it->second.lastUsed > 300) {
            if (it->second.id) gl_->DeleteTextures(1, &it->second.id);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// The reset also zeroes the stored size, so the next ensureTarget builds afresh. Harmless when
// there is no target, even if the framebuffer functions were not loaded.
void GlRenderer::dropTarget() {
    if (target_.fbo) gl_->DeleteFramebuffers(1, &target_.fbo);
    if (target_.texture) gl_->DeleteTextures(1, &target_.texture);
    target_ = {};
}

// Makes sure that an off-screen picture of exactly w by h exists, reusing the present one when the
// size matches. False means that the caller must draw straight into the canvas.
bool GlRenderer::ensureTarget(int w, int h) {
    if (!hasFbo_ || w <= 0 || h <= 0) return false;
    if (target_.fbo && target_.w == w && target_.h == h) return true;
    Gl& gl = *gl_;
    dropTarget();
    gl.GenTextures(1, &target_.texture);
    gl.BindTexture(GL_TEXTURE_2D, target_.texture);
    // Linear for the one smooth step from the whole multiple to the canvas.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data only allocates the storage; its contents are undefined until render clears it.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &target_.fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_.texture, 0);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Binding the window's own framebuffer again here means a failed attempt leaves drawing aimed
    // at the window.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // A half-made target must not survive, or its non-zero fbo would look like a finished one.
        dropTarget();
        logOnce("fbo", "render: no off-screen picture of " + std::to_string(w) + "x" + std::to_string(h) +
                           "; the scene is drawn straight into the window");
        return false;
    }
    target_.w = w;
    target_.h = h;
    return true;
}

// Despite its name this issues no draw call: it fills the vertex buffer and points the three
// attributes at its start, and the caller draws. It serves both the frame's vertices and the final
// scaling quad, telling them apart by the pointer.
void GlRenderer::streamAndDraw(const Vertex* v, size_t n) {
    Gl& gl = *gl_;
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Orphan the last storage, then fill it once (room left after v for the
    // meshes streamed as they are).
    const size_t total = v == vertices_.data() ? n + external_ : n;
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    // With no external meshes one call supplies everything. Otherwise, with 100 own vertices and
    // 40 external, the store holds 140: the first 100 are filled here and drawBatches writes the
    // rest.
    if (total == n)
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Vertex)), v, GL_STREAM_DRAW);
    else if (n)
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vertex)), v);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, x)));
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, u)));
    // Normalized, so a byte of 255 reaches the shader as 1.0.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, r)));
}

// Moves the attributes so that index 0 means firstVertex. The pointers are taken against the
// buffer bound to GL_ARRAY_BUFFER, so vbo_ must still be bound from streamAndDraw.
void GlRenderer::pointAt(size_t firstVertex) {
    Gl& gl = *gl_;
    const size_t o = firstVertex * sizeof(Vertex);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(o + offsetof(Vertex, x)));
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(o + offsetof(Vertex, u)));
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                           reinterpret_cast<void*>(o + offsetof(Vertex, r)));
}

// Uploads the frame and draws its batches in order, into whatever framebuffer and viewport render
// has set. Expects program_ to be in use and leaves it in use.
void GlRenderer::drawBatches(float logicalW, float logicalH) {
    Gl& gl = *gl_;
    gl.Enable(GL_BLEND);
    // Maps logical 0..W to clip space -1..1: at a width of 320, x = 160 gives 0 and x = 320 gives
    // 1. The origin is the bottom-left corner.
    gl.Uniform4f(uProj_, 2.0f / logicalW, 2.0f / logicalH, -1.0f, -1.0f);
    streamAndDraw(vertices_.data(), vertices_.size());
    if (external_) {
        // Meshes streamed as they are go after the frame's own vertices.
        const size_t own = vertices_.size();
        for (Batch& b : batches_)
            if (b.external) {
                gl.BufferSubData(GL_ARRAY_BUFFER,
                                 static_cast<GLintptr>((own + size_t(b.first)) * sizeof(Vertex)),
                                 static_cast<GLsizeiptr>(size_t(b.count) * sizeof(Vertex)), b.external);
                // Turns the offset among external meshes into one in the whole buffer: 40 behind
                // 100 own vertices becomes 140. It may be done only once per frame, which holds as
                // render rebuilds the batches each time.
                b.first += int(own);
            }
    }
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // ES 2.0 has no base vertex: an indexed piece points the attributes at its
    // first vertex, an array draw at the buffer's start (where streamAndDraw
    // left them).
    size_t based = 0;
    // Uploads during the walk may have left another texture bound, so nothing is assumed and the
    // first batch binds its own.
    uint32_t boundTex = 0;
    bool fine = false, fineReady = false;
    float stepU = 0, stepV = 0;
    for (const Batch& b : batches_) {
        if (b.texture != boundTex) {
            gl.BindTexture(GL_TEXTURE_2D, b.texture);
            boundTex = b.texture;
        }
        const bool wantFine = b.stepU != 0 || b.stepV != 0;
        if (wantFine != fine) {
            // Minified whole images take the averaging program; uniforms stay
            // with their program, so its projection is set once a pass.
            gl.UseProgram(wantFine ? fine_ : program_);
            fine = wantFine;
            if (fine && !fineReady) {
                gl.Uniform1i(fineTex_, 0);
                gl.Uniform4f(fineProj_, 2.0f / logicalW, 2.0f / logicalH, -1.0f, -1.0f);
                fineReady = true;
                // Real steps are not negative, so -1 matches none and the first averaged batch is
                // sure to set uStep.
                stepU = stepV = -1;
            }
        }
        if (fine && (b.stepU != stepU || b.stepV != stepV)) {
            gl.Uniform2f(fineStep_, b.stepU, b.stepV);
            stepU = b.stepU, stepV = b.stepV;
        }
        gl.BlendFunc(b.src, b.dst);
        if (b.quads) {
            // A run of 40000 quads is drawn as 16383, 16383 and 7234. The index list restarts at 0
            // for each piece, so the second has its attributes moved 65532 vertices on.
            for (int q = 0, quads = b.count / 4; q < quads; q += kQuadsPerDraw) {
                const size_t first = size_t(b.first) + size_t(q) * 4;
                if (first != based) pointAt(based = first);
                gl.DrawElements(GL_TRIANGLES, std::min(kQuadsPerDraw, quads - q) * 6, GL_UNSIGNED_SHORT,
                                nullptr);
                ++drawCalls_;
            }
        } else {
            // DrawArrays adds b.first itself, so the attributes must be back at the buffer's start
            // or the offset would count twice.
            if (based != 0) pointAt(based = 0);
            gl.DrawArrays(GL_TRIANGLES, b.first, b.count);
            ++drawCalls_;
        }
    }
    // render sets uProj_ for the final quad without choosing a program again, so the plain one
    // must be current on return.
    if (fine) gl.UseProgram(program_);
}

// Draws one frame. The target and pixelsPerUnit_ are settled before the walk because fineSteps
// depends on them, and the walk is finished before any drawing because the buffer's layout needs
// the final vertex count.
void GlRenderer::render(DrawWorld& world, int drawableW, int drawableH, const Presentation& shown,
                        float logicalW, float logicalH) {
    if (!ready_) return;
    Gl& gl = *gl_;
    ++frame_;
    // Swept before the walk, so no texture can be deleted once a batch of this frame refers to it.
    if (frame_ % 60 == 0) sweepCaches();
    const PixelRect& box = shown.canvas;
    const bool logical = logicalW > 0 && logicalH > 0;
    if (!logical) {
        // Without a logical size one unit is one canvas pixel, and at least 1 keeps the projection
        // from dividing by zero.
        logicalW = static_cast<float>(std::max(box.w, 1));
        logicalH = static_cast<float>(std::max(box.h, 1));
    }
    // The scene at a whole multiple of the logical screen, so every texel
    // becomes the same square of pixels: straight into the canvas when that is
    // the canvas, else off screen and then scaled into the canvas by one
    // textured quad.
    const int tw = static_cast<int>(std::lround(logicalW * float(std::max(shown.factor, 1))));
    // A logical screen of 320 by 480 with factor 2 gives 640 by 960; a factor below 1 counts as 1.
    const int th = static_cast<int>(std::lround(logicalH * float(std::max(shown.factor, 1))));
    const bool shown1to1 = tw == box.w && th == box.h;
    // ensureTarget stands last so that a target is made only when the other conditions call for
    // one; if it fails, the scene is drawn directly at the canvas's size.
    offscreen_ = logical && box.w > 0 && box.h > 0 && !shown1to1 && ensureTarget(tw, th);
    if (shown1to1 && target_.fbo) dropTarget();  // a resize made it the canvas: the picture is not needed
    // Measured in the picture the meshes are really drawn into: 960 / 480 = 2 off screen, but 900
    // / 480 = 1.875 straight into a canvas 900 pixels high.
    pixelsPerUnit_ = offscreen_ ? float(th) / logicalH : float(std::max(box.h, 1)) / logicalH;

    vertices_.clear();
    external_ = 0;
    batches_.clear();
    // The order is kept through batching, since with no depth test later objects simply blend over
    // earlier ones.
    for (const DrawObject* o : world.drawOrder()) {
        if (o->kind == DrawKind::Text)
            appendText(*o);
        else
            appendMesh(*o);
    }
    // Counts the batches' draw calls only; the scaling quad is not included.
    drawCalls_ = 0;
    // Set afresh each frame instead of trusting what the context was left with: a scissor would
    // cut the clear short, a depth test could override the draw order, and culling would drop
    // quads mirrored by their placement.
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.ClearColor(0, 0, 0, 1);
    gl.UseProgram(program_);
    gl.Uniform1i(uTex_, 0);
    gl.ActiveTexture(GL_TEXTURE0);

    if (offscreen_) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
        gl.Viewport(0, 0, tw, th);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        if (!batches_.empty()) drawBatches(logicalW, logicalH);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);

        // The whole drawable is cleared, so the bars around the canvas come out black.
        gl.Viewport(0, 0, drawableW, drawableH);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // The finished picture replaces what is there; with blending on, whatever alpha the scene
        // left in it could let the black through.
        gl.Disable(GL_BLEND);
        // Stepping down by about half or more, one bilinear tap would beat
        // against the finest detail (one texel per off-screen pixel) in broad
        // light and dark bands; four taps average it, and so they do for any
        // step down from the logical screen itself (a canvas of less than a
        // pixel a point). Gentler steps from a larger multiple keep the single
        // tap, which blends at most one pixel row between two texel rows.
        // Any smaller step across (1.5 canvas pixels a point at 540 wide) also
        // averages two taps one off-screen pixel apart: half-point columns
        // then even out into their tint instead of beating into faint
        // vertical bands; the rows keep the single tap.
        const bool least = shown.factor <= 1 && (tw > box.w + 1 || th > box.h + 1);
        // A picture 640 wide reaches the limit for a canvas 320 wide, as 640 is at least 1.8 * 320
        // = 576.
        const bool boxAcross = double(tw) >= kBoxStep * box.w, boxDown = double(th) >= kBoxStep * box.h;
        const bool boxed = boxAcross || boxDown || least;
        // One pixel of difference is put down to rounding and does not count as a step down.
        const bool stepAcross = tw > box.w + 1;
        if (boxed || stepAcross) {
            gl.UseProgram(downscale_);
            gl.Uniform1i(downTex_, 0);
            // Boxed taps lie a quarter of a canvas pixel out: from 640 to 320 that is 0.25 / 320,
            // half an off-screen pixel. Otherwise the offset is half an off-screen pixel whatever
            // the canvas, and with down at 0 the four taps fall together into two.
            const float across = boxed ? 0.25f / float(box.w) : 0.5f / float(tw);
            const float down = boxed ? 0.25f / float(box.h) : 0.0f;
            gl.Uniform2f(downStep_, across, down);
            // The quad's corners are given in drawable pixels, so the projection here spans the
            // drawable, not the logical screen.
            gl.Uniform4f(downProj_, 2.0f / float(drawableW), 2.0f / float(drawableH), -1.0f, -1.0f);
        } else {
            gl.Uniform4f(uProj_, 2.0f / float(drawableW), 2.0f / float(drawableH), -1.0f, -1.0f);
        }
        float x0 = float(box.x), y0 = float(box.y), x1 = float(box.x + box.w), y1 = float(box.y + box.h);
        // The shader turns v over for images stored top row first; this
        // picture is stored bottom row first, so v is given turned already.
        const Vertex quad[6] = {{x0, y0, 0, 1, 255, 255, 255, 255}, {x1, y0, 1, 1, 255, 255, 255, 255},
                                {x1, y1, 1, 0, 255, 255, 255, 255}, {x0, y0, 0, 1, 255, 255, 255, 255},
                                {x1, y1, 1, 0, 255, 255, 255, 255}, {x0, y1, 0, 0, 255, 255, 255, 255}};
        // Refills the buffer and brings the attributes back to its start, wherever the last batch
        // left them.
        streamAndDraw(quad, 6);
        gl.BindTexture(GL_TEXTURE_2D, target_.texture);
        gl.DrawArrays(GL_TRIANGLES, 0, 6);
    } else {
        gl.Viewport(0, 0, drawableW, drawableH);
        // glClear ignores the viewport, so the bars are cleared too; the viewport is then narrowed
        // so that the logical screen fills just the canvas box.
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // With an empty canvas or nothing to draw, the cleared drawable is the whole frame.
        if (!batches_.empty() && box.w > 0 && box.h > 0) {
            gl.Viewport(box.x, box.y, box.w, box.h);
            drawBatches(logicalW, logicalH);
        }
    }
    GLenum err = gl.GetError();
    // All error codes share one key, so only the first ever met is logged.
    if (err != GL_NO_ERROR) logOnce("glerr", "render: OpenGL error " + std::to_string(err));
}

// Copies the bottom-left w by h pixels of the bound framebuffer into rgba, top row first. It
// should run before the buffers are swapped, after which the back buffer's contents are undefined.
// On failure rgba is left as it was.
bool GlRenderer::readPixels(int w, int h, std::vector<uint8_t>& rgba) {
    if (!ready_ || w <= 0 || h <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_->ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (gl_->GetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // GL returns the bottom row first, so rows are taken in reverse: with h = 4, output row 0
        // is raw row 3.
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
        // Blending leaves arbitrary alpha in the framebuffer, which would make a saved picture
        // partly see-through.
        for (size_t x = 3; x < row; x += 4) rgba[static_cast<size_t>(y) * row + x] = 255;
    }
    return true;
}

}  // namespace host
