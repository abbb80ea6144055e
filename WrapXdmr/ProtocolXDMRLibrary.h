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

#include "WrapXdmr/XdmrWrapClass.h"
#include "krvsrvc/krvsrvc.h"
#include "platform/thread.h"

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
static_assert(sizeof(FoundPrinterList) == 16);
static_assert(offsetof(FoundPrinterList, entries) == 8);

// The addresses to probe.
struct PrinterAddressSet {
    uint32_t count;
    PrinterAddress* addresses;
};

// What one discovery shares between its caller, its worker thread and the client's result callback: the
// target, the time-out, and for the answer the found count and addresses, the wake-up event and the
// start tick. The callback writes only into a block that is still registered as waiting (under the
// discovery lock), and only its first result; the caller unregisters the block before freeing it, so a
// late or repeated callback never touches it.
struct DiscoveryBlock {
    XdmrProtocolAddress target;
    uint32_t timeoutMs;
    uint8_t resultCame;    // a result callback stored its answer
    uint8_t resultFailed;  // that answer could not be converted for want of memory
    uint8_t reserved1[2];
    DiscoveryBlock* nextWaiting;  // the registry of blocks waiting for their result
    uint8_t reserved2[24];
    uint32_t count;
    PrinterAddress* found;
    platform::Event* event;
    uint32_t startTick;
    uint32_t reserved3;
};
static_assert(sizeof(DiscoveryBlock) == 104);
static_assert(offsetof(DiscoveryBlock, timeoutMs) == 32);
static_assert(offsetof(DiscoveryBlock, count) == 72);
static_assert(offsetof(DiscoveryBlock, found) == 80);
static_assert(offsetof(DiscoveryBlock, event) == 88);
static_assert(offsetof(DiscoveryBlock, startTick) == 96);

// How long the worker waits for the result of a discovery with time-out t (already 10000 for 0):
// t x 15 / 10 + 300 up to t = 30000, else 45300; then 5000 more for an IP target, 500 for IPX.
uint32_t xdmrDiscoveryWaitMs(uint32_t timeoutMs, bool ipx);

// Converts the device list of a discovery record (u16 count, 32-byte protocol addresses from 8) into
// printer addresses: type 2 as kind 17 with its port and IPv4 address, type 3 as kind 1000 with network,
// node and socket; entries of another type are left out. 0 with *found (null for none; the caller frees
// it with RscFree) and *count, or -108 when the array cannot be had.
intptr_t xdmrConvertDiscovered(const void* record, uint32_t* count, PrinterAddress** found);

// The client's result callback of a discovery (on the client's thread): the record is always given
// back; a first result with status 1 for a block that still waits is converted and stored, and the
// block's event is signalled; a first result with another status is stored as nothing found.
void xdmrLibDiscoveryResult(uint64_t handle, uint16_t value, void* block, uint16_t status, void* record);

// Discovers the devices that answer at the request's target and probes each of them; out lists those
// that were probed successfully and belongs to the caller until xdmrLibFreeFoundList. 0 (also when
// nothing was found), -1 before the first start or when no event or thread can be made, -50 for a missing
// argument or when the client refuses the discovery, -108 when what was found cannot be kept for want of
// memory, 10552 for a target kind the wrapper does not discover on or whose transport is off.
intptr_t xdmrLibDiscover(const DiscoveryRequest* request, FoundPrinterList* out, uint8_t retry);
// Probes every address of the set in order: a device is kept when it binds, answers the empty Echo with
// 16, answers the version question, and the plug-in its answer chooses ("yes": version 2) reads its model
// name. The walk stops at an address of a kind the wrapper does not bind (10552 when nothing was kept
// yet). out as for xdmrLibDiscover. 0, -1 before the first start, -50 for a missing set or out list, a
// count of 0 or no addresses, -108 when memory runs out before anything was kept.
intptr_t xdmrLibCheckAddresses(const PrinterAddressSet* addresses, FoundPrinterList* out, uint8_t retry);
// Frees the entries and names of a found list and sets its count to 0; -50 for a null list.
intptr_t xdmrLibFreeFoundList(FoundPrinterList* list);
