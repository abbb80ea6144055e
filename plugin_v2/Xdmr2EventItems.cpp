// The version-2 event items read at their layouts: the packet's frame over the shared walk, and one
// reader per kind, each inside its item's length byte.
#include "plugin_v2/Xdmr2EventItems.h"

#include <algorithm>
#include <cstring>

#include "WrapXdmr/XdmrWrapEvent.h"

namespace {

// The cast wraps -50 to 65486, the form in which the 16-bit readers below return it.
constexpr uint16_t kBadParameter = static_cast<uint16_t>(-50);

constexpr uint8_t kStatusOffline = 3;
// The client job identifier of a job-state item: 4 bytes after the codes, then 64 bytes whose bytes 48
// to 63 hold the client's job number; the job-state details follow.
constexpr size_t kClientNumberAt = 48;
// 48 + 16 = 64, the end of the identifier, so the search for the number's terminating zero stays
// inside the bytes taken for it.
constexpr size_t kClientNumberBytes = 16;

// Item n of the packet when it is of one of the kinds: 0 with *item filled, else -50.
uint16_t ItemOf(const EventPacket* packet, uint16_t n, uint16_t kindA, uint16_t kindB, plugin::EventItemView* item) {
    // The null test has to come first, because the header is read from the packet itself.
    if (!packet) {
        return kBadParameter;
    }
    const plugin::EventPacketHeader header = plugin::ReadEventPacketHeader(packet);
    // The kind is looked at only after the item was read successfully. Readers that serve one kind
    // pass it twice; the job-state reader passes 154 and 155.
    if (plugin::ReadEventItem(header, n, item) != 0 || (item->kind != kindA && item->kind != kindB)) {
        return kBadParameter;
    }
    return 0;
}

}  // namespace

plugin::EventPacketHeader xdmr2EventPacketInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count) {
    return plugin::EventPacketInfo(packet, eventId, count);
}

intptr_t xdmr2EventPacketItem(const plugin::EventPacketHeader& header, uint16_t n, uint16_t* kind,
                              plugin::EventItemView* item) {
    return plugin::EventPacketItem(header, n, kind, item);
}

uint16_t xdmr2ReadEventInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count) {
    xdmr2EventPacketInfo(packet, eventId, count);
    // The status depends on the packet alone; an event without items is still a success, with a
    // count of 0.
    return packet ? 0 : kBadParameter;
}

uint16_t xdmr2ReadItemKind(const EventPacket* packet, uint16_t n, uint16_t* kind) {
    // Cleared before any check, so a caller that ignores the status finds kind 0 and not a stale
    // value.
    if (kind) {
        *kind = 0;
    }
    plugin::EventItemView item;
    if (!packet || xdmr2EventPacketItem(plugin::ReadEventPacketHeader(packet), n, kind, &item) != 0) {
        return kBadParameter;
    }
    return 0;
}

uint16_t xdmr2ReadJobProgressItem(const EventPacket* packet, uint16_t n, Xdmr2JobProgressItem* out) {
    if (!out) {
        return kBadParameter;
    }
    *out = Xdmr2JobProgressItem{};
    // The fields are collected in a local and copied to the out only after the failure test, so a
    // short item leaves the defaults there and never a half-filled record. The other readers
    // follow the same pattern.
    plugin::EventItemView item;
    if (ItemOf(packet, n, kXdmr2ItemJobProgress, kXdmr2ItemJobProgress, &item) != 0) {
        return kBadParameter;
    }
    platform::ByteReader reader = item.Reader();
    Xdmr2JobProgressItem read;
    // Offsets in the payload: job at 2, document at 6, binder at 10, completed impressions at 22,
    // impressions at 26 and the three values at 34, so the item needs 40 bytes.
    reader.Skip(2);
    read.job = reader.U32();
    read.document = reader.U32();
    read.binder = reader.U32();
    reader.Skip(8);
    read.completedImpressions = reader.U32();
    read.impressions = reader.U32();
    reader.Skip(4);
    for (uint16_t& value : read.values) {
        value = reader.U16();
    }
    // Tested once, after the last field; a field added to the layout must be read above this line
    // to be covered.
    if (reader.Failed()) {
        return kBadParameter;
    }
    *out = read;
    return 0;
}

uint16_t xdmr2ReadJobEventItem(const EventPacket* packet, uint16_t n, Xdmr2JobEventItem* out) {
    if (!out) {
        return kBadParameter;
    }
    *out = Xdmr2JobEventItem{};
    plugin::EventItemView item;
    if (ItemOf(packet, n, kXdmr2ItemJobEvent, kXdmr2ItemJobEvent, &item) != 0) {
        return kBadParameter;
    }
    platform::ByteReader reader = item.Reader();
    Xdmr2JobEventItem read;
    // The head is at 0, the job at 2 and the state at 6: 7 bytes in all.
    read.head = reader.U16();
    read.job = reader.U32();
    read.state = reader.U8();
    if (reader.Failed()) {
        return kBadParameter;
    }
    *out = read;
    return 0;
}

