// The real conversions of the bounded formatter: the texts C's printf gives in the "C" locale, the same on
// both targets, and the plain formatter leaving them alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/format.h"

namespace {

// Checks how the formatter writes floating-point values by comparing whole texts with what C
// prescribes. Variadic helpers pass their arguments on as a va_list: one to the formatter that
// knows reals, the other to the plain one, which must leave a real conversion unread. The last
// test cuts a real at a small buffer.
std::string Reals(const char* format, ...) KRV_PRINTF_LIKE(1, 2);
std::string Reals(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const size_t n = platform::FormatTextWithRealsV(buffer, sizeof(buffer), format, args);
    va_end(args);
    // The returned count leaves out the terminator, so it must match strlen of what was written.
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

TEST(FormatTextWithReals, RealsFollowTheCRules) {
    struct Case {
        std::string got;
        const char* expected;
    };
    // Exact ties round to the even digit: 2.5 gives 2, 0.125 gives 0.12 and 74.75 gives 74.8. %g
    // changes to an exponent below 1e-4 or once the exponent reaches the precision, so 100000
    // stays fixed and 1e6 becomes 1e+06. The 0 flag pads numbers but not infinities, which get
    // spaces.
    const Case cases[] = {
        {Reals("%e", 1.5), "1.500000e+00"},
        {Reals("%e|%e", 0.0, -0.0), "0.000000e+00|-0.000000e+00"},
        {Reals("%e", 123456789.0), "1.234568e+08"},
        {Reals("%e|%e", 1e-300, 5e-324), "1.000000e-300|4.940656e-324"},
        {Reals("%E %.2e %.0e %#.0e", 1.5, 1.5, 2.5, 3.0), "1.500000E+00 1.50e+00 2e+00 3.e+00"},
        {Reals("%f %.2f %.0f %#.0f", 1.5, 0.125, 2.5, 3.0), "1.500000 0.12 2 3."},
        {Reals("%g %g %g %G", 0.0001, 100000.0, 1e6, 1e-5), "0.0001 100000 1e+06 1E-05"},
        {Reals("%#g|%#.3g|%#.3g", 1.0, 74.75, 1e10), "1.00000|74.8|1.00e+10"},
        {Reals("%e %e %e %E %F", HUGE_VAL, -HUGE_VAL, std::nan(""), HUGE_VAL, std::nan("")), "inf -inf nan INF NAN"},
        {Reals("%+e|%12.3e|%-12.3e|%012.3e|% e", 1.0, 1.0, 1.0, -1.0, 2.0),
         "+1.000000e+00|   1.000e+00|1.000e+00   |-001.000e+00| 2.000000e+00"},
        {Reals("%06e|%-6e", HUGE_VAL, HUGE_VAL), "   inf|inf   "},
        {Reals("%*.*e", 10, 1, 2.25), "   2.2e+00"},
        {Reals("%Le", static_cast<long double>(0.5)), "5.000000e-01"},
        {Reals("%d %e %s", 7, 0.5, "x"), "7 5.000000e-01 x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
    // The largest double has 309 digits before the point; the point and three decimals make 313.
    EXPECT_EQ(Reals("%.3f", 1.7976931348623157e308).size(), 313u) << "the longest fixed text is not cut";
}

// Without the compile-time format check, for a format the plain formatter is not meant for.
size_t Plain(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = platform::FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

TEST(FormatTextWithReals, PlainFormatterStillStopsAtReals) {
    char buffer[32];
    // %d takes its argument and prints 1; the formatter then stops and copies %e as written.
    Plain(buffer, sizeof(buffer), "%d %e", 1, 1.5);
    EXPECT_STREQ(buffer, "1 %e");
}

TEST(FormatTextWithReals, RealsAreCutAtTheBuffer) {
    // The buffer has six bytes but the call is told five. Four characters and the terminator fill
    // those five, and the sixth must keep its Z.
    char buffer[6];
    std::memset(buffer, 'Z', sizeof(buffer));
    EXPECT_EQ(platform::FormatTextWithReals(buffer, 5, "%e", 1.5), 4u);
    EXPECT_STREQ(buffer, "1.50");
    EXPECT_EQ(buffer[5], 'Z');
}

}  // namespace
