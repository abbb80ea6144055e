// The spooler on Windows: EnumPrinters and EnumPorts at level 2 (a size query, then the real call into a
// global-heap block of the size needed), OpenPrinterA and ClosePrinter. A size query that succeeds means
// that nothing is listed; one that fails with an error other than ERROR_INSUFFICIENT_BUFFER, a block
// that cannot be had or a failed real call is a failed enumeration.
#include "platform/spooler_backend.h"

#include <windows.h>
#include <winspool.h>

#include "platform/heap.h"

namespace platform::backend {
namespace {

template <typename CharT>
std::basic_string<CharT> TextOf(const CharT* text) {
    return text ? std::basic_string<CharT>(text) : std::basic_string<CharT>();
}

// Runs query(buffer, size, &needed, &returned) twice as the spooler wants it, then hands the filled
// block and the count to take. The block is freed in every case.
template <typename Query, typename Take>
SpoolerStatus TwoCalls(uint32_t& error, Query&& query, Take&& take) {
    DWORD needed = 0;
    DWORD returned = 0;
    if (query(nullptr, 0, &needed, &returned)) {
        return SpoolerStatus::kEmpty;
    }
    error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return SpoolerStatus::kFailed;
    }
    auto* block = static_cast<BYTE*>(GlobalBlockAlloc(needed));
    if (!block) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return SpoolerStatus::kFailed;
    }
    SpoolerStatus status = SpoolerStatus::kFailed;
    if (query(block, needed, &needed, &returned)) {
        try {
            take(block, returned);
            status = returned == 0 ? SpoolerStatus::kEmpty : SpoolerStatus::kListed;
        } catch (...) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
    } else {
        error = GetLastError();
    }
    GlobalBlockFree(block);
    return status;
}

}  // namespace

SpoolerStatus EnumPrinterEntries(uint32_t flags, std::vector<SpoolerPrinter>& out, uint32_t& error) {
    return TwoCalls(
        error,
        [&](BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
            return EnumPrintersA(flags, nullptr, 2, buffer, size, needed, returned) != FALSE;
        },
        [&](const BYTE* block, DWORD count) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(block);
            for (DWORD i = 0; i < count; ++i) {
                out.push_back({TextOf(info[i].pPrinterName), TextOf(info[i].pPortName), TextOf(info[i].pDriverName)});
            }
        });
}

SpoolerStatus EnumPrinterEntriesW(uint32_t flags, std::vector<SpoolerPrinterW>& out, uint32_t& error) {
    return TwoCalls(
        error,
        [&](BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
            return ::EnumPrintersW(flags, nullptr, 2, buffer, size, needed, returned) != FALSE;
        },
        [&](const BYTE* block, DWORD count) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block);
            for (DWORD i = 0; i < count; ++i) {
                out.push_back({TextOf(info[i].pPrinterName), TextOf(info[i].pPortName), TextOf(info[i].pDriverName)});
            }
        });
}

SpoolerStatus EnumPortEntries(std::vector<SpoolerPort>& out, uint32_t& error) {
    return TwoCalls(
        error,
        [&](BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
            return EnumPortsA(nullptr, 2, buffer, size, needed, returned) != FALSE;
        },
        [&](const BYTE* block, DWORD count) {
            const auto* info = reinterpret_cast<const PORT_INFO_2A*>(block);
            for (DWORD i = 0; i < count; ++i) {
                out.push_back({TextOf(info[i].pPortName), TextOf(info[i].pMonitorName), TextOf(info[i].pDescription)});
            }
        });
}

SpoolerStatus EnumPortEntriesW(std::vector<SpoolerPortW>& out, uint32_t& error) {
    return TwoCalls(
        error,
        [&](BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
            return ::EnumPortsW(nullptr, 2, buffer, size, needed, returned) != FALSE;
        },
        [&](const BYTE* block, DWORD count) {
            const auto* info = reinterpret_cast<const PORT_INFO_2W*>(block);
            for (DWORD i = 0; i < count; ++i) {
                out.push_back({TextOf(info[i].pPortName), TextOf(info[i].pMonitorName), TextOf(info[i].pDescription)});
            }
        });
}

uintptr_t OpenPrinterByName(const char* name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<char*>(name), &printer, nullptr)) {
        return 0;
    }
    return reinterpret_cast<uintptr_t>(printer);
}

void ClosePrinterHandle(uintptr_t printer) { ::ClosePrinter(reinterpret_cast<HANDLE>(printer)); }

// The spooler and the registry answer every call; a reading scope keeps nothing here.
void ReadingScopeEnded() {}

}  // namespace platform::backend
