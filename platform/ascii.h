// Comparison of names without regard to ASCII case: port names, setting words, INI names. Bytes outside
// A-Z compare as they are, so Shift-JIS and other 8-bit bytes never match a different byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when a and b have the same length and the same bytes, A-Z taken as a-z.
constexpr bool AsciiSameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// True when text begins with prefix, A-Z taken as a-z.
constexpr bool AsciiStartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiSameNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace platform
