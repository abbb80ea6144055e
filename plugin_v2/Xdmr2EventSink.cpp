// The version-2 event sink, model reader, packet sizes and session-record size, registered in the
// wrapper's hook table at load, so that discovery reads a found device's model with a record large
// enough. The sink takes every packet and does nothing with it yet; the packet sizes are whole.
#include "plugin_v2/Xdmr2EventSink.h"

#include "WrapXdmr/XdmrWrapHooks.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

constexpr uint32_t kPacketSize = 0x800;

const bool kHooksRegistered = xdmrWrapRegisterPlugin(kXdmrPluginV2, xdmr2HandleDeviceEvent, xdmr2GetComponentModel,
                                                     xdmr2GetPacketSize, sizeof(Xdmr2Session));

}  // namespace

uint16_t xdmr2HandleDeviceEvent(void* session, const EventPacket* packet) { return 0; }

uint32_t xdmr2GetPacketSize(uint64_t binding) { return binding != 0 ? kPacketSize : 0; }

uint32_t xdmr2GetDescriptorBufferSize(uint64_t binding) { return xdmr2GetPacketSize(binding); }
