// The version-1 plug-in's event sink and its packet size, which the wrapper calls back into, and the
// test of whether a session's address type can receive events at all.
#pragma once

#include <cstdint>

#include "plugin_common/EventPackets.h"
#include "plugin_common/OpenProbe.h"

struct EventPacket;

// The pending-event bits the sink sets in the context (the idle procedure takes them).
inline constexpr uint32_t kXdmr1PendingJobList = 1;          // print-job list changed
inline constexpr uint32_t kXdmr1PendingStoreJobList = 2;     // stored-job list changed
inline constexpr uint32_t kXdmr1PendingComponent = 4;        // component state changed
inline constexpr uint32_t kXdmr1PendingJobAttributes = 32;   // print-job attributes to refresh
inline constexpr uint32_t kXdmr1PendingJobProgress = 64;     // print-job progress to refresh
inline constexpr uint32_t kXdmr1PendingStoreAttributes = 128;  // stored-job attributes to refresh
// The refresh marks of a job record.
inline constexpr uint16_t kXdmr1MarkAttributes = 32;
inline constexpr uint16_t kXdmr1MarkProgress = 64;

// Takes one event packet of a version-1 session (on the client's callback thread): updates the session's
// cached print-job and stored-job lists and its component state under the session's cache lock, and
// ORs the kinds of change into the context's pending events. 0; 65486 (-50) for a null argument, an
// item beyond the count or a session without context; 9 for an item too short for its kind's layout,
// which ends the walk.
uint16_t xdmr1HandleDeviceEvent(void* session, const EventPacket* packet);
// The packet's event id and item count (each out optional) and its header for the item walk.
plugin::EventPacketHeader xdmr1EventPacketInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count);
// Item n (from 1; 0 counts as 1) of the packet: its kind (out optional) and payload in *item. 0; -50 for
// an item beyond the count.
intptr_t xdmr1EventPacketItem(const plugin::EventPacketHeader& header, uint16_t n, uint16_t* kind,
                              plugin::EventItemView* item);
// The packet size of a binding: 2048 for a bound handle, 0 for none. It bounds list answers and sizes
// the plug-in's answer buffers.
uint32_t xdmr1GetPacketSize(uint64_t binding);
// The same for the subscriptions' parameter block.
uint32_t xdmr1GetSubscriptionPacketSize(uint64_t binding);
// True when the record's protocol address type is 2, 3 or 7.
bool xdmr1CanReceiveEvents(const plugin::BindAddressRecord* record);
