// Registers, once per process, the director hook that purges the render caches
// when the director ends (the director sits below render and cannot name them).
#pragma once

namespace Scene2D {
void registerRenderPurgeHooks();
}
