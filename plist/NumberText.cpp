// Locale-free number formatting and reading: printf-style conversions over std::to_chars, and the C atoi
// and atof rules over std::from_chars, so that tickets read and write the same texts on every target.
#include "plist/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Real precisions above this are taken as this; a fixed text of the largest double then still fits.
constexpr int kMaxRealPrecision = 700;
constexpr size_t kRealScratch = 1100;

// Collects output up to the capacity, then drops the rest; keeps the terminator in place.
class Sink {
public:
    Sink(char* out, size_t capacity) : out_(out), room_(capacity - 1) { out_[0] = '\0'; }
    void Put(char c) {
        if (length_ < room_) {
            out_[length_++] = c;
            out_[length_] = '\0';
        }
    }
    void Put(std::string_view text) {
        for (char c : text) {
            if (Full()) {
                return;
            }
            Put(c);
        }
    }
    void Repeat(char c, int64_t count) {
        for (int64_t i = 0; i < count && !Full(); ++i) {
            Put(c);
        }
    }
    bool Full() const { return length_ >= room_; }
    size_t Length() const { return length_; }

private:
    char* out_;
    size_t room_;
    size_t length_ = 0;
};

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;  // -1: not given
};

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrDiff, kLongDouble };

// Writes sign/prefix, zero or space padding and the body as one field of the spec's width.
void PutField(Sink& sink, const Spec& spec, std::string_view prefix, int64_t leadingZeros, std::string_view body,
              bool zeroPadAllowed) {
    const int64_t used = static_cast<int64_t>(prefix.size()) + leadingZeros + static_cast<int64_t>(body.size());
    const int64_t pad = spec.width > used ? spec.width - used : 0;
    if (!spec.left && !(spec.zero && zeroPadAllowed)) {
        sink.Repeat(' ', pad);
    }
    sink.Put(prefix);
    if (!spec.left && spec.zero && zeroPadAllowed) {
        sink.Repeat('0', pad);
    }
    sink.Repeat('0', leadingZeros);
    sink.Put(body);
    if (spec.left) {
        sink.Repeat(' ', pad);
    }
}

void PutInteger(Sink& sink, const Spec& spec, char conversion, bool negative, unsigned long long magnitude) {
    const int base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    char digits[32];
    size_t count = 0;
    if (!(magnitude == 0 && spec.precision == 0)) {
        count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr - digits);
    }
    if (conversion == 'X') {
        for (size_t i = 0; i < count; ++i) {
            if (digits[i] >= 'a' && digits[i] <= 'f') {
                digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
            }
        }
    }
    int64_t zeros = spec.precision > static_cast<int>(count) ? spec.precision - static_cast<int64_t>(count) : 0;
    std::string_view prefix;
    const bool isSigned = conversion == 'd' || conversion == 'i';
    if (isSigned && negative) {
        prefix = "-";
    } else if (isSigned && spec.plus) {
        prefix = "+";
    } else if (isSigned && spec.space) {
        prefix = " ";
    } else if (spec.alternate && conversion == 'o' && zeros == 0 && (count == 0 || digits[0] != '0')) {
        zeros = 1;
    } else if (spec.alternate && magnitude != 0 && conversion == 'x') {
        prefix = "0x";
    } else if (spec.alternate && magnitude != 0 && conversion == 'X') {
        prefix = "0X";
    }
    PutField(sink, spec, prefix, zeros, std::string_view(digits, count), spec.precision < 0);
}

