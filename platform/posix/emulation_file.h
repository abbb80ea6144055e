// The spooler emulation file of Linux (KRV_SPOOLER_FILE), shared by the spooler and registry emulations.
#pragma once

#include <string_view>

namespace platform {

// The path of the emulation file; null when the setting is not there.
const char* EmulationFilePath();

// True when sectionName is `<kind> <name>` (kind without regard to case, one or more blanks, then a
// non-empty name); name is the rest, as written.
bool EmulationSectionName(std::string_view sectionName, std::string_view kind, std::string_view& name);

}  // namespace platform
