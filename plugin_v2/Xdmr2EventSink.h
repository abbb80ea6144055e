// The version-2 plug-in's event sink and its packet sizes, which the wrapper and the event subscription
// call, and the test of whether a session's address type can receive events at all. The item readers
// are in Xdmr2EventItems.h.
#pragma once

#include <cstdint>

#include "plugin_common/OpenProbe.h"
#include "plugin_v2/Xdmr2EventItems.h"

struct EventPacket;

// The pending-event bits the sink sets in the context (the idle procedure takes them).
inline constexpr uint32_t kXdmr2PendingJobs = 1;             // the job lists changed
inline constexpr uint32_t kXdmr2PendingComponent = 4;        // the printer state changed
inline constexpr uint32_t kXdmr2PendingJobAttributes = 32;   // marked jobs' attributes to refresh
inline constexpr uint32_t kXdmr2PendingJobStates = 64;       // marked jobs' states to refresh
inline constexpr uint32_t kXdmr2PendingJobLog = 0x100;       // the job-log write pointer moved
inline constexpr uint32_t kXdmr2PendingServiceLog = 0x200;   // the service-call-log write pointer moved
// The refresh marks of a job record.
inline constexpr uint32_t kXdmr2MarkAttributes = 0x20;
inline constexpr uint32_t kXdmr2MarkState = 0x40;
// The log objects of the log events.
inline constexpr uint32_t kXdmr2JobLogObject = 500001;
inline constexpr uint32_t kXdmr2ServiceLogObject = 500002;

// Takes one event packet of a version-2 session (on the client's callback thread): updates the
// session's job cache and printer state under its cache lock and ORs the kinds of change into the
// context's pending events. 0 when every item was handled; 65486 (-50) for a null session or packet, a
// session without a record or context, or the first item that could not be read (the items before it
// stay applied).
uint16_t xdmr2HandleDeviceEvent(void* session, const EventPacket* packet);

// The packet size of a binding: 2048 for a bound handle, 0 for none.
uint32_t xdmr2GetPacketSize(uint64_t binding);
// The same size, for the event subscription's descriptor buffers.
uint32_t xdmr2GetDescriptorBufferSize(uint64_t binding);
// True when the record's protocol address type is 2, 3 or 7.
bool xdmr2CanReceiveEvents(const plugin::BindAddressRecord* record);
