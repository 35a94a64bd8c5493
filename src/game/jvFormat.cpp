/*
 * Expands placeholders of the form {index,width:pattern} in a format string, with doubled braces
 * standing for literal ones. jvFormat scans the string once, splits each placeholder and passes
 * its argument and pattern to formatValue, which picks the string, integer or fixed-point path.
 * Bad input raises no error: a placeholder that can't be parsed, or whose index is out of range,
 * is copied to the output as written. Signs are put on after zero padding, so they don't count
 * towards the minimum digits.
 */
#include "game/jvFormat.h"

#include <cmath>
#include <cstdlib>

#include "game/DecimalText.h"

namespace {

// Pads with zeros on the left and does not cut: 7 with 3 digits gives "007", 1234 stays whole.
// Zero still gives "0" when minDigits is 0.
std::string digitsOf(uint64_t v, int minDigits) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
    return s;
}

uint64_t magnitude(int64_t v) {
    // Negating as unsigned keeps the lowest int64_t valid; its magnitude, 2^63, doesn't fit the
    // signed type.
    return v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Fixed point with `decimals` digits after the point, rounding half away from zero.
// `optional` trailing decimals are dropped when they are zero.
std::string fixedPoint(double v, int minInt, int decimals, int optional) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    bool neg = std::signbit(v);
    double scale = std::pow(10.0, decimals);
    double r = std::round(std::fabs(v) * scale);
    std::string s;
    // Below this bound the scaled value fits 64 bits, and integer division splits it exactly:
    // 2.346 at 2 decimals becomes 235, then 2 and 35. Larger values go to decimal::fixed, where
    // minInt and optional play no part.
    if (r < 9.0e18) {
        uint64_t n = static_cast<uint64_t>(r);
        uint64_t p = static_cast<uint64_t>(scale);
        s = digitsOf(n / p, minInt);
        if (decimals > 0) {
            std::string frac = digitsOf(n % p, decimals);
            // With 2 decimals, both optional, 1.50 keeps one digit and gives "1.5", while 1.00
            // keeps none and loses the point too.
            int keep = decimals;
            while (keep > decimals - optional && frac[static_cast<size_t>(keep) - 1] == '0') --keep;
            if (keep > 0) {
                s += '.';
                s.append(frac, 0, static_cast<size_t>(keep));
            }
        }
        // A value that rounds to zero loses its sign: -0.001 at 2 decimals is "0.00".
        if (n == 0) neg = false;
    } else {
        s = decimal::fixed(std::fabs(v), decimals);
    }
    if (neg) s.insert(s.begin(), '-');
    return s;
}

bool parseInt(std::string_view s, int& out) {
    // Six digits at most, so v can't overflow an int. Signs and spaces are refused, which is why
    // the caller strips the '-' of an alignment itself.
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// One value by its format string; false when the format is not understood.
bool formatValue(const jvFormatArg& arg, std::string_view fmt, std::string& out) {
    const auto& v = arg.value();
    // A string ignores its pattern, even one that would be refused for a number.
    if (const auto* s = std::get_if<std::string>(&v)) {
        out = *s;
        return true;
    }
    bool isInt = std::holds_alternative<int64_t>(v);
    int64_t iv = isInt ? std::get<int64_t>(v) : 0;
    double dv = isInt ? double(iv) : std::get<double>(v);

    if (fmt.empty()) {
        if (isInt) {
            out = std::to_string(iv);
        } else if (!std::isfinite(dv)) {
            out = fixedPoint(dv, 1, 0, 0);
        } else {
            out = decimal::shortest(dv);
        }
        return true;
    }
    char kind = fmt[0];
    if (kind == 'D' || kind == 'd' || kind == 'F' || kind == 'f') {
        // -1 marks a missing count: D then uses at least 1 digit and F uses 2 decimals, while an
        // explicit F0 drops the point.
        int n = -1;
        if (fmt.size() > 1 && !parseInt(fmt.substr(1), n)) return false;
        if (kind == 'D' || kind == 'd') {
            // D cuts a double towards zero, so -3.7 gives "-3"; the F and custom patterns round
            // instead.
            int64_t i = isInt ? iv : static_cast<int64_t>(std::trunc(dv));
            out = digitsOf(magnitude(i), n < 0 ? 1 : n);
            if (i < 0) out.insert(out.begin(), '-');
        } else {
            out = fixedPoint(dv, 1, n < 0 ? 2 : n, 0);
        }
        return true;
    }
    // Custom pattern: digits before the point ('0' forced), digits after it.
    int minInt = 0, forcedDec = 0, optionalDec = 0;
    bool afterPoint = false;
    for (char c : fmt) {
        if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c == '0') {
            if (afterPoint) {
                if (optionalDec > 0) return false;  // "0.#0" has no meaning here
                ++forcedDec;
            } else {
                ++minInt;
            }
        } else if (c == '#') {
            // A '#' before the point adds nothing to minInt; a pattern with no '0' there leaves it
            // at 0, which later drops a lone zero.
            if (afterPoint) ++optionalDec;
        } else {
            return false;
        }
    }
    // Whole numbers skip the double path, which would lose digits above 2^53.
    if (isInt && forcedDec + optionalDec == 0) {
        std::string digits = digitsOf(magnitude(iv), minInt);
        if (minInt == 0 && iv == 0) digits.clear();  // "#" shows nothing for zero
        out = (iv < 0 ? "-" : "") + digits;
        return true;
    }
    out = fixedPoint(dv, minInt, forcedDec + optionalDec, optionalDec);
    // 0.5 turns from "0.50" into ".50" and -0.5 into "-.50"; with "#.##" a zero arrives as "0" and
    // ends up empty.
    if (minInt == 0) {
        // "#.00" drops a leading zero of the integer part.
        size_t z = out[0] == '-' ? 1 : 0;
        if (out.compare(z, 2, "0.") == 0)
            out.erase(z, 1);
        else if (out.compare(z, std::string::npos, "0") == 0)
            out.erase(z, 1);
    }
    return true;
}

}  // namespace

std::string jvFormat(std::string_view format, std::initializer_list<jvFormatArg> args) {
    // The arguments in place: the score is formatted on every hit, and a list
    // of pointers to them would be an allocation each time.
    const jvFormatArg* argv = args.begin();

    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            // A single '}' outside a placeholder is also output as it is, so only '{' needs
            // doubling.
            out += '}';
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            // With no closing brace the rest of the string is copied unchanged.
            out.append(format.substr(i));
            break;
        }
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view pattern;
        // The colon is split off before the comma, so a comma inside the pattern isn't taken for a
        // width. "{0,5:D2}" with 7 yields pattern "D2" and width 5, hence "07" after three spaces.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            pattern = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        std::string_view align;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            align = item.substr(comma + 1);
            item = item.substr(0, comma);
        }
        int index = 0, width = 0;
        bool left = false;
        bool ok = parseInt(item, index) && index < static_cast<int>(args.size());
        if (ok && !align.empty()) {
            if (align[0] == '-') {
                left = true;
                align.remove_prefix(1);
            }
            ok = parseInt(align, width);
        }
        std::string text;
        if (ok) ok = formatValue(argv[index], pattern, text);
        if (!ok) {
            out.append(format.substr(i, close - i + 1));
        } else {
            // Width is a minimum counted in bytes; longer text is not cut, and the comparison
            // keeps the unsigned subtraction from wrapping.
            size_t pad =
                static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
            if (!left) out.append(pad, ' ');
            out += text;
            if (left) out.append(pad, ' ');
        }
        i = close + 1;
    }
    return out;
}
