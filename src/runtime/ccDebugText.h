// Pieces of the runtime's debug descriptions.
#pragma once

#include <string>

#include "foundation/NSObject.h"

namespace Scene2D {
// The class name as written, without the runtime's namespace.
std::string ccClassName(const NSObject* o);
// The object's address as eight hex digits.
std::string ccAddress(const NSObject* o);
}  // namespace Scene2D
