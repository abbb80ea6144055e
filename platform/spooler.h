// The print spooler: installed printers (name, port, driver), ports (name, monitor, description), in ANSI
// and in UTF-16, and opening and closing a printer. On Windows the spooler itself answers; on Linux an
// emulation read from the INI file named by KRV_SPOOLER_FILE (sections `[Printer <name>]` and
// `[Port <name>]`, read at every call or once per reading scope, in file order; its bytes are ANSI text).
// Tests can also set the answers directly, on both targets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

namespace platform {

// What an enumeration found: entries, none at all, or a failure (its system error beside it).
enum class SpoolerStatus : uint8_t { kListed, kEmpty, kFailed };

// A missing text is empty.
template <typename CharT>
struct SpoolerPrinterOf {
    std::basic_string<CharT> name;
    std::basic_string<CharT> port;
    std::basic_string<CharT> driver;
};
using SpoolerPrinter = SpoolerPrinterOf<char>;
using SpoolerPrinterW = SpoolerPrinterOf<WideChar>;

template <typename CharT>
struct SpoolerPortOf {
    std::basic_string<CharT> name;
    std::basic_string<CharT> monitor;
    std::basic_string<CharT> description;
};
using SpoolerPort = SpoolerPortOf<char>;
using SpoolerPortW = SpoolerPortOf<WideChar>;

// Enumeration flags of the installed printers.
constexpr uint32_t kSpoolerLocalPrinters = 2;
constexpr uint32_t kSpoolerLocalAndConnections = 6;

// The installed printers (flags as above) and the machine's ports. out is cleared first; kListed means
// out holds at least one entry. On kFailed, *error (when given) is the system's error code.
SpoolerStatus SpoolerEnumPrinters(uint32_t flags, std::vector<SpoolerPrinter>& out, uint32_t* error = nullptr);
SpoolerStatus SpoolerEnumPrintersW(uint32_t flags, std::vector<SpoolerPrinterW>& out, uint32_t* error = nullptr);
SpoolerStatus SpoolerEnumPorts(std::vector<SpoolerPort>& out, uint32_t* error = nullptr);
SpoolerStatus SpoolerEnumPortsW(std::vector<SpoolerPortW>& out, uint32_t* error = nullptr);

// Opens the printer of that name; 0 when it cannot be opened. A handle is closed with SpoolerClosePrinter.
uintptr_t SpoolerOpenPrinter(const char* name);
void SpoolerClosePrinter(uintptr_t printer);

// Test seam: while answers are set, every call above answers from them instead of the system (the wide
// forms convert the ANSI texts with AnsiToWide; a printer opens when it is listed). Null goes back to the
// system. The caller keeps the answers alive and unchanged while they are set.
struct SpoolerTestAnswers {
    SpoolerStatus printersStatus = SpoolerStatus::kListed;  // kListed: the printers below, kEmpty when none
    std::vector<SpoolerPrinter> printers;
    SpoolerStatus portsStatus = SpoolerStatus::kListed;
    std::vector<SpoolerPort> ports;
    uint32_t error = 31;                                    // the error of a kFailed answer
};
void SpoolerSetTestAnswers(const SpoolerTestAnswers* answers);

// Holds one reading of the printers, ports and registry values for the calling thread while it lives, so
// that work over many printers (a search) reads them once. On Linux the emulation file is read at the
// first call inside the scope that needs it, and the calls of this thread answer from that reading until
// the outermost scope ends (a read that failed is tried again at the next call); on Windows the spooler
// and the registry answer every call as they do outside a scope.
class SpoolerReadingScope {
public:
    SpoolerReadingScope();
    ~SpoolerReadingScope();
    SpoolerReadingScope(const SpoolerReadingScope&) = delete;
    SpoolerReadingScope& operator=(const SpoolerReadingScope&) = delete;
};

// Printers opened and closed since the start of the process, for tests.
uint64_t SpoolerOpenCount();
uint64_t SpoolerCloseCount();
// Enumerations of printers or ports (either form) since the start of the process, for tests.
uint64_t SpoolerEnumerationCount();

}  // namespace platform
