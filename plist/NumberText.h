// Numbers read from text without the C library's locale, with the semantics of C atoi and atof; both
// targets give the same values. Numbers are written with platform::FormatTextWithReals (platform/format.h).
#pragma once

#include <cstdint>
#include <string_view>

// C atoi: leading white space (space, \t, \n, \v, \f, \r), an optional sign, then decimal digits up to the
// first other byte; 0 when no digit follows. A value beyond the 32-bit range gives INT32_MAX or INT32_MIN.
int32_t NumTextToInt32(std::string_view text);

// C atof: leading white space, an optional sign, then the longest decimal real (digits, a point, an
// exponent), hexadecimal real ("0x1.8p3"), "inf", "infinity" or "nan" (any case) at the start; 0.0 when
// there is none. A value too large gives plus or minus infinity, one too small plus or minus zero.
double NumTextToDouble(std::string_view text);
