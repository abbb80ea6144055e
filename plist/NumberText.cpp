// Locale-free reading of numbers: the C atoi and atof rules over std::from_chars, so that tickets read
// the same values on every target.
#include "plist/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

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