uint16_t xdmr2ReadJobNoticeItem(const EventPacket* packet, uint16_t n, Xdmr2JobNoticeItem* out) {
    if (!out) {
        return kBadParameter;
    }
    *out = Xdmr2JobNoticeItem{};
    plugin::EventItemView item;
    if (ItemOf(packet, n, kXdmr2ItemJobNotice, kXdmr2ItemJobNotice, &item) != 0) {
        return kBadParameter;
    }
    platform::ByteReader reader = item.Reader();
    reader.Skip(2);
    Xdmr2JobNoticeItem read;
    read.value = reader.U32();
    read.byte = reader.U8();
    // The layout needs 7 bytes: 2 skipped, 4 of value and 1 more.
    if (reader.Failed()) {
        return kBadParameter;
    }
    *out = read;
    return 0;
}

uint16_t xdmr2ReadLogEventItem(const EventPacket* packet, uint16_t n, Xdmr2LogEventItem* out) {
    if (!out) {
        return kBadParameter;
    }
    *out = Xdmr2LogEventItem{};
    plugin::EventItemView item;
    if (ItemOf(packet, n, kXdmr2ItemLogEvent, kXdmr2ItemLogEvent, &item) != 0) {
        return kBadParameter;
    }
    platform::ByteReader reader = item.Reader();
    Xdmr2LogEventItem read;
    read.log = reader.U32();
    read.writePointer = reader.U32();
    if (reader.Failed()) {
        return kBadParameter;
    }
    *out = read;
    return 0;
}

uint16_t xdmr2ReadPrinterStateItem(const EventPacket* packet, uint16_t n, Xdmr2PrinterStateItem* out) {
    if (!out) {
        return kBadParameter;
    }
    *out = Xdmr2PrinterStateItem{};
    plugin::EventItemView item;
    if (ItemOf(packet, n, kXdmr2ItemPrinterState, kXdmr2ItemPrinterState, &item) != 0) {
        return kBadParameter;
    }
    platform::ByteReader reader = item.Reader();
    Xdmr2PrinterStateItem read;
    // The state is at 6 and the code count at 8, with the codes from 9 on. With two codes they end
    // at 16, 4 bytes are skipped, the status byte is at 21 and the details begin at 22.
    reader.Skip(6);
    read.state = reader.U8();
    reader.Skip(1);
    read.codeCount = reader.U8();
    // The failure test ends the loop early when the count promises more codes than the item holds.
    for (uint8_t i = 0; i < read.codeCount && !reader.Failed(); ++i) {
        const uint32_t code = reader.U32();
        // The limit itself is excluded. Codes 100, 0x4FFFFFF and 7 give 100; when no code is below
        // the limit the detail code stays 0.
        if (code < kXdmr2DetailCodeLimit) {
            read.detailCode = std::max(read.detailCode, code);
        }
    }
    reader.Skip(4);
    read.statusByte = reader.U8();
    read.online = read.statusByte == kStatusOffline ? 0 : 1;
    // Nothing from the details is stored; reading them only decides whether the item is accepted.
    if (reader.Failed() || !xdmr2ReadJobStateDetails(reader, Xdmr2JobStateDetails{})) {
        return kBadParameter;
    }
    *out = read;
    return 0;
}

uint16_t xdmr2ReadJobStateItem(const EventPacket* packet, uint16_t n, Xdmr2JobStateItem* out) {
    if (!out) {
        return kBadParameter;
    }
    *out = Xdmr2JobStateItem{};
    plugin::EventItemView item;
    if (ItemOf(packet, n, kXdmr2ItemJobStateOld, kXdmr2ItemJobState, &item) != 0) {
        return kBadParameter;
    }
    platform::ByteReader reader = item.Reader();
    Xdmr2JobStateItem read;
    reader.Skip(2);
    read.job = reader.U32();
    reader.Skip(6);
    read.state = reader.U8();
    read.reason = reader.U8();
    const uint8_t codes = reader.U8();
    // The count byte is at 14 and the codes start at 15. With two codes 4 * 2 + 4 = 12 bytes are
    // skipped, so the identifier takes bytes 27 to 90 and the details start at 91.
    reader.Skip(4u * codes + 4);
    const uint8_t* identifier = reader.Take(kXdmr2ClientJobIdBytes);
    // The null test must precede every use of the identifier, which is copied only once the
    // details have been read too.
    if (!identifier || !xdmr2ReadJobStateDetails(reader, Xdmr2JobStateDetails{})) {
        return kBadParameter;
    }
    std::memcpy(read.clientJobId, identifier, sizeof read.clientJobId);
    const uint8_t* number = identifier + kClientNumberAt;
    // Without a zero byte the search ends at the last position, so the length is 16; a leading
    // zero gives an empty string. "1234" followed by zeros becomes the length byte 4 and four
    // characters.
    const size_t length = std::find(number, number + kClientNumberBytes, uint8_t{0}) - number;
    read.clientNumber[0] = static_cast<uint8_t>(length);
    std::memcpy(read.clientNumber + 1, number, length);
    *out = read;
    return 0;
}
