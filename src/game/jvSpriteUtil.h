// Small helpers shared by the field's effects, weapons and enemies: the shared
// atlas, the additive blend, frame rectangles and strip animations cut from it.
#pragma once

#include <string>

#include "foundation/CGGeometry.h"
#include "foundation/ccTypes.h"
#include "render/CCSpriteFrame.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "runtime/OpenGL.h"

namespace jvSpriteUtil {

// The atlas every field sprite is cut from (null when the host has no such image).
inline Ref<Scene2D::CCTexture2D> allTexture() {
    return Scene2D::CCTextureCache::sharedTextureCache()->addImage("all_texture");
}

// Glow effects add their light onto what lies below.
inline Scene2D::ccBlendFunc additive() { return {OpenGL::GL::GL_SRC_ALPHA, OpenGL::GL::GL_ONE}; }

// The w × h rectangle at block + (dx, dy), atlas pixels from the top-left.
inline CGRect cell(CGPoint block, float dx, float dy, float w, float h) {
    return CGRect(block.x + dx, block.y + dy, w, h);
}

// An animation of `count` w × h frames laid side by side from block to the right.
inline Ref<Scene2D::CCAnimation> strip(const std::string& name, float delay,
                                       const Ref<Scene2D::CCTexture2D>& tex, CGPoint block, float w, float h,
                                       int count) {
    Ref<Scene2D::CCAnimation> anim = Scene2D::CCAnimation::animationWithName(name, delay);
    for (int i = 0; i < count; ++i) anim->addFrameWithTexture(tex, cell(block, w * float(i), 0, w, h));
    return anim;
}

}  // namespace jvSpriteUtil
