// The wrapper's operations that make more than one client request or wait for the client's callbacks:
// here the event subscriptions of both plug-in versions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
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
