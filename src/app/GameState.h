// The parts of the state dump that come from the screens and the field.
#pragma once

#include <sstream>

namespace app {
// Appends ,"texts":[...] and, while a field runs, ,"field":{...}.
void appendGameState(std::ostringstream& o);
}  // namespace app
