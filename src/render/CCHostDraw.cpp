/*
 * Creates, fills and finally destroys one host draw object with its mesh, material, placement and
 * order. alloc makes it through attach, which caches pointers into the object, and the setters
 * write through those pointers. The scale, position and rotation setters store their part and
 * rebuild the whole placement in applyTRS, while SetMatrix bypasses the stored values. release
 * clears the pointers, and every later setter checks for the object before writing.
 */
#include "render/CCHostDraw.h"

#include <cmath>
#include <cstring>

#include "foundation/ccMacros.h"
#include "host/Host.h"
#include "render/CCTexture2D.h"

namespace Scene2D {

namespace {
inline host::Color toHost(const ccColor4B& c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
inline host::Vec3 toHost(const ccVertex3F& v) { return {v.x, v.y, v.z}; }
inline host::Vec2 toHost(const ccTex2F& t) { return {t.u, t.v}; }

}  // namespace

Ref<CCHostDraw> CCHostDraw::alloc(NSObject*, const std::string& name) {
    Ref<CCHostDraw> d = makeRef<CCHostDraw>();
    d->attach("CCHostDraw:" + name, host::DrawKind::Mesh);
    d->init();
    return d;
}

CCHostDraw::~CCHostDraw() { release(); }

// The object belongs to the world and the material and mesh pointers lead into it, so none of them
// may be used after release. The world is kept so that release can tell whether it is still the
// host's current one.
void CCHostDraw::attach(const std::string& fullName, host::DrawKind kind) {
    world_ = host::current().draw;
    obj_ = world_->create(fullName, kind);
    material_ = &obj_->material;
    mesh_ = &obj_->mesh;
    pos_ = {};
    rot_ = 0;
    sclx_ = scly_ = 1;
    applyTRS();
}

CCHostDraw* CCHostDraw::init() {
    NSObject::init();
    // Resets the material, so a texture, colour or blend mode set before init is lost; the
    // placement stays.
    if (!obj_) return this;
    *material_ = host::Material{};
    material_->shader = kShaderName;
    mesh_->clear();
    mesh_->topology = host::Topology::Triangles;
    return this;
}

CCHostDraw* CCHostDraw::initWithQuad() {
    if (!obj_) return this;
    host::Mesh& m = *mesh_;
    m.clear();
    m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    m.uvs = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // Two triangles that share the diagonal from (0, 1) to (1, 0).
    m.indices = {0, 1, 2, 1, 3, 2};
    m.topology = host::Topology::Triangles;
    return this;
}

void CCHostDraw::release() {
    // Owners call release and the destructor calls it again, so the second call must find nothing
    // to do.
    if (!obj_) return;
    obj_->active = false;
    // The world may already be gone (host torn down before its drawables).
    if (host::current().draw == world_) world_->destroy(obj_);
    obj_ = nullptr;
    world_ = nullptr;
    material_ = nullptr;
    mesh_ = nullptr;
}

void CCHostDraw::SetBlendMode(ccBlendFunc blend) {
    if (!obj_) return;
    material_->blendSrc = float(blend.src);
    material_->blendDst = float(blend.dst);
}

void CCHostDraw::applyTRS() {
    if (!obj_) return;
    // Degrees to radians. A rotation of 90 with scales 2 and 3 gives a = 0, b = 2, c = -3, d = 0.
    float r = rot_ * 0.017453292f;
    float c = std::cos(r), s = std::sin(r);
    host::Placement& p = obj_->placement;
    p.a = c * sclx_;
    p.b = s * sclx_;
    p.c = -s * scly_;
    p.d = c * scly_;
    p.tx = pos_.x;
    p.ty = pos_.y;
    p.tz = pos_.z;
    obj_->stampUpdate();
}

void CCHostDraw::SetTRS(CGPoint pos, float rot, float scl) { SetTRS(pos, rot, scl, scl); }

void CCHostDraw::SetTRS(CGPoint pos, float rot, float sclx, float scly) {
    pos_ = {pos.x, pos.y, 0};
    rot_ = rot;
    sclx_ = sclx;
    scly_ = scly;
    applyTRS();
}

void CCHostDraw::SetScale(float sclx, float scly) {
    sclx_ = sclx;
    scly_ = scly;
    applyTRS();
}

void CCHostDraw::SetPosition(float x, float y, float z) {
    pos_ = {x, y, z};
    applyTRS();
}

void CCHostDraw::SetColor(ccColor3B color, uint8_t opacity) {
    if (!obj_) return;
    material_->color = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, opacity / 255.0f};
}

void CCHostDraw::SetMatrix(const float matrix[16]) {
    // The stored position, rotation and scale are not touched, so a later SetScale or SetPosition
    // replaces this matrix with a placement built from the older values.
    if (obj_) obj_->setMatrix(matrix);
}

void CCHostDraw::SetOrder(int z) {
    if (obj_) obj_->setOrder(z + kRenderQueueBase);
}

void CCHostDraw::SetQuad(const ccV3F_C4B_T2F_Quad& quad) {
    if (!obj_) return;
    host::Mesh& m = *mesh_;
    m.positions.resize(4);
    m.colors.resize(4);
    // Drops what an earlier SetQuads left, so packedQuads returns null from here on. The index
    // list below is one outline, not triangle pairs, so quadPattern has to go too.
    m.colorBytes.clear();
    m.quads.clear();
    m.quadPattern = false;
    m.uvs.resize(4);
    const ccV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.tr, &quad.bl, &quad.br};
    for (int i = 0; i < 4; ++i) {
        m.positions[i] = toHost(corners[i]->vertices);
        m.colors[i] = toHost(corners[i]->colors);
        m.uvs[i] = toHost(corners[i]->texCoords);
    }
    // One four-sided polygon: the outline tl, tr, br, bl.
    m.indices.resize(4);
    m.indices[0] = 0;
    m.indices[1] = 1;
    m.indices[2] = 3;
    m.indices[3] = 2;
    m.topology = host::Topology::Quads;
}

