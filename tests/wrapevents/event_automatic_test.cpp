// Events that accompany the device's own state changes, by version: a paused job's state (57 for
// version 1, 155 for version 2) and the printer going offline (73 for version 1, 153 for version 2),
// sent only for kinds the class lists as supported.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "WrapXdmr/XdmrWrapOps.h"
#include "devsim/objects.h"

namespace {

class EventAutomaticTest : public EventFixture {};

// The first item's kind and the byte at an offset of its payload.
std::pair<uint16_t, uint8_t> FirstItem(const SeenPacket& packet, size_t payloadOffset) {
    const uint8_t* bytes = packet.bytes.data();
    const size_t payload = kEventPacketItemsOffset + kEventItemHeaderBytes;
    EXPECT_GT(packet.bytes.size(), payload + payloadOffset);
    return {platform::LoadU16LE(bytes, kEventPacketItemsOffset), bytes[payload + payloadOffset]};
}

TEST_F(EventAutomaticTest, PausedJobReportsItsStateByVersion) {
    struct Case {
        int version;
        uint16_t kind;
    } cases[] = {{kXdmrPluginV1, 57}, {kXdmrPluginV2, 155}};
    for (const Case& c : cases) {
        const uint64_t binding = boundAndSubscribed(c.version, {c.kind});
        const uint32_t job = device_->addJob(devsim::JobSpec{});
        const XDMR_CONTROL_REQUEST request{job, 0};
        XDMR_CONTROL_ANSWER answer{};
        ASSERT_EQ(xdmrWrapPauseJob(binding, control_, &request, &answer), kXdmrSuccess);
        const std::vector<SeenPacket> packets = seen();
        ASSERT_EQ(packets.size(), 1u) << "version " << c.version;
        // Both layouts put the job at 2 and its state at 12.
        EXPECT_EQ(FirstItem(packets[0], 12), std::make_pair(c.kind, uint8_t{devsim::kJobPaused}));
        EXPECT_EQ(platform::LoadU32LE(packets[0].bytes.data(), kEventPacketItemsOffset + kEventItemHeaderBytes + 2), job);
        xdmrLibTerminate();
        ASSERT_TRUE(net().reset());
        Seen().clear();
    }
}

TEST_F(EventAutomaticTest, DisabledPrinterReportsItsStateByVersion) {
    struct Case {
        int version;
        uint32_t cls;
        uint16_t kind;
        size_t onlineAt;     // where the payload carries the online state
        uint8_t offline;
    } cases[] = {{kXdmrPluginV1, 101, 73, 16, 0}, {kXdmrPluginV2, 601, 153, 13, 3}};
    for (const Case& c : cases) {
        startWrapper();
        device_ = c.version == 1 ? &addV1() : &addV2();
        const uint64_t binding = wrapBind(ipAddress(c.version == 1 ? "192.0.2.11" : "192.0.2.12"));
        ASSERT_EQ(subscribe(c.version, binding, c.cls, {c.kind}, &session_), kXdmrSuccess);
        const XDMR_CONTROL_REQUEST request{101, 0};
        XDMR_CONTROL_ANSWER answer{};
        ASSERT_EQ(xdmrWrapDisable(binding, control_, &request, &answer), kXdmrSuccess);
        const std::vector<SeenPacket> packets = seen();
        ASSERT_EQ(packets.size(), 1u) << "version " << c.version;
        EXPECT_EQ(FirstItem(packets[0], c.onlineAt), std::make_pair(c.kind, c.offline));
        xdmrLibTerminate();
        ASSERT_TRUE(net().reset());
        Seen().clear();
    }
}

TEST_F(EventAutomaticTest, KindsTheClassDoesNotListAreNotSent) {
    devsim::DeviceBuilder builder = devsim::profileV1();
    builder.events(501, {24});  // the job service no longer lists 57
    startWrapper();
    device_ = &net().add(builder);
    const uint64_t binding = wrapBind(ipAddress("192.0.2.11"));
    ASSERT_EQ(subscribe(kXdmrPluginV1, binding, kJobClass, {57, 24}, &session_), kXdmrSuccess);
    const uint32_t job = device_->addJob(devsim::JobSpec{});
    const XDMR_CONTROL_REQUEST request{job, 0};
    XDMR_CONTROL_ANSWER answer{};
    ASSERT_EQ(xdmrWrapPauseJob(binding, control_, &request, &answer), kXdmrSuccess);
    EXPECT_EQ(seenCount(), 0u);
    device_->emit(kJobClass, {devsim::ev::jobState57(job, 6, 0)});
    EXPECT_EQ(seenCount(), 1u) << "emit sends what the class does not list";
}

}  // namespace
