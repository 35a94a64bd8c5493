// Composite text formatting in the style the game's display strings are written
// in: "{0:00000000}00", "TOTAL {0:D}00", "{0} % {1,4} SCENES", "{0:0.00}%".
//
// An item is {index[,alignment][:format]}; "{{" and "}}" are literal braces.
// Formats: "D" / "Dn" (integer, at least n digits), "F" / "Fn" (fixed point,
// n decimals, default 2), and custom patterns of '0' and '#' with an optional
// '.' ('0' forces a digit, '#' does not). A positive alignment pads on the left,
// a negative one on the right. A malformed item or a missing argument is kept
// as written, so a bad format string shows up on screen rather than crashing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

class jvFormatArg {
public:
    jvFormatArg(int v) : v_(int64_t(v)) {}
    jvFormatArg(long v) : v_(int64_t(v)) {}
    jvFormatArg(long long v) : v_(int64_t(v)) {}
    jvFormatArg(unsigned v) : v_(int64_t(v)) {}
    jvFormatArg(float v) : v_(double(v)) {}
    jvFormatArg(double v) : v_(v) {}
    jvFormatArg(const char* s) : v_(std::string(s)) {}
    jvFormatArg(std::string s) : v_(std::move(s)) {}
    jvFormatArg(std::string_view s) : v_(std::string(s)) {}

    const std::variant<int64_t, double, std::string>& value() const { return v_; }

private:
    std::variant<int64_t, double, std::string> v_;
};

std::string jvFormat(std::string_view format, std::initializer_list<jvFormatArg> args);
