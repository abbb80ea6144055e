// Installed printers and port resolution: the enumeration wrappers under the port-enumeration lock, the
// rules that find a port's address by its monitor and description, the registry values of network port
// monitors, Internet port URLs and the port-name rules.
#include "KRVSRVC/InstalledPrinters.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "platform/ascii.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "plist/Lock.h"
#include "siblings/krvrsc6/krvrsc6.h"
#include "siblings/krvsys6/krvsys6.h"

namespace {

using platform::SpoolerPort;
using platform::SpoolerPrinter;
using platform::SpoolerStatus;

constexpr uint32_t kSpoolerPlatformKind = 2;
constexpr uint32_t kErrorBits = 0xFFF;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorOutOfMemory = 14;
constexpr size_t kRegistryValueBytes = 260;
constexpr size_t kUrlLimit = 260;  // URLs of this length or more are refused
constexpr std::string_view kHttp = "http://";
constexpr std::string_view kNetworkNamePrefix = "\\\\";
constexpr std::string_view kMonitorsKey = "System\\CurrentControlSet\\Control\\print\\monitors\\";
constexpr uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr uint16_t kLanguageJapanese = 0x11;

// Set when a listing fails and not reset by one that succeeds, so it is meaningful only right
// after a kFailed answer on the same thread.
thread_local uint32_t tLastEnumError = 0;

// Where a rule finds its registry key.
enum class MonitorKey : uint8_t { kNone, kDescription, kMonitor, kFixed, kInternetUrl };
// kBothEmpty and kAny use no text. kAny fits every port, so its row must stay last in kPortRules;
// rows after it would never be tried.
enum class PortField : uint8_t { kDescription, kMonitor, kBothEmpty, kAny };

struct PortRule {
    PortField field;
    std::string_view text;        // what the field must be, without regard to case
    MonitorKey key;
    std::string_view fixedKey;    // the key name for kFixed
    std::string_view values[2];   // registry values tried in order; empty ones are not tried
};

// The rules of a listed port, tried in order; the first whose condition fits decides.
constexpr PortRule kPortRules[] = {
    {PortField::kDescription, "Standard TCP/IP Port", MonitorKey::kDescription, {}, {"IPAddress", "HostName"}},
    {PortField::kMonitor, "TCPMON.DLL", MonitorKey::kFixed, "Standard TCP/IP Port", {"IPAddress", "HostName"}},
    {PortField::kMonitor, "Morvek LPR 2.0", MonitorKey::kMonitor, {}, {"Server Name", {}}},
    {PortField::kDescription, "Morvek Nimbrel LPR Port", MonitorKey::kDescription, {}, {"PrinterAddr", {}}},
    {PortField::kMonitor, "Morvek LPR Port", MonitorKey::kMonitor, {}, {"Server Name", {}}},
    {PortField::kMonitor, "Internet Port", MonitorKey::kInternetUrl, {}, {}},
    {PortField::kBothEmpty, {}, MonitorKey::kFixed, "LPR Port", {"Server Name", {}}},
    {PortField::kAny, {}, MonitorKey::kNone, {}, {}},
};

// Port names resolved by their beginning, with case.
struct PortNameRule {
    std::string_view prefix;
    uint16_t kind;
};

// Used when the port list gives no address: an unlisted LPT1 still becomes a local-port address,
// while usb001 in lower case fits no row.
constexpr PortNameRule kPortNameRules[] = {
    {"LPT", KRV_ADDR_LOCAL_PORT},
    {"USB", KRV_ADDR_LOCAL_PORT},
    {"MVK1394", KRV_ADDR_IEEE1394},
};

// Chooses the source of the ANSI listings. A failed platform query counts as no spooler, and the
// port library is asked instead.
bool SpoolerAvailable() {
    uint32_t kind = 0;
    return RscGetPlatform(&kind, nullptr, nullptr) >= 0 && kind == kSpoolerPlatformKind;
}

// The port library's answer as an enumeration status.
template <typename Entry>
SpoolerStatus FromPortLibrary(intptr_t result, const std::vector<Entry>& out) {
    if (result < 0) {
        // Only the low 12 bits are kept: -23 is 0xFFFFFFE9 in 32 bits, so the stored code is 0xFE9
        // (4073).
        tLastEnumError = static_cast<uint32_t>(result) & kErrorBits;
        return SpoolerStatus::kFailed;
    }
    return out.empty() ? SpoolerStatus::kEmpty : SpoolerStatus::kListed;
}

// Notes the error of a failed enumeration. The status is taken before the error is read: the error is
// written by the enumeration itself.
SpoolerStatus NoteError(SpoolerStatus status, uint32_t error) {
    if (status == SpoolerStatus::kFailed) {
        tLastEnumError = error;
    }
    return status;
}

// Bytes 0xE0 to 0xFC always count as leads, 0x81 to 0x9F only with japanese set.
// textSameIgnoringCase always sets it; the URL scan sets it by the system language.
bool IsShiftJisLead(uint8_t byte, bool japanese) {
    return (byte >= 0xE0 && byte <= 0xFC) || (japanese && byte >= 0x81 && byte <= 0x9F);
}

// The range starts at 0x40, so '/' (0x2F) and ':' (0x3A) are never taken as the second half of a
// pair.
bool IsShiftJisTrail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// An empty field never equals a row's text, so a port with neither monitor nor description passes
// the first six rows and stops at kBothEmpty.
bool FieldFits(const PortRule& rule, std::string_view monitor, std::string_view description) {
    switch (rule.field) {
        case PortField::kDescription:
            return textSameIgnoringCase(description, rule.text);
        case PortField::kMonitor:
            return textSameIgnoringCase(monitor, rule.text);
        case PortField::kBothEmpty:
            return monitor.empty() && description.empty();
        case PortField::kAny:
            break;
    }
    return true;
}

// Applies the first rule that fits a listed port. Memory that runs out throws std::bad_alloc.
bool ResolveListedPort(const char* portName, const SpoolerPort& port, PrinterAddress* out) {
    for (const PortRule& rule : kPortRules) {
        if (!FieldFits(rule, port.monitor, port.description)) {
            continue;
        }
        std::string key;
        switch (rule.key) {
            // The catch-all row ends here; false sends addressFromPortName on to the prefix rules.
            case MonitorKey::kNone:
                return false;
            case MonitorKey::kInternetUrl:
                // The name of an Internet port is itself the URL, so no registry key is needed.
                return addressFromInternetPortUrl(portName, out);
            case MonitorKey::kDescription:
                key = port.description;
                break;
            case MonitorKey::kMonitor:
                key = port.monitor;
                break;
            case MonitorKey::kFixed:
                key = rule.fixedKey;
                break;
        }
        for (std::string_view value : rule.values) {
            // The view is copied into a string because a string_view does not promise the
            // terminating null that the callee needs.
            if (!value.empty() && portAddressFromRegistry(key.c_str(), std::string(value).c_str(), portName, out)) {
                return true;
            }
        }
        // The fitting row is final: when its values give no address, later rows are not tried.
        return false;
    }
    return false;
}

// A dotted IPv4 address of text, other than 0 and 0xFFFFFFFF.
std::optional<platform::Ipv4Bytes> DottedAddress(const std::string& text) {
    const uint32_t value = platform::Ipv4FromText(text.c_str());
    // Either value makes the URL resolver go on, first to the text without its port number and
    // then to a host lookup.
    if (value == 0 || value == 0xFFFFFFFFu) {
        return std::nullopt;
    }
    return platform::Ipv4BytesOf(value);
}

}  // namespace

