// Small helpers for the state dump's JSON.
#pragma once

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace app {

inline void jsonString(std::ostringstream& o, const std::string& s) {
    o << '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o << '\\' << c;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            o << buf;
        } else {
            o << c;
        }
    }
    o << '"';
}

// Positions are rounded to hundredths so dumps compare byte for byte.
inline std::string jsonNumber(float v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

}  // namespace app
