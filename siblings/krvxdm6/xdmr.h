/* The protocol client's C interface: statuses, addresses, bind parameters, the reply target, the
 * lifecycle and binding calls, memory given back to the client, and the request calls. Every status is
 * a u16; 1 means success. Handles are u64; a binding handle is never 0 and never reused. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "siblings/krvxdm6/xdmr_values.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t XDMR_STATUS;

/* The statuses the client produces; any other value comes from the device. */
enum {
    XDMR_OK = 1,
    XDMR_MORE = 4,
    XDMR_TOO_LARGE = 5,
    XDMR_NOT_INITIALIZED = 6,
    XDMR_NOT_SUPPORTED = 7,
    XDMR_NO_SUCH_OBJECT = 8,
    XDMR_UNKNOWN_ATTRIBUTE = 9,
    XDMR_BAD_ARGUMENT = 11,
    XDMR_DENIED = 12,
    XDMR_NO_SUCH_METHOD = 14,
    XDMR_NO_RESPONSE = 20,
    XDMR_MORE_RECORDS = 29,
    XDMR_REFUSED = 30,
    XDMR_PARTIAL = 33,
    XDMR_GET2_TOO_LARGE = 34,
    XDMR_NO_MEMORY = 0x8009
};

/* The protocol version and flags XDMR_Initialize accepts. */
enum { XDMR_VERSION = 16, XDMR_FLAGS = 0 };

/* The modes of a request: complete before return, or through the target's callback. */
enum { XDMR_MODE_SYNC = 1, XDMR_MODE_CALLBACK = 2 };

/* Protocol address types. */
enum {
    XDMR_ADDR_IP_RESERVED = 1,
    XDMR_ADDR_IP = 2,
    XDMR_ADDR_IPX = 3,
    XDMR_ADDR_IPX_RESERVED = 4,
    XDMR_ADDR_PORT = 6,
    XDMR_ADDR_OTHER = 11,
    XDMR_ADDR_USB = 15,
    XDMR_ADDR_IEEE1394_JOB = 16,
    XDMR_ADDR_IEEE1394 = 17
};

/* A protocol address, 32 bytes, zero-filled; u16 type at 0, then by type (little-endian words):
 *   2 (and 1): IPv4 bytes at 8, u16 port at 12;
 *   3 (and 4): IPX node (6 bytes) at 8, IPX network (4 bytes) at 14, u16 socket at 18;
 *   6, 16, 17: byte 0x20 at 8, port name at 9 (NUL-terminated, at most 22 characters);
 *   15: byte 1 at 8, port name at 9 (at most 16 characters), byte 0x20 at 25;
 *   11: u32 0 at 8, u64 at 16. */
typedef struct XDMR_ADDRESS {
    uint8_t bytes[32];
} XDMR_ADDRESS;

enum {
    XDMR_ADDRESS_TYPE_OFFSET = 0,
    XDMR_ADDRESS_IPV4_OFFSET = 8,
    XDMR_ADDRESS_IP_PORT_OFFSET = 12,
    XDMR_ADDRESS_IPX_NODE_OFFSET = 8,
    XDMR_ADDRESS_IPX_NETWORK_OFFSET = 14,
    XDMR_ADDRESS_IPX_SOCKET_OFFSET = 18,
    XDMR_ADDRESS_PORT_MARK_OFFSET = 8,
    XDMR_ADDRESS_PORT_NAME_OFFSET = 9,
    XDMR_ADDRESS_USB_END_OFFSET = 25,
    XDMR_ADDRESS_OTHER_WORD_OFFSET = 8,
    XDMR_ADDRESS_OTHER_ID_OFFSET = 16
};

/* The parameters of XDMR_Bind, 16 bytes. */
typedef struct XDMR_BIND_PARAMS {
    uint32_t timeoutMs;
    uint8_t retries;
    uint32_t intervalMs;
    uint8_t fromPrinterAddress;
} XDMR_BIND_PARAMS;

/* The reply target every request carries, 32 bytes: kind 10, then the callback and its context (both
 * null for requests that complete before the call returns). */
typedef struct XDMR_REPLY_TARGET {
    uint16_t kind;
    void* callback;
    void* context;
    uint64_t reserved;
} XDMR_REPLY_TARGET;

enum { XDMR_REPLY_TARGET_KIND = 10 };