void PutReal(Sink& sink, const Spec& spec, char conversion, double value) {
    const bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    const char lower = static_cast<char>(upper ? conversion - 'A' + 'a' : conversion);
    std::string_view prefix;
    if (std::signbit(value)) {
        prefix = "-";
    } else if (spec.plus) {
        prefix = "+";
    } else if (spec.space) {
        prefix = " ";
    }
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        PutField(sink, spec, prefix, 0, text, false);
        return;
    }
    int precision = spec.precision < 0 ? 6 : spec.precision;
    if (precision > kMaxRealPrecision) {
        precision = kMaxRealPrecision;
    }
    const double magnitude = std::fabs(value);
    char body[kRealScratch];
    std::to_chars_result result{};
    if (lower == 'e') {
        result = std::to_chars(body, body + sizeof body - 2, magnitude, std::chars_format::scientific, precision);
    } else if (lower == 'f') {
        result = std::to_chars(body, body + sizeof body - 2, magnitude, std::chars_format::fixed, precision);
    } else if (!spec.alternate) {
        result = std::to_chars(body, body + sizeof body - 2, magnitude, std::chars_format::general,
                               precision == 0 ? 1 : precision);
    } else {
        // "%#g" keeps its trailing zeros: the style of %g (exponent X of the rounded value against the
        // precision P), with the digits of %e or %f in full.
        const int p = precision == 0 ? 1 : precision;
        result = std::to_chars(body, body + sizeof body - 2, magnitude, std::chars_format::scientific, p - 1);
        const char* mark = static_cast<const char*>(std::memchr(body, 'e', static_cast<size_t>(result.ptr - body)));
        const int exponent = mark ? NumTextToInt32(std::string_view(mark + 1, static_cast<size_t>(result.ptr - mark - 1))) : 0;
        if (exponent >= -4 && exponent < p) {
            result = std::to_chars(body, body + sizeof body - 2, magnitude, std::chars_format::fixed, p - 1 - exponent);
        }
    }
    if (result.ec != std::errc()) {
        return;  // cannot happen with the scratch sized for the largest fixed text
    }
    size_t count = static_cast<size_t>(result.ptr - body);
    if (spec.alternate && !std::memchr(body, '.', count)) {
        // The alternate forms always have a point: after the first digit of an exponent form, else at the end.
        const char* mark = static_cast<const char*>(std::memchr(body, 'e', count));
        const size_t at = mark ? 1 : count;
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
    PutField(sink, spec, prefix, 0, std::string_view(body, count), true);
}

int ReadDecimal(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value > (std::numeric_limits<int>::max() - 9) / 10 ? std::numeric_limits<int>::max()
                                                                    : value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The position after leading white space and one optional sign, as atoi and atof skip them.
size_t SkipSpaceAndSign(std::string_view text, bool* negative) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    *negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        *negative = text[i] == '-';
        ++i;
    }
    return i;
}

