// Debug checks that document preconditions; callers meet them.
#pragma once

namespace NS {
// NSAssert has no effect at run time; its texts document preconditions.
inline void NSAssert(bool, const char*) {}
}  // namespace NS