void CCHostDraw::SetQuads(const ccV3F_C4B_T2F_Quad* quads, const int32_t* indices, int totalQuads) {
    if (!obj_) return;
    host::Mesh& m = *mesh_;
    m.topology = host::Topology::Triangles;
    m.positions.clear();
    m.colors.clear();
    m.colorBytes.clear();
    m.uvs.clear();
    if (totalQuads <= 0) {
        // With no quads the whole mesh is emptied, so nothing of the previous frame stays.
        m.clear();
        return;
    }
    // Resizing keeps the capacity: a steady-state frame allocates nothing.
    const size_t nv = size_t(totalQuads) * 4, ni = size_t(totalQuads) * 6;
    m.quads.resize(nv);
    host::QuadVertex* out = m.quads.data();
    for (int i = 0; i < totalQuads; ++i, out += 4) packQuad(quads[i], out);
    // An atlas's index list changes only when it is resized: copied (and its
    // pattern checked) only then.
    static_assert(sizeof(int32_t) == sizeof(uint32_t));
    // The size is compared first because memcmp reads ni entries of the stored list. Two quads
    // need 8 vertices and 12 indices.
    if (m.indices.size() != ni || std::memcmp(m.indices.data(), indices, ni * sizeof(uint32_t)) != 0) {
        m.indices.resize(ni);
        std::memcpy(m.indices.data(), indices, ni * sizeof(uint32_t));
        bool pattern = true;
        for (size_t q = 0; q < size_t(totalQuads) && pattern; ++q) {
            const uint32_t b = uint32_t(q * 4), *ix = &m.indices[q * 6];
            // Each quad must read tl, tr, bl, then br, bl, tr. Quad 1 starts at b = 4, so its
            // indices have to be 4, 5, 6, 7, 6, 5.
            pattern = ix[0] == b && ix[1] == b + 1 && ix[2] == b + 2 && ix[3] == b + 3 && ix[4] == b + 2 &&
                      ix[5] == b + 1;
        }
        m.quadPattern = pattern;
    }
}

void CCHostDraw::SetTexture(const CCTexture2D* tex) {
    if (!obj_) return;
    if (tex)
        material_->texture = tex->texture2D();
    else
        material_->texture.reset();
}

void CCHostDraw::setActive(bool active) {
    if (obj_) obj_->active = active;
}

bool CCHostDraw::isActive() const { return obj_ && obj_->active; }

// ---- CCHostDrawLabel ----------------------------------------------------------

Ref<CCHostDrawLabel> CCHostDrawLabel::alloc(NSObject*, const std::string& name) {
    CCLOG("CCHostDrawLabel alloc " + name);
    Ref<CCHostDrawLabel> d = makeRef<CCHostDrawLabel>();
    d->attach("CCHostDrawLabel:" + name, host::DrawKind::Text);
    // init leaves the placement alone, so the label starts at y = -100 until a matrix or position
    // replaces it.
    d->SetPosition(0, -100, 0);
    d->init();
    return d;
}

CCHostDrawLabel* CCHostDrawLabel::init() {
    // Goes past CCHostDraw::init, which would set the quad shader's name on the material.
    NSObject::init();
    host::DrawObject* obj = drawObject();
    if (!obj) return this;
    // The font material: the host's default font shader, named by the host.
    obj->material = host::Material{};
    obj->mesh.clear();
    text_ = &obj->text;
    rt_ = &obj->placement;
    text_->text.clear();
    text_->font = kFontName;
    text_->fontSize = kDefaultFontSize;
    text_->alignment = kDefaultAlignment;
    return this;
}

void CCHostDrawLabel::setText(const std::string& text) {
    // release does not clear text_, so the draw object, and not text_ itself, tells whether it may
    // be written.
    if (drawObject()) text_->text = text;
}

void CCHostDrawLabel::SetFontSize(float size) {
    // The fraction is cut off: 18.9 becomes 18.
    if (drawObject()) text_->fontSize = int(size);
}

void CCHostDrawLabel::setAlignment(int anchor) {
    if (drawObject()) text_->alignment = anchor;
}

}  // namespace Scene2D
