// The bounded formatter: a small printf of our own over std::to_chars, the same on both targets.
#include "platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// Widths and precisions beyond this are taken as this; no buffer of the library is nearly as long.
constexpr int kMaxField = 1 << 20;
// Real precisions above this are taken as this; the fixed text of the largest double then still fits the
// scratch buffer.
constexpr int kMaxRealPrecision = 700;
// The longest text is the largest double in fixed form: 309 integer digits, a point and 700
// decimals, 1010 characters. Raising kMaxRealPrecision means raising this too.
constexpr size_t kRealScratch = 1100;

// Writes into the caller's buffer, keeping room for the terminator; what does not fit is dropped.
class Output {
public:
    // The capacity leaves out one byte for the NUL. A size of 0 would still give Finish a byte to
    // write, so Format turns that case away before it builds an Output.
    Output(char* buffer, size_t size) : buffer_(buffer), capacity_(size == 0 ? 0 : size - 1) {}

    void Put(char c) {
        if (length_ < capacity_) {
            buffer_[length_++] = c;
        }
    }
    void Put(const char* text, size_t n) {
        for (size_t i = 0; i < n && length_ < capacity_; ++i) {
            buffer_[length_++] = text[i];
        }
    }
    // The loop stops as soon as the buffer is full, so a padding count near kMaxField costs no
    // more than the buffer's own length.
    void Repeat(char c, size_t n) {
        for (size_t i = 0; i < n && length_ < capacity_; ++i) {
            buffer_[length_++] = c;
        }
    }
    // Terminates the text; the buffer holds at least one byte.
    size_t Finish() {
        buffer_[length_] = '\0';
        // This is the number of characters kept, not the length the full text would have had, so
        // it differs from snprintf when the text is cut.
        return length_;
    }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};

// The parsed form of one directive. Format builds a fresh one at each '%', so no flag, width or
// length carries over from one conversion to the next.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    // Never negative: a negative '*' width is stored as its absolute value with left set.
    int width = 0;
    int precision = -1;  // -1: none given
    bool longDouble = false;  // the L modifier of the real conversions
    enum class Length { None, Char, Short, Long, LongLong, Max, Size, PtrDiff } length = Length::None;
};

// Reads decimal digits and leaves p on the first character that is not one; no digits at all give
// 0, which makes "%.f" a precision of 0.
int ParseNumber(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        // The clamp comes before the multiplication, so value stays below about ten times
        // kMaxField and cannot overflow an int however many digits follow. The return clamps once
        // more, because the last digit may have taken it past the limit.
        value = value > kMaxField ? kMaxField : value * 10 + (*p - '0');
        ++p;
    }
    return value > kMaxField ? kMaxField : value;
}

// Turns the "none given" precision of -1 into 0 before the cast; cast directly it would become a
// huge size_t.
size_t Count(int n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// Writes body of n characters padded to the conversion's width.
void PutPadded(Output& out, const Spec& spec, const char* body, size_t n) {
    // Compared before subtracting, since the unsigned difference would wrap when the body is wider
    // than the field. The zero flag is not looked at here, so strings and characters are padded
    // with blanks.
    const size_t pad = Count(spec.width) > n ? Count(spec.width) - n : 0;
    if (!spec.left) {
        out.Repeat(' ', pad);
    }
    out.Put(body, n);
    if (spec.left) {
        out.Repeat(' ', pad);
    }
}

// An integer conversion: sign or prefix, precision zeros, digits, width padding.
void PutInteger(Output& out, const Spec& spec, unsigned long long magnitude, bool negative, int base, bool upper,
                bool isSigned, bool pointer) {
    // Octal is the longest form used, 22 digits for 64 bits. to_chars adds no terminator, so
    // digitCount alone marks the end.
    char digits[72];
    size_t digitCount = 0;
    // Zero with an explicit precision of 0 has no digits at all, as in C: "%.0d" of 0 writes
    // nothing, and "%3.0d" writes three blanks.
    if (!(magnitude == 0 && spec.precision == 0)) {
        const auto result = std::to_chars(digits, digits + sizeof(digits), magnitude, base);
        digitCount = static_cast<size_t>(result.ptr - digits);
        if (upper) {
            for (size_t i = 0; i < digitCount; ++i) {
                if (digits[i] >= 'a' && digits[i] <= 'f') {
                    digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
                }
            }
        }
    }
    char prefix[2];
    size_t prefixCount = 0;
    if (isSigned) {
        if (negative) {
            prefix[prefixCount++] = '-';
        } else if (spec.plus) {
            prefix[prefixCount++] = '+';
        } else if (spec.space) {
            prefix[prefixCount++] = ' ';
        }
    } else if (base == 16 && (pointer || (spec.alternate && magnitude != 0))) {
        // An unsigned zero gets no prefix, so "%#x" of 0 is "0", while a null pointer under "%p"
        // is still written "0x0".
        prefix[prefixCount++] = '0';
        prefix[prefixCount++] = upper ? 'X' : 'x';
    }
    // "%.5d" of 42 has two digits, so three zeros are added: 00042.
    size_t zeros = Count(spec.precision) > digitCount ? Count(spec.precision) - digitCount : 0;
    // The alternate octal form needs a leading zero but must not double one. "%#o" of 8 turns 10
    // into 010; 0 stays "0"; "%#.0o" of 0 has no digits, so this zero is its whole text.
    if (base == 8 && spec.alternate && zeros == 0 && (digitCount == 0 || digits[0] != '0')) {
        zeros = 1;
    }
    const size_t body = prefixCount + zeros + digitCount;
    const size_t pad = Count(spec.width) > body ? Count(spec.width) - body : 0;
    // A left-justified field or an explicit precision cancels the zero flag: "%08.3d" of 5 gives
    // five blanks and 005.
    const bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroPad) {
        out.Repeat(' ', pad);
    }
    // Blanks go before the sign or prefix and padding zeros after it, so "%06d" of -42 is -00042.
    // Changing the order would put zeros in front of the minus.
    out.Put(prefix, prefixCount);
    if (zeroPad) {
        out.Repeat('0', pad);
    }
    out.Repeat('0', zeros);
    out.Put(digits, digitCount);
    if (spec.left) {
        out.Repeat(' ', pad);
    }
}

