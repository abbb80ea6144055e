// The hook table: the plug-ins register their entries at load, and tests can put recording ones in
// their place and back.
#include <gtest/gtest.h>

#include "WrapXdmr/XdmrWrapHooks.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1EventSink.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

TEST(XdmrWrapHooks, ThePlugInsRegisterTheirEntriesAtLoad) {
    const XdmrPluginHooks v1 = xdmrWrapPluginHooks(kXdmrPluginV1);
    const XdmrPluginHooks v2 = xdmrWrapPluginHooks(kXdmrPluginV2);
    EXPECT_EQ(v1.eventSink, &xdmr1HandleDeviceEvent);
    EXPECT_EQ(v1.readComponentModel, &xdmr1GetComponentModel);
    EXPECT_EQ(v1.packetSize, &xdmr1GetPacketSize);
    EXPECT_EQ(v2.eventSink, &xdmr2HandleDeviceEvent);
    EXPECT_EQ(v2.readComponentModel, &xdmr2GetComponentModel);
    EXPECT_EQ(v2.packetSize, &xdmr2GetPacketSize);
    EXPECT_EQ(v2.sessionRecordSize, sizeof(Xdmr2Session)) << "discovery's record holds the whole session";
    EXPECT_EQ(xdmrWrapPluginHooks(3).packetSize, nullptr);
}

TEST(XdmrWrapHooks, PacketSizesAre2048ForABoundHandle) {
    for (auto* size : {&xdmr1GetPacketSize, &xdmr2GetPacketSize, &xdmr2GetDescriptorBufferSize}) {
        EXPECT_EQ(size(0x1001), 2048u);
        EXPECT_EQ(size(0), 0u);
    }
    uint8_t model[256] = {};
    int session = 0;
    // The version-2 reader takes its plug-in's session record: an unbound one reads nothing.
    Xdmr2Session record{};
    EXPECT_NE(xdmr1GetComponentModel(&session, model), 0) << "not read";
    EXPECT_NE(xdmr2GetComponentModel(&record, model), 0) << "not read";
    EXPECT_EQ(xdmr1GetComponentModel(nullptr, model), -50);
    EXPECT_EQ(xdmr2GetComponentModel(&record, nullptr), -50);
    EXPECT_EQ(xdmr1HandleDeviceEvent(&session, nullptr), 0xFFCE) << "no packet: -50 in 16 bits";
    EXPECT_EQ(xdmr2HandleDeviceEvent(&record, nullptr), 0xFFCE) << "no packet: -50 in 16 bits";
}

// The result depends on the handle, so 41 giving 42 proves both that this hook ran and that it
// received the argument.
uint32_t RecordingPacketSize(uint64_t binding) { return static_cast<uint32_t>(binding) + 1; }

TEST(XdmrWrapHooks, ATestPutsRecordingHooksInPlaceAndBack) {
    const XdmrPluginHooks saved = xdmrWrapPluginHooks(kXdmrPluginV2);
    XdmrPluginHooks recording;
    recording.packetSize = RecordingPacketSize;
    recording.sessionRecordSize = 77;
    xdmrWrapSetPluginHooks(kXdmrPluginV2, recording);
    EXPECT_EQ(xdmrWrapPluginHooks(kXdmrPluginV2).packetSize(41), 42u);
    EXPECT_EQ(xdmrWrapPluginHooks(kXdmrPluginV2).sessionRecordSize, 77u);
    EXPECT_EQ(xdmrWrapPluginHooks(kXdmrPluginV1).packetSize, &xdmr1GetPacketSize) << "the other version is untouched";
    // The table outlives the test, so the saved entries must go back or later users of version 2
    // would get the recording ones. The checks above are EXPECTs, which let the test continue to
    // this line even when one fails.
    xdmrWrapSetPluginHooks(kXdmrPluginV2, saved);
    EXPECT_EQ(xdmrWrapPluginHooks(kXdmrPluginV2).packetSize, &xdmr2GetPacketSize);
}

}  // namespace