CriticalSectionLock& PortEnumLock() {
    static CriticalSectionLock lock;
    return lock;
}

// Called while the global objects are built at load, which fixes the lock's place in the
// construction order and so in the reverse order of destruction.
void portEnumLockConstruct() { PortEnumLock(); }

bool textSameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<uint8_t>(a[i]);
        const auto y = static_cast<uint8_t>(b[i]);
        // A double-byte pair is compared exactly, because its trail byte may look like a letter:
        // 83 41 and 83 61 are different characters, yet folding 'A' to 'a' would make them equal.
        if (IsShiftJisLead(x, true) && i + 1 < a.size() && IsShiftJisTrail(static_cast<uint8_t>(a[i + 1]))) {
            if (x != y || a[i + 1] != b[i + 1]) {
                return false;
            }
            ++i;
            continue;
        }
        const auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; };
        if (lower(x) != lower(y)) {
            return false;
        }
    }
    return true;
}

SpoolerStatus enumPrintersAnsi(uint32_t flags, std::vector<SpoolerPrinter>& out) {
    ScopedLock hold(&PortEnumLock());
    if (SpoolerAvailable()) {
        uint32_t error = 0;
        const SpoolerStatus status = platform::SpoolerEnumPrinters(flags, out, &error);
        return NoteError(status, error);
    }
    out.clear();
    try {
        return FromPortLibrary(SysEnumPrinters(flags, out), out);
    } catch (...) {
        return NoteError(SpoolerStatus::kFailed, kErrorNotEnoughMemory);
    }
}