// A real conversion (e E f F g G) as C's printf writes it in the "C" locale: the digits of to_chars at the
// precision (6 when none is given), sign or blank, zero or space padding; infinities and NaN as inf, nan.
void PutReal(Output& out, const Spec& spec, char conversion, double value) {
    const bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    const char style = static_cast<char>(upper ? conversion - 'A' + 'a' : conversion);
    // signbit rather than a comparison with zero, so that -0.0 keeps its minus, as does a NaN
    // whose sign bit is set.
    const char* sign = std::signbit(value) ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    const size_t signCount = std::strlen(sign);
    char body[kRealScratch];
    size_t count = 0;
    bool finite = std::isfinite(value);
    if (!finite) {
        std::memcpy(body, std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
        count = 3;
    } else {
        int precision = spec.precision < 0 ? 6 : spec.precision;
        if (precision > kMaxRealPrecision) {
            precision = kMaxRealPrecision;
        }
        // The sign is written apart from the digits so that padding zeros can go between them;
        // to_chars must therefore see no negative value.
        const double magnitude = std::fabs(value);
        char* const end = body + sizeof(body) - 2;  // room for a point added below
        std::to_chars_result result{};
        if (style == 'e') {
            result = std::to_chars(body, end, magnitude, std::chars_format::scientific, precision);
        } else if (style == 'f') {
            result = std::to_chars(body, end, magnitude, std::chars_format::fixed, precision);
        } else if (!spec.alternate) {
            // The general format drops trailing zeros by itself, as %g does. A precision of 0
            // counts as 1 significant digit.
            result = std::to_chars(body, end, magnitude, std::chars_format::general, precision == 0 ? 1 : precision);
        } else {
            // "%#g" keeps its trailing zeros: the style of %g (the exponent X of the rounded value against the
            // precision P), with every digit of %e or %f.
            const int p = precision == 0 ? 1 : precision;
            // The exponent is read back from the rounded text because rounding can raise it:
            // 999999.7 at P = 6 becomes 1.00000e+06, so X is 6 and the exponent form stays.
            result = std::to_chars(body, end, magnitude, std::chars_format::scientific, p - 1);
            const char* mark = static_cast<const char*>(std::memchr(body, 'e', static_cast<size_t>(result.ptr - body)));
            int exponent = 0;
            if (mark) {
                // from_chars accepts a minus but not a plus, so only a plus is stepped over.
                std::from_chars(mark + (mark[1] == '+' ? 2 : 1), result.ptr, exponent);
            }
            // The decimals are chosen to keep P significant digits: 0.5 has X = -1, giving 6
            // decimals and 0.500000; 100000 has X = 5, giving none, and the point is added below.
            if (exponent >= -4 && exponent < p) {
                result = std::to_chars(body, end, magnitude, std::chars_format::fixed, p - 1 - exponent);
            }
        }
        if (result.ec != std::errc()) {
            return;  // cannot happen: the scratch holds the longest text
        }
        count = static_cast<size_t>(result.ptr - body);
        // With a precision of 0, "%#.0e" of 5 goes from 5e+00 to 5.e+00, and "%#.0f" of 3 becomes
        // "3.".
        if (spec.alternate && !std::memchr(body, '.', count)) {
            // The alternate forms always have a point: after the first digit of an exponent form, else last.
            const size_t at = std::memchr(body, 'e', count) ? 1 : count;
            std::memmove(body + at + 1, body + at, count - at);
            body[at] = '.';
            ++count;
        }
        if (upper) {
            for (size_t i = 0; i < count; ++i) {
                if (body[i] == 'e') {
                    body[i] = 'E';
                }
            }
        }
    }
    const size_t used = signCount + count;
    const size_t pad = Count(spec.width) > used ? Count(spec.width) - used : 0;
    // Unlike for integers, a precision does not cancel the zero flag here. Infinities and NaN are
    // padded with blanks, never zeros.
    const bool zeroPad = spec.zero && !spec.left && finite;
    if (!spec.left && !zeroPad) {
        out.Repeat(' ', pad);
    }
    out.Put(sign, signCount);
    if (zeroPad) {
        out.Repeat('0', pad);
    }
    out.Put(body, count);
    if (spec.left) {
        out.Repeat(' ', pad);
    }
}

// Takes the list by reference so that each read moves the caller's position on. Types narrower
// than int arrive promoted, so they are read as int and then cut: "%hhd" of 300 gives 44.
long long SignedArgument(const Spec& spec, va_list& args) {
    switch (spec.length) {
        case Spec::Length::Char: return static_cast<signed char>(va_arg(args, int));
        case Spec::Length::Short: return static_cast<short>(va_arg(args, int));
        case Spec::Length::Long: return va_arg(args, long);
        case Spec::Length::LongLong: return va_arg(args, long long);
        case Spec::Length::Max: return va_arg(args, intmax_t);
        case Spec::Length::Size: return va_arg(args, ptrdiff_t);  // the signed type of size_t's width
        case Spec::Length::PtrDiff: return va_arg(args, ptrdiff_t);
        case Spec::Length::None: break;
    }
    return va_arg(args, int);
}

// The type read must match the length modifier exactly, since a wrong width would also misplace
// the arguments after it. Narrow types are cut back after promotion, so "%hhx" of -1 is ff.
unsigned long long UnsignedArgument(const Spec& spec, va_list& args) {
    switch (spec.length) {
        case Spec::Length::Char: return static_cast<unsigned char>(va_arg(args, unsigned int));
        case Spec::Length::Short: return static_cast<unsigned short>(va_arg(args, unsigned int));
        case Spec::Length::Long: return va_arg(args, unsigned long);
        case Spec::Length::LongLong: return va_arg(args, unsigned long long);
        case Spec::Length::Max: return va_arg(args, uintmax_t);
        case Spec::Length::Size: return va_arg(args, size_t);
        case Spec::Length::PtrDiff: return static_cast<unsigned long long>(va_arg(args, ptrdiff_t));
        case Spec::Length::None: break;
    }
    return va_arg(args, unsigned int);
}

// The length of text, reading at most limit bytes (limit < 0: no limit).
size_t BoundedLength(const char* text, int limit) {
    size_t n = 0;
    // The limit is tested before the byte is read, so "%.3s" works on an array of three characters
    // without a NUL.
    while ((limit < 0 || n < static_cast<size_t>(limit)) && text[n] != '\0') {
        ++n;
    }
    return n;
}

// The formatter behind both entry points; reals says whether e E f F g G are conversions.
size_t Format(char* buffer, size_t size, const char* format, va_list args, bool reals) {
    // Nothing can be written here, not even the NUL, so buffer is left alone.
    if (!buffer || size == 0) {
        return 0;
    }
    Output out(buffer, size);
    if (!format) {
        return out.Finish();
    }
    va_list ap;
    // Working on a copy leaves the caller's list where it was. It also gives a true va_list object
    // to pass by reference: where va_list is an array type, the parameter args is only a pointer
    // and would not bind.
    va_copy(ap, args);
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        // Remembers the '%' so that an unknown conversion can be copied out whole, flags and width
        // included.
        const char* directive = p++;
        Spec spec;
        // Flags may come in any order and repeat. A '0' met here is a flag, so in "%05d" it sets
        // zero and only the 5 is left for the width.
        for (;; ++p) {
            if (*p == '-') {
                spec.left = true;
            } else if (*p == '+') {
                spec.plus = true;
            } else if (*p == ' ') {
                spec.space = true;
            } else if (*p == '#') {
                spec.alternate = true;
            } else if (*p == '0') {
                spec.zero = true;
            } else {
                break;
            }
        }
        if (*p == '*') {
            ++p;
            const int width = va_arg(ap, int);
            if (width < 0) {
                spec.left = true;
                // The range test comes before the negation, because negating the smallest int
                // would overflow.
                spec.width = width < -kMaxField ? kMaxField : -width;
            } else {
                spec.width = width > kMaxField ? kMaxField : width;
            }
        } else {
            spec.width = ParseNumber(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                const int precision = va_arg(ap, int);
                // A negative '*' precision counts as none given, so the conversion's default
                // applies.
                spec.precision = precision < 0 ? -1 : (precision > kMaxField ? kMaxField : precision);
            } else {
                spec.precision = ParseNumber(p);
            }
        }
        if (*p == 'h') {
            ++p;
            spec.length = Spec::Length::Short;
            if (*p == 'h') {
                ++p;
                spec.length = Spec::Length::Char;
            }
        } else if (*p == 'l') {
            ++p;
            spec.length = Spec::Length::Long;
            if (*p == 'l') {
                ++p;
                spec.length = Spec::Length::LongLong;
            }
        } else if (*p == 'j') {
            ++p;
            spec.length = Spec::Length::Max;
        } else if (*p == 'z') {
            ++p;
            spec.length = Spec::Length::Size;
        } else if (*p == 't') {
            ++p;
            spec.length = Spec::Length::PtrDiff;
        } else if (reals && *p == 'L') {
            // Without reals the L is not consumed; it then stands as the conversion character and
            // ends the formatting in the default case.
            ++p;
            spec.longDouble = true;
        }
        const char conversion = *p;
        if (reals && conversion != '\0' && std::string_view("eEfFgG").find(conversion) != std::string_view::npos) {
            // A long double has to be fetched as its own type to keep the argument position right;
            // it is then rounded to double, so any extra digits are lost.
            const double value = spec.longDouble ? static_cast<double>(va_arg(ap, long double)) : va_arg(ap, double);
            PutReal(out, spec, conversion, value);
            ++p;
            continue;
        }
        switch (conversion) {
            case 'd':
            case 'i': {
                const long long value = SignedArgument(spec, ap);
                // Negated in unsigned arithmetic, where the most negative long long has a
                // magnitude; negating it as a signed value would overflow.
                const unsigned long long magnitude =
                    value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
                PutInteger(out, spec, magnitude, value < 0, 10, false, true, false);
                break;
            }
            case 'u': PutInteger(out, spec, UnsignedArgument(spec, ap), false, 10, false, false, false); break;
            case 'o': PutInteger(out, spec, UnsignedArgument(spec, ap), false, 8, false, false, false); break;
            case 'x': PutInteger(out, spec, UnsignedArgument(spec, ap), false, 16, false, false, false); break;
            case 'X': PutInteger(out, spec, UnsignedArgument(spec, ap), false, 16, true, false, false); break;
            case 'p': {
                const auto value = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
                PutInteger(out, spec, value, false, 16, false, false, true);
                break;
            }
            case 'c': {
                // A zero character is stored and counted like any other, so the returned length
                // can then exceed what strlen reports.
                const char c = static_cast<char>(va_arg(ap, int));
                PutPadded(out, spec, &c, 1);
                break;
            }
            case 's': {
                const char* text = va_arg(ap, const char*);
                if (!text) {
                    // The replacement text obeys the precision too: "%.3s" of a null pointer gives
                    // "(nu".
                    text = "(null)";
                }
                PutPadded(out, spec, text, BoundedLength(text, spec.precision));
                break;
            }
            case '%': out.Put('%'); break;
            // With reals off, "%d %f %d" writes the first number and then "%f %d". A lone '%' at
            // the end of the format also lands here, with the NUL as its conversion; returning
            // keeps the ++p below from stepping past the end.
            default:
                // Not a conversion of ours: give the rest as it stands rather than guess at arguments.
                out.Put(directive, BoundedLength(directive, -1));
                va_end(ap);
                return out.Finish();
        }
        ++p;
    }
    va_end(ap);
    return out.Finish();
}

}  // namespace

// The reals are off here, so a floating-point directive stops the formatting instead of reading a
// double. The caller's args is not advanced and still needs its own va_end.
size_t FormatTextV(char* buffer, size_t size, const char* format, va_list args) {
    return Format(buffer, size, format, args, false);
}

size_t FormatText(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

size_t FormatTextWithRealsV(char* buffer, size_t size, const char* format, va_list args) {
    return Format(buffer, size, format, args, true);
}

// Owns the argument list from va_start to va_end; the variant taking a va_list does the work and
// its count is passed back unchanged.
size_t FormatTextWithReals(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = FormatTextWithRealsV(buffer, size, format, args);
    va_end(args);
    return n;
}

}  // namespace platform
