#include "app/GameState.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/Json.h"
#include "game/jvFont.h"

namespace app {

void appendGameState(std::ostringstream& o) {
    o << ",\"texts\":[";
    bool first = true;
    for (const auto& t : jvFont::visibleTexts()) {
        if (!first) o << ',';
        first = false;
        o << "{\"text\":";
        jsonString(o, t.text);
        o << ",\"x\":" << jsonNumber(t.x) << ",\"y\":" << jsonNumber(t.y) << '}';
    }
    o << ']';
}

}  // namespace app
