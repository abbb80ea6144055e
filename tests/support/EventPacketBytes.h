// The bytes of an event packet as the wrapper lays it out for the sinks: 20 zeros, the event id, the
// item count, then each item's kind, length byte and payload (devsim's wire image of its value).
#pragma once

#include <cstdint>
#include <vector>

#include "WrapXdmr/XdmrWrapEvent.h"
#include "devsim/events.h"
#include "platform/bytes.h"

inline std::vector<uint8_t> EventPacketBytes(uint32_t eventId, const std::vector<devsim::EventItem>& items) {
    std::vector<uint8_t> bytes(kEventPacketItemsOffset, 0);
    platform::StoreU32LE(bytes.data(), kEventPacketIdOffset, eventId);
    bytes[kEventPacketCountOffset] = static_cast<uint8_t>(items.size());
    for (const devsim::EventItem& item : items) {
        bytes.push_back(static_cast<uint8_t>(item.kind));
        bytes.push_back(static_cast<uint8_t>(item.kind >> 8));
        bytes.push_back(devsim::EventItemLength(item));
        const auto wire = devsim::WireImage(item.value);
        bytes.insert(bytes.end(), wire->begin(), wire->end());
    }
    return bytes;
}
