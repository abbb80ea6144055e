// The version-1 event sink and packet size, registered in the wrapper's hook table at load. The sink
// takes every packet and does nothing with it yet; the packet size is whole.
#include "plugin_v1/Xdmr1EventSink.h"

#include "WrapXdmr/XdmrWrapHooks.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr uint32_t kPacketSize = 2048;

const bool kHooksRegistered = xdmrWrapRegisterPlugin(kXdmrPluginV1, xdmr1HandleDeviceEvent, xdmr1GetComponentModel,
                                                     xdmr1GetPacketSize, sizeof(Xdmr1Session));

}  // namespace

uint16_t xdmr1HandleDeviceEvent(void* session, const EventPacket* packet) { return 0; }

uint32_t xdmr1GetPacketSize(uint64_t binding) { return binding != 0 ? kPacketSize : 0; }
