// Settings of the sibling system library: integers read from an INI file (platform/ini.h); a value may
// be followed by a ';' comment.
#include "siblings/krvrsc6/krvrsc6.h"

#include <charconv>
#include <string>
#include <string_view>

#include "platform/ini.h"

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value as a 32-bit decimal integer with an optional sign and an optional trailing comment.
bool ParseValue(std::string_view text, int32_t& value) {
    const size_t comment = text.find(';');
    if (comment != std::string_view::npos) {
        text = TrimBlanks(text.substr(0, comment));
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && rest == text.data() + text.size();
}

}  // namespace

int32_t RscGetProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
    if (!section || !key || !path) {
        return defaultValue;
    }
    std::string text;
    int32_t value = 0;
    if (!platform::IniReadString(path, section, key, text) || !ParseValue(text, value)) {
        return defaultValue;
    }
    return value;
}
