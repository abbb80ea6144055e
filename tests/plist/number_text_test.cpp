// Numbers read from text: the atoi and atof rules, including their overflow results, which are the same
// on every target, and reals read back from the "%e" texts tickets hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/format.h"
#include "plist/NumberText.h"

namespace {

// A real as a ticket writes it.
std::string PercentE(double value) {
    char out[64];
    platform::FormatTextWithReals(out, sizeof out, "%e", value);
    return out;
}

TEST(NumberTextTest, IntegerTextsReadAsAtoiWithSaturation) {
    struct Case {
        const char* text;
        int32_t value;
    };
    constexpr Case kCases[] = {
        {"42", 42},
        {"  \t\n\v\f\r-17xyz", -17},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-3", 0},
        {" 12 34", 12},
        {"0x1A", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 2147483647},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999999999999999", 2147483647},
        {"-99999999999999999999999999", -2147483647 - 1},
        {"00000000000000000000000007", 7},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(NumTextToInt32(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(NumTextToInt32(std::string_view("12\0" "34", 5)), 12) << "an embedded NUL ends the number";
}

TEST(NumberTextTest, RealTextsReadAsAtof) {
    struct Case {
        const char* text;
        double value;
    };
    const Case kCases[] = {
        {"1.5", 1.5},
        {"  -2.5e3xyz", -2500.0},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1.500000e+00", 1.5},
        {"", 0.0},
        {".", 0.0},
        {"e5", 0.0},
        {"--1", 0.0},
        {"0x1.8p3", 12.0},
        {"0x", 0.0},
        {"-0x10", -16.0},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"0.0000000000000000001e-400", 0.0},
        {"123456789012345678901234567890e-400", 0.0},
        {"0.000001e310", 1e304},
        {"InFinity", HUGE_VAL},
        {"-inf", -HUGE_VAL},
        {"0x1p99999", HUGE_VAL},
        {"0x1p-99999", 0.0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(NumTextToDouble(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_TRUE(std::isnan(NumTextToDouble("nan")));
    EXPECT_TRUE(std::isnan(NumTextToDouble("-NaN(123)")));
    EXPECT_TRUE(std::signbit(NumTextToDouble("-1e-400"))) << "underflow keeps the sign, as strtod does";
}

TEST(NumberTextTest, RealsWrittenWithPercentEReadBackTheSame) {
    // %e keeps seven significant digits: the text is what a ticket holds, and reading it and writing the
    // value again gives the same text; values with at most seven digits come back exactly.
    const double kValues[] = {0.0,    1.5,     -2.25,   1e-300, 6.02214e23, 3.141592653589793,
                              1e300,  -1e-310, 1234567, 0.1,    2147483648.0};
    for (double value : kValues) {
        const std::string text = PercentE(value);
        const double back = NumTextToDouble(text);
        EXPECT_EQ(PercentE(back), text) << value;
    }
    for (double exact : {0.0, 1.5, -2.25, 1234567.0, 0.125, 1e22}) {
        EXPECT_EQ(NumTextToDouble(PercentE(exact)), exact);
    }
}

}  // namespace
