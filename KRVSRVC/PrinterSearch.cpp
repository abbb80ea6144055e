// Printer search: the printer-list and address exports. "SystemInstalled" lists installed printers whose
// driver name holds a search key, the network types list devices found by discovery, "Local" lists
// devices probed at the machine's local and IEEE 1394 ports; entries found by the protocol are kept when
// their product name holds a key. Each export has an ANSI and a wide form over separate registries.
#include "KRVSRVC/PrinterSearch.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KRVSRVC/ExclusiveAccess.h"
#include "KRVSRVC/Frame.h"
#include "KRVSRVC/InstalledPrinters.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "KRVSRVC/Status.h"
#include "platform/format.h"
#include "platform/heap.h"
#include "platform/text.h"

namespace {

using platform::SpoolerStatus;

constexpr size_t kAnsiNameBytes = 260;       // the ANSI forms of wide printer and port names, with the NUL
constexpr size_t kWideProductNameMax = 1040; // characters of a product name in UTF-16
constexpr intptr_t kProbeBadArgument = -50;

enum class SearchKind : uint8_t { kInstalled, kIp, kIpx, kLocal };

struct SearchType {
    std::string_view name;
    SearchKind kind;
    uint8_t retry;
    bool wideExactCase;  // the wide form accepts this name only with exactly these letters
};

constexpr SearchType kSearchTypes[] = {
    {"SystemInstalled", SearchKind::kInstalled, 0, true},
    {"TCPIP", SearchKind::kIp, 1, false},
    {"TCPIP_NoRetry", SearchKind::kIp, 0, false},
    {"NetWare", SearchKind::kIpx, 1, false},
    {"NetWare_NoRetry", SearchKind::kIpx, 0, false},
    {"Local", SearchKind::kLocal, 0, false},
};

// The search parameters of the network types.
constexpr size_t kParamTimeout = 0;
constexpr size_t kParamHasTarget = 1;
constexpr size_t kParamTarget = 2;

const SearchServices kRealServices = {
    xdmrLibDiscover, xdmrLibCheckAddresses, xdmrLibFreeFoundList, exclusiveCreate,
    exclusiveAcquire, exclusiveRelease,     exclusiveClose,
};

std::atomic<const SearchServices*> gTestServices{nullptr};

const SearchServices& Services() {
    const SearchServices* services = gTestServices.load();
    return services ? *services : kRealServices;
}

// What differs between the ANSI and the wide form.
template <typename CharT>
struct Form;

template <>
struct Form<char> {
    static constexpr ListRegistryId kKeys = ListRegistryId::kSearchKeysAnsi;
    static constexpr ListRegistryId kPrinters = ListRegistryId::kPrintersAnsi;
    static SpoolerStatus EnumPrinters(uint32_t flags, std::vector<platform::SpoolerPrinter>& out) {
        return enumPrintersAnsi(flags, out);
    }
    static bool ToAnsi(const std::string& text, std::string& out) {
        out = text;
        return true;
    }
    static bool FromAnsi(const char* text, std::string& out) {
        out = text;
        return true;
    }
    static bool SameName(const std::string& listed, const char* given) { return textSameIgnoringCase(listed, given); }
};

template <>
struct Form<KRV_WCHAR> {
    static constexpr ListRegistryId kKeys = ListRegistryId::kSearchKeysWide;
    static constexpr ListRegistryId kPrinters = ListRegistryId::kPrintersWide;
    static SpoolerStatus EnumPrinters(uint32_t flags, std::vector<platform::SpoolerPrinterW>& out) {
        return enumPrintersWide(flags, out);
    }
    // Printer and port names are handed to port resolution in at most 259 ANSI bytes.
    static bool ToAnsi(const WideString& text, std::string& out) {
        return platform::WideToAnsi(text, out) && out.size() < kAnsiNameBytes;
    }
    static bool FromAnsi(const char* text, WideString& out) {
        return platform::AnsiToWide(text, out) && out.size() <= kWideProductNameMax;
    }
    static bool SameName(const WideString& listed, const KRV_WCHAR* given) { return listed == given; }
};

template <typename CharT>
using Text = std::basic_string<CharT>;

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The search type named by text: ASCII letters without regard to case, except where the wide form wants
// the exact letters.
template <typename CharT>
const SearchType* FindSearchType(const CharT* text) {
    const bool wide = !std::is_same_v<CharT, char>;
    for (const SearchType& type : kSearchTypes) {
        const bool exact = wide && type.wideExactCase;
        size_t i = 0;
        for (; i < type.name.size() && text[i] != 0; ++i) {
            const auto c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<CharT>>(text[i]));
            if (c > 0x7F) {
                break;
            }
            const char given = static_cast<char>(c);
            if (exact ? given != type.name[i] : LowerAscii(given) != LowerAscii(type.name[i])) {
                break;
            }
        }
        if (i == type.name.size() && text[i] == 0) {
            return &type;
        }
    }
    return nullptr;
}