#ifdef __cplusplus
static_assert(sizeof(XDMR_ADDRESS) == 32, "XDMR_ADDRESS is 32 bytes");
static_assert(sizeof(XDMR_BIND_PARAMS) == 16, "XDMR_BIND_PARAMS is 16 bytes");
static_assert(offsetof(XDMR_BIND_PARAMS, retries) == 4, "retries at 4");
static_assert(offsetof(XDMR_BIND_PARAMS, intervalMs) == 8, "intervalMs at 8");
static_assert(offsetof(XDMR_BIND_PARAMS, fromPrinterAddress) == 12, "fromPrinterAddress at 12");
static_assert(sizeof(XDMR_REPLY_TARGET) == 32, "XDMR_REPLY_TARGET is 32 bytes");
static_assert(offsetof(XDMR_REPLY_TARGET, callback) == 8, "callback at 8");
static_assert(offsetof(XDMR_REPLY_TARGET, context) == 16, "context at 16");
#endif

/* --- Lifecycle and binding --- */

/* Starts the client (version 16, flags 0; other values give 11) and its callback thread; 1 and a
 * non-zero client handle. A second call while started gives 11. */
XDMR_STATUS XDMR_Initialize(uint32_t version, uint32_t flags, uint64_t* client);
/* Cancels every queued callback, waits for the running one, unbinds what is still bound and stops the
 * callback thread: 1. Called on the callback thread: 11, and nothing is done. */
XDMR_STATUS XDMR_Terminate(uint64_t client);
/* Binds an address: 1 and a new handle; 20 when no device answers at the address; 11 for a missing
 * argument, a second argument other than 0 or no retries. */
XDMR_STATUS XDMR_Bind(uint64_t client, const XDMR_ADDRESS* address, uint32_t zero, const XDMR_BIND_PARAMS* params,
                      uint64_t* binding);
/* Cancels the binding's queued callbacks, waits for a running one (unless called on the callback thread)
 * and ends the binding: 1, or 11 for a handle that is not bound. No callback of the binding starts after
 * it returns. */
XDMR_STATUS XDMR_Unbind(uint64_t binding);
/* The address the binding was made with (which 1: the remote endpoint): 1, else 11. */
XDMR_STATUS XDMR_GetEPAddress(uint64_t binding, uint32_t which, XDMR_ADDRESS* endpoint);

/* --- Memory the client hands out --- */

/* Frees the memory attached to an answer, given by the answer's data pointer: 1 (also for null), or 11
 * for a pointer the client did not hand out (left alone). */
XDMR_STATUS XDMR_FreeMemory(const void* dataPointer);
/* Gives back a record a callback received: 1, or 11 for a pointer that is no such record. */
XDMR_STATUS XDMR_ReleaseParam(void* record);

/* --- Requests --- */

/* Echo: request {const u8* data at 0, u32 length at 8} (16 bytes); answer {answer bytes at 0 (memory of
 * the client), u32 length at 8} (16 bytes). */
typedef struct XDMR_ECHO_REQUEST {
    const uint8_t* data;
    uint32_t length;
} XDMR_ECHO_REQUEST;
typedef struct XDMR_ECHO_ANSWER {
    const uint8_t* data;
    uint32_t length;
} XDMR_ECHO_ANSWER;
#ifdef __cplusplus
static_assert(sizeof(XDMR_ECHO_REQUEST) == 16 && sizeof(XDMR_ECHO_ANSWER) == 16, "echo records are 16 bytes");
#endif

XDMR_STATUS XDMR_Echo(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding, const uint32_t control[2],
                      const void* request, void* answer);

/* --- Event subscriptions --- */

/* One item of an event: u16 kind, u8 payload length (computed by the device from the item's wire form),
 * the item's value (a RECORD node) at 8. */
typedef struct XDMR_EVENT_ITEM {
    uint16_t kind;
    uint8_t length;
    const XDMR_VALUE* value;
} XDMR_EVENT_ITEM;

/* The event record a subscription's callback receives (a callback record, given back with
 * XDMR_ReleaseParam): u32 event id (a running number per device, from 1), u8 item count at 4, the items
 * at 8, u32 class at 16, u32 subscription at 20, u32 data length at 24: the sum over the items of 3 + the
 * item's payload bytes. */
typedef struct XDMR_EVENT {
    uint32_t eventId;
    uint8_t itemCount;
    const XDMR_EVENT_ITEM* items;
    uint32_t cls;
    uint32_t subscription;
    uint32_t dataLength;
} XDMR_EVENT;

