/*
 * Turns stored text into flags and numbers, and doubles back into text. Each parser yields a value
 * only when the entire piece is readable and otherwise nullopt, which leaves the fallback to the
 * caller. Whole numbers share one from_chars template, while decimals pass a character check first
 * and a finiteness check last.
 */
#include "records/PrefsText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "game/DecimalText.h"

namespace records {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// from_chars rejects a leading '+'; a stored "+5" is still a number.
std::string_view dropPlus(std::string_view s) {
    // The plus stays when another sign follows, so "+-5" fails in the parse instead of being read
    // as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

template <class T>
std::optional<T> parseWhole(std::string_view s) {
    s = dropPlus(s);
    if (s.empty()) return std::nullopt;
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Both tests are needed: "2147483648" is out of range for int32_t, and "12x" parses but stops
    // short of the end.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

bool looksNumeric(std::string_view s) {
    // from_chars also reads "inf" and "nan"; the store's numbers are plain decimals.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    return true;
}

}  // namespace

std::optional<bool> parseBool(std::string_view s) {
    if (equalsNoCase(s, "true")) return true;
    if (equalsNoCase(s, "false")) return false;
    return std::nullopt;
}

std::optional<int32_t> parseInt32(std::string_view s) { return parseWhole<int32_t>(s); }
std::optional<int64_t> parseInt64(std::string_view s) { return parseWhole<int64_t>(s); }

std::optional<double> parseDouble(std::string_view s) {
    if (!looksNumeric(s)) return std::nullopt;
    auto v = decimal::parseDouble(dropPlus(s));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<float> parseFloat(std::string_view s) {
    if (!looksNumeric(s)) return std::nullopt;
    auto v = decimal::parseFloat(dropPlus(s));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::string formatDouble(double v) {
    // parseDouble refuses "inf" and "nan", so a non-finite value is written as a number it can
    // read.
    if (!std::isfinite(v)) return "0";
    return decimal::shortestFixed(v);
}

}  // namespace records
