// The version-2 event subscriptions: the event codes each object class is subscribed with, by the kinds
// asked and the device's event masks; the SetListElement request that carries one class's descriptor to
// the wrapper; and the subscription and removal of a session's events class by class.
#pragma once

#include <cstdint>

struct Xdmr2Session;

// The kinds of events a subscription asks for.
inline constexpr uint16_t kXdmr2EventsJobState = 1;
inline constexpr uint16_t kXdmr2EventsComponentState = 2;
inline constexpr uint16_t kXdmr2EventsJobProgress = 4;
inline constexpr uint16_t kXdmr2EventsJobNotice = 8;
inline constexpr uint16_t kXdmr2EventsLogPointers = 32;

// The classes subscribed, and the answer of a session whose address type cannot receive events.
inline constexpr uint32_t kXdmr2EventClassJobs = 501;
inline constexpr uint32_t kXdmr2EventClassPrinter = 601;
inline constexpr uint32_t kXdmr2EventClassLogs = 2012;
inline constexpr int32_t kXdmr2EventsNotReceivable = 2;
// SetListElement operations on the event-notification list (list kind 2).
inline constexpr uint8_t kXdmr2ListAdd = 2;
inline constexpr uint8_t kXdmr2ListRemove = 4;
inline constexpr uint16_t kXdmr2EventListKind = 2;
// The classes whose subscription was sent and accepted, as xdmr2SubscribeEvents hands them back.
inline constexpr uint32_t kXdmr2AcceptedJobs = 1;
inline constexpr uint32_t kXdmr2AcceptedPrinter = 2;
inline constexpr uint32_t kXdmr2AcceptedLogs = 4;
// Room for the codes of one class.
inline constexpr uint16_t kXdmr2EventCodesMax = 8;

// The codes one class is subscribed with for the kinds, in the order the device is told them: class 501
// 155, 24, 154 (job state), 18 (progress), 58 (kind 8), each only when the device lists it; class 601 153
// (component state) when listed; class 2012 94 (log pointers) without a support test.
struct Xdmr2EventCodes {
    uint16_t count = 0;
    uint16_t codes[kXdmr2EventCodesMax] = {};
};
Xdmr2EventCodes xdmr2EventCodesOf(Xdmr2Session* session, uint32_t objectClass, uint16_t kinds);

// SetListElement {operation, 0, 0, null, class, list kind, descriptor, length} with the wrapper's
// version-2 event callback and the session as its context: 0 when the wrapper answers 1, else its status;
// -50 for a null session or descriptor, a length of 0 or one past 65535.
int32_t xdmr2SetListElement(Xdmr2Session* session, uint8_t operation, uint32_t objectClass, uint16_t listKind,
                            const uint8_t* descriptor, uint32_t length);

// Subscribes the session's events of the kinds for leaseMs, class by class in the order 501, 601, 2012,
// each only when its descriptor has bytes and at least one code. The status of the last request sent, 0
// when none was; 2 when the address type cannot receive events (none of 2, 3, 7); -50 for a null session;
// -108 when the descriptor buffer cannot be had. *accepted (optional, cleared first) gets the classes
// whose request was sent and answered 0, so that no caller counts on events nobody asked for.
int32_t xdmr2SubscribeEvents(Xdmr2Session* session, uint16_t kinds, uint32_t leaseMs, uint32_t* accepted);
// Removes the session's subscriptions: 601, then 501 (each descriptor without codes, lease 0), then 2012
// when withLogs says the log class was subscribed. The status of the last request sent, with the same
// checks as the subscription.
int32_t xdmr2UnsubscribeEvents(Xdmr2Session* session, bool withLogs);