// True when text holds one of the keys of the key list. The count is read again before each key, and
// each key is copied out under the registry's lock; a key list of the other form matches nothing.
template <typename CharT>
bool KeyMatches(const void* keys, const Text<CharT>& text) {
    for (uint32_t i = 0; i < listElementCount(Form<CharT>::kKeys, keys); ++i) {
        Text<CharT> key;
        if (!searchKeyCopy(keys, i, &key)) {
            return false;
        }
        if (text.find(key) != Text<CharT>::npos) {
            return true;
        }
    }
    return false;
}

// Adds the found devices whose product name holds a key. 10554 when an entry cannot be added.
template <typename CharT>
intptr_t AddFoundPrinters(void* list, const void* keys, const FoundPrinterList& found) {
    for (uint32_t i = 0; found.entries && i < found.count; ++i) {
        const FoundPrinter& printer = found.entries[i];
        Text<CharT> name;
        if (!printer.productName || !Form<CharT>::FromAnsi(printer.productName, name)) {
            continue;
        }
        if (KeyMatches<CharT>(keys, name) && !printerListAddEntry(list, name.c_str(), &printer.address)) {
            return KRV_ERR_NO_MEMORY;
        }
    }
    return KRV_OK;
}

// Adds what a successful probe or discovery found, then gives the found list back.
template <typename CharT>
intptr_t TakeFound(void* list, const void* keys, FoundPrinterList& found) {
    intptr_t result = KRV_ERR_NO_MEMORY;
    try {
        result = AddFoundPrinters<CharT>(list, keys, found);
    } catch (...) {
    }
    Services().freeFoundList(&found);
    return result;
}

template <typename CharT>
intptr_t SearchInstalled(void* list, const void* keys) {
    std::vector<platform::SpoolerPrinterOf<CharT>> printers;
    switch (Form<CharT>::EnumPrinters(platform::kSpoolerLocalPrinters, printers)) {
        case SpoolerStatus::kEmpty:
            return KRV_OK;
        case SpoolerStatus::kFailed:
            return KRV_ERR_NO_MEMORY;
        case SpoolerStatus::kListed:
            break;
    }
    PortResolver resolver;
    for (const auto& printer : printers) {
        if (printer.driver.empty() || !KeyMatches<CharT>(keys, printer.driver)) {
            continue;
        }
        std::string port;
        std::string name;
        if (!Form<CharT>::ToAnsi(printer.port, port) || !Form<CharT>::ToAnsi(printer.name, name)) {
            continue;
        }
        // A printer whose port does not give an address is left out; memory that runs out fails the search.
        PrinterAddress address{};
        const intptr_t resolved = resolver.addressFromPortAndPrinter(port.c_str(), name.c_str(), &address);
        if (resolved == KRV_ERR_NO_MEMORY) {
            return KRV_ERR_NO_MEMORY;
        }
        if (resolved != KRV_OK) {
            continue;
        }
        if (!printerListAddEntry(list, printer.name.c_str(), &address)) {
            return KRV_ERR_NO_MEMORY;
        }
    }
    return KRV_OK;
}

template <typename CharT>
intptr_t SearchNetwork(void* list, const void* keys, const SearchType& type, const uint32_t* parameters) {
    if (!parameters) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    DiscoveryRequest request{};
    const bool ip = type.kind == SearchKind::kIp;
    addressSetKind(request.target, ip ? KRV_ADDR_IP : KRV_ADDR_IPX);
    platform::StoreU16LE(addressBytes(request.target), kAddressFamilyOffset, ip ? KRV_FAMILY_IPV4 : KRV_FAMILY_IPX);
    if (parameters[kParamHasTarget] != 0) {
        // The target lies in memory as the host gave it: network byte order for IPv4.
        std::memcpy(addressBytes(request.target) + (ip ? kAddressIpv4Offset : kAddressIpxNetworkOffset),
                    &parameters[kParamTarget], sizeof(uint32_t));
    }
    request.timeoutMs = parameters[kParamTimeout];
    FoundPrinterList found{};
    const intptr_t result = Services().discover(&request, &found, type.retry);
    if (result != 0) {
        return result;
    }
    return TakeFound<CharT>(list, keys, found);
}

