// The spooler on Linux: an emulation read from the INI file named by KRV_SPOOLER_FILE. `[Printer <name>]`
// sections give printers (Port=, Driver=), `[Port <name>]` sections give ports (Monitor=, Description=);
// a section without lines still lists its printer or port. The file is read at every call (once per
// reading scope), in file order; no file means no printers and no ports.
#include "platform/spooler_backend.h"

#include <cstdlib>
#include <string_view>

#include "platform/ini.h"
#include "platform/posix/emulation_file.h"

namespace platform::backend {
namespace {

// The first value named key of a section; empty when it has none.
std::string ValueOf(const IniSection& section, std::string_view key) {
    for (const auto& [name, value] : section.values) {
        if (IniSameName(name, key)) {
            return value;
        }
    }
    return {};
}

// Every section of the emulation file whose name is `<kind> <name>`, in file order, with the name.
template <typename Visit>
void ForEachNamed(std::string_view kind, Visit&& visit) {
    std::optional<EmulationFile> own;
    const EmulationFile* file = EmulationFileReading(own);
    if (!file) {
        return;
    }
    for (const IniSection& section : file->Sections()) {
        std::string_view name;
        if (EmulationSectionName(section.name, kind, name)) {
            visit(section, name);
        }
    }
}

}  // namespace

SpoolerStatus EnumPrinterEntries(uint32_t flags, std::vector<SpoolerPrinter>& out, uint32_t& error) {
    ForEachNamed("Printer", [&](const IniSection& section, std::string_view name) {
        out.push_back({std::string(name), ValueOf(section, "Port"), ValueOf(section, "Driver")});
    });
    return out.empty() ? SpoolerStatus::kEmpty : SpoolerStatus::kListed;
}

SpoolerStatus EnumPrinterEntriesW(uint32_t flags, std::vector<SpoolerPrinterW>& out, uint32_t& error) {
    std::vector<SpoolerPrinter> printers;
    const SpoolerStatus status = EnumPrinterEntries(flags, printers, error);
    WidenPrinters(printers, out);
    return status;
}

SpoolerStatus EnumPortEntries(std::vector<SpoolerPort>& out, uint32_t& error) {
    ForEachNamed("Port", [&](const IniSection& section, std::string_view name) {
        out.push_back({std::string(name), ValueOf(section, "Monitor"), ValueOf(section, "Description")});
    });
    return out.empty() ? SpoolerStatus::kEmpty : SpoolerStatus::kListed;
}

SpoolerStatus EnumPortEntriesW(std::vector<SpoolerPortW>& out, uint32_t& error) {
    std::vector<SpoolerPort> ports;
    const SpoolerStatus status = EnumPortEntries(ports, error);
    WidenPorts(ports, out);
    return status;
}

// A printer of the emulation opens when it is listed; the handle carries nothing.
uintptr_t OpenPrinterByName(const char* name) {
    std::optional<EmulationFile> own;
    const EmulationFile* file = EmulationFileReading(own);
    return file && file->HasPrinter(name) ? 1 : 0;
}

void ClosePrinterHandle(uintptr_t printer) {}

}  // namespace platform::backend
