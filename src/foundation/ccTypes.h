// The runtime's colour, vertex, quad and blending records.
#pragma once

#include <cstdint>

#include "foundation/CGGeometry.h"
#include "foundation/NSObject.h"
#include "host/DrawWorld.h"

namespace Scene2D {

// An opaque byte colour: it has no alpha, so both conversions supply full alpha.
struct ccColor3B {
    uint8_t r = 0, g = 0, b = 0;
    host::Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
    // Red sits in the lowest byte and alpha in the highest, so ccRED packs to 0xFF0000FF.
    uint32_t toColor32() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u; }
    bool operator==(const ccColor3B&) const = default;
};
struct ccColor4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    host::Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    uint32_t toColor32() const {
        // Each byte is widened before shifting, which keeps a high alpha out of the sign bit of an
        // int. The colour {1, 2, 3, 4} packs to 0x04030201.
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    bool operator==(const ccColor4B&) const = default;
};
// Components pass to the host unscaled, unlike the byte colours, which are divided by 255.
struct ccColor4F {
    float r = 0, g = 0, b = 0, a = 0;
    host::Color toColor() const { return {r, g, b, a}; }
    bool operator==(const ccColor4F&) const = default;
};
struct ccVertex2F {
    float x = 0, y = 0;
    bool operator==(const ccVertex2F&) const = default;
};
struct ccVertex3F {
    float x = 0, y = 0, z = 0;
    host::Vec3 toVector3() const { return {x, y, z}; }
    bool operator==(const ccVertex3F&) const = default;
};
struct ccTex2F {
    float u = 0, v = 0;
    host::Vec2 toVector2() const { return {u, v}; }
    bool operator==(const ccTex2F&) const = default;
};
struct ccPointSprite {
    ccVertex2F pos;
    ccColor4F colors;
    float size = 0;
};
// The corner order differs from ccQuad3, so a positional initializer for one puts corners in the
// wrong place in the other.
struct ccQuad2 {
    ccVertex2F tl, tr, bl, br;
};
struct ccQuad3 {
    ccVertex3F bl, br, tl, tr;
    // Writes x, y, z for each corner in declaration order; out needs room for 12 floats, and tr
    // fills indices 9 to 11.
    void getFloatArray(float out[12]) const {
        const ccVertex3F* v[4] = {&bl, &br, &tl, &tr};
        for (int i = 0; i < 4; ++i) {
            out[i * 3] = v[i]->x;
            out[i * 3 + 1] = v[i]->y;
            out[i * 3 + 2] = v[i]->z;
        }
    }
};
struct ccGridSize {
    int32_t x = 0, y = 0;
};
// Flat vertex with float colour; ccV3F_C4B_T2F below has a z and packs its colour into four bytes
// instead.
struct ccV2F_C4F_T2F {
    ccVertex2F vertices;
    ccColor4F colors;
    ccTex2F texCoords;
};
struct ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
    // Compares member by member, floats exactly, so a vertex holding a NaN is unequal even to
    // itself.
    bool operator==(const ccV3F_C4B_T2F&) const = default;
};
// Corner order: top-left, bottom-left, top-right, bottom-right.
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl, bl, tr, br;
    bool operator==(const ccV3F_C4B_T2F_Quad&) const = default;
};
// Starts at the bottom-left, unlike the quad above, so corners must be copied by name and not by
// position.
struct ccV2F_C4F_T2F_Quad {
    ccV2F_C4F_T2F bl, br, tl, tr;
};
// The defaults equal CC_BLEND_SRC and CC_BLEND_DST in ccMacros.h; the numbers are written out
// because that header is not included here.
struct ccBlendFunc {
    uint32_t src = 5, dst = 10;
    bool operator==(const ccBlendFunc&) const = default;
};

// An object wrapping one time value.
class ccTime : public NSObject {
public:
    float value = 0;
};

inline ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b}; }
// The last argument, o, becomes the alpha component.
inline ccColor4B ccc4(uint8_t r, uint8_t g, uint8_t b, uint8_t o) { return {r, g, b, o}; }
inline ccGridSize ccg(int32_t x, int32_t y) { return {x, y}; }

inline constexpr ccColor3B ccWHITE{255, 255, 255};
inline constexpr ccColor3B ccYELLOW{255, 255, 0};
inline constexpr ccColor3B ccBLUE{0, 0, 255};
inline constexpr ccColor3B ccGREEN{0, 255, 0};
inline constexpr ccColor3B ccRED{255, 0, 0};
inline constexpr ccColor3B ccMAGENTA{255, 0, 255};
inline constexpr ccColor3B ccBLACK{0, 0, 0};
inline constexpr ccColor3B ccORANGE{255, 127, 0};
// An equal value in all three channels, about 0.65 each after toColor.
inline constexpr ccColor3B ccGRAY{166, 166, 166};

}  // namespace Scene2D
