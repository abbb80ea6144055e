// The readers of version-2 event packets: the packet's frame (event id, item count, item n and its kind)
// and one reader per item kind the sink serves, each reading only inside its item's length byte.
#pragma once

#include <cstdint>

#include "plugin_common/EventPackets.h"
#include "plugin_v2/Xdmr2JobRecords.h"

struct EventPacket;

// The item kinds the sink serves.
inline constexpr uint16_t kXdmr2ItemJobProgress = 18;
inline constexpr uint16_t kXdmr2ItemJobEvent = 24;
inline constexpr uint16_t kXdmr2ItemJobNotice = 58;
inline constexpr uint16_t kXdmr2ItemLogEvent = 94;
inline constexpr uint16_t kXdmr2ItemPrinterState = 153;
inline constexpr uint16_t kXdmr2ItemJobStateOld = 154;
inline constexpr uint16_t kXdmr2ItemJobState = 155;
// The detail codes a printer-state event's detail code is chosen among: those below this one.
inline constexpr uint32_t kXdmr2DetailCodeLimit = 0x4FFFFFF;

// The packet's event id and item count (each out optional); the header for the item walk.
plugin::EventPacketHeader xdmr2EventPacketInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count);
// Item n (from 1; 0 counts as 1): its kind (out optional) and its payload in *item. 0; -50 for an item
// beyond the count.
intptr_t xdmr2EventPacketItem(const plugin::EventPacketHeader& header, uint16_t n, uint16_t* kind,
                              plugin::EventItemView* item);

// The item readers: each (packet, item number from 1, out) clears its out to the defaults, then reads
// the item within its own length byte. 0; -50 (as a 16-bit status) for a null packet or out, an item
// beyond the count, an item of another kind, or an item too short for its layout.
struct Xdmr2JobProgressItem {
    uint32_t job = 0, document = 0, binder = 0;
    uint32_t completedImpressions = 0, impressions = 0;
    uint16_t values[3] = {};  // read, not used by the sink
};
struct Xdmr2JobEventItem {
    uint16_t head = 0;
    uint32_t job = 0;
    uint8_t state = 0;
};
struct Xdmr2JobNoticeItem {
    uint32_t value = 0;
    uint8_t byte = 0;
};
struct Xdmr2LogEventItem {
    uint32_t log = 0;
    uint32_t writePointer = 0;
};
struct Xdmr2PrinterStateItem {
    uint8_t state = 0;
    uint8_t online = 1;         // 0 when the status byte is 3
    uint8_t statusByte = 0;
    uint8_t codeCount = 0;
    uint32_t detailCode = 0;    // the largest listed code below kXdmr2DetailCodeLimit; 0 for none
};
struct Xdmr2JobStateItem {
    uint32_t job = 0;
    uint8_t state = 0;
    uint8_t reason = 21;
    uint8_t clientNumber[kXdmr2ClientJobNumberMax + 1] = {};  // Pascal, from bytes 48 to 63 of the identifier
    uint8_t clientJobId[kXdmr2ClientJobIdBytes] = {};
};
uint16_t xdmr2ReadEventInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count);
uint16_t xdmr2ReadItemKind(const EventPacket* packet, uint16_t n, uint16_t* kind);
uint16_t xdmr2ReadJobProgressItem(const EventPacket* packet, uint16_t n, Xdmr2JobProgressItem* out);
uint16_t xdmr2ReadJobEventItem(const EventPacket* packet, uint16_t n, Xdmr2JobEventItem* out);
uint16_t xdmr2ReadJobNoticeItem(const EventPacket* packet, uint16_t n, Xdmr2JobNoticeItem* out);
uint16_t xdmr2ReadLogEventItem(const EventPacket* packet, uint16_t n, Xdmr2LogEventItem* out);
uint16_t xdmr2ReadPrinterStateItem(const EventPacket* packet, uint16_t n, Xdmr2PrinterStateItem* out);
// Kinds 154 and 155.
uint16_t xdmr2ReadJobStateItem(const EventPacket* packet, uint16_t n, Xdmr2JobStateItem* out);
