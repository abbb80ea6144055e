// INI text files read line by line in file order; one reader for every settings and emulation file.
#include "platform/ini.h"

#include "platform/ascii.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace platform {
namespace {

// Longer lines cannot hold a setting of ours; they are skipped whole.
constexpr size_t kLineBytes = 1024;
// The most bytes a kept line has, its line end not counted: 1023 with the line end.
constexpr size_t kLineTextMax = kLineBytes - 2;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

enum class LineRead { kLine, kEnd, kFailed };

// Reads the next line of file into line and sets text to it: its bytes up to the line end or the first
// NUL, empty for a line longer than kLineTextMax bytes. total counts the bytes read from the file; past
// kIniMaxFileBytes, or on a read error, the read fails.
LineRead ReadLine(std::FILE* file, char (&line)[kLineBytes], std::string_view& text, size_t& total) {
    size_t length = 0;
    int c = EOF;
    while ((c = std::getc(file)) != EOF) {
        if (++total > kIniMaxFileBytes) {
            return LineRead::kFailed;
        }
        if (c == '\n') {
            break;
        }
        if (length < kLineBytes) {
            line[length] = static_cast<char>(c);
        }
        ++length;
    }
    if (c == EOF) {
        if (std::ferror(file)) {
            return LineRead::kFailed;
        }
        if (length == 0) {
            return LineRead::kEnd;
        }
    }
    if (length > kLineTextMax) {
        text = {};
    } else {
        text = std::string_view(line, length);
        text = text.substr(0, text.find('\0'));
    }
    return LineRead::kLine;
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

// Calls visit(line) for every line of the file until it returns false. The file is closed on every
// path, a visitor's exception included.
template <typename Visit>
IniRead ForEachLine(const char* path, Visit&& visit) {
    if (!path || *path == '\0') {
        return IniRead::kNoFile;
    }
    const File file(std::fopen(path, "rb"));
    if (!file) {
        return errno == ENOENT || errno == ENOTDIR ? IniRead::kNoFile : IniRead::kFailed;
    }
    char buffer[kLineBytes];
    std::string_view text;
    size_t total = 0;
    bool firstLine = true;
    for (;;) {
        switch (ReadLine(file.get(), buffer, text, total)) {
            case LineRead::kEnd:
                return IniRead::kRead;
            case LineRead::kFailed:
                return IniRead::kFailed;
            case LineRead::kLine:
                break;
        }
        const IniLine line = ClassifyLine(text, firstLine);
        firstLine = false;
        if (line.kind != IniLine::kNothing && !visit(line)) {
            return IniRead::kRead;
        }
    }
}

}  // namespace

bool IniSameName(std::string_view a, std::string_view b) { return AsciiSameNoCase(a, b); }

IniRead IniReadFileChecked(const char* path, std::vector<IniSection>& out) {
    out.clear();
    try {
        std::vector<IniSection> sections;
        const IniRead read = ForEachLine(path, [&](const IniLine& line) {
            if (line.kind == IniLine::kSection) {
                sections.push_back(IniSection{std::string(line.name), {}});
            } else if (!sections.empty()) {
                sections.back().values.emplace_back(std::string(line.name), std::string(line.value));
            }
            return true;
        });
        if (read == IniRead::kRead) {
            out = std::move(sections);
        }
        return read;
    } catch (const std::bad_alloc&) {
        out.clear();
        return IniRead::kNoMemory;
    }
}

bool IniReadFile(const char* path, std::vector<IniSection>& out) {
    return IniReadFileChecked(path, out) == IniRead::kRead;
}

bool IniReadString(const char* path, std::string_view section, std::string_view key, std::string& value) {
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    bool inSection = false;
    bool found = false;
    try {
        const IniRead read = ForEachLine(path, [&](const IniLine& line) {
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
        return read == IniRead::kRead && found;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace platform
