// INI text files: "[section]" lines and "name=value" lines, read in file order. Names are compared
// without regard to case and the first match counts; lines starting with ';' are comments; a UTF-8 byte
// order mark and CR/LF line ends are accepted. Values are the trimmed text after '=' with any ';' kept:
// callers that allow trailing comments strip them themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One section of an INI file, its lines in file order (a section without lines is listed too).
struct IniSection {
    std::string name;                                        // trimmed, as written
    std::vector<std::pair<std::string, std::string>> values; // trimmed name, trimmed value
};

// Names of INI files compare without regard to ASCII case.
bool IniSameName(std::string_view a, std::string_view b);

// Files larger than this are refused: a settings file never is, and a device without end (/dev/zero)
// would otherwise be read for ever.
constexpr size_t kIniMaxFileBytes = size_t{8} << 20;

// What a read of a whole file came to.
enum class IniRead : uint8_t {
    kRead,      // every line was read
    kNoFile,    // the path is null or empty, or no file is there
    kNoMemory,  // memory ran out
    kFailed,    // the file is there but could not be read whole: an error, or more than kIniMaxFileBytes
};

// Reads every section of the file at path, in file order; lines before the first section header are
// dropped, and a line longer than 1023 bytes (its line end counted) is skipped whole; a NUL byte ends the
// text of its line. Anything but kRead leaves out empty.
IniRead IniReadFileChecked(const char* path, std::vector<IniSection>& out);

// As IniReadFileChecked; true for kRead.
bool IniReadFile(const char* path, std::vector<IniSection>& out);

// The value of the first line named `key` inside a section named `section` (any of them, in file order).
// False when the file, section or key is missing, the file cannot be read whole, or memory runs out.
bool IniReadString(const char* path, std::string_view section, std::string_view key, std::string& value);

}  // namespace platform