bool IsDigitOfBase(char c, int base) {
    if (c >= '0' && c <= '9') {
        return true;
    }
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

// For a real text that from_chars found out of range: true when it is too large, false when too small.
// The magnitude is the position of the first significant digit (in bits for hexadecimal) plus the exponent.
bool RealTextOverflows(std::string_view text, int base) {
    const int64_t digitWeight = base == 16 ? 4 : 1;
    const char exponentMark = base == 16 ? 'p' : 'e';
    int64_t magnitude = 0;
    size_t i = 0;
    bool significant = false;
    for (; i < text.size() && IsDigitOfBase(text[i], base); ++i) {
        significant = significant || text[i] != '0';
        if (significant) {
            magnitude += digitWeight;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigitOfBase(text[i], base); ++i) {
            if (!significant && text[i] == '0') {
                magnitude -= digitWeight;
            }
            significant = significant || text[i] != '0';
        }
    }
    if (i < text.size() && (text[i] == exponentMark || text[i] == exponentMark - 'a' + 'A')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        int64_t exponent = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (exponent < (int64_t{1} << 40)) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

// The length of the hexadecimal real at the start of text (after "0x"): digits, a point, digits, and a
// binary exponent only when a digit follows its sign. from_chars is handed just that much, since it takes
// an exponent with two signs ("p+-9").
size_t HexRealLength(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsDigitOfBase(text[i], 16)) {
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigitOfBase(text[i], 16)) {
            ++i;
        }
    }
    if (i < text.size() && (text[i] == 'p' || text[i] == 'P')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

}  // namespace

bool NumTextFormatV(char* out, size_t capacity, const char* format, va_list args, size_t* length) {
    if (length) {
        *length = 0;
    }
    if (!out || capacity == 0) {
        return false;
    }
    Sink sink(out, capacity);
    bool ok = format != nullptr;
    for (const char* p = format; ok && *p; ++p) {
        if (*p != '%') {
            sink.Put(*p);
            continue;
        }
        ++p;
        Spec spec;
        for (;; ++p) {
            if (*p == '-') {
                spec.left = true;
            } else if (*p == '+') {
                spec.plus = true;
            } else if (*p == ' ') {
                spec.space = true;
            } else if (*p == '0') {
                spec.zero = true;
            } else if (*p == '#') {
                spec.alternate = true;
            } else {
                break;
            }
        }
        if (*p == '*') {
            const int width = va_arg(args, int);
            spec.left = spec.left || width < 0;
            spec.width = width < 0 ? (width == std::numeric_limits<int>::min() ? 0 : -width) : width;
            ++p;
        } else {
            spec.width = ReadDecimal(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                const int precision = va_arg(args, int);
                spec.precision = precision < 0 ? -1 : precision;
                ++p;
            } else {
                spec.precision = ReadDecimal(p);
            }
        }
        Length size = Length::kNone;
        if (*p == 'h') {
            size = p[1] == 'h' ? Length::kChar : Length::kShort;
            p += p[1] == 'h' ? 2 : 1;
        } else if (*p == 'l') {
            size = p[1] == 'l' ? Length::kLongLong : Length::kLong;
            p += p[1] == 'l' ? 2 : 1;
        } else if (*p == 'z' || *p == 'j' || *p == 't' || *p == 'L') {
            size = *p == 'z' ? Length::kSize : *p == 'j' ? Length::kMax : *p == 't' ? Length::kPtrDiff : Length::kLongDouble;
            ++p;
        }
        const char conversion = *p;
        switch (conversion) {
        case 'd':
        case 'i': {
            long long value = 0;
            switch (size) {
            case Length::kChar: value = static_cast<signed char>(va_arg(args, int)); break;
            case Length::kShort: value = static_cast<short>(va_arg(args, int)); break;
            case Length::kLong: value = va_arg(args, long); break;
            case Length::kLongLong: value = va_arg(args, long long); break;
            case Length::kSize:
            case Length::kPtrDiff: value = va_arg(args, ptrdiff_t); break;
            case Length::kMax: value = va_arg(args, intmax_t); break;
            default: value = va_arg(args, int); break;
            }
            const unsigned long long magnitude =
                value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
            PutInteger(sink, spec, conversion, value < 0, magnitude);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long long value = 0;
            switch (size) {
            case Length::kChar: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case Length::kShort: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case Length::kLong: value = va_arg(args, unsigned long); break;
            case Length::kLongLong: value = va_arg(args, unsigned long long); break;
            case Length::kSize:
            case Length::kPtrDiff: value = va_arg(args, size_t); break;
            case Length::kMax: value = va_arg(args, uintmax_t); break;
            default: value = va_arg(args, unsigned); break;
            }
            PutInteger(sink, spec, conversion, false, value);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G': {
            const double value =
                size == Length::kLongDouble ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
            PutReal(sink, spec, conversion, value);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            PutField(sink, spec, {}, 0, std::string_view(&c, 1), false);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text) {
                text = "(null)";
            }
            size_t count = 0;
            while (text[count] && (spec.precision < 0 || count < static_cast<size_t>(spec.precision))) {
                ++count;
            }
            PutField(sink, spec, {}, 0, std::string_view(text, count), false);
            break;
        }
        case '%':
            sink.Put('%');
            break;
        default:
            ok = false;  // unknown conversion, %n, or the format ends inside one
            break;
        }
    }
    if (length) {
        *length = sink.Length();
    }
    return ok;
}

bool NumTextFormat(char* out, size_t capacity, size_t* length, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = NumTextFormatV(out, capacity, format, args, length);
    va_end(args);
    return ok;
}

int32_t NumTextToInt32(std::string_view text) {
    bool negative = false;
    size_t i = SkipSpaceAndSign(text, &negative);
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit) {
            magnitude = kLimit;  // saturate; the remaining digits change nothing
        }
    }
    if (negative) {
        return static_cast<int32_t>(-magnitude);  // -2^31 fits
    }
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

double NumTextToDouble(std::string_view text) {
    bool negative = false;
    const size_t i = SkipSpaceAndSign(text, &negative);
    const std::string_view rest = text.substr(i);
    double value = 0.0;
    if (StartsWithNoCase(rest, "inf")) {
        value = std::numeric_limits<double>::infinity();
    } else if (StartsWithNoCase(rest, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        int base = 10;
        std::string_view number = rest;
        if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
            (IsDigitOfBase(rest[2], 16) || (rest[2] == '.' && rest.size() > 3 && IsDigitOfBase(rest[3], 16)))) {
            base = 16;
            number = rest.substr(2);
            number = number.substr(0, HexRealLength(number));
        }
        const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                            base == 16 ? std::chars_format::hex : std::chars_format::general);
        if ((!number.empty() && number[0] == '-') || result.ec == std::errc::invalid_argument) {
            return 0.0;  // no number (a second sign is none: from_chars would take it, atof does not)
        }
        if (result.ec == std::errc::result_out_of_range) {
            const std::string_view matched(number.data(), static_cast<size_t>(result.ptr - number.data()));
            value = RealTextOverflows(matched, base) ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    return negative ? -value : value;
}
