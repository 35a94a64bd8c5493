// Number text written without the C++ library's floating-point charconv: the
// same text as std::to_chars, and every text reads back as its value.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "game/DecimalText.h"

namespace {

// The library writes no terminating zero, so the length comes from the returned pointer. The
// longest shortest form of a double has 24 characters, well within 64.
std::string toChars(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Fixed text is much longer: the largest double has 309 digits before the point, and the tiniest
// ones need over 320 places after it.
std::string toCharsFixed(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

TEST(DecimalText, ShortestAndFixedTextOfKnownValues) {
    const struct {
        double value;
        const char* shortest;
        const char* fixed;
    } cases[] = {
        {0.0, "0", "0"},
        {-0.0, "-0", "-0"},
        {0.1, "0.1", "0.1"},
        {-2.5, "-2.5", "-2.5"},
        {1.0 / 3, "0.3333333333333333", "0.3333333333333333"},
        {100, "100", "100"},
        {123456, "123456", "123456"},
        {1e16, "1e+16", "10000000000000000"},
        {1e23, "1e+23", "99999999999999991611392"},  // integers in fixed: every digit
        {std::ldexp(1.0, 70), "1180591620717411303424", "1180591620717411303424"},  // a tie: fixed
        {1e-7, "1e-07", "0.0000001"},
        {0.000123, "0.000123", "0.000123"},
        {1.5e-10, "1.5e-10", "0.00000000015"},
        {5e-324, "5e-324", nullptr},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308", nullptr},
        {double(0.3f), "0.30000001192092896", "0.30000001192092896"},
        {9007199254740993.0, "9007199254740992", "9007199254740992"},
    };
    for (const auto& c : cases) {
        // The shorter of plain and exponent notation is expected: 1e16 takes 5 characters instead
        // of 17. For 2 to the 70th both take 22, and the plain form wins.
        EXPECT_EQ(decimal::shortest(c.value), c.shortest) << c.shortest;
        EXPECT_EQ(decimal::shortest(c.value), toChars(c.value)) << c.shortest;
        // A null text marks values whose fixed form is too long to spell out here. The comparison
        // with the library still covers them.
        if (c.fixed) {
            EXPECT_EQ(decimal::shortestFixed(c.value), c.fixed) << c.shortest;
        }
        EXPECT_EQ(decimal::shortestFixed(c.value), toCharsFixed(c.value)) << c.shortest;
        // Since 0.0 == -0.0, this check cannot see a lost sign of zero. The text comparisons above
        // do.
        EXPECT_EQ(decimal::parseDouble(decimal::shortest(c.value)), c.value) << c.shortest;
        EXPECT_EQ(decimal::parseDouble(decimal::shortestFixed(c.value)), c.value) << c.shortest;
    }
    EXPECT_EQ(decimal::fixed(2.5, 0), "2");  // the exact value, halves to even
    // 0.125 is exact in binary, so this is a true tie and the even digit 2 stays.
    EXPECT_EQ(decimal::fixed(0.125, 2), "0.12");
    EXPECT_EQ(decimal::fixed(1e20, 3), "100000000000000000000.000");
    EXPECT_EQ(decimal::fixed(-1.005, 2), "-1.00");  // 1.005 is a little below
}

// Doubles of every kind (random bits, short decimals, powers of two and their
// neighbours) against the C++ library, and back.
TEST(DecimalText, MatchesTheLibraryAndReadsBack) {
    // The seed is fixed, so a failing value comes up again in the next run.
    std::mt19937_64 rng(7);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // Random bits reach all magnitudes, but also infinities and NaNs, which are left out
        // because parseDouble accepts no text for them.
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        // A whole number of up to a million in size over 10 to the power 0 to 7, for example
        // 123456 / 1000 = 123.456.
        values.push_back(double(int64_t(rng() % 2000001) - 1000000) / std::pow(10.0, double(rng() % 8)));
        // Widening a float usually leaves a long tail of digits, as 0.3f shows in the table above.
        values.push_back(double(float(values.back())));
    }
    // Exponent -1074 is the smallest subnormal. At a normal power of two the gap to the next
    // double below is half the gap above, so the range of texts that read back is lopsided there.
    for (int e = -1074; e < 1024; e += 7) {
        double p = std::ldexp(1.0, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL)});
    }
    int mismatches = 0;
    for (double v : values) {
        std::string s = decimal::shortest(v), f = decimal::shortestFixed(v);
        int decimals = int(rng() % 9);
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        bool same = s == toChars(v) && f == toCharsFixed(v) &&
                    decimal::fixed(v, decimals) == std::string(buf, r.ptr) && decimal::parseDouble(s) == v &&
                    decimal::parseDouble(f) == v;
        // The counter advances only on a mismatch, and just the first five are printed, while the
        // final check still sees the full count.
        if (!same && ++mismatches <= 5) ADD_FAILURE() << "for " << toChars(v) << ": " << s << " / " << f;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(DecimalText, ReadsPlainDecimalsOnly) {
    // An empty optional means the text must be refused. The two types are judged separately, since
    // 3.4e39 fits a double but exceeds the largest float.
    const struct {
        const char* text;
        std::optional<double> d;
        std::optional<float> f;
    } cases[] = {
        {"12", 12, 12},
        {"-0.5", -0.5, -0.5f},
        {".5", 0.5, 0.5f},
        {"1.", 1, 1},
        {"1.5E3", 1500, 1500},
        {"2e-3", 0.002, 0.002f},
        {"5e-324", 5e-324, std::nullopt},  // subnormal double, zero as a float
        {"3.4e39", 3.4e39, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"1e-400", std::nullopt, std::nullopt},
        {"+1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // An empty optional equals only another empty one, so returning 0 for bad text would fail
        // here.
        EXPECT_EQ(decimal::parseDouble(c.text), c.d) << '"' << c.text << '"';
        EXPECT_EQ(decimal::parseFloat(c.text), c.f) << '"' << c.text << '"';
    }
}
