// Event packets through the simulated device and a recording sink: the packers' vectors, byte for byte
// against devsim's wire image; malformed events; allocation failures of the client's record and of the
// packet.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/heap.h"

namespace {

using devsim::EventItem;
using devsim::Field;
using devsim::Op;
namespace V = devsim::V;
namespace ev = devsim::ev;

class EventPacketTest : public EventFixture {};

TEST_F(EventPacketTest, Kind218GivesThePacketOfTheVector) {
    boundAndSubscribed(kXdmrPluginV1, {218});
    device_->emit(kJobClass, {ev::jobNotice218(0x0102, 3)});
    const std::vector<SeenPacket> packets = seen();
    ASSERT_EQ(packets.size(), 1u);
    std::vector<uint8_t> expected(20, 0);
    // The event id is 1 as a 32-bit little-endian number, then the item count 1. Kind 218 is
    // 0x00DA, written DA 00, followed by the payload length 6: the job 0x0102 in four bytes and
    // the value 3 in two.
    expected.insert(expected.end(), {1, 0, 0, 0, 0x01, 0xDA, 0x00, 6, 0x02, 0x01, 0x00, 0x00, 0x03, 0x00});
    EXPECT_EQ(packets[0].bytes, expected);
}

TEST_F(EventPacketTest, OptionEntriesOfKind56ComeInOrder) {
    boundAndSubscribed(kXdmrPluginV1, {56});
    device_->emit(kJobClass, {ev::componentState56(7, 2, 1, {{1, 10}, {2, 20}})});
    const std::vector<SeenPacket> packets = seen();
    ASSERT_EQ(packets.size(), 1u);
    // u16 class, u32 component, u8 state, u8 reason, 4 x u32, then the options.
    const size_t options = kEventPacketItemsOffset + kEventItemHeaderBytes + 2 + 4 + 1 + 1 + 16;
    // The group is 11 bytes long: one byte for the number of options, then five for each, an id
    // byte and a 32-bit little-endian value.
    const std::vector<uint8_t> group(packets[0].bytes.begin() + options, packets[0].bytes.begin() + options + 11);
    EXPECT_EQ(group, (std::vector<uint8_t>{2, 1, 10, 0, 0, 0, 2, 20, 0, 0, 0}));
}

TEST_F(EventPacketTest, TheItemAfterKind94StartsTenBytesAfterItsPayload) {
    boundAndSubscribed(kXdmrPluginV2, {94});
    // Both items travel in one event, so the second header is found only by stepping over the
    // first payload by its length byte. The class is subscribed to 94 alone, yet the 218 beside it
    // is delivered too.
    device_->emit(kJobClass, {ev::log94(500001, 42), ev::jobNotice218(9, 1)});
    const std::vector<SeenPacket> packets = seen();
    ASSERT_EQ(packets.size(), 1u);
    const std::vector<uint8_t>& bytes = packets[0].bytes;
    // The items begin at 25 and a header takes 3 bytes, so the second item starts at 25 + 3 + 10 =
    // 38.
    const size_t second = kEventPacketItemsOffset + kEventItemHeaderBytes + 10;
    ASSERT_GT(bytes.size(), second + 2);
    EXPECT_EQ(bytes[kEventPacketItemsOffset + 2], 10);
    EXPECT_EQ(platform::LoadU16LE(bytes.data(), second), 218);
    EXPECT_EQ(platform::LoadU32LE(bytes.data(), second + kEventItemHeaderBytes), 9u);
}

// Every packed kind against devsim's own wire image of the item.
TEST_F(EventPacketTest, PayloadsMatchTheWireImage) {
    const std::vector<EventItem> cases = {
        ev::raw(2, V::rec({V::u32(5), V::u8(6), V::bytes("xy")})),
        ev::raw(11, V::rec({V::u32(5), V::u8(6), V::u32(7), V::bytes("")})),
        ev::raw(16, V::rec({V::u32(1), V::u32(2), V::u32(3), V::u16(4), V::u16(5), V::u16(6), V::u16(7), V::u16(8),
                            V::bytes("b")})),
        ev::progress18(0x11, 0x22, 0x33, 4, 9),
        ev::jobList24(0x44, 14),
        ev::raw(45, V::rec({V::u16(501), V::u32(8), V::u8(1), V::u8(2), V::bytes("")})),
        ev::jobState57(0x0A0B, 5, 2, {{3, 0x01020304}}, "client-7", "\x01\x02"),
        ev::raw(58, V::rec({V::u16(501), V::u32(8), V::u8(1), V::u32(77), V::bytes("u")})),
        ev::componentState73(0x1000, 0x03200001, 1, {0x03200002, 0x7}),
        ev::raw(120, V::rec({V::u32(12), V::u16(3)})),
        ev::printerState153(3, {5, 7}, 1, {{1056, V::text(0, "abc")}, {115, V::u8(4)}}),
        ev::jobState155(0x0C0D, 7, 1, {0x11}, "0123456789ABCDEF", {{2006, V::u32(3)}}),
        ev::raw(217, V::rec({V::u32(500002), V::u32(3), V::bytes("zz")})),
        ev::raw(219, V::rec({V::u16(501), V::u32(8), V::u8(1), V::bytes("")})),
    };
    // The subscription is built from the table, so a case added there is subscribed without a
    // second list to maintain.
    std::vector<uint16_t> kinds;
    for (const EventItem& item : cases) {
        kinds.push_back(item.kind);
    }
    boundAndSubscribed(kXdmrPluginV2, kinds);
    // Each item goes out as an event of its own, so every packet holds one item and the event ids
    // count up from 1 in table order; the comparison below relies on both.
    for (const EventItem& item : cases) {
        device_->emit(kJobClass, {item});
    }
    const std::vector<SeenPacket> packets = seen();
    // This must stop the test on a mismatch, since the loop below indexes the packets by case.
    ASSERT_EQ(packets.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(packets[i].bytes, expectedPacket(static_cast<uint32_t>(i + 1), {cases[i]})) << "kind " << cases[i].kind;
    }
}

struct Malformed {
    const char* name;
    std::vector<EventItem> items;
    // The length field that the callback falsifies, changed by delta. Without a value the event is
    // delivered as the items describe it, and delta has no effect.
    std::optional<Field> lie;
    int32_t delta;
    // What the sink gets: nothing, or the packet built from these items (the first payload zeroed
    // when zeroFirst).
    bool delivered;
    // Set for a first item whose payload cannot be packed. It keeps its header and length and only
    // its bytes become zeros, so the item after it still starts where a reader expects it.
    bool zeroFirst;
};

class MalformedEventTest : public EventFixture, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedEventTest, IsDeliveredAlignedOrDropped) {
    const Malformed& c = GetParam();
    // Kind 999 is subscribed next to 218 for the case of an unknown kind.
    boundAndSubscribed(kXdmrPluginV1, {218, 999});
    // The lie applies to the callback, so it has to be in place before the event is emitted.
    if (c.lie) {
        device_->on(Op::Callback).lieLength(*c.lie, c.delta);
    }
    device_->emit(kJobClass, c.items);
    const std::vector<SeenPacket> packets = seen();
    if (!c.delivered) {
        EXPECT_TRUE(packets.empty());
        return;
    }
    ASSERT_EQ(packets.size(), 1u);
    std::vector<uint8_t> expected(kEventPacketItemsOffset, 0);
    expected[kEventPacketIdOffset] = 1;
    expected[kEventPacketCountOffset] = static_cast<uint8_t>(c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
        const EventItem& item = c.items[i];
        const uint8_t length = devsim::EventItemLength(item);
        expected.push_back(static_cast<uint8_t>(item.kind));
        expected.push_back(static_cast<uint8_t>(item.kind >> 8));
        expected.push_back(length);
        // The payload starts as zeros of the full stated length, and the value's bytes are laid
        // over them. What the value does not fill stays zero, as with the padded case, where 6
        // bytes of value sit in a payload of 9.
        std::vector<uint8_t> payload(length, 0);
        if (!(i == 0 && c.zeroFirst)) {
            // An item without a wire image counts as empty here and so is expected as zeros. The
            // copy is bounded by the stated length as well as by the image, so neither is overrun.
            const auto wire = devsim::WireImage(item.value).value_or(std::vector<uint8_t>{});
            std::copy(wire.begin(), wire.begin() + std::min<size_t>(wire.size(), length), payload.begin());
        }
        expected.insert(expected.end(), payload.begin(), payload.end());
    }
    EXPECT_EQ(packets[0].bytes, expected);
}