/* The event ids of a version-1 subscription: u16 count, the ids at 8. */
typedef struct XDMR_EVENT_IDS {
    uint16_t count;
    const uint16_t* ids;
} XDMR_EVENT_IDS;

/* A byte block: the bytes at 0, u32 length at 8. */
typedef struct XDMR_BLOCK {
    const uint8_t* bytes;
    uint32_t length;
} XDMR_BLOCK;

/* The callback of a subscription, run on the callback thread: the subscription, the target's context and
 * the event record, which the callee owns until it gives it back with XDMR_ReleaseParam. */
typedef uint16_t (*XDMR_EVENT_CALLBACK)(uint64_t subscription, void* context, XDMR_EVENT* event);

/* The only delivery the subscriptions know: by the target's callback. */
enum { XDMR_DELIVERY_CALLBACK = 13, XDMR_DESCRIPTOR_MODE = 7 };

#ifdef __cplusplus
static_assert(sizeof(XDMR_EVENT_ITEM) == 16 && offsetof(XDMR_EVENT_ITEM, length) == 2 &&
                  offsetof(XDMR_EVENT_ITEM, value) == 8,
              "XDMR_EVENT_ITEM layout");
static_assert(sizeof(XDMR_EVENT) == 32 && offsetof(XDMR_EVENT, itemCount) == 4 && offsetof(XDMR_EVENT, items) == 8 &&
                  offsetof(XDMR_EVENT, cls) == 16 && offsetof(XDMR_EVENT, subscription) == 20 &&
                  offsetof(XDMR_EVENT, dataLength) == 24,
              "XDMR_EVENT layout");
static_assert(sizeof(XDMR_EVENT_IDS) == 16 && offsetof(XDMR_EVENT_IDS, ids) == 8, "XDMR_EVENT_IDS layout");
static_assert(sizeof(XDMR_BLOCK) == 16 && offsetof(XDMR_BLOCK, length) == 8, "XDMR_BLOCK layout");
#endif

/* Subscribes the binding to the events of a class whose first item's kind is one of the ids, delivered
 * to the target's callback (delivery 13) until the lease (ms of clock time; 0: no end) runs out, the class
 * is unsubscribed or the binding ends. Subscribing the class again replaces the subscription and renews
 * the lease. 1; 6 before the start; 11 for a missing argument, a delivery other than 13, a target without
 * callback or a binding that is not bound; 20 when the device is unreachable. */
XDMR_STATUS XDMR_SubscribeEvent(uint64_t binding, const uint32_t control[2], uint32_t delivery, uint32_t cls,
                                const XDMR_EVENT_IDS* ids, uint32_t lease, const XDMR_REPLY_TARGET* target);
/* The same from a descriptor block: u16 count, count u16 codes, u32 mode (7), u16 n and n bytes of notify
 * address, u32 lease. A short or inconsistent block, or another mode, gives 11; count 0 removes the
 * subscription. 7 on a version-1 device. */
XDMR_STATUS XDMR_SubscribeEvent2(uint64_t binding, const uint32_t control[2], uint32_t delivery, uint32_t cls,
                                 const XDMR_BLOCK* descriptor, const XDMR_REPLY_TARGET* target);
/* Ends the binding's subscription of the class: its queued events are cancelled and a running callback
 * of it is waited for (unless called on the callback thread). 1, or 8 when there was none. */
XDMR_STATUS XDMR_UnsubscribeEvent(uint64_t binding, const uint32_t control[2], uint32_t cls);
XDMR_STATUS XDMR_UnsubscribeEvent2(uint64_t binding, const uint32_t control[2], uint32_t cls);

/* --- For tests --- */

/* A callback the test entry queues: runs on the callback thread with the binding and the context. */
typedef void (*XDMR_TEST_CALLBACK)(uint64_t binding, void* context);
/* Queues callback(binding, context) on the callback thread, due delayMs of clock time from now; it is
 * cancelled (never run) by XDMR_Unbind of the binding or by XDMR_Terminate. 1, 6 before the start, 11
 * for a binding that is not bound or a missing callback, 0x8009 when memory runs out. */
XDMR_STATUS XDMR_TestQueueCallback(uint64_t binding, uint32_t delayMs, XDMR_TEST_CALLBACK callback, void* context);

#ifdef __cplusplus
}
#endif