// One probe of the local-port search; a success adds what it found. result is the probe's own code, the
// return value 10554 when an entry could not be added, else 0.
template <typename CharT>
intptr_t Probe(void* list, const void* keys, const PrinterAddressSet& set, uintptr_t exclusive, intptr_t& result) {
    const SearchServices& services = Services();
    FoundPrinterList found{};
    if (exclusive != 0) {
        services.exclusiveAcquire(exclusive);
    }
    result = services.checkAddresses(&set, &found, 0);
    if (exclusive != 0) {
        services.exclusiveRelease(exclusive);
        services.exclusiveClose(exclusive);
    }
    return result == 0 ? TakeFound<CharT>(list, keys, found) : intptr_t{KRV_OK};
}

// "Local": pass 1 probes every local port (kind 270) at once, pass 2 each IEEE 1394 port alone with its
// exclusive right held. 0 when any probe succeeded, else the last probe's code.
template <typename CharT>
intptr_t SearchLocal(void* list, const void* keys) {
    std::vector<platform::SpoolerPort> ports;
    switch (enumPortsAnsi(ports)) {
        case SpoolerStatus::kEmpty:
            return KRV_ERR_BAD_ARGUMENT;  // as a probe of no port at all
        case SpoolerStatus::kFailed:
            return KRV_ERR_NO_MEMORY;
        case SpoolerStatus::kListed:
            break;
    }
    auto* set = static_cast<PrinterAddressSet*>(
        platform::HeapAllocZeroed(sizeof(PrinterAddressSet) + ports.size() * sizeof(PrinterAddress)));
    if (!set) {
        return KRV_ERR_NO_MEMORY;
    }
    set->addresses = reinterpret_cast<PrinterAddress*>(set + 1);
    intptr_t outcome = KRV_OK;
    try {
        // Each port is resolved once, from the ports enumerated above; pass 2 takes the IEEE 1394 ports of
        // the same resolution.
        PortResolver resolver(ports);
        std::vector<PrinterAddress> ieee1394;
        for (const platform::SpoolerPort& port : ports) {
            PrinterAddress address{};
            if (!resolver.addressFromPortName(port.name.c_str(), &address)) {
                continue;
            }
            const uint16_t kind = addressKind(address);
            if (kind == KRV_ADDR_LOCAL_PORT) {
                set->addresses[set->count++] = address;
            } else if (kind == KRV_ADDR_IEEE1394 || kind == KRV_ADDR_IEEE1394_JOB) {
                ieee1394.push_back(address);
            }
        }
        bool anySucceeded = false;
        intptr_t last = kProbeBadArgument;
        outcome = Probe<CharT>(list, keys, *set, 0, last);
        anySucceeded = last == 0;
        for (size_t i = 0; outcome == KRV_OK && i < ieee1394.size(); ++i) {
            PrinterAddressSet one{1, &ieee1394[i]};
            const std::string portName(addressPortName(ieee1394[i]));
            const uintptr_t exclusive = Services().exclusiveCreate(portName.c_str(), addressPortValue(ieee1394[i]));
            outcome = Probe<CharT>(list, keys, one, exclusive, last);
            anySucceeded = anySucceeded || last == 0;
        }
        if (outcome == KRV_OK && !anySucceeded) {
            outcome = last;
        }
    } catch (...) {
        outcome = KRV_ERR_NO_MEMORY;
    }
    platform::HeapFree(set);
    return outcome;
}

template <typename CharT>
intptr_t RunSearch(const SearchType& type, const uint32_t* parameters, void* list, const void* keys) {
    try {
        // The printers, ports and registry values are read once for the whole search.
        const platform::SpoolerReadingScope reading;
        switch (type.kind) {
            case SearchKind::kInstalled:
                return SearchInstalled<CharT>(list, keys);
            case SearchKind::kIp:
            case SearchKind::kIpx:
                return SearchNetwork<CharT>(list, keys, type, parameters);
            case SearchKind::kLocal:
                return SearchLocal<CharT>(list, keys);
        }
    } catch (...) {
    }
    return KRV_ERR_NO_MEMORY;
}

