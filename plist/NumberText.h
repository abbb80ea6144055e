// Numbers as text without the C library's locale: a bounded printf-style formatter built on std::to_chars
// and decimal readers with the semantics of C atoi and atof. Both targets give the same texts and values.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Formats like snprintf into out (capacity bytes, at least 1): the output is cut at capacity - 1 bytes and
// always NUL-terminated; *length (when given) receives the bytes written. Conversions: d i u x X o c s e E
// f F g G %, with the flags - + space 0 #, width and precision (digits or *), and the length modifiers hh h l
// ll z j t. Real values print as C's "%e" does ("1.500000e+00"), infinities and NaN as "inf", "-inf",
// "nan". Returns false, with out holding what came before, for an unknown conversion (%n among them) or a
// null format; nothing is then read past the arguments consumed so far.
bool NumTextFormatV(char* out, size_t capacity, const char* format, va_list args, size_t* length);
bool NumTextFormat(char* out, size_t capacity, size_t* length, const char* format, ...);

// C atoi: leading white space (space, \t, \n, \v, \f, \r), an optional sign, then decimal digits up to the
// first other byte; 0 when no digit follows. A value beyond the 32-bit range gives INT32_MAX or INT32_MIN.
int32_t NumTextToInt32(std::string_view text);

// C atof: leading white space, an optional sign, then the longest decimal real (digits, a point, an
// exponent), hexadecimal real ("0x1.8p3"), "inf", "infinity" or "nan" (any case) at the start; 0.0 when
// there is none. A value too large gives plus or minus infinity, one too small plus or minus zero.
double NumTextToDouble(std::string_view text);
