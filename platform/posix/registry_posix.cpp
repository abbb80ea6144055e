// The registry on Linux: `[Registry <key path under HKLM>]` sections of the spooler emulation file, with
// `name=value` lines. Key paths and value names compare without regard to case; the first match counts.
// Every value is a string. The file is read at every call, or once per reading scope (platform/spooler.h).
#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/posix/emulation_file.h"

namespace platform {

const char* EmulationFilePath() {
    const char* path = std::getenv("KRV_SPOOLER_FILE");
    return path && *path ? path : nullptr;
}

bool EmulationSectionName(std::string_view sectionName, std::string_view kind, std::string_view& name) {
    if (sectionName.size() <= kind.size() || !IniSameName(sectionName.substr(0, kind.size()), kind)) {
        return false;
    }
    std::string_view rest = sectionName.substr(kind.size());
    if (rest.front() != ' ' && rest.front() != '\t') {
        return false;
    }
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    name = rest.substr(start);
    return true;
}

RegistryRead RegistryReadStringChecked(const char* keyPath, const char* valueName, char* buffer, size_t size) {
    if (!buffer || size < 2) {
        return RegistryRead::kMissing;
    }
    std::memset(buffer, 0, size);
    if (!keyPath || !valueName) {
        return RegistryRead::kMissing;
    }
    std::optional<EmulationFile> own;
    IniRead read = IniRead::kRead;
    const EmulationFile* file = EmulationFileReading(own, read);
    if (!file) {
        return RegistryRead::kFailed;
    }
    const std::vector<size_t>* keys = nullptr;
    try {
        keys = file->RegistryKey(keyPath);
    } catch (const std::bad_alloc&) {
        return RegistryRead::kFailed;
    }
    if (!keys) {
        return RegistryRead::kMissing;
    }
    for (const size_t index : *keys) {
        const IniSection& section = file->Sections()[index];
        for (const auto& [name, value] : section.values) {
            if (!IniSameName(name, valueName)) {
                continue;
            }
            // A string value is stored with its NUL, as the system stores it: it fits in size - 1 bytes
            // when its text has at most size - 2.
            if (value.size() + 1 > size - 1) {
                return RegistryRead::kMissing;
            }
            std::memcpy(buffer, value.data(), value.size());
            return RegistryRead::kRead;
        }
    }
    return RegistryRead::kMissing;
}

bool RegistryReadString(const char* keyPath, const char* valueName, char* buffer, size_t size) {
    return RegistryReadStringChecked(keyPath, valueName, buffer, size) == RegistryRead::kRead;
}

}  // namespace platform
