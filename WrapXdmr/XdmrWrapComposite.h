// The wrapper's operations that make more than one client request or wait for the client's callbacks:
// the batched and multi-step attribute lists, Get2, the event subscriptions of both plug-in versions,
// list elements and the collection of log records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapOps.h"
#include "siblings/krvxdm6/xdmr.h"

// The request of a subscription as the plug-ins build it: u8 at 0, u32 object class at 4, u16 list kind
// at 8, the parameter bytes at 16 and their u16 length at 32.
struct XdmrSubscribeRequest {
    uint8_t operation;
    uint32_t objectClass;
    uint16_t listKind;
    uint16_t reserved;
    const uint8_t* parameters;
    uint64_t reserved2;
    uint16_t parameterLength;
};
static_assert(offsetof(XdmrSubscribeRequest, objectClass) == 4);
static_assert(offsetof(XdmrSubscribeRequest, parameters) == 16);
static_assert(offsetof(XdmrSubscribeRequest, parameterLength) == 32);

// Subscribes the binding to the class's events. The parameter bytes are a u16 event count, that many u16
// ids and, last, a u32 (the lease) passed on by itself; they must hold 2 + 2 x count + 4 bytes. The ids go
// to the client in a block of their own, freed after the call. The callback (the version-1 event callback
// when null) and its context (the plug-in's session record) go in the reply target. 6 when not started;
// 11 for a missing handle, control pair, request or parameter bytes, or parameters too short; 0x8009
// when the id block cannot be had; else the client's status. `answer` is not read.
XdmrStatus xdmrWrapSubscribeEvent(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request,
                                  void* answer, XDMR_EVENT_CALLBACK callback, void* context);
// The same for a version-2 device: the class and the whole parameter block {bytes, length} go to the
// client's second subscription; the default callback is the version-2 one.
XdmrStatus xdmrWrapSubscribeEvent2(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request,
                                   void* answer, XDMR_EVENT_CALLBACK callback, void* context);
// Ends the binding's subscription of the request's class: 1 whatever the client answers; 6 when not
// started, 11 for a missing handle, control pair or request. No callback of it starts after the return.
XdmrStatus xdmrWrapUnsubscribeEvent(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request);
XdmrStatus xdmrWrapUnsubscribeEvent2(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request);

// ListHandleAttributes: the client's request {u16 handle count, u32 handles at 8, u16 attribute count at 16,
// u16 ids at 24}; the answer {u16 object count, u16 attributes per object, read at 8, block at 16, u16
// length at 24} holds per object its u32 handle, then each attribute as id and value in Glue.
using XdmrWrapListHandleAttributesRequest = XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST;
struct XdmrWrapObjectsAnswer {
    uint16_t objectCount;
    uint16_t attributesPerObject;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapObjectsAnswer) == 32 && offsetof(XdmrWrapObjectsAnswer, attributesPerObject) == 2 &&
              offsetof(XdmrWrapObjectsAnswer, read) == 8 && offsetof(XdmrWrapObjectsAnswer, block) == 16 &&
              offsetof(XdmrWrapObjectsAnswer, length) == 24);

// ListJobAttributes: the job list's request in the first 16 bytes, then the attribute list.
struct XdmrWrapListJobAttributesRequest {
    XDMR_LIST_JOBS_REQUEST jobs;
    uint16_t attributeCount;
    const uint16_t* ids;
};
static_assert(sizeof(XdmrWrapListJobAttributesRequest) == 32 &&
              offsetof(XdmrWrapListJobAttributesRequest, attributeCount) == 16 &&
              offsetof(XdmrWrapListJobAttributesRequest, ids) == 24);
// The answer: the job list's words at 0, 4, 6 and 8 at 0, 2, 4 and 8; at 12 the job count, then the
// object count; at 14 the attributes per object; the objects as ListHandleAttributes writes them.
struct XdmrWrapListJobAttributesAnswer {
    uint16_t continuation;
    uint16_t selector;
    uint8_t kind;
    uint32_t cls;
    uint16_t count;
    uint16_t attributesPerObject;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapListJobAttributesAnswer) == 40 &&
              offsetof(XdmrWrapListJobAttributesAnswer, selector) == 2 &&
              offsetof(XdmrWrapListJobAttributesAnswer, kind) == 4 &&
              offsetof(XdmrWrapListJobAttributesAnswer, cls) == 8 &&
              offsetof(XdmrWrapListJobAttributesAnswer, count) == 12 &&
              offsetof(XdmrWrapListJobAttributesAnswer, attributesPerObject) == 14 &&
              offsetof(XdmrWrapListJobAttributesAnswer, read) == 16 &&
              offsetof(XdmrWrapListJobAttributesAnswer, block) == 24 &&
              offsetof(XdmrWrapListJobAttributesAnswer, length) == 32);

// ListObjectAttributes: the client's request {u16 class, u16 packet size, u16 continuation at 4, u16 state
// at 6, u16 attributes per object at 8, ids at 16}; the answer {continuation, state, u16 entry count at 4,
// read at 8, block at 16, u16 length at 24} holds per value its object's u32 handle, its id and value.
using XdmrWrapListObjectAttributesRequest = XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST;
struct XdmrWrapListObjectAttributesAnswer {
    uint16_t continuation;
    uint16_t state;
    uint16_t count;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapListObjectAttributesAnswer) == 32 &&
              offsetof(XdmrWrapListObjectAttributesAnswer, state) == 2 &&
              offsetof(XdmrWrapListObjectAttributesAnswer, count) == 4 &&
              offsetof(XdmrWrapListObjectAttributesAnswer, read) == 8 &&
              offsetof(XdmrWrapListObjectAttributesAnswer, block) == 16 &&
              offsetof(XdmrWrapListObjectAttributesAnswer, length) == 24);

