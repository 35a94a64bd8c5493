#include "app/GameState.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/jvFont.h"


namespace app {

namespace {
void str(std::ostringstream& o, const std::string& s) {
    o << '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') o << '\\' << c;
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            o << buf;
        } else o << c;
    }
    o << '"';
}
// Positions are rounded to hundredths so dumps compare byte for byte.
std::string num(float v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}
}  // namespace

void appendGameState(std::ostringstream& o) {
    o << ",\"texts\":[";
    bool first = true;
    for (const auto& t : jvFont::visibleTexts()) {
        if (!first) o << ',';
        first = false;
        o << "{\"text\":";
        str(o, t.text);
        o << ",\"x\":" << num(t.x) << ",\"y\":" << num(t.y) << '}';
    }
    o << ']';
}

}  // namespace app
