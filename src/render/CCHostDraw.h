// The bridge from the runtime's quads to one retained host draw object. Every
// drawable (a self-rendered sprite, an atlas, a label, a colour layer) owns one
// and rewrites its mesh, placement and order when it is drawn; the host draws
// all active objects sorted by render queue.
#pragma once

#include <cstring>
#include <string>

#include "foundation/CGGeometry.h"
#include "foundation/NSObject.h"
#include "foundation/ccTypes.h"
#include "host/DrawWorld.h"

namespace Scene2D {

class CCTexture2D;

class CCHostDraw : public NSObject {
public:
    static constexpr const char* kShaderName = "Unlit/Scene2D";
    static constexpr int kRenderQueueBase = 3000;

    // Draw objects all live in window space; parent is accepted for the call
    // shape and otherwise ignored.
    static Ref<CCHostDraw> alloc(NSObject* parent = nullptr, const std::string& name = "");
    ~CCHostDraw() override;

    CCHostDraw* init() override;
    virtual CCHostDraw* initWithQuad();
    // Deactivates and destroys the draw object; later calls do nothing.
    void release() override;
    virtual void SetBlendMode(ccBlendFunc blend);
    virtual void SetTRS(CGPoint pos, float rot, float scl);
    virtual void SetTRS(CGPoint pos, float rot, float sclx, float scly);
    virtual void SetScale(float sclx, float scly);
    virtual void SetColor(ccColor3B color, uint8_t opacity);
    virtual void SetMatrix(const float matrix[16]);
    virtual void SetOrder(int z);

    void SetQuad(const ccV3F_C4B_T2F_Quad& quad);
    void SetQuads(const ccV3F_C4B_T2F_Quad* quads, const int32_t* indices, int totalQuads);
    // The packed vertices SetQuads made (four a quad), which the caller may
    // rewrite in place until its next SetQuads; null without a draw object.
    host::QuadVertex* packedQuads() const { return mesh_ && !mesh_->quads.empty() ? mesh_->quads.data() : nullptr; }
    // One quad as a mesh's four packed vertices, in mesh order: tl, tr, bl, br.
    static void packQuad(const ccV3F_C4B_T2F_Quad& q, host::QuadVertex* out) {
        static_assert(sizeof(host::ColorB) == sizeof(ccColor4B));
        auto put = [](host::QuadVertex& o, const ccV3F_C4B_T2F& c) {
            o.x = c.vertices.x;
            o.y = c.vertices.y;
            o.u = c.texCoords.u;
            o.v = c.texCoords.v;
            std::memcpy(static_cast<void*>(&o.color), &c.colors, sizeof(host::ColorB));
        };
        put(out[0], q.tl);
        put(out[1], q.tr);
        put(out[2], q.bl);
        put(out[3], q.br);
    }
    void SetTexture(const CCTexture2D* tex);

    // Local position in window space.
    void SetPosition(float x, float y, float z = 0);
    void setActive(bool active);
    bool isActive() const;

    host::DrawObject* drawObject() const { return obj_; }

protected:
    // Makes the host object; alloc calls it before init.
    void attach(const std::string& fullName, host::DrawKind kind);
    // The host keeps renderer, mesh holder and material on the one draw object.
    host::Material* material_ = nullptr;
    host::Mesh* mesh_ = nullptr;

private:
    void applyTRS();
    host::DrawObject* obj_ = nullptr;
    host::DrawWorld* world_ = nullptr;
    // Local position, rotation (degrees, counter-clockwise) and scale, used by
    // the TRS setters; SetMatrix replaces the placement as a whole.
    host::Vec3 pos_;
    float rot_ = 0;
    float sclx_ = 1, scly_ = 1;
};

// A draw object carrying the host's text renderer with one fixed font.
class CCHostDrawLabel : public CCHostDraw {
public:
    static constexpr const char* kFontName = "LanaPixel_NoKorean";
    static constexpr int kDefaultFontSize = 18;
    static constexpr int kDefaultAlignment = 7;

    static Ref<CCHostDrawLabel> alloc(NSObject* parent = nullptr, const std::string& name = "");

    CCHostDrawLabel* init() override;
    virtual void setText(const std::string& text);
    virtual void SetFontSize(float size);
    virtual void setAlignment(int anchor);

protected:
    host::TextStyle* text_ = nullptr;
    host::Placement* rt_ = nullptr;
};

}  // namespace Scene2D
