// Settings of the sibling system library: integers read from an INI file. The syntax is "[section]"
// lines and "key=value" lines; spaces around names and values are ignored, lines starting with ';' are
// comments, and a value may be followed by a ';' comment.
#include "siblings/krvrsc6/krvrsc6.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Longer lines cannot hold a setting of ours; they are skipped whole.
constexpr size_t kLineBytes = 1024;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The value as a 32-bit decimal integer with an optional sign and an optional trailing comment.
bool ParseValue(std::string_view text, int32_t& value) {
    const size_t comment = text.find(';');
    if (comment != std::string_view::npos) {
        text = Trim(text.substr(0, comment));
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

// Reads one line into line; false at the end of the file. A line longer than the buffer comes back
// empty, its rest consumed.
bool ReadLine(std::FILE* file, char (&line)[kLineBytes]) {
    if (!std::fgets(line, sizeof(line), file)) {
        return false;
    }
    const size_t n = std::strlen(line);
    if (n + 1 == sizeof(line) && line[n - 1] != '\n') {
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
        line[0] = '\0';
    }
    return true;
}

}  // namespace

int32_t RscGetProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
    if (!section || !key || !path || *path == '\0') {
        return defaultValue;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        return defaultValue;
    }
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    int32_t result = defaultValue;
    bool inSection = false;
    bool firstLine = true;
    char line[kLineBytes];
    while (ReadLine(file, line)) {
        std::string_view text(line);
        if (firstLine && text.substr(0, 3) == "\xEF\xBB\xBF") {
            text.remove_prefix(3);
        }
        firstLine = false;
        text = Trim(text);
        if (text.empty() || text.front() == ';') {
            continue;
        }
        if (text.front() == '[') {
            const size_t close = text.find(']');
            inSection = close != std::string_view::npos && SameName(Trim(text.substr(1, close - 1)), wantedSection);
            continue;
        }
        const size_t equals = text.find('=');
        if (!inSection || equals == std::string_view::npos || !SameName(Trim(text.substr(0, equals)), wantedKey)) {
            continue;
        }
        int32_t value = 0;
        if (ParseValue(Trim(text.substr(equals + 1)), value)) {
            result = value;
        }
        break;
    }
    std::fclose(file);
    return result;
}
