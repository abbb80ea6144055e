// Start and stop of the protocol stack: the wrapper's session object, the transports and the client.
#pragma once

#include <cstdint>

// Starts the protocol stack: reads the log switch, makes (or reuses) the session object and starts the
// transports and the client. 0, or -1 when the object cannot be had or the client does not start (the
// object is then destroyed, and the next start makes a new one).
intptr_t xdmrLibInitialize();
// Unbinds every device, stops the client and shuts the transports down; the session object stays for a
// later start. 0, or -1 when no object was ever made.
intptr_t xdmrLibTerminate();

// ---- Printer discovery and probing ----

#include <cstddef>

#include "krvsrvc/krvsrvc.h"

// What the network searches ask discovery for: a PrinterAddress naming the target (kind 17 or 6 with the
// IPv4 target at offset 6, kind 1000 or 1256 with the IPX network at offset 4) and the time-out in
// milliseconds (0: 10000).
struct DiscoveryRequest {
    PrinterAddress target;
    uint8_t reserved[2];
    uint32_t timeoutMs;
};
static_assert(sizeof(DiscoveryRequest) == 60);
static_assert(offsetof(DiscoveryRequest, timeoutMs) == 56);

// One found device: its address and its model name (a NUL-terminated copy).
struct FoundPrinter {
    PrinterAddress address;
    uint8_t reserved[2];
    char* productName;
};
static_assert(sizeof(FoundPrinter) == 64);
static_assert(offsetof(FoundPrinter, productName) == 56);

// The found devices: count entries, allocated with RscAlloc; an empty list has count 0 and no array.
struct FoundPrinterList {
    uint32_t count;
    FoundPrinter* entries;
};

// The addresses to probe.
struct PrinterAddressSet {
    uint32_t count;
    PrinterAddress* addresses;
};

// Discovers the devices that answer at the request's target and probes each of them; out lists those
// that were probed successfully and belongs to the caller until xdmrLibFreeFoundList. 0, or -50 for a
// missing argument.
intptr_t xdmrLibDiscover(const DiscoveryRequest* request, FoundPrinterList* out, uint8_t retry);
// Probes every address of the set; out as for xdmrLibDiscover. 0, or -50 for a missing set or out list,
// a count of 0 or no addresses.
intptr_t xdmrLibCheckAddresses(const PrinterAddressSet* addresses, FoundPrinterList* out, uint8_t retry);
// Frees the entries and names of a found list and sets its count to 0; -50 for a null list.
intptr_t xdmrLibFreeFoundList(FoundPrinterList* list);
