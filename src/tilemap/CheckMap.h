// `jovarin --check-map FILE`: reads a map file the way the game does and prints
// what it holds, for people who edit the game's maps.
#pragma once

#include <ostream>
#include <string>

namespace Scene2D {
// 0 when the map reads, 1 (with the reason on err) when it does not.
int checkMapFile(const std::string& path, std::ostream& out, std::ostream& err);
}  // namespace Scene2D
