// 32-bit float geometry records and the affine-transform functions.
#pragma once

#include "host/DrawWorld.h"

// A plain pair of floats. The defaulted == compares the fields exactly, so -0 equals 0 and a NaN
// coordinate makes a point unequal even to itself.
struct CGPoint {
    float x = 0, y = 0;
    constexpr CGPoint() = default;
    constexpr CGPoint(float x_, float y_) : x(x_), y(y_) {}
    host::Vec2 ToVector2() const { return {x, y}; }
    bool operator==(const CGPoint&) const = default;
};

// Negative widths and heights are stored as given; nothing here normalises them.
struct CGSize {
    float width = 0, height = 0;
    constexpr CGSize() = default;
    constexpr CGSize(float w, float h) : width(w), height(h) {}
    host::Vec2 ToVector2() const { return {width, height}; }
    bool operator==(const CGSize&) const = default;
};

// The four-float constructor takes a position and a size, not two corners: (10, 10, 5, 5) ends at
// (15, 15).
struct CGRect {
    CGPoint origin;
    CGSize size;
    constexpr CGRect() = default;
    constexpr CGRect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    bool operator==(const CGRect&) const = default;
};

// The defaults form the identity, so a default-built transform changes nothing. It is an
// aggregate, and the brace lists in the functions rely on this field order.
struct CGAffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
// Takes its values from the struct's member defaults, so changing those changes this constant as
// well.
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(float x, float y) { return {x, y}; }
inline CGSize CGSizeMake(float w, float h) { return {w, h}; }
inline CGRect CGRectMake(float x, float y, float w, float h) { return {x, y, w, h}; }
// These three comparisons have no tolerance; values that differ by rounding alone count as
// different.
inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }
inline bool CGRectEqualToRect(const CGRect& a, const CGRect& b) { return a == b; }

CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
CGAffineTransform CGAffineTransformMakeTranslation(float tx, float ty);
CGAffineTransform CGAffineTransformMakeScale(float sx, float sy);
CGAffineTransform CGAffineTransformMakeRotation(float angle);
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, float tx, float ty);
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, float sx, float sy);
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, float angle);
// t1 first, then t2.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
// Needs a*d - b*c to be non-zero; there is no error result to test for.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
bool CGAffineTransformIsIdentity(const CGAffineTransform& t);
bool CGAffineTransformEqualToTransform(const CGAffineTransform& a, const CGAffineTransform& b);
CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t);
// Ignores tx and ty, unlike the point version: a translation by (5, 5) takes the point (1, 1) to
// (6, 6) but leaves a size of (1, 1) alone.
CGSize CGSizeApplyAffineTransform(CGSize s, const CGAffineTransform& t);
// Origin mapped as a point and size as a size (not the bounding box).
CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t);
// Column-major 4 × 4: elements 0, 1, 4, 5, 12, 13 = a, b, c, d, tx, ty; 10 and 15 = 1.
void CGAffineToGL(const CGAffineTransform& t, float m[16]);
// Reads only the six affine elements, so depth or perspective terms in the matrix are dropped.
void GLToCGAffine(const float m[16], CGAffineTransform& t);
