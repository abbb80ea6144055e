// The event packet's header and items, read at the wrapper's offsets.
#include "plugin_common/EventPackets.h"

namespace plugin {

EventPacketHeader ReadEventPacketHeader(const EventPacket* packet) {
    EventPacketHeader header;
    if (!packet) {
        return header;
    }
    const uint8_t* bytes = packet->header;
    header.eventId = platform::LoadU32LE(bytes, kEventPacketIdOffset);
    header.itemCount = bytes[kEventPacketCountOffset];
    // The items follow the header in the same block: the wrapper allocates them together.
    header.firstItem = bytes + kEventPacketItemsOffset;
    return header;
}

intptr_t ReadEventItem(const EventPacketHeader& header, uint16_t n, EventItemView* item) {
    const uint16_t wanted = n == 0 ? 1 : n;
    if (!item || !header.firstItem || wanted > header.itemCount) {
        return kEventItemBeyondCount;
    }
    const uint8_t* at = header.firstItem;
    for (uint16_t i = 1; i < wanted; ++i) {
        at += kEventItemHeaderBytes + at[2];
    }
    item->kind = platform::LoadU16LE(at, 0);
    item->length = at[2];
    item->payload = at + kEventItemHeaderBytes;
    return 0;
}

EventPacketHeader EventPacketInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count) {
    const EventPacketHeader header = ReadEventPacketHeader(packet);
    if (eventId) {
        *eventId = header.eventId;
    }
    if (count) {
        *count = header.itemCount;
    }
    return header;
}

intptr_t EventPacketItem(const EventPacketHeader& header, uint16_t n, uint16_t* kind, EventItemView* item) {
    const intptr_t result = ReadEventItem(header, n, item);
    if (result == 0 && kind) {
        *kind = item->kind;
    }
    return result;
}

}  // namespace plugin
