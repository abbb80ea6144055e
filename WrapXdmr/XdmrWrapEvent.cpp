// Event delivery: each client event record becomes an event packet, the payload of every item written by
// its kind's layout with the Glue walker, and goes to the sink of the subscribing plug-in's version.
#include "WrapXdmr/XdmrWrapEvent.h"

#include <algorithm>
#include <iterator>

#include "WrapXdmr/XdmrWrapHooks.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/bytes.h"

using namespace glue;

namespace {

constexpr GlueItem kBytePair[] = {kU8, kU32};
constexpr GlueItem kOptions = List8(kBytePair);  // m x {u8, u32}
constexpr GlueItem kWords = List8(kU32);          // m x u32
constexpr GlueItem kFourWords = Repeat(4, kU32);

constexpr GlueItem kE2[] = {kU32, kU8, kBytes};
constexpr GlueItem kE11[] = {kU32, kU8, kU32, kBytes};
constexpr GlueItem kE16[] = {kU32, kU32, kU32, kU16, kU16, kU16, kU16, kU16, kBytes};
constexpr GlueItem kE17[] = {kU16, kU32, kU32, kU32, kU16, kU16, kU16, kU16, kU16, kU16, kU16, kU16, kBytes};
constexpr GlueItem kE18[] = {kU16, kU32, kU32, kU32, kU32, kU32, kU32, kU32, kU32, kU16, kU16, kU16, kBytes};
constexpr GlueItem kE24[] = {kU16, kU32, kU8, kBytes};
constexpr GlueItem kE45[] = {kU16, kU32, kU8, kU8, kBytes};
constexpr GlueItem kE56[] = {kU16, kU32, kU8, kU8, kU32, kU32, kU32, kU32, kOptions, kBytes};
constexpr GlueItem kE57[] = {kU16, kU32, kU16, kU32, kU8, kU8, kFourWords, kOptions, kU32, kBytes, kBytes};
constexpr GlueItem kE58[] = {kU16, kU32, kU8, kU32, kBytes};
constexpr GlueItem kE69[] = {kU16, kU32, kU32, kU32, kU16, kU16, kU16, kU16, kU16, kBytes};
constexpr GlueItem kE73[] = {kU16, kU32, kU8, kU32, kU8, kU32, kU32, kWords, kBytes};
constexpr GlueItem kE94[] = {kU32, kU32, kU16};
constexpr GlueItem kE120[] = {kU32, kU16};
constexpr GlueItem kE153[] = {kU16, kU32, kU8, kU8, kWords, kU32, kU8, kAttributeList};
constexpr GlueItem kE155[] = {kU16, kU32, kU16, kU32, kU8, kU8, kWords, kU32, Rec(kGroup280Fields), kAttributeList};
constexpr GlueItem kE217[] = {kU32, kU32, kBytes};
constexpr GlueItem kE218[] = {kU32, kU8, kBytes};

struct EventRow {
    uint16_t kind;
    GlueItem layout;
};

// Sorted by kind (checked below).
constexpr EventRow kEventLayouts[] = {
    {2, Rec(kE2)},     {3, Rec(kE2)},     {11, Rec(kE11)},   {16, Rec(kE16)},   {17, Rec(kE17)},
    {18, Rec(kE18)},   {24, Rec(kE24)},   {45, Rec(kE45)},   {56, Rec(kE56)},   {57, Rec(kE57)},
    {58, Rec(kE58)},   {69, Rec(kE69)},   {73, Rec(kE73)},   {94, Rec(kE94)},   {120, Rec(kE120)},
    {153, Rec(kE153)}, {154, Rec(kE155)}, {155, Rec(kE155)}, {217, Rec(kE217)}, {218, Rec(kE218)},
    {219, Rec(kE24)},
};

static_assert(GlueRowsSorted(kEventLayouts, [](const EventRow& row) { return row.kind; }),
              "event rows must be sorted by kind, each kind once");

// Packets are at most the 25-byte header and 255 items of 3 + 255 bytes; a larger data length is a lie.
constexpr uint64_t kMaxDataLength = 255u * (kEventItemHeaderBytes + 255u);

// Writes one item's payload into its own span of the packet. False when the payload is longer than the
// span; a value that does not match the layout (or a kind without one) leaves the span zeroed.
bool WritePayload(const XDMR_EVENT_ITEM& item, uint8_t* span) {
    const GlueItem* layout = xdmrEventLayoutOf(item.kind);
    if (!layout) {
        XDMR_LOG(0, kXdmrLogEvent, "Unknown Event Kind:%s", xdmrFormatU16First(item.kind));
        return true;
    }
    GlueSink measure = GlueSink::Measure();
    if (!item.value || !GlueWalk(*layout, item.value, measure)) {
        XDMR_LOG(0, kXdmrLogEvent, "Event Value Mismatch Kind:%s", xdmrFormatU16First(item.kind));
        return true;
    }
    if (measure.offset() > item.length) {
        return false;
    }
    GlueSink sink = GlueSink::Into(span, item.length);
    GlueWalk(*layout, item.value, sink);
    XDMR_LOG(0, kXdmrLogTrace, "Kind = %s, Length = %s, Written = %s", xdmrFormatU16First(item.kind),
             xdmrFormatU16Second(item.length), xdmrFormatU16Third(measure.offset()));
    return true;
}

uint16_t Deliver(int version, void* session, XDMR_EVENT* event) {
    if (!event) {
        return XDMR_ReleaseParam(nullptr);
    }
    uint8_t* packet = nullptr;
    size_t size = 0;
    switch (xdmrBuildEventPacket(event, &packet, &size)) {
        case EventPacketResult::kMemoryError:
            XDMR_LOG(0, kXdmrLogEvent, "Memory Error");
            break;
        case EventPacketResult::kDataError:
            XDMR_LOG(0, kXdmrLogEvent, "Data Error");
            break;
        case EventPacketResult::kBuilt:
            if (const XdmrPluginHooks hooks = xdmrWrapPluginHooks(version); hooks.eventSink) {
                hooks.eventSink(session, reinterpret_cast<const EventPacket*>(packet));
            }
            break;
    }
    xdmrFree(packet);
    return XDMR_ReleaseParam(event);
}

}  // namespace

