// The text forms of the saved data: numbers as the store's texts hold them.
// Parsers take the whole piece or nothing; a damaged store must never produce a
// value that cannot be written back the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace records {

// "True" or "False" in any letter case.
std::optional<bool> parseBool(std::string_view s);
// Optional sign, decimal digits, in range.
std::optional<int32_t> parseInt32(std::string_view s);
std::optional<int64_t> parseInt64(std::string_view s);
// Decimal with "." as the point (an exponent is accepted); finite values only.
std::optional<double> parseDouble(std::string_view s);
std::optional<float> parseFloat(std::string_view s);

// The shortest fixed-point decimal that reads back to exactly v ("100", "16.666666666666668").
std::string formatDouble(double v);

}  // namespace records
