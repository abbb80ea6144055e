// Fuzzes the spooler emulation file and what resolves a port from it. The bytes, as the file, read by the
// INI reader give trimmed names and values without line ends, no more of them than the file has lines
// outside comments, and the look-up of one value finds what the whole read lists first. Every listed port
// and every printer's port resolves or not without fault, to an address of a kind that port resolution
// makes. The same bytes, as an Internet port URL, give kind 17 only to a text of the URL's shape, and a
// host name looked up is the URL's host without its port. Host names are answered by a stand-in for
// getaddrinfo, so no query leaves the process. No heap block, descriptor or global-heap block is left
// behind. A broken property aborts the run.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KRVSRVC/InstalledPrinters.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "platform/heap.h"
#include "platform/ini.h"
#include "platform/posix/emulation_file.h"

namespace {

constexpr size_t kChecked = 16;       // ports, printers and value look-ups tried per input
constexpr size_t kUrlBytes = 300;     // above the URL limit, so that over-long URLs are tried too
constexpr std::string_view kHttp = "http://";

// The stand-in resolver's names, and the last name it was asked.
constexpr std::string_view kKnownHost = "printer.test";
constexpr uint8_t kKnownAddress[4] = {192, 0, 2, 7};
std::string gAskedName;
bool gAsked = false;

std::string gPath;
int gFile = -1;

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The lowest free descriptor: a descriptor left open moves it.
int LowestFreeDescriptor() {
    const int fd = dup(gFile);
    if (fd >= 0) {
        close(fd);
    }
    return fd;
}

bool Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return text.empty() || (!blank(text.front()) && !blank(text.back()));
}

bool WithoutLineEnd(std::string_view text) { return text.find('\n') == std::string_view::npos; }

void WriteFile(const uint8_t* data, size_t size) {
    Check(ftruncate(gFile, 0) == 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(gFile, data + done, size - done, static_cast<off_t>(done));
        Check(n > 0);
        done += static_cast<size_t>(n);
    }
}

// The first value named key in the section; null when it has none.
const std::string* ValueIn(const platform::IniSection& section, std::string_view key) {
    for (const auto& [name, value] : section.values) {
        if (platform::IniSameName(name, key)) {
            return &value;
        }
    }
    return nullptr;
}

// The first value named key in any section named section, in file order, as the whole read lists it.
const std::string* FirstValue(const std::vector<platform::IniSection>& sections, std::string_view section,
                              std::string_view key) {
    for (const platform::IniSection& s : sections) {
        if (const std::string* value = platform::IniSameName(s.name, section) ? ValueIn(s, key) : nullptr) {
            return value;
        }
    }
    return nullptr;
}

// Lines of the file that could carry a section or a value: all but those whose first byte after blanks
// starts a comment.
size_t LinesOutsideComments(std::string_view file) {
    size_t lines = 0;
    while (!file.empty()) {
        const size_t end = std::min(file.find('\n'), file.size());
        const std::string_view line = file.substr(0, end);
        const size_t first = line.find_first_not_of(" \t");
        lines += (first == std::string_view::npos || line[first] != ';') ? 1 : 0;
        file.remove_prefix(std::min(end + 1, file.size()));
    }
    return lines;
}

// One line gives at most one section or value, and a comment none.
void CheckRead(const std::vector<platform::IniSection>& sections, std::string_view file) {
    size_t entries = 0;
    for (const platform::IniSection& section : sections) {
        entries += 1 + section.values.size();
    }
    Check(entries <= LinesOutsideComments(file));
    size_t lookUps = 0;
    for (const platform::IniSection& section : sections) {
        Check(Trimmed(section.name) && WithoutLineEnd(section.name) && section.name.find(']') == std::string::npos);
        for (const auto& [name, value] : section.values) {
            Check(Trimmed(name) && Trimmed(value) && WithoutLineEnd(name) && WithoutLineEnd(value));
            Check(name.find('=') == std::string::npos);
            if (lookUps++ < kChecked) {
                std::string found;
                Check(platform::IniReadString(gPath.c_str(), section.name, name, found));
                const std::string* expected = FirstValue(sections, section.name, name);
                Check(expected && found == *expected);
            }
        }
    }
}

// A port address of the name rules carries the beginning of the port's name.
void CheckPortAddress(std::string_view port, const PrinterAddress& address) {
    switch (addressKind(address)) {
        case KRV_ADDR_IP:
            Check(addressFamily(address) == KRV_FAMILY_IPV4 && addressIpPort(address) == kProtocolPort);
            return;
        case KRV_ADDR_LOCAL_PORT:
            Check(port.starts_with("LPT") || port.starts_with("USB"));
            break;
        case KRV_ADDR_IEEE1394:
            Check(port.starts_with("MVK1394"));
            break;
        default:
            std::abort();
    }
    Check(addressFamily(address) == addressFamilyOfKind(addressKind(address)));
    Check(addressPortValue(address) == kPortValueResolved);
    Check(addressPortName(address) == port.substr(0, std::min(port.size(), kAddressPortNameMax)));
}