// Makes the item state a payload longer than its value by the given number of bytes; the event's
// data length has to grow by the same number for the item to fit.
EventItem Padded(EventItem item, int more) {
    item.lengthDelta = more;
    return item;
}

// A single 218 item takes 3 header bytes and 6 of payload, 9 in all. A data length of 8 or a
// length byte of 5 therefore drops the whole event, while a data length of 12 makes room for the
// padded item. An unknown kind or a value of the wrong layout costs only its own payload, and the
// next item is delivered intact.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedEventTest,
    ::testing::Values(
        Malformed{"ExactFit", {ev::jobNotice218(1, 2)}, std::nullopt, 0, true, false},
        Malformed{"NoItems", {}, std::nullopt, 0, false, false},
        Malformed{"UnknownKindKeepsItsLength", {ev::raw(999, V::rec({V::u32(7)})), ev::jobNotice218(3, 4)}, std::nullopt,
                  0, true, true},
        Malformed{"ValueNotOfItsLayout", {ev::raw(218, V::rec({V::u8(1), V::u8(2)})), ev::jobNotice218(3, 4)},
                  std::nullopt, 0, true, true},
        Malformed{"LengthByteSmallerThanPayload", {ev::jobNotice218(1, 2)}, Field::ItemLength, -1, false, false},
        Malformed{"DataLengthTooSmall", {ev::jobNotice218(1, 2)}, Field::EventDataLength, -1, false, false},
        Malformed{"DataLengthOverflows", {ev::jobNotice218(1, 2)}, Field::EventDataLength, 0x7FFFFFFF, false, false},
        Malformed{"ShortPayloadPadded", {Padded(ev::jobNotice218(1, 2), 3)}, Field::EventDataLength, 3, true, false}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

TEST_F(EventPacketTest, ClientRecordThatCannotBeAllocatedIsDroppedAndCounted) {
    boundAndSubscribed(kXdmrPluginV1, {218});
    // Only the next allocation of the client fails, so the second event below, identical to the
    // first, gets through.
    net().failAlloc(1);
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    // Counting the packets first runs the callbacks that are due, so the number of dropped events
    // read next is final.
    EXPECT_EQ(seenCount(), 0u);
    EXPECT_EQ(device_->droppedEvents(), 1u);
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 1u);
}

