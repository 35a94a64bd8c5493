/*
 * Converts floating-point numbers to decimal text and back. Formatting strips the sign, searches
 * for the fewest digits that still read back as the same value, then lays them out in fixed or
 * scientific form and puts the sign back. Parsing first checks the text against a narrow grammar
 * and only then hands it to the C library. The digit search relies on strtod to prove each
 * candidate.
 */
#include "game/DecimalText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace decimal {

namespace {

// The shortest digits of |v| that read back as v: v ≈ 0.d1d2...dn × 10^(point).
struct Digits {
    // Significant digits only, without sign or point: 0.00123 is "123" with point -2.
    std::string digits;
    int point = 0;  // where the decimal point goes, counted from the first digit
};

bool readsBack(const char* text, double v) { return std::strtod(text, nullptr) == v; }

// Tries 1 to 17 significant digits and stops at the first that reads back. 12.5 fails at one and
// two digits, then "1.25e+01" gives digits "125" and point 2. The argument must be positive and
// finite.
Digits shortestDigits(double a) {
    char buf[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, a);
        std::string text = buf;
        size_t e = text.find('e');
        std::string mant = text.substr(0, e);
        int exp10 = std::atoi(text.c_str() + e + 1);
        std::string digits;
        for (char c : mant)
            if (c != '.') digits += c;
        auto found = [&](const std::string& d, int x) {
            std::string trimmed = d;
            while (trimmed.size() > 1 && trimmed.back() == '0') trimmed.pop_back();
            // The exponent counts from after the first digit, while point counts from before it,
            // hence the + 1.
            return Digits{trimmed, x + 1};
        };
        if (readsBack(buf, a)) return found(digits, exp10);
        // Just above a power of two the gap below is half the gap above, so the
        // nearest candidate can miss where its upper neighbour still reads back.
        if (precision > 1) {
            uint64_t n = std::strtoull(digits.c_str(), nullptr, 10) + 1;
            std::string up = std::to_string(n);
            // A carry such as 99 to 100 adds a digit and would no longer fit this precision, so it
            // is skipped.
            if (up.size() == digits.size()) {
                // The digits are written as a whole number, so the exponent drops by the digits
                // after the first: 126 with exponent 1 becomes 126e-1, which is 12.6.
                std::snprintf(buf, sizeof buf, "%se%d", up.c_str(), exp10 - (precision - 1));
                if (readsBack(buf, a)) return found(up, exp10);
            }
        }
    }
    std::snprintf(buf, sizeof buf, "%.16e", a);  // 17 digits always read back
    std::string text = buf, digits;
    for (char c : text.substr(0, text.find('e')))
        if (c != '.') digits += c;
    return Digits{digits, std::atoi(text.c_str() + text.find('e') + 1) + 1};
}

std::string fixedFrom(double a, const Digits& d) {
    int n = int(d.digits.size());
    // Padding with zeros could give another integer: 1e23 has the single digit 1, but its double
    // prints as 99999999999999991611392.
    if (d.point >= n) return fixed(a, 0);  // an integer: all its digits, exactly
    // For "123" with point -2 this gives two zeros after the point: 0.00123.
    if (d.point <= 0) return "0." + std::string(size_t(-d.point), '0') + d.digits;
    return d.digits.substr(0, size_t(d.point)) + "." + d.digits.substr(size_t(d.point));
}

std::string scientificFrom(const Digits& d) {
    std::string s = d.digits.substr(0, 1);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    int e = d.point - 1;
    char buf[16];
    // The exponent always has a sign and at least two digits, which counts in the length
    // comparison in shortest.
    std::snprintf(buf, sizeof buf, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    return s + buf;
}

// Reads the sign bit, so negative zero keeps its minus.
const char* sign(double v) { return std::signbit(v) ? "-" : ""; }

// Narrower than strtod: it refuses spaces, a leading plus, hexadecimal, "inf" and "nan". Both "5."
// and ".5" pass, but "." and "1e" do not.
bool plainDecimal(std::string_view s) {
    size_t i = 0, n = s.size();
    if (i < n && s[i] == '-') ++i;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

template <class T, class Read>
std::optional<T> parse(std::string_view s, Read read) {
    if (!plainDecimal(s)) return std::nullopt;
    // A string_view need not end in a null character, which read requires.
    std::string text(s);
    // The C functions set errno on failure but do not clear it on success, so an old ERANGE would
    // otherwise linger.
    errno = 0;
    T v = read(text.c_str());
    // Out of range only when the value rounds to zero or infinity.
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return std::nullopt;
    return v;
}

}  // namespace

std::string shortest(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    double a = std::fabs(v);
    if (a == 0) return std::string(sign(v)) + "0";
    Digits d = shortestDigits(a);
    std::string f = fixedFrom(a, d), e = scientificFrom(d);
    // Fixed form wins ties: 10000 and 1e+04 are both five characters, so 10000 stays, while 100000
    // becomes 1e+05.
    return sign(v) + (e.size() < f.size() ? e : f);
}

std::string shortestFixed(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    double a = std::fabs(v);
    if (a == 0) return std::string(sign(v)) + "0";
    return sign(v) + fixedFrom(a, shortestDigits(a));
}

std::string fixed(double v, int decimals) {
    // A first pass with no buffer only measures; the second needs one more byte for the
    // terminator, which is then cut off.
    int need = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    std::string s(size_t(need) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.*f", decimals, v);
    s.resize(size_t(need));
    return s;
}

std::optional<double> parseDouble(std::string_view s) {
    return parse<double>(s, [](const char* t) { return std::strtod(t, nullptr); });
}

std::optional<float> parseFloat(std::string_view s) {
    // Reads straight to float, since going through double could round twice.
    return parse<float>(s, [](const char* t) { return std::strtof(t, nullptr); });
}

}  // namespace decimal