// Get2 and AcquireRecords2: {u16 count, read at 8, block at 16, u16 length at 24}. Get2 writes per object
// its u32 handle, u16 attribute count, then each attribute as id, length and value; AcquireRecords2 per
// record its u32 record id, then its attribute list.
using XdmrWrapGet2Request = XDMR_GET2_REQUEST;
struct XdmrWrapCountedAnswer {
    uint16_t count;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapCountedAnswer) == 32 && offsetof(XdmrWrapCountedAnswer, read) == 8 &&
              offsetof(XdmrWrapCountedAnswer, block) == 16 && offsetof(XdmrWrapCountedAnswer, length) == 24);
using XdmrWrapAcquireRecords2Request = XDMR_ACQUIRE_RECORDS2_REQUEST;

// SetListElement: u8 operation, u8 at 1, u16 byte count at 2, the bytes at 8, u32 at 16 (the object, or
// the class for the event-subscription list), u32 element kind at 20, the value at 24, u16 value length
// at 40.
struct XdmrWrapSetListElementRequest {
    uint8_t operation;
    uint8_t flags;
    uint16_t byteCount;
    const uint8_t* bytes;
    uint32_t object;
    uint32_t kind;
    const uint8_t* value;
    uint64_t reserved;
    uint16_t valueLength;
};
static_assert(sizeof(XdmrWrapSetListElementRequest) == 48 && offsetof(XdmrWrapSetListElementRequest, byteCount) == 2 &&
              offsetof(XdmrWrapSetListElementRequest, bytes) == 8 &&
              offsetof(XdmrWrapSetListElementRequest, object) == 16 &&
              offsetof(XdmrWrapSetListElementRequest, kind) == 20 &&
              offsetof(XdmrWrapSetListElementRequest, value) == 24 &&
              offsetof(XdmrWrapSetListElementRequest, valueLength) == 40);
// The element kind of the event-subscription list.
inline constexpr uint32_t kXdmrEventSubscriptionList = 2;

// Every operation below: 6 before the start; the answer cleared first; a status its callers read no
// answer for leaves no block.

// The attributes of the request's handles, in batches of the handle count or of as many handles as fit
// one packet when that is smaller. A batch that is not 1 is skipped; the result is the last batch's
// status, and the answer is kept for 1 and 4. 11 for a missing argument or no attribute ids (before any
// request), 6 for a handle count of 0; a value that cannot be converted ends with 9, a block that cannot
// grow with 0x8009, an answer over 65535 bytes with 5. The caller's request is left as it was.
XdmrStatus xdmrWrapListHandleAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                        XdmrWrapListHandleAttributesRequest* request, XdmrWrapObjectsAnswer* answer);
// The job list, then the attributes of its jobs. 4 (logged in category 9) when the job list's two
// counts differ, with nothing more asked; otherwise the status of the job list, or of the attributes
// when there were jobs. The answer keeps its block only for 1.
XdmrStatus xdmrWrapListJobAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                     XdmrWrapListJobAttributesRequest* request,
                                     XdmrWrapListJobAttributesAnswer* answer);
// The class's objects (paged to the end), the attributes of as many as the device answers in one
// packet, and for the objects after the last one answered their attributes one object at a time, with
// the device's listing then closed; the result is 1 after that third step. No object: the object list's
// status. 11 for a missing argument or 0 attributes per object; 9 for a value that cannot be converted.
XdmrStatus xdmrWrapListObjectAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                        XdmrWrapListObjectAttributesRequest* request,
                                        XdmrWrapListObjectAttributesAnswer* answer);
// One Get2 (the request as the plug-in built it). A partial answer with data is 1, one without data 33
// with an empty answer; other statuses but 1 are returned with the answer cleared. 9 for a value that
// cannot be converted, 11 for a missing argument or an answer whose counts its records do not hold.
XdmrStatus xdmrWrapGet2(const XdmrWrapSession* session, const uint32_t* control, const XdmrWrapGet2Request* request,
                        XdmrWrapCountedAnswer* answer);
// Sets a list element; the answer (two u32 words) is cleared and not filled. The event-subscription
// list (kind 2): operation 1 and 2 subscribe the class at 16 with the value as the descriptor (the
// version-2 event callback when callback is null), 3 and 4 unsubscribe it and give 1, 0 and above 4
// give 6. Another kind: the value converted as an attribute parameter of that id and sent with a copy of
// the bytes. 11 for a missing handle, control pair, request or answer.
XdmrStatus xdmrWrapSetListElement(uint64_t binding, const uint32_t* control, const XdmrWrapSetListElementRequest* request,
                                  uint32_t* answer, XDMR_EVENT_CALLBACK callback, void* context);
// Collects log records on a binding of a reserved log channel: the client delivers them in batches on
// its callback thread; the calling thread waits for the last batch, at most the requested count x 20000
// ms over a local port or IEEE 1394 (address types 6, 15, 16, 17), else x 10000 ms, never more than
// 1800000 ms, then unbinds the binding. 1 once a record is held (or after an empty last batch); 20 when
// the wait ended with no record and no last batch; the client's status when it refused the request; 6
// before the start, for a missing argument or when no event can be made; 0x8009 without memory for the
// wait or the first batch; 5 when a first batch alone passes 65535 bytes.
XdmrStatus xdmrWrapAcquireRecords2(const XdmrProtocolAddress* address, uint64_t binding, const uint32_t* control,
                                   const XdmrWrapAcquireRecords2Request* request, XdmrWrapCountedAnswer* answer);
