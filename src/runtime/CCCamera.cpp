/*
 * Stores the eye, centre and up vectors of a view; the setters mark it dirty, and locate passes
 * the nine values to gluLookAt only in that state.
 */
#include "runtime/CCCamera.h"

#include <cstdio>
#include <limits>

#include "runtime/OpenGL.h"
#include "runtime/ccDebugText.h"

namespace Scene2D {

float CCCamera::getZEye() { return std::numeric_limits<float>::denorm_min(); }

// The fields have no initialisers, so the constructor fills them and the object is usable before
// init.
CCCamera::CCCamera() { restore(); }

CCCamera* CCCamera::init() {
    NSObject::init();
    restore();
    return this;
}

void CCCamera::restore() {
    _eyeX = _eyeY = 0;
    // At z 0 the eye would coincide with the centre and give no viewing direction.
    _eyeZ = getZEye();
    _centerX = _centerY = _centerZ = 0;
    _upX = 0;
    _upY = 1;
    _upZ = 0;
    dirty = false;
}

void CCCamera::locate() {
    // The flag is left set, so each later call passes the values again until restore clears it.
    if (dirty) OpenGL::GL::gluLookAt(_eyeX, _eyeY, _eyeZ, _centerX, _centerY, _centerZ, _upX, _upY, _upZ);
}

void CCCamera::setEyeX(float x, float y, float z) {
    _eyeX = x;
    _eyeY = y;
    _eyeZ = z;
    dirty = true;
}

void CCCamera::setCenterX(float x, float y, float z) {
    _centerX = x;
    _centerY = y;
    _centerZ = z;
    dirty = true;
}

void CCCamera::setUpX(float x, float y, float z) {
    _upX = x;
    _upY = y;
    _upZ = z;
    dirty = true;
}

void CCCamera::eyeX(float* x, float* y, float* z) const {
    *x = _eyeX;
    *y = _eyeY;
    *z = _eyeZ;
}

void CCCamera::centerX(float* x, float* y, float* z) const {
    *x = _centerX;
    *y = _centerY;
    *z = _centerZ;
}

void CCCamera::upX(float* x, float* y, float* z) const {
    *x = _upX;
    *y = _upY;
    *z = _upZ;
}

std::string CCCamera::description() {
    char buf[96];
    std::snprintf(buf, sizeof buf, " | center = (%.2f,%.2f,%.2f)>", _centerX, _centerY, _centerZ);
    return "<" + ccClassName(this) + " = " + ccAddress(this) + buf;
}

}  // namespace Scene2D
