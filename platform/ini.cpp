// INI text files read line by line in file order; one reader for every settings and emulation file.
#include "platform/ini.h"

#include "platform/ascii.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace platform {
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

// What one line of the file is.
struct IniLine {
    enum Kind { kNothing, kSection, kValue } kind = kNothing;
    std::string_view name;
    std::string_view value;
};

IniLine ClassifyLine(std::string_view text, bool firstLine) {
    if (firstLine && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    text = Trim(text);
    IniLine line;
    if (text.empty() || text.front() == ';') {
        return line;
    }
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = IniLine::kSection;
            line.name = Trim(text.substr(1, close - 1));
        }
        return line;
    }
    const size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        line.kind = IniLine::kValue;
        line.name = Trim(text.substr(0, equals));
        line.value = Trim(text.substr(equals + 1));
    }
    return line;
}

// Calls visit(line) for every line of the file until it returns false. False when the file cannot be
// opened.
template <typename Visit>
bool ForEachLine(const char* path, Visit&& visit) {
    if (!path || *path == '\0') {
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        return false;
    }
    char buffer[kLineBytes];
    bool firstLine = true;
    while (ReadLine(file, buffer)) {
        const IniLine line = ClassifyLine(buffer, firstLine);
        firstLine = false;
        if (line.kind != IniLine::kNothing && !visit(line)) {
            break;
        }
    }
    std::fclose(file);
    return true;
}

}  // namespace

bool IniSameName(std::string_view a, std::string_view b) { return AsciiSameNoCase(a, b); }

bool IniReadFile(const char* path, std::vector<IniSection>& out) {
    out.clear();
    try {
        std::vector<IniSection> sections;
        if (!ForEachLine(path, [&](const IniLine& line) {
                if (line.kind == IniLine::kSection) {
                    sections.push_back(IniSection{std::string(line.name), {}});
                } else if (!sections.empty()) {
                    sections.back().values.emplace_back(std::string(line.name), std::string(line.value));
                }
                return true;
            })) {
            return false;
        }
        out = std::move(sections);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}

bool IniReadString(const char* path, std::string_view section, std::string_view key, std::string& value) {
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    bool inSection = false;
    bool found = false;
    try {
        ForEachLine(path, [&](const IniLine& line) {
            if (line.kind == IniLine::kSection) {
                inSection = IniSameName(line.name, wantedSection);
                return true;
            }
            if (!inSection || !IniSameName(line.name, wantedKey)) {
                return true;
            }
            value.assign(line.value);
            found = true;
            return false;
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return found;
}

}  // namespace platform
