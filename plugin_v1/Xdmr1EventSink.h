// The version-1 plug-in's event sink and its packet size, which the wrapper calls back into.
#pragma once

#include <cstdint>

struct EventPacket;

// Takes one event packet for a version-1 session; 0 when it was handled.
uint16_t xdmr1HandleDeviceEvent(void* session, const EventPacket* packet);
// The packet size of a binding: 2048 for a bound handle, 0 for none. It bounds list answers and sizes
// the plug-in's answer buffers.
uint32_t xdmr1GetPacketSize(uint64_t binding);