const GlueItem* xdmrEventLayoutOf(uint16_t kind) {
    const EventRow* end = std::end(kEventLayouts);
    const EventRow* row = std::lower_bound(std::begin(kEventLayouts), end, kind,
                                           [](const EventRow& r, uint16_t k) { return r.kind < k; });
    return row != end && row->kind == kind ? &row->layout : nullptr;
}

EventPacketResult xdmrBuildEventPacket(const XDMR_EVENT* event, uint8_t** packetOut, size_t* sizeOut) {
    *packetOut = nullptr;
    *sizeOut = 0;
    if (event->dataLength > kMaxDataLength) {
        return EventPacketResult::kDataError;
    }
    const size_t size = event->dataLength + kEventPacketItemsOffset;
    auto* packet = static_cast<uint8_t*>(XDMR_ALLOC(static_cast<uint32_t>(size)));
    if (!packet) {
        return EventPacketResult::kMemoryError;
    }
    // Every item takes at least its header, so a count the data length cannot hold claims more items
    // than the record has: none of them is read.
    if (!event->items || event->itemCount == 0 ||
        static_cast<uint64_t>(event->itemCount) * kEventItemHeaderBytes > event->dataLength) {
        xdmrFree(packet);
        return EventPacketResult::kDataError;
    }
    platform::StoreU32LE(packet, kEventPacketIdOffset, event->eventId);
    packet[kEventPacketCountOffset] = event->itemCount;
    size_t offset = kEventPacketItemsOffset;
    for (uint8_t i = 0; i < event->itemCount; ++i) {
        const XDMR_EVENT_ITEM& item = event->items[i];
        // The fit rule: an item may end exactly at the end of the packet.
        if (kEventItemHeaderBytes + item.length > size - offset) {
            xdmrFree(packet);
            return EventPacketResult::kDataError;
        }
        platform::StoreU16LE(packet, offset, item.kind);
        packet[offset + 2] = item.length;
        if (!WritePayload(item, packet + offset + kEventItemHeaderBytes)) {
            xdmrFree(packet);
            return EventPacketResult::kDataError;
        }
        offset += kEventItemHeaderBytes + item.length;
    }
    *packetOut = packet;
    *sizeOut = size;
    return EventPacketResult::kBuilt;
}

uint16_t xdmrWrapEventCallbackV1(uint64_t, void* session, XDMR_EVENT* event) {
    return Deliver(kXdmrPluginV1, session, event);
}

uint16_t xdmrWrapEventCallbackV2(uint64_t, void* session, XDMR_EVENT* event) {
    return Deliver(kXdmrPluginV2, session, event);
}
