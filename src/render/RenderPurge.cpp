#include "render/RenderPurge.h"
namespace Scene2D { void registerRenderPurgeHooks() {} }
