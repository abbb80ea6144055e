// Printer search: printer lists of installed printers, of devices found by the protocol's discovery and
// of devices at the machine's local and IEEE 1394 ports; the display names of their entries; and the
// address of one installed printer by its name. The exports are in PrinterSearch.cpp.
#pragma once

#include <cstdint>

#include "WrapXdmr/ProtocolXDMRLibrary.h"

// The calls a search makes into discovery and exclusive access. Tests replace them, all at once, to see
// what a search asks and to give its answers.
struct SearchServices {
    intptr_t (*discover)(const DiscoveryRequest* request, FoundPrinterList* out, uint8_t retry);
    intptr_t (*checkAddresses)(const PrinterAddressSet* addresses, FoundPrinterList* out, uint8_t retry);
    intptr_t (*freeFoundList)(FoundPrinterList* list);
    uintptr_t (*exclusiveCreate)(const char* portName, uint16_t value);
    void (*exclusiveAcquire)(uintptr_t handle);
    void (*exclusiveRelease)(uintptr_t handle);
    void (*exclusiveClose)(uintptr_t handle);
};

// From now on the searches call services (kept by the caller while set); null goes back to the real ones.
void printerSearchSetServicesForTest(const SearchServices* services);

// The most characters a display name is written with, before its terminator.
constexpr size_t kDisplayNameMax = 1024;