SpoolerStatus enumPortsAnsi(std::vector<SpoolerPort>& out) {
    ScopedLock hold(&PortEnumLock());
    if (SpoolerAvailable()) {
        uint32_t error = 0;
        const SpoolerStatus status = platform::SpoolerEnumPorts(out, &error);
        return NoteError(status, error);
    }
    out.clear();
    try {
        return FromPortLibrary(SysEnumPorts(out), out);
    } catch (...) {
        return NoteError(SpoolerStatus::kFailed, kErrorNotEnoughMemory);
    }
}

SpoolerStatus enumPrintersWide(uint32_t flags, std::vector<platform::SpoolerPrinterW>& out) {
    ScopedLock hold(&PortEnumLock());
    uint32_t error = 0;
    const SpoolerStatus status = platform::SpoolerEnumPrintersW(flags, out, &error);
    return NoteError(status, error);
}

SpoolerStatus enumPortsWide(std::vector<platform::SpoolerPortW>& out) {
    ScopedLock hold(&PortEnumLock());
    uint32_t error = 0;
    const SpoolerStatus status = platform::SpoolerEnumPortsW(out, &error);
    return NoteError(status, error);
}

uint32_t portEnumLastError() { return tLastEnumError; }

std::string textFoldedCase(std::string_view text) {
    std::string folded(text);
    for (size_t i = 0; i < folded.size(); ++i) {
        if (IsShiftJisLead(static_cast<uint8_t>(folded[i]), true) && i + 1 < folded.size() &&
            IsShiftJisTrail(static_cast<uint8_t>(folded[i + 1]))) {
            ++i;
            continue;
        }
        folded[i] = platform::AsciiLower(folded[i]);
    }
    return folded;
}

intptr_t addressFromPortAndPrinter(const char* portName, const char* printerName, PrinterAddress* out) {
    return PortResolver().addressFromPortAndPrinter(portName, printerName, out);
}

bool addressFromPortName(const char* portName, PrinterAddress* out) {
    return PortResolver().addressFromPortName(portName, out);
}

PortResolver::PortResolver(std::vector<SpoolerPort> ports) {
    std::unordered_map<std::string, size_t> byName;
    byName.reserve(ports.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        byName.emplace(textFoldedCase(ports[i].name), i);  // the first port of a name is the one found
    }
    ports_ = std::move(ports);
    byName_ = std::move(byName);
    enumerated_ = true;
}

const SpoolerPort* PortResolver::findPort(std::string_view name) {
    if (!enumerated_) {
        // The enumeration runs under the port-enumeration lock; the look-ups that follow read this copy.
        // Memory that runs out fails the resolution: only a port list that cannot be had for another
        // reason leaves the port to the name rules.
        std::vector<SpoolerPort> ports;
        if (enumPortsAnsi(ports) == SpoolerStatus::kFailed) {
            const uint32_t error = portEnumLastError();
            if (error == kErrorNotEnoughMemory || error == kErrorOutOfMemory) {
                throw std::bad_alloc();
            }
            return nullptr;
        }
        *this = PortResolver(std::move(ports));
    }
    const auto found = byName_.find(textFoldedCase(name));
    return found == byName_.end() ? nullptr : &ports_[found->second];
}

intptr_t PortResolver::addressFromPortAndPrinter(const char* portName, const char* printerName,
                                                 PrinterAddress* out) {
    if (!portName || !printerName || !out) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    try {
        return Resolve(portName, printerName, out);
    } catch (const std::bad_alloc&) {
        return KRV_ERR_NO_MEMORY;
    }
}

