// The spooler on Linux: an emulation read from the INI file named by KRV_SPOOLER_FILE. `[Printer <name>]`
// sections give printers (Port=, Driver=), `[Port <name>]` sections give ports (Monitor=, Description=);
// a section without lines still lists its printer or port. The file is read at every call (once per
// reading scope), in file order; no file means no printers and no ports, a file that cannot be read whole
// a failed enumeration.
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

constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorReadFault = 30;

// Visits every section of the emulation file whose name is `<kind> <name>`, in file order, with the
// name. False, with the system error beside it, when the file is there but cannot be read whole: a
// failed read is an enumeration failure, not a machine without printers.
template <typename Visit>
bool ForEachNamed(std::string_view kind, uint32_t& error, Visit&& visit) {
    std::optional<EmulationFile> own;
    IniRead read = IniRead::kRead;
    const EmulationFile* file = EmulationFileReading(own, read);
    if (!file) {
        error = read == IniRead::kNoMemory ? kErrorNotEnoughMemory : kErrorReadFault;
        return false;
    }
    for (const IniSection& section : file->Sections()) {
        std::string_view name;
        if (EmulationSectionName(section.name, kind, name)) {
            visit(section, name);
        }
    }
    return true;
}

}  // namespace

SpoolerStatus EnumPrinterEntries(uint32_t flags, std::vector<SpoolerPrinter>& out, uint32_t& error) {
    if (!ForEachNamed("Printer", error, [&](const IniSection& section, std::string_view name) {
            out.push_back({std::string(name), ValueOf(section, "Port"), ValueOf(section, "Driver")});
        })) {
        out.clear();
        return SpoolerStatus::kFailed;
    }
    return out.empty() ? SpoolerStatus::kEmpty : SpoolerStatus::kListed;
}

SpoolerStatus EnumPrinterEntriesW(uint32_t flags, std::vector<SpoolerPrinterW>& out, uint32_t& error) {
    std::vector<SpoolerPrinter> printers;
    const SpoolerStatus status = EnumPrinterEntries(flags, printers, error);
    WidenPrinters(printers, out);
    return status;
}

SpoolerStatus EnumPortEntries(std::vector<SpoolerPort>& out, uint32_t& error) {
    if (!ForEachNamed("Port", error, [&](const IniSection& section, std::string_view name) {
            out.push_back({std::string(name), ValueOf(section, "Monitor"), ValueOf(section, "Description")});
        })) {
        out.clear();
        return SpoolerStatus::kFailed;
    }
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
    IniRead read = IniRead::kRead;
    const EmulationFile* file = EmulationFileReading(own, read);
    return file && file->HasPrinter(name) ? 1 : 0;
}

void ClosePrinterHandle(uintptr_t printer) {}

}  // namespace platform::backend