template <typename CharT>
intptr_t CreateList(const CharT* searchType, const uint32_t* parameters, KRV_SEARCHKEYLIST keys,
                    KRV_PRINTERLIST* outList) {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    if (!searchType || !outList) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    if (!keys) {
        return KRV_OK;
    }
    void* list = listCreateAndRegister(Form<CharT>::kPrinters);
    *outList = list;
    if (!list) {
        return KRV_ERR_NO_MEMORY;
    }
    const SearchType* type = FindSearchType(searchType);
    const intptr_t result = type ? RunSearch<CharT>(*type, parameters, list, keys) : intptr_t{KRV_ERR_SEARCH_TYPE};
    if (result != KRV_OK) {
        listDestroy(Form<CharT>::kPrinters, list);
        *outList = nullptr;
    }
    return result;
}

// The parenthesised address text of a display name, with the blank before it; none for a kind that
// has no display name.
std::optional<std::string> AddressSuffix(const PrinterAddress& address) {
    char text[64];
    switch (addressKind(address)) {
        case KRV_ADDR_IP:
        case KRV_ADDR_IP_LPR: {
            const auto ip = addressIpv4(address);
            platform::FormatText(text, sizeof(text), " (%d.%d.%d.%d)", ip[0], ip[1], ip[2], ip[3]);
            return std::string(text);
        }
        case KRV_ADDR_LOCAL_PORT:
        case KRV_ADDR_IEEE1394:
        case KRV_ADDR_IEEE1394_JOB:
            return " (" + std::string(addressPortName(address)) + ")";
        case KRV_ADDR_IPX:
        case KRV_ADDR_IPX_ALT: {
            const auto node = addressIpxNode(address);
            platform::FormatText(text, sizeof(text), " (%02X%02X%02X%02X%02X%02X)", node[0], node[1], node[2],
                                 node[3], node[4], node[5]);
            return std::string(text);
        }
        default:
            break;
    }
    return std::nullopt;
}

void WriteDisplayName(char* buffer, const std::string& name, const PrinterAddress& address) {
    if (const auto suffix = AddressSuffix(address)) {
        platform::FormatText(buffer, kDisplayNameMax + 1, "%s%s", name.c_str(), suffix->c_str());
    }
}

// The wide display name: the name, then the address text with its 8-bit bytes widened one by one (the
// port name is inserted as 8-bit text), cut at 1024 characters.
void WriteDisplayName(KRV_WCHAR* buffer, const WideString& name, const PrinterAddress& address) {
    const auto suffix = AddressSuffix(address);
    if (!suffix) {
        return;
    }
    WideString text = name;
    platform::WideText widened;
    if (platform::AnsiToWide(*suffix, widened)) {
        text += widened;
    } else {
        for (char c : *suffix) {
            text.push_back(static_cast<KRV_WCHAR>(static_cast<uint8_t>(c)));
        }
    }
    const size_t length = std::min(text.size(), kDisplayNameMax);
    std::memcpy(buffer, text.data(), length * sizeof(KRV_WCHAR));
    buffer[length] = 0;
}

template <typename CharT>
intptr_t GetAddress(KRV_PRINTERLIST list, uint32_t index, CharT* nameBuffer, PrinterAddress** outAddress) {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    if (!list || index >= listElementCount(Form<CharT>::kPrinters, list)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    try {
        Text<CharT> name;
        PrinterAddress address{};
        if (!printerListCopyEntry(list, index, nameBuffer ? &name : nullptr, &address)) {
            return KRV_ERR_BAD_ARGUMENT;
        }
        if (outAddress) {
            PrinterAddress* copy = addressRegistryAddCopy(address);
            if (!copy) {
                return KRV_ERR_NO_MEMORY;
            }
            *outAddress = copy;
        }
        if (nameBuffer) {
            WriteDisplayName(nameBuffer, name, address);
        }
        return KRV_OK;
    } catch (...) {
        return KRV_ERR_NO_MEMORY;
    }
}

// Frees a block of UniqueBlockAlloc that was not handed out.
struct UniqueBlockRelease {
    void operator()(PrinterAddress* block) const { platform::UniqueBlockFree(block); }
};

template <typename CharT>
intptr_t FindInstalledPrinter(const CharT* printerName, PrinterAddress** outAddress) {
    std::vector<platform::SpoolerPrinterOf<CharT>> printers;
    switch (Form<CharT>::EnumPrinters(platform::kSpoolerLocalAndConnections, printers)) {
        case SpoolerStatus::kEmpty:
            return KRV_ERR_BAD_ARGUMENT;  // no printer at all: none of that name
        case SpoolerStatus::kFailed:
            return KRV_ERR_NO_MEMORY;
        case SpoolerStatus::kListed:
            break;
    }
    for (const auto& printer : printers) {
        if (!Form<CharT>::SameName(printer.name, printerName)) {
            continue;
        }
        std::string port;
        std::string name;
        if (!Form<CharT>::ToAnsi(printer.port, port) || !Form<CharT>::ToAnsi(printer.name, name)) {
            return KRV_ERR_NO_MEMORY;
        }
        // A unique block, as the address registry keeps every address it hands out: no later address gets
        // this one's place, so a disposed address is never mistaken for a newer one.
        static_assert(kAddressSize <= platform::kUniqueBlockSize);
        std::unique_ptr<PrinterAddress, UniqueBlockRelease> block(
            static_cast<PrinterAddress*>(platform::UniqueBlockAlloc()));
        if (!block) {
            return KRV_ERR_NO_MEMORY;
        }
        const intptr_t result = addressFromPortAndPrinter(port.c_str(), name.c_str(), block.get());
        if (result != KRV_OK) {
            return result;
        }
        if (!addressRegistryAdd(block.get())) {
            return KRV_ERR_NO_MEMORY;
        }
        *outAddress = block.release();
        return KRV_OK;
    }
    return KRV_ERR_BAD_ARGUMENT;
}

template <typename CharT>
intptr_t CreateAddress(const CharT* printerName, PrinterAddress** outAddress) {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    if (!printerName || !outAddress) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    *outAddress = nullptr;
    try {
        // The printers, ports and registry values are read once for the lookup.
        const platform::SpoolerReadingScope reading;
        return FindInstalledPrinter(printerName, outAddress);
    } catch (...) {
        return KRV_ERR_NO_MEMORY;
    }
}

}  // namespace

