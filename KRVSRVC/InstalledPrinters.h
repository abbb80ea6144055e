// Installed printers and port resolution: the serialised enumeration of the spooler's printers and ports
// (with the port library in its place where the spooler functions are not available), and the turning of
// a printer's port into a PrinterAddress.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "krvsrvc/krvsrvc.h"
#include "platform/spooler.h"

class CriticalSectionLock;

// The lock that serialises port enumeration, built at load.
CriticalSectionLock& PortEnumLock();
void portEnumLockConstruct();

// ---- Enumeration wrappers, each under the port-enumeration lock ----

// Installed printers and ports in ANSI: from the spooler when the platform query reports kind 2, else
// from the port library. What was found: entries, none, or a failure (whose error is then the thread's
// enumeration error).
platform::SpoolerStatus enumPrintersAnsi(uint32_t flags, std::vector<platform::SpoolerPrinter>& out);
platform::SpoolerStatus enumPortsAnsi(std::vector<platform::SpoolerPort>& out);
// The wide forms always ask the spooler.
platform::SpoolerStatus enumPrintersWide(uint32_t flags, std::vector<platform::SpoolerPrinterW>& out);
platform::SpoolerStatus enumPortsWide(std::vector<platform::SpoolerPortW>& out);
// The error of the calling thread's last failed enumeration (the low 12 bits of the port library's
// negative result, or the spooler's error).
uint32_t portEnumLastError();

// ---- Port resolution ----

// The address of an installed printer's port: 0; 10553 for a missing argument; for a port beginning
// with "http://" (the printer is opened and closed first) -23 when it does not resolve; for a printer or
// port name beginning with two backslashes 10557 (NetWare names do not resolve); else 10552 when the port
// does not resolve. 10554 when memory runs out (or the registry cannot be read) on the way: that is a
// failure of the resolution, not a port that does not resolve.
intptr_t addressFromPortAndPrinter(const char* portName, const char* printerName, PrinterAddress* out);

// Resolves a port name by its monitor and description (the registry of network port monitors, Internet
// port URLs), then by the name's beginning ("LPT" and "USB": kind 270, "MVK1394": kind 258). False when
// nothing gives an address; out is written only on success. Memory that runs out while the ports or the
// registry are read throws std::bad_alloc rather than leave the name to the name rules.
bool addressFromPortName(const char* portName, PrinterAddress* out);

// The machine's ports as one search sees them: enumerated at the first resolution that needs them and
// kept for the ones that follow, so that a search over many printers enumerates once and finds each port
// in constant time (an enumeration that failed is tried again at the next resolution). Each resolution
// answers as the free function of the same name does.
class PortResolver {
public:
    PortResolver() = default;
    // Starts from ports already enumerated (listed, in the order of the enumeration).
    explicit PortResolver(std::vector<platform::SpoolerPort> ports);

    intptr_t addressFromPortAndPrinter(const char* portName, const char* printerName, PrinterAddress* out);
    bool addressFromPortName(const char* portName, PrinterAddress* out);

private:
    // The first listed port of that name (without regard to case, as textSameIgnoringCase); null when
    // there is none or the ports cannot be enumerated.
    const platform::SpoolerPort* findPort(std::string_view name);
    // addressFromPortAndPrinter for present arguments; memory that runs out throws std::bad_alloc.
    intptr_t Resolve(const char* portName, const char* printerName, PrinterAddress* out);
    void index();

    bool enumerated_ = false;
    std::vector<platform::SpoolerPort> ports_;
    std::unordered_map<std::string, size_t> byName_;  // by textFoldedCase of the name
};

// The IPv4 address in the registry value valueName of the port's key under the monitor's key, a dotted
// address or a host name; kind 17. False when the key or value is missing or empty, or does not resolve;
// memory that runs out, or a registry that cannot be read, throws std::bad_alloc.
bool portAddressFromRegistry(const char* monitorKey, const char* valueName, const char* portName,
                             PrinterAddress* out);

// The address of an Internet port URL "http://host[:port]/path" (below 260 characters); kind 17. Memory
// that runs out throws std::bad_alloc.
bool addressFromInternetPortUrl(const char* url, PrinterAddress* out);

// NetWare names do not resolve in this system: always false.
bool addressFromNetWareName(const char* name, PrinterAddress* out);

// True when the two texts are equal without regard to ASCII case, a Shift-JIS double-byte character
// compared as it stands (its trail byte may look like a letter).
bool textSameIgnoringCase(std::string_view a, std::string_view b);
// The form of text that textSameIgnoringCase compares: A-Z as a-z outside Shift-JIS double-byte
// characters. Two texts are the same without regard to case exactly when their folded forms are equal.
std::string textFoldedCase(std::string_view text);