intptr_t PortResolver::Resolve(const char* portName, const char* printerName, PrinterAddress* out) {
    const std::string_view port(portName);
    const std::string_view printer(printerName);
    if (port.starts_with(kHttp)) {
        // Opening the printer once lets the Internet port's monitor connect before the port is read.
        if (const uintptr_t handle = platform::SpoolerOpenPrinter(printerName)) {
            platform::SpoolerClosePrinter(handle);
        }
        return addressFromPortName(portName, out) ? KRV_OK : KRV_ERR_OPEN_FAILED;
    }
    if (!port.starts_with(kNetworkNamePrefix) && !printer.starts_with(kNetworkNamePrefix)) {
        return addressFromPortName(portName, out) ? KRV_OK : KRV_ERR_SEARCH_TYPE;
    }
    return addressFromNetWareName(printerName, out) ? KRV_OK : KRV_ERR_NETWARE_NAME;
}

bool PortResolver::addressFromPortName(const char* portName, PrinterAddress* out) {
    if (!portName || !out) {
        return false;
    }
    // Registry values are read outside the port-enumeration lock.
    const SpoolerPort* listed = findPort(portName);
    if (listed && ResolveListedPort(portName, *listed, out)) {
        return true;
    }
    const std::string_view name(portName);
    for (const PortNameRule& rule : kPortNameRules) {
        if (name.starts_with(rule.prefix)) {
            *out = addressMakePort(rule.kind, name);
            return true;
        }
    }
    return false;
}

bool portAddressFromRegistry(const char* monitorKey, const char* valueName, const char* portName,
                             PrinterAddress* out) {
    if (!monitorKey || !valueName || !portName || !out) {
        return false;
    }
    std::string keyPath;
    keyPath.append(kMonitorsKey).append(monitorKey).append("\\Ports\\").append(portName);
    char value[kRegistryValueBytes];
    switch (platform::RegistryReadStringChecked(keyPath.c_str(), valueName, value, sizeof(value))) {
        case platform::RegistryRead::kRead:
            break;
        case platform::RegistryRead::kMissing:
            return false;
        case platform::RegistryRead::kFailed:
            throw std::bad_alloc();
    }
    if (value[0] == '\0') {
        return false;
    }
    const uint32_t dotted = platform::Ipv4FromText(value);
    if (dotted != 0xFFFFFFFFu) {
        *out = addressMakeIp(platform::Ipv4BytesOf(dotted));
        return true;
    }
    platform::Ipv4Bytes resolved{};
    if (!platform::ResolveHostIpv4(value, resolved)) {
        return false;
    }
    *out = addressMakeIp(resolved);
    return true;
}

bool addressFromInternetPortUrl(const char* url, PrinterAddress* out) {
    if (!url || !out) {
        return false;
    }
    const size_t length = strnlen(url, kUrlLimit);
    if (length >= kUrlLimit) {
        return false;
    }
    const std::string_view text(url, length);
    if (!text.starts_with(kHttp) || text.size() == kHttp.size()) {
        return false;
    }
    const std::string_view rest = text.substr(kHttp.size());
    const bool japanese = (platform::SystemDefaultLangId() & kPrimaryLanguageMask) == kLanguageJapanese;
    size_t slash = 0;
    while (slash < rest.size() && rest[slash] != '/') {
        const bool pair = IsShiftJisLead(static_cast<uint8_t>(rest[slash]), japanese) && slash + 1 < rest.size() &&
                          IsShiftJisTrail(static_cast<uint8_t>(rest[slash + 1]));
        slash += pair ? 2 : 1;
    }
    if (slash >= rest.size()) {
        return false;
    }
    std::string host(rest.substr(0, slash));
    if (const auto dotted = DottedAddress(host)) {
        *out = addressMakeIp(*dotted);
        return true;
    }
    if (const size_t colon = host.find(':'); colon != std::string::npos) {
        host.resize(colon);
        if (const auto dotted = DottedAddress(host)) {
            *out = addressMakeIp(*dotted);
            return true;
        }
    }
    platform::Ipv4Bytes resolved{};
    if (!platform::ResolveHostIpv4(host.c_str(), resolved)) {
        return false;
    }
    *out = addressMakeIp(resolved);
    return true;
}

bool addressFromNetWareName(const char* name, PrinterAddress* out) { return false; }
