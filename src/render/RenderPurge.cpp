/*
 * Adds one director hook that drops the sprite frame cache and then the texture cache; a static
 * flag makes repeat calls do nothing.
 */
#include "render/RenderPurge.h"

#include "render/CCSpriteFrame.h"
#include "render/CCTextureCache.h"
#include "runtime/CCDirector.h"

namespace Scene2D {

void registerRenderPurgeHooks() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    CCDirector::addPurgeHook([] {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
    });
}

}  // namespace Scene2D
