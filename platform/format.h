// Bounded text formatting after the C printf rules, without the C library's locale: numbers are
// written with std::to_chars, and the text never runs past the buffer it is given.
#pragma once

#include <cstdarg>
#include <cstddef>

#if defined(__clang__)
#define KRV_PRINTF_LIKE(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#define KRV_PRINTF_LIKE(formatIndex, firstArgument) __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#else
#define KRV_PRINTF_LIKE(formatIndex, firstArgument)
#endif

namespace platform {

// Formats into buffer (size bytes): the conversions d i u o x X c s p and %%, with the flags - + space
// # 0, a width and a precision (either may be *), and the length modifiers hh h l ll j z t. A conversion
// outside that set (floating point, %n) ends the formatting: the rest of the format is copied as it
// stands and no further argument is read. The text is cut where it does not fit and always ends with a
// NUL when size > 0. Returns the number of characters written, without the NUL.
size_t FormatTextV(char* buffer, size_t size, const char* format, va_list args);
size_t FormatText(char* buffer, size_t size, const char* format, ...) KRV_PRINTF_LIKE(3, 4);

// FormatTextV with the real conversions e E f F g G as well (and the L modifier), written as C's printf
// writes them in the "C" locale: "%e" of 1.5 is "1.500000e+00"; infinities and NaN are inf and nan (INF,
// NAN for the upper-case conversions). Precisions above 700 are taken as 700.
size_t FormatTextWithRealsV(char* buffer, size_t size, const char* format, va_list args);
size_t FormatTextWithReals(char* buffer, size_t size, const char* format, ...) KRV_PRINTF_LIKE(3, 4);

}  // namespace platform