void printerSearchSetServicesForTest(const SearchServices* services) { gTestServices.store(services); }

extern "C" {

/*
 * KRV_PrinterListCreate / W: runs the search of searchType over the key list and answers a new printer
 * list of the same form, which the host disposes with KRV_PrinterListDispose(W). 0 with the list (maybe
 * empty); 0 and nothing made for a null key list; 10553 for a null type or outList; 10552 for an unknown
 * type; else the search's code, with *outList null. -1 before KRV_Initialize.
 */
KRV_STATUS KRV_PrinterListCreate(const char* searchType, const uint32_t* parameters, KRV_SEARCHKEYLIST keys,
                                 KRV_PRINTERLIST* outList) noexcept {
    return krvMapStatus(CreateList(searchType, parameters, keys, outList));
}

KRV_STATUS KRV_PrinterListCreateW(const KRV_WCHAR* searchType, const uint32_t* parameters, KRV_SEARCHKEYLIST keys,
                                  KRV_PRINTERLIST* outList) noexcept {
    return krvMapStatus(CreateList(searchType, parameters, keys, outList));
}

/*
 * KRV_PrinterListGetAddress / W: entry index of a printer list. When outAddress is given, a registered
 * copy of the entry's address that the host owns (KRV_PrinterAddressDispose), valid after the list is
 * gone; when nameBuffer is given (room for 1025 characters), the entry's display name. 0; 10553 for a
 * null or unregistered list or an index not below the count; 10554 when the copy cannot be made.
 */
KRV_STATUS KRV_PrinterListGetAddress(KRV_PRINTERLIST list, uint32_t index, char* nameBuffer,
                                     PrinterAddress** outAddress) noexcept {
    return krvMapStatus(GetAddress(list, index, nameBuffer, outAddress));
}

KRV_STATUS KRV_PrinterListGetAddressW(KRV_PRINTERLIST list, uint32_t index, KRV_WCHAR* nameBuffer,
                                      PrinterAddress** outAddress) noexcept {
    return krvMapStatus(GetAddress(list, index, nameBuffer, outAddress));
}

/*
 * KRV_PrinterAddressCreate / W: the address of the installed printer printerName (ANSI: without regard
 * to case; wide: exactly), registered and owned by the host. Only the second and fifth arguments are
 * read. 0; 10553 for a null name or out, or no such printer; 10554 when memory runs out; else the code
 * of the port's resolution (10552, 10557, -23). *outAddress is null unless the result is 0.
 */
KRV_STATUS KRV_PrinterAddressCreate(void* reserved1, const char* printerName, void* reserved2, void* reserved3,
                                    PrinterAddress** outAddress) noexcept {
    return krvMapStatus(CreateAddress(printerName, outAddress));
}

KRV_STATUS KRV_PrinterAddressCreateW(void* reserved1, const KRV_WCHAR* printerName, void* reserved2,
                                     void* reserved3, PrinterAddress** outAddress) noexcept {
    return krvMapStatus(CreateAddress(printerName, outAddress));
}

}  // extern "C"
