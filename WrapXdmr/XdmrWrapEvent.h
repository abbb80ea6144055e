// Event delivery: the two event callbacks the subscriptions hand the protocol client, the event packet
// they build from the client's event record, and the payload layout of each event kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/GlueLayouts.h"
#include "siblings/krvxdm6/xdmr.h"

// The packet a plug-in's event sink reads: 20 zero bytes, u32 event id at 20, u8 item count at 24, then
// the items {u16 kind, u8 length, length payload bytes} one after another. Its size is the client's data
// length + 25; every item ends inside it.
struct EventPacket {
    uint8_t header[25];
};

inline constexpr size_t kEventPacketIdOffset = 20;
inline constexpr size_t kEventPacketCountOffset = 24;
inline constexpr size_t kEventPacketItemsOffset = 25;
inline constexpr size_t kEventItemHeaderBytes = 3;
static_assert(sizeof(EventPacket) == kEventPacketItemsOffset);

// The payload layout of an event kind (a record of the kind's fields); null for a kind without one.
const GlueItem* xdmrEventLayoutOf(uint16_t kind);

// What became of an event record.
enum class EventPacketResult { kBuilt, kMemoryError, kDataError };

// Builds the packet of an event record in a block of xdmrAlloc (*packet, *size); the caller frees it with
// xdmrFree. Each item takes exactly 3 + its length byte: an unknown kind, or a value that does not match
// its kind's layout, keeps its header and a zeroed payload; a shorter payload is padded with zeros. A
// payload longer than its length byte, an item that does not end inside the packet, no items, or a data
// length whose packet size would overflow give kDataError (no packet); no block gives kMemoryError.
EventPacketResult xdmrBuildEventPacket(const XDMR_EVENT* event, uint8_t** packet, size_t* size);

// The client's event callbacks: the first argument is not read; the context is the plug-in's session
// record. Each builds the packet, hands it to the sink of its plug-in version (when one is registered),
// frees it and gives the record back; returns what XDMR_ReleaseParam answers.
uint16_t xdmrWrapEventCallbackV1(uint64_t unused, void* session, XDMR_EVENT* event);
uint16_t xdmrWrapEventCallbackV2(uint64_t unused, void* session, XDMR_EVENT* event);