// Each allocation of the delivery fails in turn (the client's record, then the packet): the event is
// dropped, no sink is called, the record is given back, nothing leaks; at the end the event arrives.
TEST_F(EventPacketTest, AllocationFailuresOfTheDeliveryDropTheEvent) {
    boundAndSubscribed(kXdmrPluginV1, {218});
    // Every round holds its callback at a gate of its own, as the earlier ones have already been
    // opened.
    devsim::Gate gates[8];
    bool delivered = false;
    bool packetFailed = false;
    // Round n lets n - 1 allocations succeed and fails the next. With the record and the packet as
    // the two allocations, rounds 1 and 2 drop the event and round 3 delivers it; eight rounds is
    // only an upper bound.
    for (unsigned n = 1; n <= 8 && !delivered; ++n) {
        device_->on(Op::Callback).hold(gates[n - 1]);
        const uint64_t droppedBefore = device_->droppedEvents();
        device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
        // The failure is armed once the callback is known to be waiting at the gate. Armed
        // earlier, it could be used up by an allocation made while the event was being emitted.
        ASSERT_TRUE(gates[n - 1].awaitHeld(1));
        platform::HeapFailAfter(n);
        gates[n - 1].open();
        // This flushes the callbacks, so the delivery is over before the failures are switched
        // off.
        const size_t count = seenCount();
        platform::HeapFailOff();
        delivered = count == 1;
        if (!delivered) {
            // The two failures are told apart by the device's counter: a lost client record raises
            // it, a lost packet leaves it unchanged. In both cases no client record may remain
            // outstanding.
            packetFailed = packetFailed || device_->droppedEvents() == droppedBefore;
            EXPECT_EQ(net().counters().records, 0) << "failure " << n;
        }
    }
    EXPECT_TRUE(delivered);
    // Without this check the test would also pass if the only failure ever struck were that of the
    // client's record.
    EXPECT_TRUE(packetFailed) << "no failure reached the packet";
}

TEST_F(EventPacketTest, BuilderRefusesRecordsWithoutItemsOrRoom) {
    // The value is a record with no fields, which does not match the layout of kind 218. The item
    // states 6 payload bytes, so with its 3-byte header it needs a data length of 9.
    const XDMR_VALUE value{XDMR_VT_RECORD, 0, 0, {0}};
    const XDMR_EVENT_ITEM item{218, 6, &value};
    struct Case {
        uint8_t count;
        const XDMR_EVENT_ITEM* items;
        uint32_t dataLength;
        // A length of 8 is one byte short for the item, and two items need at least 6 bytes for
        // their headers alone, more than the 5 given.
        EventPacketResult result;
    } cases[] = {
        {1, nullptr, 9, EventPacketResult::kDataError},
        {0, &item, 9, EventPacketResult::kDataError},
        {1, &item, 8, EventPacketResult::kDataError},
        {2, &item, 5, EventPacketResult::kDataError},  // the count claims more items than the length holds
        {1, &item, 0xFFFFFFFF, EventPacketResult::kDataError},
        {1, &item, 9, EventPacketResult::kBuilt},      // a value not of the layout: header and zeros
    };
    for (const Case& c : cases) {
        XDMR_EVENT event{};
        event.eventId = 5;
        event.itemCount = c.count;
        event.items = c.items;
        event.dataLength = c.dataLength;
        uint8_t* packet = nullptr;
        size_t size = 0;
        // The count is printed as an int because a uint8_t would be streamed as a character.
        EXPECT_EQ(xdmrBuildEventPacket(&event, &packet, &size), c.result) << int(c.count) << " " << c.dataLength;
        if (packet) {
            // The size is 25 bytes before the items, 3 of item header and 6 of payload. The bytes
            // compared next are the kind DA 00, the length 6 and six zeros in place of the value
            // that could not be packed.
            EXPECT_EQ(size, 34u);
            EXPECT_EQ(std::vector<uint8_t>(packet + 25, packet + 34), (std::vector<uint8_t>{0xDA, 0, 6, 0, 0, 0, 0, 0, 0}));
        }
        // The packet belongs to the caller once built; the pointer starts as null, and the free
        // runs for the refused records as well.
        xdmrFree(packet);
    }
}

}  // namespace