void CheckPorts(const std::vector<platform::IniSection>& sections) {
    size_t ports = 0;
    size_t printers = 0;
    for (const platform::IniSection& section : sections) {
        std::string_view name;
        // The names go in as C strings, so a NUL byte inside a name ends it.
        if (ports < kChecked && platform::EmulationSectionName(section.name, "Port", name)) {
            ++ports;
            const std::string port(name);
            PrinterAddress address{};
            if (addressFromPortName(port.c_str(), &address)) {
                CheckPortAddress(port.c_str(), address);
            }
        }
        if (printers < kChecked && platform::EmulationSectionName(section.name, "Printer", name)) {
            ++printers;
            const std::string printer(name);
            const std::string* value = ValueIn(section, "Port");
            const char* port = value ? value->c_str() : "";
            PrinterAddress address{};
            const intptr_t result = addressFromPortAndPrinter(port, printer.c_str(), &address);
            Check(result == KRV_OK || result == KRV_ERR_SEARCH_TYPE || result == KRV_ERR_NETWARE_NAME ||
                  result == KRV_ERR_OPEN_FAILED);
            if (result == KRV_OK) {
                CheckPortAddress(port, address);
            }
        }
    }
}

// The URL parse on the bytes up to the first NUL, with and without the Japanese double-byte rules.
void CheckUrl(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data),
                                                                       std::min(size, kUrlBytes)));
    for (const char* langId : {"1041", "1033"}) {
        setenv("KRV_SYSTEM_LANGID", langId, 1);
        gAsked = false;
        PrinterAddress address{};
        const bool resolved = addressFromInternetPortUrl(url.c_str(), &address);
        const bool shaped = url.size() < 260 && url.starts_with(kHttp) &&
                            url.find('/', kHttp.size()) != std::string::npos;
        Check(!resolved || shaped);
        Check(!gAsked || shaped);
        if (resolved) {
            Check(addressKind(address) == KRV_ADDR_IP && addressFamily(address) == KRV_FAMILY_IPV4 &&
                  addressIpPort(address) == kProtocolPort);
        }
        if (gAsked) {
            // The name asked is the host up to its port or path: a '/' or ':' follows it in the URL.
            const std::string_view rest = std::string_view(url).substr(kHttp.size());
            Check(!gAskedName.empty() && rest.starts_with(gAskedName) && rest.size() > gAskedName.size());
            const char next = rest[gAskedName.size()];
            Check(next == '/' || next == ':');
            Check(gAskedName.find_first_of("/:") == std::string::npos);
        }
    }
}

struct Answer {
    addrinfo info;
    sockaddr_in address;
};

}  // namespace

// The stand-in for the system's resolver: "localhost" and one test name have IPv4 addresses, no other
// name has any. It takes the place of the C library's entry in this program.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    if (!node || !res) {
        return EAI_NONAME;
    }
    gAsked = true;
    gAskedName = node;
    const std::string_view name(node);
    const uint8_t localhost[4] = {127, 0, 0, 1};
    const uint8_t* bytes = name == "localhost" ? localhost : name == kKnownHost ? kKnownAddress : nullptr;
    if (!bytes || (hints && hints->ai_family != AF_UNSPEC && hints->ai_family != AF_INET)) {
        return EAI_NONAME;
    }
    auto* answer = static_cast<Answer*>(std::calloc(1, sizeof(Answer)));
    if (!answer) {
        return EAI_MEMORY;
    }
    answer->address.sin_family = AF_INET;
    std::memcpy(&answer->address.sin_addr, bytes, 4);
    answer->info.ai_family = AF_INET;
    answer->info.ai_addr = reinterpret_cast<sockaddr*>(&answer->address);
    answer->info.ai_addrlen = sizeof(answer->address);
    *res = &answer->info;
    return 0;
}

extern "C" void freeaddrinfo(addrinfo* answers) noexcept { std::free(answers); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/krv_port_fuzz_XXXXXX";
    gFile = mkstemp(name.data());
    Check(gFile >= 0);
    // The file goes from the folder at once and is read through this process's descriptor, so a run
    // that ends on a finding leaves nothing behind.
    unlink(name.c_str());
    gPath = "/proc/self/fd/" + std::to_string(gFile);
    setenv("KRV_SPOOLER_FILE", gPath.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int descriptor = LowestFreeDescriptor();
    const int64_t blocks = platform::HeapLiveBlocks();
    WriteFile(data, size);
    std::vector<platform::IniSection> sections;
    Check(platform::IniReadFile(gPath.c_str(), sections));
    CheckRead(sections, std::string_view(reinterpret_cast<const char*>(data), size));
    CheckPorts(sections);
    CheckUrl(data, size);
    Check(LowestFreeDescriptor() == descriptor && platform::HeapLiveBlocks() == blocks);
    return 0;
}
