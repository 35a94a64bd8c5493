// A look-at camera a node could carry. Nothing in this system creates one; it
// keeps its values and places nothing.
#pragma once

#include <string>

#include "foundation/NSObject.h"

namespace Scene2D {

class CCCamera : public NSObject {
public:
    static Ref<CCCamera> alloc() { return makeRef<CCCamera>(); }
    // The smallest positive float (a denormal), the initial eye z.
    static float getZEye();

    CCCamera();
    CCCamera* init() override;

    // Back to eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), not dirty.
    void restore();
    // gluLookAt with the nine values when dirty; no observable effect.
    void locate();
    void setEyeX(float eyeX_, float eyeY_, float eyeZ_);
    void setCenterX(float centerX_, float centerY_, float centerZ_);
    void setUpX(float upX_, float upY_, float upZ_);
    void eyeX(float* x, float* y, float* z) const;
    void centerX(float* x, float* y, float* z) const;
    void upX(float* x, float* y, float* z) const;
    bool isDirty() const { return dirty; }
    // "<%@ = %08X | center = (%.2f,%.2f,%.2f)>"
    std::string description();

private:
    float _eyeX, _eyeY, _eyeZ;
    float _centerX, _centerY, _centerZ;
    float _upX, _upY, _upZ;
    bool dirty;
};

}  // namespace Scene2D
