// Runtime-wide constants and small helpers: point arithmetic, random numbers,
// angle conversion, the silent runtime log.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/CGGeometry.h"

namespace Scene2D {
namespace CC {
inline constexpr int kActionTagInvalid = -1;
inline constexpr int kCCNodeTagInvalid = -1;
inline constexpr int CCSpriteIndexNotInitialized = -1;
// These two match the starting values of ccBlendFunc.
inline constexpr unsigned CC_BLEND_SRC = 5;
inline constexpr unsigned CC_BLEND_DST = 10;
inline constexpr int kTexture2DPixelFormat_Default = 1;
inline constexpr double kDefaultFPS = 60.0;
inline constexpr double CC_DIRECTOR_FPS_INTERVAL = 0.1;
inline constexpr int CC_FONT_LABEL_SUPPORT = 1, CC_DIRECTOR_FAST_FPS = 1,
                     CC_DIRECTOR_DISPATCH_FAST_EVENTS = 1, CC_TEXTURE_ATLAS_USES_VBO = 1,
                     CC_NODE_TRANSFORM_USING_AFFINE_MATRIX = 1, CC_TEXTURE_ATLAS_USE_TRIANGLE_STRIP = 1;
inline constexpr int CC_SCENENODE_RENDER_SUBPIXEL = 0, CC_SPRITESHEET_RENDER_SUBPIXEL = 0;
}  // namespace CC

// The runtime's debug log produces no output; a literal message costs nothing
// (no string is built for it).
inline void CCLOG(std::string_view) {}
// A real function, not an empty macro, so its arguments are still evaluated before being
// discarded.
template <class... A>
inline void CCLOG(std::string_view, A&&...) {}

float CCRANDOM_MINUS1_1();
float CCRANDOM_0_1();

// 90 degrees gives about 1.5708.
inline float CC_DEGREES_TO_RADIANS(float a) { return a / 180.0f * 3.1415927f; }
inline float CC_RADIANS_TO_DEGREES(float a) { return a / 3.1415927f * 180.0f; }

template <class T>
inline void CC_SWAP(T& x, T& y) {
    std::swap(x, y);
}
inline void CC_ENABLE_DEFAULT_GL_STATES() {}
inline void CC_DISABLE_DEFAULT_GL_STATES() {}

inline CGPoint ccp(float x, float y) { return {x, y}; }
inline CGPoint ccpNeg(CGPoint p) { return {-p.x, -p.y}; }
inline CGPoint ccpAdd(CGPoint p, CGPoint q) { return {p.x + q.x, p.y + q.y}; }
inline CGPoint ccpSub(CGPoint p, CGPoint q) { return {p.x - q.x, p.y - q.y}; }
inline CGPoint ccpMult(CGPoint p, float s) { return {p.x * s, p.y * s}; }
inline CGPoint ccpMidpoint(CGPoint p, CGPoint q) { return ccpMult(ccpAdd(p, q), 0.5f); }
inline float ccpDot(CGPoint p, CGPoint q) { return p.x * q.x + p.y * q.y; }
// Positive when q lies counter-clockwise of p with y pointing up: (1,0) and (0,1) give 1.
inline float ccpCross(CGPoint p, CGPoint q) { return p.x * q.y - p.y * q.x; }
// A quarter turn counter-clockwise with y up: (1,0) becomes (0,1). ccpRPerp turns the other way.
inline CGPoint ccpPerp(CGPoint p) { return {-p.y, p.x}; }
inline CGPoint ccpRPerp(CGPoint p) { return {p.y, -p.x}; }
// The part of p along q; q need not be a unit vector but must not be zero. (3,4) onto (2,0) is 6 /
// 4 = 1.5 times q, giving (3,0).
inline CGPoint ccpProject(CGPoint p, CGPoint q) { return ccpMult(q, ccpDot(p, q) / ccpDot(q, q)); }
// Multiplies the points as complex numbers: angles add and lengths multiply, so q should have
// length 1 for a pure rotation. (0,1) rotated by (0,1) is (-1,0).
inline CGPoint ccpRotate(CGPoint p, CGPoint q) { return {p.x * q.x - p.y * q.y, p.x * q.y + p.y * q.x}; }
// Multiplies by the conjugate of q, which undoes ccpRotate when q has length 1; otherwise the
// round trip scales by q's squared length.
inline CGPoint ccpUnrotate(CGPoint p, CGPoint q) { return {p.x * q.x + p.y * q.y, p.y * q.x - p.x * q.y}; }
// Enough for comparing distances, without the square root.
inline float ccpLengthSQ(CGPoint p) { return ccpDot(p, p); }
inline float ccpLength(CGPoint p) { return std::sqrt(ccpLengthSQ(p)); }
inline float ccpDistance(CGPoint p, CGPoint q) { return ccpLength(ccpSub(p, q)); }
// Needs a non-zero length, since it divides by it.
inline CGPoint ccpNormalize(CGPoint p) { return ccpMult(p, 1.0f / ccpLength(p)); }
inline CGPoint ccpForAngle(float a) { return {std::cos(a), std::sin(a)}; }
// In radians, from -pi to pi.
inline float ccpToAngle(CGPoint p) { return std::atan2(p.y, p.x); }

}  // namespace Scene2D
