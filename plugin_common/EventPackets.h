// The walk over an event packet as both plug-ins' sinks read it: the event id and the item count of the
// header, then item n of the count with its kind and a bounded reader over its payload, which never reads
// past the item's length byte. The wrapper builds every packet so that each item ends inside it.
#pragma once

#include <cstdint>

#include "WrapXdmr/XdmrWrapEvent.h"
#include "platform/bytes.h"

namespace plugin {

inline constexpr intptr_t kEventItemBeyondCount = -50;

// The header of a packet: its event id and item count, and where its first item begins.
struct EventPacketHeader {
    uint32_t eventId = 0;
    uint16_t itemCount = 0;
    const uint8_t* firstItem = nullptr;
};
// The header of the packet; all zero (null first item) for a null packet.
EventPacketHeader ReadEventPacketHeader(const EventPacket* packet);

// One item: its kind, its length byte and its payload.
struct EventItemView {
    uint16_t kind = 0;
    uint8_t length = 0;
    const uint8_t* payload = nullptr;
    // A bounded reader over the payload: reads past the length byte fail it.
    platform::ByteReader Reader() const { return platform::ByteReader(payload, length); }
};
// Item n of the header's items, counted from 1 (0 counts as 1), each step over an item being its
// length + 3. 0 with *item filled; -50 when n is beyond the count (a packet of no items has none), for a
// null header item or a null out.
intptr_t ReadEventItem(const EventPacketHeader& header, uint16_t n, EventItemView* item);

// The sinks' forms of the two reads: the header, with its event id and item count also into the outs
// given (null outs are skipped); item n, with its kind also into *kind when the read succeeds.
EventPacketHeader EventPacketInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count);
intptr_t EventPacketItem(const EventPacketHeader& header, uint16_t n, uint16_t* kind, EventItemView* item);

}  // namespace plugin
