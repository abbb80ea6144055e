// The spooler emulation file of Linux (KRV_SPOOLER_FILE), shared by the spooler and registry emulations:
// its path and section names, and one reading of it with the look-ups the emulations make indexed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ini.h"

namespace platform {

// The path of the emulation file; null when the setting is not there.
const char* EmulationFilePath();

// True when sectionName is `<kind> <name>` (kind without regard to case, one or more blanks, then a
// non-empty name); name is the rest, as written.
bool EmulationSectionName(std::string_view sectionName, std::string_view kind, std::string_view& name);

// One reading of the emulation file: its sections in file order, with the registry keys and the printer
// names indexed, so that work over many printers finds each in constant time.
class EmulationFile {
public:
    // Reads the file named by the setting. kNoFile (nothing listed) when there is no setting or no file;
    // kFailed when the file is there but cannot be read whole, kNoMemory when memory runs out (nothing
    // listed either).
    IniRead Read();
    // What the last Read came to.
    IniRead Outcome() const { return outcome_; }
    const std::vector<IniSection>& Sections() const { return sections_; }
    // The indexes of the `[Registry <keyPath>]` sections (path without regard to ASCII case), in file
    // order; null when there is none.
    const std::vector<size_t>* RegistryKey(std::string_view keyPath) const;
    // True when a `[Printer <name>]` section has exactly that name.
    bool HasPrinter(std::string_view name) const;

private:
    IniRead SectionsRead();

    IniRead outcome_ = IniRead::kNoFile;
    std::vector<IniSection> sections_;
    std::unordered_map<std::string, std::vector<size_t>> registryKeys_;  // by the path in ASCII lower case
    // Printer names, looked up by string_view without a copy.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_set<std::string, TextHash, std::equal_to<>> printers_;
};

// The emulation file as the calling thread sees it now: inside a SpoolerReadingScope the scope's reading,
// made at the first call that needs it (a failed read is not kept: the next call reads again); outside
// one, a fresh reading kept in own. read tells what the reading came to: for kRead and kNoFile (an empty
// reading: no printers, ports or keys) the reading is returned; for kFailed and kNoMemory, null.
const EmulationFile* EmulationFileReading(std::optional<EmulationFile>& own, IniRead& read);

// Readings of the file since the start of the process, for tests.
uint64_t EmulationFileReadCount();

}  // namespace platform
