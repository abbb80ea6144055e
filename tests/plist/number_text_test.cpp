// Numbers as text: the locale-free formatter against the texts C's printf gives, and the atoi and atof
// readers, including their overflow results, which are the same on every target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "plist/NumberText.h"

namespace {

std::string Format(const char* format, ...) {
    char out[1024];
    va_list args;
    va_start(args, format);
    size_t length = 0;
    const bool ok = NumTextFormatV(out, sizeof out, format, args, &length);
    va_end(args);
    EXPECT_TRUE(ok) << format;
    EXPECT_EQ(length, std::strlen(out));
    return out;
}

TEST(NumberTextTest, IntegersFormatAsPrintfDoes) {
    EXPECT_EQ(Format("%d", -2147483647 - 1), "-2147483648");
    EXPECT_EQ(Format("%d", 0), "0");
    EXPECT_EQ(Format("%u", 4294967295u), "4294967295");
    EXPECT_EQ(Format("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042");
    EXPECT_EQ(Format("%+d % d %.3d %.0d", 7, 7, 7, 0), "+7  7 007 ");
    EXPECT_EQ(Format("%x %X %#x %o %#o", 255u, 255u, 255u, 8u, 8u), "ff FF 0xff 10 010");
    EXPECT_EQ(Format("%lld %llu", -9223372036854775807LL - 1, 18446744073709551615ULL),
              "-9223372036854775808 18446744073709551615");
    EXPECT_EQ(Format("%hhd %hd", 300, 70000), "44 4464");
    EXPECT_EQ(Format("%*d|%-*d|%.*d", 4, 1, 3, 2, 2, 3), "   1|2  |03");
    EXPECT_EQ(Format("%s=%c%%", "key", 'v'), "key=v%");
    EXPECT_EQ(Format("[%.2s][%5s][%s]", "abcdef", "ab", static_cast<const char*>(nullptr)), "[ab][   ab][(null)]");
}

TEST(NumberTextTest, RealsFormatAsPrintfDoes) {
    EXPECT_EQ(Format("%e", 1.5), "1.500000e+00");
    EXPECT_EQ(Format("%e", 0.0), "0.000000e+00");
    EXPECT_EQ(Format("%e", -0.0), "-0.000000e+00");
    EXPECT_EQ(Format("%e", 123456789.0), "1.234568e+08");
    EXPECT_EQ(Format("%e", 1e-300), "1.000000e-300");
    EXPECT_EQ(Format("%e", 5e-324), "4.940656e-324");
    EXPECT_EQ(Format("%E %.2e %.0e %#.0e", 1.5, 1.5, 2.5, 3.0), "1.500000E+00 1.50e+00 2e+00 3.e+00");
    EXPECT_EQ(Format("%f %.2f %.0f %#.0f", 1.5, 2.345, 2.5, 3.0), "1.500000 2.35 2 3.");
    EXPECT_EQ(Format("%g %g %g %G", 0.0001, 100000.0, 1e6, 1e-5), "0.0001 100000 1e+06 1E-05");
    EXPECT_EQ(Format("%e %e %e %E", HUGE_VAL, -HUGE_VAL, std::nan(""), HUGE_VAL), "inf -inf nan INF");
    EXPECT_EQ(Format("%+e|%12.3e|%-12.3e|%012.3e", 1.0, 1.0, 1.0, -1.0),
              "+1.000000e+00|   1.000e+00|1.000e+00   |-001.000e+00");
    EXPECT_EQ(Format("%.3f", 1.7976931348623157e308).size(), 313u);
}

TEST(NumberTextTest, OutputIsCutAtTheCapacityAndAlwaysTerminated) {
    char out[8];
    std::memset(out, 'x', sizeof out);
    size_t length = 0;
    EXPECT_TRUE(NumTextFormat(out, 6, &length, "%d-%s", 12345, "abcdef"));
    EXPECT_STREQ(out, "12345");
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(out[6], 'x') << "nothing written past the capacity";

    EXPECT_TRUE(NumTextFormat(out, 1, &length, "%2147483647d", 1)) << "a huge width is cut, not spun through";
    EXPECT_STREQ(out, "");
}

TEST(NumberTextTest, UnknownConversionsAndBadArgumentsAreRefused) {
    char out[32];
    size_t length = 99;
    int unused = 0;
    for (const char* format : {"%n", "%q", "abc%", "%ll", "%p"}) {
        EXPECT_FALSE(NumTextFormat(out, sizeof out, &length, format, &unused)) << format;
    }
    EXPECT_FALSE(NumTextFormat(out, sizeof out, &length, nullptr));
    EXPECT_FALSE(NumTextFormat(nullptr, sizeof out, &length, "x"));
    EXPECT_FALSE(NumTextFormat(out, 0, &length, "x"));
    EXPECT_EQ(length, 0u);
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
        const std::string text = Format("%e", value);
        const double back = NumTextToDouble(text);
        EXPECT_EQ(Format("%e", back), text) << value;
    }
    for (double exact : {0.0, 1.5, -2.25, 1234567.0, 0.125, 1e22}) {
        EXPECT_EQ(NumTextToDouble(Format("%e", exact)), exact);
    }
}

}  // namespace
