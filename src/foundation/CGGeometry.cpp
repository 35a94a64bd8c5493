/*
 * Implements the affine arithmetic, where a point maps to x' = a*x + c*y + tx and y' = b*x + d*y +
 * ty. Translate, Scale and Rotate apply their new step before the given transform, so Translate(t,
 * x, y) equals Concat(MakeTranslation(x, y), t).
 */
#include "foundation/CGGeometry.h"

#include <cmath>

CGAffineTransform CGAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return {a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
// The angle is in radians; a quarter turn takes (1, 0) to (0, 1).
CGAffineTransform CGAffineTransformMakeRotation(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}
// The offset passes through t's linear part: under a scale of 2, moving by 3 adds 6 to tx.
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, float tx, float ty) {
    return {t.a, t.b, t.c, t.d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, float sx, float sy) {
    return {t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, float angle) {
    float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    float k = static_cast<float>(std::cos(static_cast<double>(angle)));
    return {t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s, t.d * k - t.b * s, t.tx, t.ty};
}
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
// The determinant must not be 0, or the division yields infinities and NaNs. For scale 2 and tx =
// 6, e is 1/4, giving scale 0.5 and tx = -3.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t) {
    float e = 1.0f / (t.a * t.d - t.b * t.c);
    return {
        t.d * e, -t.b * e, -t.c * e, t.a * e, e * (t.c * t.ty - t.d * t.tx), e * (t.b * t.tx - t.a * t.ty)};
}
bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }
bool CGAffineTransformEqualToTransform(const CGAffineTransform& a, const CGAffineTransform& b) {
    return a == b;
}
// Sums are kept in double and rounded to float once, at the end.
CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t) {
    double x = static_cast<double>(t.a) * p.x + static_cast<double>(t.c) * p.y + t.tx;
    double y = static_cast<double>(t.b) * p.x + static_cast<double>(t.d) * p.y + t.ty;
    return {static_cast<float>(x), static_cast<float>(y)};
}
CGSize CGSizeApplyAffineTransform(CGSize s, const CGAffineTransform& t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}
// A turned size can go negative: (10, 20) under a quarter turn becomes about (-20, 10).
CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t) {
    CGPoint o = CGPointApplyAffineTransform(r.origin, t);
    CGSize s = CGSizeApplyAffineTransform(r.size, t);
    return {o.x, o.y, s.width, s.height};
}
void CGAffineToGL(const CGAffineTransform& t, float m[16]) {
    // Cleared first because only eight elements are set below.
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[12] = t.tx;
    m[13] = t.ty;
    m[10] = 1;
    m[15] = 1;
}
void GLToCGAffine(const float m[16], CGAffineTransform& t) {
    t.a = m[0];
    t.b = m[1];
    t.c = m[4];
    t.d = m[5];
    t.tx = m[12];
    t.ty = m[13];
}
