// Decimal text of floating-point numbers that is the same on every C++ library:
// the same text std::to_chars writes, built on printf and strtod (which every
// C library has exactly rounded), so saves and dumps match across builds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace decimal {

// The shortest text that reads back as v, in fixed or scientific notation,
// whichever is shorter (fixed on a tie), as std::to_chars(v) writes it.
std::string shortest(double v);
// Fixed notation with the fewest digits that read back as v; integers in full.
std::string shortestFixed(double v);
// Fixed notation with exactly `decimals` digits after the point, from the
// exact binary value (as printf's %.Nf).
std::string fixed(double v, int decimals);

// A plain decimal number: an optional '-', digits with an optional point, an
// optional exponent. Anything else (a '+', blanks, "inf", hex, trailing text)
// and values beyond the type's range give nullopt; subnormals read.
std::optional<double> parseDouble(std::string_view s);
std::optional<float> parseFloat(std::string_view s);

}  // namespace decimal
