// The debug log.
#pragma once

#include <string>

namespace NS {
// Writes one line to the host's debug log.
void NSLog(const std::string& message);
}  // namespace NS
