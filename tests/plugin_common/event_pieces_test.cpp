// Table tests of the shared event pieces: the subscription descriptor and the address types that can
// receive events, the walk over an event packet, and the idle frame (timers, the taking of pending bits,
// the gate, the step runner and the event ticket).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "SubscriptionDescriptor.h"
#include "plist/ObjRuntime.h"
#include "plist/Ticket.h"
#include "platform/bytes.h"
#include "plugin_common/EventPackets.h"
#include "plugin_common/EventSubscription.h"
#include "plugin_common/IdleFrame.h"
#include "plugin_common/TicketKeys.h"

namespace {

// A record bound over protocolType, with boundAddress's bytes from 8 on.
plugin::BindAddressRecord Record(uint16_t protocolType, std::vector<uint8_t> boundBytes) {
    plugin::BindAddressRecord record{};
    platform::StoreU16LE(record.protocolAddress.bytes, 0, protocolType);
    platform::StoreU16LE(record.boundAddress.bytes, 0, protocolType);
    if (!boundBytes.empty()) {
        std::memcpy(record.boundAddress.bytes + 8, boundBytes.data(), boundBytes.size());
    }
    return record;
}

// 192.0.2.99, port 47545, as the IPv4 descriptor of the test support carries it.
const std::vector<uint8_t> kIpBytes = {192, 0, 2, 99, 0xB9, 0xB9};

std::vector<uint8_t> Written(const plugin::BindAddressRecord& record, const std::vector<uint16_t>& ids, uint32_t lease,
                             size_t room = 64) {
    std::vector<uint8_t> block(room, 0xEE);
    const uint16_t n = plugin::WriteSubscriptionDescriptor(block.data(), block.size(), &record, ids, lease);
    block.resize(n);
    return block;
}

TEST(SubscriptionDescriptor, IpNotifyAddressMatchesTheWireLayout) {
    const plugin::BindAddressRecord record = Record(2, kIpBytes);
    EXPECT_EQ(Written(record, {57, 24, 18}, 180000), SubscriptionDescriptor({57, 24, 18}, 180000));
    EXPECT_EQ(Written(record, {}, 0), SubscriptionDescriptor({}, 0)) << "an unsubscription: count 0, lease 0";
}

TEST(SubscriptionDescriptor, TypeSevenNotifyAddress) {
    const plugin::BindAddressRecord record = Record(7, {0x34, 0x12, 0xAB, 0xCD});
    const std::vector<uint8_t> expected = {1, 0, 73, 0,          // count 1, id 73
                                           7, 0, 0, 0,           // mode 7
                                           7, 0, 7, 0, 4,        // length 7, type 7, address length 4
                                           0x34, 0x12, 0xAB, 0xCD,  // u16 value, two bytes
                                           0x10, 0x27, 0, 0};    // lease 10000
    EXPECT_EQ(Written(record, {73}, 10000), expected);
}

TEST(SubscriptionDescriptor, NothingWrittenWhereNoNotifyAddressExists) {
    struct Case {
        const char* what;
        plugin::BindAddressRecord record;
        size_t room;
    };
    const Case cases[] = {
        {"IPX", Record(3, {1, 2, 3, 4, 5, 6}), 64},
        {"IEEE 1394", Record(17, {0x20, 'A'}), 64},
        {"local port", Record(6, {0x20, 'U'}), 64},
        {"type 7 of zero bytes", Record(7, {0, 0, 0, 0, 9, 9}), 64},
        {"a block one byte short", Record(2, kIpBytes), SubscriptionDescriptor({57}, 1).size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block(c.room, 0);
        EXPECT_EQ(plugin::WriteSubscriptionDescriptor(block.data(), block.size(), &c.record,
                                                      std::vector<uint16_t>{57}, 1),
                  0);
        EXPECT_EQ(block, std::vector<uint8_t>(c.room, 0)) << "no partial descriptor is left";
    }
    uint8_t block[32];
    EXPECT_EQ(plugin::WriteSubscriptionDescriptor(block, sizeof block, nullptr, {}, 0), 0);
}

TEST(SubscriptionDescriptor, AddressTypesThatCanReceiveEvents) {
    const std::pair<uint16_t, bool> cases[] = {{2, true},  {3, true},   {7, true},  {0, false}, {1, false},
                                               {6, false}, {15, false}, {17, false}, {11, false}};
    for (const auto& [type, can] : cases) {
        const plugin::BindAddressRecord record = Record(type, {});
        EXPECT_EQ(plugin::CanReceiveEvents(&record), can) << "type " << type;
    }
    EXPECT_FALSE(plugin::CanReceiveEvents(nullptr));
}

// A packet of the items {kind, payload}, laid out as the wrapper builds it.
std::vector<uint8_t> Packet(uint32_t eventId, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& items) {
    std::vector<uint8_t> bytes(kEventPacketItemsOffset, 0);
    platform::StoreU32LE(bytes.data(), kEventPacketIdOffset, eventId);
    bytes[kEventPacketCountOffset] = static_cast<uint8_t>(items.size());
    for (const auto& [kind, payload] : items) {
        bytes.push_back(static_cast<uint8_t>(kind));
        bytes.push_back(static_cast<uint8_t>(kind >> 8));
        bytes.push_back(static_cast<uint8_t>(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    return bytes;
}

const EventPacket* AsPacket(const std::vector<uint8_t>& bytes) {
    return reinterpret_cast<const EventPacket*>(bytes.data());
}

TEST(EventPacketWalk, ItemsByNumberWithinTheCount) {
    const std::vector<uint8_t> bytes = Packet(77, {{45, {1, 2}}, {3, {9, 9, 9, 9, 5}}, {300, {}}});
    const plugin::EventPacketHeader header = plugin::ReadEventPacketHeader(AsPacket(bytes));
    EXPECT_EQ(header.eventId, 77u);
    EXPECT_EQ(header.itemCount, 3);
    struct Case {
        uint16_t n;
        intptr_t result;
        uint16_t kind;
        uint8_t length;
        size_t payloadAt;
    };
    const Case cases[] = {
        {0, 0, 45, 2, 28}, {1, 0, 45, 2, 28}, {2, 0, 3, 5, 33}, {3, 0, 300, 0, 41}, {4, -50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.n));
        plugin::EventItemView item;
        ASSERT_EQ(plugin::ReadEventItem(header, c.n, &item), c.result);
        if (c.result == 0) {
            EXPECT_EQ(item.kind, c.kind);
            EXPECT_EQ(item.length, c.length);
            EXPECT_EQ(item.payload, bytes.data() + c.payloadAt);
        }
    }
}

TEST(EventPacketWalk, PayloadReaderStopsAtTheLengthByte) {
    const std::vector<uint8_t> bytes = Packet(1, {{2, {0x11}}, {3, {7}}});
    const plugin::EventPacketHeader header = plugin::ReadEventPacketHeader(AsPacket(bytes));
    plugin::EventItemView item;
    ASSERT_EQ(plugin::ReadEventItem(header, 1, &item), 0);
    platform::ByteReader reader = item.Reader();
    EXPECT_EQ(reader.U8(), 0x11);
    EXPECT_EQ(reader.U8(), 0) << "the next item's header is not the payload";
    EXPECT_TRUE(reader.Failed());
}

TEST(EventPacketWalk, EmptyAndNullPackets) {
    const std::vector<uint8_t> bytes = Packet(5, {});
    plugin::EventItemView item;
    EXPECT_EQ(plugin::ReadEventItem(plugin::ReadEventPacketHeader(AsPacket(bytes)), 1, &item), -50);
    const plugin::EventPacketHeader none = plugin::ReadEventPacketHeader(nullptr);
    EXPECT_EQ(none.itemCount, 0);
    EXPECT_EQ(plugin::ReadEventItem(none, 1, &item), -50);
    EXPECT_EQ(plugin::ReadEventItem(plugin::ReadEventPacketHeader(AsPacket(Packet(1, {{2, {}}}))), 1, nullptr), -50);
}

TEST(IdleFrame, TimersCompareElapsedTicks) {
    struct Case {
        uint64_t now, stamp, interval;
        bool due;
    };
    constexpr uint64_t kPast32 = (uint64_t{1} << 32) + 10;
    const Case cases[] = {
        {300, 0, 300, false},  {301, 0, 300, true},         {1000, 1000, 0, false}, {1001, 1000, 0, true},
        {5, 10, 0, false},     {kPast32, 0xFFFFFFF0u, 20, true}, {kPast32, kPast32 - 5, 5, false},
        {UINT64_MAX, 0, UINT64_MAX - 1, true}, {UINT64_MAX, 1, UINT64_MAX - 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plugin::TimerDue(c.now, c.stamp, c.interval), c.due)
            << "now " << c.now << ", stamp " << c.stamp << ", interval " << c.interval;
    }
}

TEST(IdleFrame, TakePendingClearsOnlyWhatItAnswers) {
    std::atomic<uint32_t> pending{1 | 4 | 32};
    EXPECT_EQ(plugin::TakePending(pending, 1 | 2), 1u);
    EXPECT_EQ(pending.load(), 4u | 32u);
    EXPECT_EQ(plugin::TakePending(pending, 2), 0u);
    EXPECT_EQ(plugin::TakePending(pending, 0xFF), 4u | 32u);
    EXPECT_EQ(pending.load(), 0u);
}

TEST(IdleFrame, TakePendingLosesNoBitSetMeanwhile) {
    std::atomic<uint32_t> pending{0};
    constexpr int kRounds = 20000;
    std::atomic<bool> done{false};
    std::thread sink([&] {
        for (int i = 0; i < kRounds; ++i) {
            pending.fetch_or(1);
            while (pending.load() & 1) {
                std::this_thread::yield();
            }
        }
        done = true;
    });
    int taken = 0;
    while (!done) {
        taken += plugin::TakePending(pending, 1) ? 1 : 0;
    }
    sink.join();
    EXPECT_EQ(taken, kRounds);
}

TEST(IdleFrame, GateLetsOneThreadInAndReentersForItsHolder) {
    plugin::IdleGate gate{};
    ASSERT_TRUE(gate.TryEnter());
    EXPECT_TRUE(gate.TryEnter()) << "the holder enters again";
    bool other = true;
    std::thread([&] { other = gate.TryEnter(); }).join();
    EXPECT_FALSE(other);
    gate.Leave();
    std::thread([&] { other = gate.TryEnter(); }).join();
    EXPECT_FALSE(other) << "still held once";
    gate.Leave();
    std::thread([&] {
        other = gate.TryEnter();
        if (other) {
            gate.Leave();
        }
    }).join();
    EXPECT_TRUE(other);
}

TEST(IdleFrame, StepRunnerEndsAtTheFirstErrorAndSettlesIt) {
    struct Case {
        const char* what;
        std::vector<intptr_t> results;  // each step raises bit 1 << its index, then answers its result
        intptr_t settled;
        uint32_t events;
        int ran;
        bool lost;
    };
    const Case cases[] = {
        {"all succeed", {0, 0, 0}, 0, 7, 3, false},
        {"busy device", {0, 16003, 0}, 0, 3, 2, false},
        {"busy at the edges", {16000, 0}, 0, 1, 1, false},
        {"16009", {0, 0, 16009}, 0, 7, 3, false},
        {"communication failure", {0, 20, 0}, 20, 4, 2, true},
        {"16010 is no busy result", {16010}, 16010, 4, 1, true},
        {"out of memory", {-108, 0}, -108, 4, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin::IdleSteps steps;
        int ran = 0;
        for (size_t i = 0; i < c.results.size(); ++i) {
            steps.Run([&](uint32_t& events) {
                ++ran;
                events |= 1u << i;
                return c.results[i];
            });
        }
        bool lost = false;
        EXPECT_EQ(steps.Settle(4, [&] { lost = true; }), c.settled);
        EXPECT_EQ(steps.events(), c.events);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(lost, c.lost);
    }
}

constexpr plugin::EventBitKey kTable[] = {
    {1, "Quellan.AppendJobStateEvent"},
    {2, "Quellan.AppendStoreJobStateEvent"},
    {4, "Quellan.AppendComponentStateEvent"},
};

// What the dispatch saw: the keys of kTable its ticket held, and how often it ran.
struct Seen {
    int calls = 0;
    std::vector<std::string> keys;
    KRV_HANDLE handle = 0;
    KRV_STATUS answer = 0;
    bool readKeys = true;  // off while allocations fail: the reading would allocate too
};
Seen* gSeen = nullptr;

KRV_STATUS RecordingDispatch(KRV_HANDLE handle, KRV_TICKET ticket) {
    ++gSeen->calls;
    gSeen->handle = handle;
    for (const plugin::EventBitKey& row : kTable) {
        if (gSeen->readKeys && plugin::ProbeKey(static_cast<ObjHeader*>(ticket), row.key, plugin::KeyType::kTriState) == 0) {
            gSeen->keys.push_back(row.key);
        }
    }
    return gSeen->answer;
}

class EventTicketTest : public LeakCheckedTest {
protected:
    static void SetUpTestSuite() {
        // The constant strings live for the process: made before any baseline.
        ObjConstString(kTicketJobTicketType);
        ObjConstString("UNKNOWN");
        TicketAgentCreator();
        for (const plugin::EventBitKey& row : kTable) {
            ObjConstString(row.key);
        }
        Seen seen;
        gSeen = &seen;
        const IdleCallBackBlock block{{0, 0, 0}, RecordingDispatch};
        plugin::DeliverEventTicket(&block, 1, 7, kTable);
        gSeen = nullptr;
    }
    void SetUp() override {
        LeakCheckedTest::SetUp();
        gSeen = &seen_;
    }
    void TearDown() override {
        gSeen = nullptr;
        LeakCheckedTest::TearDown();
    }
    Seen seen_;
    const IdleCallBackBlock block_{{0, 0, 0}, RecordingDispatch};
};

TEST_F(EventTicketTest, OneItemPerBitAndTheDispatchResult) {
    seen_.answer = 1234;
    EXPECT_EQ(plugin::DeliverEventTicket(&block_, 0x10000001, 4 | 1 | 8, kTable), 1234);
    EXPECT_EQ(seen_.calls, 1);
    EXPECT_EQ(seen_.handle, static_cast<KRV_HANDLE>(0x10000001));
    EXPECT_EQ(seen_.keys, (std::vector<std::string>{"Quellan.AppendJobStateEvent", "Quellan.AppendComponentStateEvent"}));
}

TEST_F(EventTicketTest, NoBitsNoTicket) {
    EXPECT_EQ(plugin::DeliverEventTicket(&block_, 1, 0, kTable), 0);
    EXPECT_EQ(seen_.calls, 0);
    EXPECT_EQ(plugin::DeliverEventTicket(nullptr, 1, 1, kTable), -50);
    const IdleCallBackBlock empty{{0, 0, 0}, nullptr};
    EXPECT_EQ(plugin::DeliverEventTicket(&empty, 1, 1, kTable), -50);
}

TEST_F(EventTicketTest, AllocationFailuresDispatchNothing) {
    WalkAllocationFailures([&] {
        seen_ = Seen{};
        seen_.readKeys = false;
        const intptr_t result = plugin::DeliverEventTicket(&block_, 1, 7, kTable);
        if (result != 0) {
            EXPECT_EQ(result, -108);
            EXPECT_EQ(seen_.calls, 0) << "a ticket short of an item is never dispatched";
        } else {
            EXPECT_EQ(seen_.calls, 1);
        }
        return result == 0;
    });
}

}  // namespace
