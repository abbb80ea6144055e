// The version-1 event subscriptions: the event ids each object class is subscribed with, by the kinds
// asked and the device's event masks; the three list builders; the subscription and unsubscription of a
// session's events class by class; and the two requests that carry one class to the wrapper.
#pragma once

#include <cstddef>
#include <cstdint>

struct Xdmr1Session;

// The kinds of events a subscription asks for.
inline constexpr uint16_t kXdmr1EventsJobState = 1;
inline constexpr uint16_t kXdmr1EventsComponentState = 2;
inline constexpr uint16_t kXdmr1EventsJobProgress = 4;
inline constexpr uint16_t kXdmr1EventsJobFurther = 8;
inline constexpr uint16_t kXdmr1EventsJobNotice = 16;

// The classes subscribed, and the answer of a session whose address type cannot receive events.
inline constexpr uint32_t kXdmr1EventClassJobs = 501;
inline constexpr uint32_t kXdmr1EventClassDevice = 101;
inline constexpr uint32_t kXdmr1EventClassPrinter = 601;
inline constexpr int32_t kXdmr1EventsNotReceivable = 2;
// Room for the ids of one class.
inline constexpr size_t kXdmr1EventIdsMax = 8;

// The ids one class is subscribed with for the kinds, in the order the device is told them, and the
// kinds those ids serve. Class 501: 57 and 24 (job state), the first supported of 18, 17, 69 (progress),
// 58 (kind 8); class 101: 73 (component state); class 601: 2, 3, 16 and 11, each only where the newer
// id (57, 73, 69, 58) is not supported, and 218 (kind 16). Every id only when the device lists it.
struct Xdmr1EventIds {
    uint16_t count = 0;
    uint16_t ids[kXdmr1EventIdsMax] = {};
    uint16_t kinds = 0;
};
Xdmr1EventIds xdmr1EventIdsOf(Xdmr1Session* session, uint32_t objectClass, uint16_t kinds);

// The builders: the class's subscription descriptor for the kinds (count, ids, mode 7, the session's
// notify address, leaseMs) into buffer (size bytes); the bytes written, 0 when no descriptor can be
// written (no notify address for the session's address type, or no room). *count gets the ids written
// (0 when none); *kinds (optional) the kinds they serve.
uint16_t xdmr1BuildJobEventList(Xdmr1Session* session, uint8_t* buffer, size_t size, uint16_t kinds, uint32_t leaseMs,
                                uint16_t* count, uint16_t* servedKinds);
uint16_t xdmr1BuildComponentEventList(Xdmr1Session* session, uint8_t* buffer, size_t size, uint16_t kinds,
                                      uint32_t leaseMs, uint16_t* count, uint16_t* servedKinds);
uint16_t xdmr1BuildPrinterEventList(Xdmr1Session* session, uint8_t* buffer, size_t size, uint16_t kinds,
                                    uint32_t leaseMs, uint16_t* count, uint16_t* servedKinds);

// Subscribes the session's events of the kinds for leaseMs, class by class in the order 501, 101, 601,
// each only when its builder wrote a descriptor with at least one id. The status of the last class
// subscribed, 0 when none was; 2 when the address type cannot receive events (none of 2, 3, 7); -50 for
// a null session; -108 when the parameter block cannot be had. *subscribedKinds (optional) gets the kinds
// served by the classes whose subscription succeeded, so that a caller never counts on events that no
// subscription asked for.
int32_t xdmr1SubscribeEvents(Xdmr1Session* session, uint16_t kinds, uint32_t leaseMs, uint16_t* subscribedKinds);
// Ends the session's subscriptions: each class with an empty list and lease 0, in the order 601, 501,
// 101; 8 (none there) from 501 and 101 counts as 0. The status of the last class, with the same checks as
// the subscription.
int32_t xdmr1UnsubscribeEvents(Xdmr1Session* session);

// One class to the wrapper in the request {3, class, list kind (callers pass 2), 0, parameters, length},
// with the wrapper's own version-1 event callback and the session as its context: 0 when the wrapper
// answers 1 (*answer, optional, then gets the answer word), else the wrapper's status; -50 for a null
// session. Parameters of no bytes are sent as none.
int32_t xdmr1SubscribeClass(Xdmr1Session* session, uint32_t objectClass, uint16_t listKind, const uint8_t* params,
                            uint32_t length, uint16_t* answer);
int32_t xdmr1UnsubscribeClass(Xdmr1Session* session, uint32_t objectClass, uint16_t listKind, const uint8_t* params,
                              uint32_t length);
