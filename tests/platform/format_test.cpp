// The bounded formatter: printf conversions, flags, widths and precisions, and cutting at the buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/format.h"

namespace {

std::string Formatted(const char* format, ...) KRV_PRINTF_LIKE(1, 2);
std::string Formatted(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const size_t n = platform::FormatTextV(buffer, sizeof(buffer), format, args);
    va_end(args);
    EXPECT_EQ(n, std::string(buffer).size());
    return buffer;
}

TEST(FormatText, ConversionsFollowTheCRules) {
    struct Case {
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {Formatted("plain"), "plain"},
        {Formatted("%d|%i", 42, -7), "42|-7"},
        {Formatted("%d", INT_MIN), "-2147483648"},
        {Formatted("%u", 4294967295u), "4294967295"},
        {Formatted("%lld", LLONG_MIN), "-9223372036854775808"},
        {Formatted("%llu", ULLONG_MAX), "18446744073709551615"},
        {Formatted("%zu %jd %td", static_cast<size_t>(12), static_cast<intmax_t>(-3), static_cast<ptrdiff_t>(5)), "12 -3 5"},
        {Formatted("%x %X %#x %#X %#x", 0xbeefu, 0xbeefu, 255u, 255u, 0u), "beef BEEF 0xff 0XFF 0"},
        {Formatted("%o %#o %#o", 8u, 8u, 0u), "10 010 0"},
        {Formatted("%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), "   42|42   |-0042|+42| 42"},
        {Formatted("%.3d|%8.3d|%-8.3d", 7, -7, 7), "007|    -007|007     "},
        {Formatted("%.0d|%.0u|%5.0d|", 0, 0u, 0), "||     |"},
        {Formatted("%*d|%-*d|%.*d", 4, 1, 4, 2, 3, 3), "   1|2   |003"},
        {Formatted("%*d|%.*d", -4, 1, -2, 5), "1   |5"},
        {Formatted("%04d/%02d/%02d %02d:%02d:%02d:%03d", 2024, 3, 5, 7, 8, 9, 45), "2024/03/05 07:08:09:045"},
        {Formatted("%s(%dms)", "IP", 120), "IP(120ms)"},
        {Formatted("[%6s][%-6s][%.2s][%6.2s]", "abc", "abc", "abc", "abc"), "[   abc][abc   ][ab][    ab]"},
        {Formatted("%s", static_cast<const char*>(nullptr)), "(null)"},
        {Formatted("%c%c|%3c|%-3c|", 'o', 'k', 'x', 'y'), "ok|  x|y  |"},
        {Formatted("100%%"), "100%"},
        {Formatted("%p", static_cast<void*>(nullptr)), "0x0"},
        {Formatted("%p", reinterpret_cast<void*>(static_cast<uintptr_t>(0x1234))), "0x1234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

// A conversion the formatter does not know reads no argument: the rest of the format comes out as written.
// Without the compile-time format check, for formats the check would refuse.
size_t Unchecked(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = platform::FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

// The hh and h modifiers narrow the promoted argument, as in C.
TEST(FormatText, ShortModifiersNarrowTheArgument) {
    char buffer[32];
    Unchecked(buffer, sizeof(buffer), "%hhu %hu %hhd %hd", 300, 70000, 200, 40000);
    EXPECT_STREQ(buffer, "44 4464 -56 -25536");
}

// The 0 flag gives way to a precision and to the - flag, as in C.
TEST(FormatText, ZeroFlagGivesWayToPrecisionAndLeftAlignment) {
    char buffer[32];
    Unchecked(buffer, sizeof(buffer), "%08.3d|%-05d|", 7, 7);
    EXPECT_STREQ(buffer, "     007|7    |");
}

TEST(FormatText, UnknownConversionCopiesTheRestWithoutReadingArguments) {
    char buffer[64];
    EXPECT_EQ(Unchecked(buffer, sizeof(buffer), "a%db%qc%s", 1, "never read"), 8u);
    EXPECT_STREQ(buffer, "a1b%qc%s");
}

TEST(FormatText, CutsAtTheBufferAndAlwaysTerminates) {
    char buffer[8];
    std::memset(buffer, 'Z', sizeof(buffer));
    EXPECT_EQ(platform::FormatText(buffer, sizeof(buffer), "%s-%d", "abcdef", 12345), 7u);
    EXPECT_STREQ(buffer, "abcdef-");

    // Padding far beyond the buffer is cut as well.
    EXPECT_EQ(platform::FormatText(buffer, sizeof(buffer), "%100000d", 1), 7u);
    EXPECT_STREQ(buffer, "       ");

    char one[1] = {'Z'};
    EXPECT_EQ(platform::FormatText(one, sizeof(one), "abc"), 0u);
    EXPECT_EQ(one[0], '\0');

    char untouched[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(platform::FormatText(untouched, 0, "abc"), 0u);
    EXPECT_EQ(untouched[0], 'Z');
    EXPECT_EQ(platform::FormatText(nullptr, 10, "abc"), 0u);
}

// A precision bounds how much of a text is read: an unterminated array is never read past it.
TEST(FormatText, PrecisionBoundsTheTextRead) {
    const char unterminated[3] = {'a', 'b', 'c'};
    char buffer[16];
    EXPECT_EQ(platform::FormatText(buffer, sizeof(buffer), "%.3s|", unterminated), 4u);
    EXPECT_STREQ(buffer, "abc|");
}

}  // namespace
