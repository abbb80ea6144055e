// The bounded formatter: a small printf of our own over std::to_chars, the same on both targets.
#include "platform/format.h"

#include <charconv>
#include <cstdint>

namespace platform {
namespace {

// Widths and precisions beyond this are taken as this; no buffer of the library is nearly as long.
constexpr int kMaxField = 1 << 20;

// Writes into the caller's buffer, keeping room for the terminator; what does not fit is dropped.
class Output {
public:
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
    void Repeat(char c, size_t n) {
        for (size_t i = 0; i < n && length_ < capacity_; ++i) {
            buffer_[length_++] = c;
        }
    }
    // Terminates the text; the buffer holds at least one byte.
    size_t Finish() {
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    enum class Length { None, Char, Short, Long, LongLong, Max, Size, PtrDiff } length = Length::None;
};

int ParseNumber(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value > kMaxField ? kMaxField : value * 10 + (*p - '0');
        ++p;
    }
    return value > kMaxField ? kMaxField : value;
}

size_t Count(int n) { return n > 0 ? static_cast<size_t>(n) : 0; }

// Writes body of n characters padded to the spec's width.
void PutPadded(Output& out, const Spec& spec, const char* body, size_t n) {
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
    char digits[72];
    size_t digitCount = 0;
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
        prefix[prefixCount++] = '0';
        prefix[prefixCount++] = upper ? 'X' : 'x';
    }
    size_t zeros = Count(spec.precision) > digitCount ? Count(spec.precision) - digitCount : 0;
    if (base == 8 && spec.alternate && zeros == 0 && (digitCount == 0 || digits[0] != '0')) {
        zeros = 1;
    }
    const size_t body = prefixCount + zeros + digitCount;
    const size_t pad = Count(spec.width) > body ? Count(spec.width) - body : 0;
    const bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroPad) {
        out.Repeat(' ', pad);
    }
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
    while ((limit < 0 || n < static_cast<size_t>(limit)) && text[n] != '\0') {
        ++n;
    }
    return n;
}

}  // namespace

size_t FormatTextV(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) {
        return 0;
    }
    Output out(buffer, size);
    if (!format) {
        return out.Finish();
    }
    va_list ap;
    va_copy(ap, args);
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        const char* directive = p++;
        Spec spec;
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
        }
        const char conversion = *p;
        switch (conversion) {
            case 'd':
            case 'i': {
                const long long value = SignedArgument(spec, ap);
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
                const char c = static_cast<char>(va_arg(ap, int));
                PutPadded(out, spec, &c, 1);
                break;
            }
            case 's': {
                const char* text = va_arg(ap, const char*);
                if (!text) {
                    text = "(null)";
                }
                PutPadded(out, spec, text, BoundedLength(text, spec.precision));
                break;
            }
            case '%': out.Put('%'); break;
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

size_t FormatText(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

}  // namespace platform
