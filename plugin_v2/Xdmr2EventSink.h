// The version-2 plug-in's event sink and its packet sizes, which the wrapper and the event
// subscription call.
#pragma once

#include <cstdint>

struct EventPacket;

// Takes one event packet for a version-2 session; 0 when every item was handled.
uint16_t xdmr2HandleDeviceEvent(void* session, const EventPacket* packet);
// The packet size of a binding: 2048 for a bound handle, 0 for none.
uint32_t xdmr2GetPacketSize(uint64_t binding);
// The same size, for the event subscription's descriptor buffers.
uint32_t xdmr2GetDescriptorBufferSize(uint64_t binding);
