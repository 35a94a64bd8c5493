/*
 * Draws random floats from the host generator, directly or rescaled around zero.
 */
#include "foundation/ccMacros.h"

#include "host/Host.h"

namespace Scene2D {

float CCRANDOM_0_1() { return host::current().random->value01(); }

float CCRANDOM_MINUS1_1() { return CCRANDOM_0_1() * 2.0f - 1.0f; }

}  // namespace Scene2D
