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

/* The single requests below all have the synchronous form of XDMR_Echo: mode 1, a target of kind 10
 * without callback, the binding, the control pair, the request and the answer. Each answer record is
 * zero-filled first; its one data pointer (when it has one) is client memory given back with
 * XDMR_FreeMemory. */
#define XDMR_SYNC_ARGS                                                                                      \
    uint32_t mode, const XDMR_REPLY_TARGET *target, uint64_t binding, const uint32_t control[2],          \
        const void *request, void *answer

/* Get: one attribute's wire bytes. */
typedef struct XDMR_GET_REQUEST {
    uint32_t object;
    uint16_t attribute;
} XDMR_GET_REQUEST;
typedef struct XDMR_ATTRIBUTE_ANSWER {
    uint32_t object;
    uint16_t attribute;
    const uint8_t* data; /* Get: the value's wire bytes; Set and Set2: none */
    uint32_t length;
} XDMR_ATTRIBUTE_ANSWER;

/* Set: writes a text attribute; the value is the client's text record, length 16 + its byte count. */
typedef struct XDMR_SET_REQUEST {
    uint32_t object;
    uint16_t attribute;
    const XDMR_TEXT* value;
    uint32_t length;
} XDMR_SET_REQUEST;

/* Set2: as Set, with extra bytes (a file box's password, 4 bytes little-endian, when flags is 1). */
typedef struct XDMR_SET2_REQUEST {
    uint8_t flags;
    uint8_t extraLength;
    const uint8_t* extra;
    uint32_t object;
    uint16_t attribute;
    const XDMR_TEXT* value;
    uint32_t length;
} XDMR_SET2_REQUEST;

/* ExecuteMethod: parameters in device form (an XDMR_METHOD_BLOCK for method 104); the result likewise,
 * with the method's own result code. */
typedef struct XDMR_METHOD_REQUEST {
    uint32_t object;
    uint16_t method;
    const void* params;
    uint32_t length;
} XDMR_METHOD_REQUEST;
typedef struct XDMR_METHOD_ANSWER {
    uint32_t object;
    uint16_t method;
    const uint8_t* result;
    uint16_t resultCode;
    uint16_t reserved[3];
    uint32_t length;
} XDMR_METHOD_ANSWER;

/* ListAttributes: the named attributes of an object (idCount 0: every attribute), as value nodes that
 * carry their ids. The header is the one of every paged list: continuation (0 first), maxSize (the
 * wrapper writes the binding's packet size), state (1 first, 3 continue, 4 end). */
typedef struct XDMR_LIST_ATTRIBUTES_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint32_t object;
    uint16_t idCount;
    const uint16_t* ids;
} XDMR_LIST_ATTRIBUTES_REQUEST;
typedef struct XDMR_LIST_ATTRIBUTES_ANSWER {
    uint16_t continuation;
    uint8_t state;
    uint32_t object;
    uint16_t attributeCount;
    const XDMR_VALUE* values;
    uint32_t dataLength; /* the wire size: per attribute u16 id, u16 length, the value */
} XDMR_LIST_ATTRIBUTES_ANSWER;

/* Reserve: opens the device's log channel for the transport kind at 8; the answer carries the address
 * to bind for it. Unreserve releases it by that address. */
typedef struct XDMR_RESERVE_REQUEST {
    uint16_t cls;
    uint16_t zero;
    uint32_t cls32;
    uint8_t transportKind;
} XDMR_RESERVE_REQUEST;
typedef struct XDMR_RESERVE_ANSWER {
    uint32_t reservation;
    uint32_t zero;
    XDMR_ADDRESS address;
} XDMR_RESERVE_ANSWER;
typedef struct XDMR_UNRESERVE_REQUEST {
    XDMR_ADDRESS address;
} XDMR_UNRESERVE_REQUEST;

/* DeleteFiles and ReplaceFiles: per-file results (u32 status each: 1, 8 unknown, 30 password). */
typedef struct XDMR_DELETE_FILES_REQUEST {
    uint16_t count;
    uint32_t password;
    const uint32_t* ids;
} XDMR_DELETE_FILES_REQUEST;
typedef struct XDMR_DELETE_FILES_ANSWER {
    uint16_t resultCount;
    uint16_t failed;
    const uint32_t* results;
    uint32_t length;
} XDMR_DELETE_FILES_ANSWER;
typedef struct XDMR_REPLACE_FILES_REQUEST {
    uint16_t count;
    uint32_t box;
    uint32_t password1;
    uint32_t password2;
    const uint32_t* ids;
} XDMR_REPLACE_FILES_REQUEST;
typedef struct XDMR_REPLACE_FILES_ANSWER {
    uint32_t box;
    uint16_t resultCount;
    uint16_t failed;
    const uint32_t* results;
    uint32_t length;
} XDMR_REPLACE_FILES_ANSWER;

/* Job and device control: CancelJob, Delete, PauseJob, ResumeJob, PromoteJob, InterruptJob take a job
 * (and a class, read by PromoteJob); Disable, Enable and Reset an object (Reset also a kind). */
typedef struct XDMR_CONTROL_REQUEST {
    uint32_t object;
    uint32_t cls; /* Reset: the kind in its low byte */
} XDMR_CONTROL_REQUEST;
typedef struct XDMR_CONTROL_ANSWER {
    uint32_t object;
    uint16_t deviceCode;
} XDMR_CONTROL_ANSWER;

/* Passwords. */
typedef struct XDMR_PASSWORD_REQUEST {
    uint32_t subject; /* user or file box */
    uint32_t password;
} XDMR_PASSWORD_REQUEST;
typedef struct XDMR_PASSWORD_ANSWER {
    uint8_t known;    /* CheckFileBoxPassword: accepted */
    uint8_t accepted;
    uint8_t reserved[6];
} XDMR_PASSWORD_ANSWER;
typedef struct XDMR_CHANGE_PASSWORD_REQUEST {
    uint32_t box;
    uint32_t current;
    uint32_t next;
    uint32_t confirm;
    uint8_t flags;
} XDMR_CHANGE_PASSWORD_REQUEST;

/* ExecuteFile2: prints a stored job; the copies come from the entry of attribute 2007. */
typedef struct XDMR_PARAM_ENTRY {
    uint16_t attribute;
    uint16_t length;
    const void* value;
} XDMR_PARAM_ENTRY;
typedef struct XDMR_PARAM_LIST {
    uint32_t id;
    uint16_t count;
    const XDMR_PARAM_ENTRY* entries;
} XDMR_PARAM_LIST;
typedef struct XDMR_EXECUTE_FILE2_REQUEST {
    uint32_t storedJob;
    uint8_t one;
    uint16_t one16;
    const XDMR_PARAM_LIST* params;
    const XDMR_PARAM_LIST* params2;
    uint16_t sixteen;
} XDMR_EXECUTE_FILE2_REQUEST;
typedef struct XDMR_EXECUTE_FILE2_ANSWER {
    uint32_t newPrintJob;
    uint32_t reserved;
} XDMR_EXECUTE_FILE2_ANSWER;

#ifdef __cplusplus
static_assert(sizeof(XDMR_GET_REQUEST) == 8 && offsetof(XDMR_GET_REQUEST, attribute) == 4, "get request");
static_assert(sizeof(XDMR_ATTRIBUTE_ANSWER) == 24 && offsetof(XDMR_ATTRIBUTE_ANSWER, data) == 8 &&
                  offsetof(XDMR_ATTRIBUTE_ANSWER, length) == 16,
              "attribute answer");
static_assert(sizeof(XDMR_SET_REQUEST) == 24 && offsetof(XDMR_SET_REQUEST, value) == 8 &&
                  offsetof(XDMR_SET_REQUEST, length) == 16,
              "set request");
static_assert(sizeof(XDMR_SET2_REQUEST) == 40 && offsetof(XDMR_SET2_REQUEST, extra) == 8 &&
                  offsetof(XDMR_SET2_REQUEST, object) == 16 && offsetof(XDMR_SET2_REQUEST, attribute) == 20 &&
                  offsetof(XDMR_SET2_REQUEST, value) == 24 && offsetof(XDMR_SET2_REQUEST, length) == 32,
              "set2 request");
static_assert(sizeof(XDMR_METHOD_REQUEST) == 24 && offsetof(XDMR_METHOD_REQUEST, params) == 8 &&
                  offsetof(XDMR_METHOD_REQUEST, length) == 16,
              "method request");
static_assert(sizeof(XDMR_METHOD_ANSWER) == 32 && offsetof(XDMR_METHOD_ANSWER, result) == 8 &&
                  offsetof(XDMR_METHOD_ANSWER, resultCode) == 16 && offsetof(XDMR_METHOD_ANSWER, length) == 24,
              "method answer");
static_assert(sizeof(XDMR_LIST_ATTRIBUTES_REQUEST) == 24 && offsetof(XDMR_LIST_ATTRIBUTES_REQUEST, maxSize) == 2 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_REQUEST, state) == 4 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_REQUEST, object) == 8 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_REQUEST, idCount) == 12 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_REQUEST, ids) == 16,
              "list attributes request");
static_assert(sizeof(XDMR_LIST_ATTRIBUTES_ANSWER) == 32 && offsetof(XDMR_LIST_ATTRIBUTES_ANSWER, state) == 2 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_ANSWER, object) == 4 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_ANSWER, attributeCount) == 8 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_ANSWER, values) == 16 &&
                  offsetof(XDMR_LIST_ATTRIBUTES_ANSWER, dataLength) == 24,
              "list attributes answer");
static_assert(sizeof(XDMR_RESERVE_REQUEST) == 12 && offsetof(XDMR_RESERVE_REQUEST, transportKind) == 8,
              "reserve request");
static_assert(sizeof(XDMR_RESERVE_ANSWER) == 40 && offsetof(XDMR_RESERVE_ANSWER, address) == 8, "reserve answer");
static_assert(sizeof(XDMR_UNRESERVE_REQUEST) == 32, "unreserve request");
static_assert(sizeof(XDMR_DELETE_FILES_REQUEST) == 16 && offsetof(XDMR_DELETE_FILES_REQUEST, password) == 4 &&
                  offsetof(XDMR_DELETE_FILES_REQUEST, ids) == 8,
              "delete files request");
static_assert(sizeof(XDMR_DELETE_FILES_ANSWER) == 24 && offsetof(XDMR_DELETE_FILES_ANSWER, results) == 8 &&
                  offsetof(XDMR_DELETE_FILES_ANSWER, length) == 16,
              "delete files answer");
static_assert(sizeof(XDMR_REPLACE_FILES_REQUEST) == 24 && offsetof(XDMR_REPLACE_FILES_REQUEST, box) == 4 &&
                  offsetof(XDMR_REPLACE_FILES_REQUEST, ids) == 16,
              "replace files request");
static_assert(sizeof(XDMR_REPLACE_FILES_ANSWER) == 24 && offsetof(XDMR_REPLACE_FILES_ANSWER, resultCount) == 4 &&
                  offsetof(XDMR_REPLACE_FILES_ANSWER, results) == 8,
              "replace files answer");
static_assert(sizeof(XDMR_CONTROL_REQUEST) == 8 && sizeof(XDMR_CONTROL_ANSWER) == 8, "control records");
static_assert(sizeof(XDMR_PASSWORD_REQUEST) == 8 && sizeof(XDMR_PASSWORD_ANSWER) == 8, "password records");
static_assert(sizeof(XDMR_CHANGE_PASSWORD_REQUEST) == 20 && offsetof(XDMR_CHANGE_PASSWORD_REQUEST, flags) == 16,
              "change password request");
static_assert(sizeof(XDMR_PARAM_ENTRY) == 16 && offsetof(XDMR_PARAM_ENTRY, value) == 8, "param entry");
static_assert(sizeof(XDMR_PARAM_LIST) == 16 && offsetof(XDMR_PARAM_LIST, entries) == 8, "param list");
static_assert(sizeof(XDMR_EXECUTE_FILE2_REQUEST) == 32 && offsetof(XDMR_EXECUTE_FILE2_REQUEST, one16) == 6 &&
                  offsetof(XDMR_EXECUTE_FILE2_REQUEST, params) == 8 &&
                  offsetof(XDMR_EXECUTE_FILE2_REQUEST, sixteen) == 24,
              "execute file2 request");
#endif

XDMR_STATUS XDMR_Get(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Set(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Set2(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ExecuteMethod(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListAttributes(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Reserve(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Unreserve(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_DeleteFiles(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ReplaceFiles(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_CancelJob(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Delete(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_PauseJob(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ResumeJob(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_PromoteJob(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_InterruptJob(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Disable(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Enable(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Reset(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_CheckUserPassword(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_CheckFileBoxPassword(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ChangeFileBoxPassword(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ExecuteFile2(XDMR_SYNC_ARGS);
/* Operations the device does not carry out for this system: after the frame's checks they answer 7. */
XDMR_STATUS XDMR_AddUser(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_Continue(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_CopyFile(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_CreateFile(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_DeleteFile(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_DeleteUser(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_GetFromFileBox(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_MoveFile(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ResumeJobWithPassword(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_SetToFileBox(XDMR_SYNC_ARGS);

/* --- Paged lists ---
 * Every paged request begins with the header of XDMR_LIST_ATTRIBUTES_REQUEST: u16 continuation at 0
 * (0 first), u16 maxSize at 2 (the wrapper writes the binding's packet size), u8 state at 4 (1 or 0
 * first, 3 continue, 4 end of listing). Every paged answer begins with u16 continuation at 0 (0: nothing
 * follows) and u8 state at 2 (1 open, 4 closed). Statuses 4 (and 29 for GetListElement and
 * ListObjects2) carry data: more entries follow. The entry count is the last u16 before the data. */

/* List: the wire bytes of a list attribute's elements from the continuation point on. */
typedef struct XDMR_LIST_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint32_t object;
    uint16_t attribute;
} XDMR_LIST_REQUEST;
/* The answer of List and ListFiles: u32 at 4 (object or container), u16 at 8 (attribute or class),
 * u16 0 at 10, u16 total at 12, u16 count at 14, data at 16 (List: wire bytes; ListFiles: u32
 * handles), u32 length at 24. */
typedef struct XDMR_LIST_ANSWER {
    uint16_t continuation;
    uint8_t state;
    uint32_t object;
    uint16_t attribute;
    uint16_t zero;
    uint16_t total;
    uint16_t count;
    const uint8_t* data;
    uint32_t length;
} XDMR_LIST_ANSWER;

/* ListFiles: 4033 lists the file boxes, 4037 the forms, any other container the stored jobs of the box
 * of that number (its password at 12). */
typedef struct XDMR_LIST_FILES_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint32_t container;
    uint32_t password;
    uint16_t cls;
    uint8_t reserved[6];
} XDMR_LIST_FILES_REQUEST;

/* ListJobs: print jobs (kind 22) or stored jobs (kind 20) of class 501; the answer's announced count
 * and count differ only when the device misstates one. */
typedef struct XDMR_LIST_JOBS_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint16_t firstSelector;
    uint8_t jobKind;
    uint32_t cls;
} XDMR_LIST_JOBS_REQUEST;
/* The answer of ListJobs and ListObjects2: u16 at 4, u8 at 6, u32 at 8, u16 total at 12, u16 at 14
 * (ListJobs: the announced count), u16 count at 16, u32 handles at 24, u32 length at 32. */
typedef struct XDMR_LIST_JOBS_ANSWER {
    uint16_t continuation;
    uint8_t state;
    uint16_t selector;
    uint8_t kind;
    uint32_t cls;
    uint16_t total;
    uint16_t announced;
    uint16_t count;
    const uint32_t* handles;
    uint32_t length;
} XDMR_LIST_JOBS_ANSWER;

/* ListObjects: every object of a class, in creation order. */
typedef struct XDMR_LIST_OBJECTS_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint16_t cls;
} XDMR_LIST_OBJECTS_REQUEST;
typedef struct XDMR_LIST_OBJECTS_ANSWER {
    uint16_t continuation;
    uint8_t state;
    uint16_t cls;
    uint16_t total;
    uint16_t zero;
    uint16_t count;
    const uint32_t* handles;
    uint32_t length;
} XDMR_LIST_OBJECTS_ANSWER;

/* ListObjects2: the objects of a class in a container; for list kind 20 (stored jobs) `start` is the
 * box's password. */
typedef struct XDMR_LIST_OBJECTS2_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint16_t cls;
    uint8_t listKind;
    uint32_t container;
    uint32_t start;
    uint16_t previousCount;
} XDMR_LIST_OBJECTS2_REQUEST;

/* ListEx: the items of an attribute by value type (4 u16, 24 u8, 25 bytes), as value nodes. */
typedef struct XDMR_LIST_EX_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint32_t object;
    uint16_t selector;
    const uint16_t* attribute;
    uint8_t zeros[24];
} XDMR_LIST_EX_REQUEST;
typedef struct XDMR_LIST_EX_ANSWER {
    uint16_t continuation;
    uint8_t state;
    uint32_t object;
    uint16_t attribute;
    uint64_t zero;
    uint16_t valueType;
    uint16_t total;
    uint16_t zero2;
    uint16_t itemCount;
    const XDMR_VALUE* items;
    uint32_t dataLength;
} XDMR_LIST_EX_ANSWER;

/* GetListElement: the elements of an element list, as value nodes; 29 while more follow. */
typedef struct XDMR_GET_LIST_ELEMENT_REQUEST {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
    uint8_t zero;
    uint16_t zero16;
    uint64_t zero64;
    uint32_t object;
    uint16_t attribute;
    uint16_t previousCount;
} XDMR_GET_LIST_ELEMENT_REQUEST;
typedef struct XDMR_GET_LIST_ELEMENT_ANSWER {
    uint16_t continuation;
    uint8_t state;
    uint32_t object;
    uint16_t attribute;
    uint16_t total;
    uint16_t zero;
    uint16_t elementCount;
    const XDMR_VALUE* elements;
    uint32_t dataLength;
} XDMR_GET_LIST_ELEMENT_ANSWER;

#ifdef __cplusplus
static_assert(sizeof(XDMR_LIST_REQUEST) == 16 && offsetof(XDMR_LIST_REQUEST, state) == 4 &&
                  offsetof(XDMR_LIST_REQUEST, object) == 8 && offsetof(XDMR_LIST_REQUEST, attribute) == 12,
              "list request");
static_assert(sizeof(XDMR_LIST_ANSWER) == 32 && offsetof(XDMR_LIST_ANSWER, object) == 4 &&
                  offsetof(XDMR_LIST_ANSWER, attribute) == 8 && offsetof(XDMR_LIST_ANSWER, total) == 12 &&
                  offsetof(XDMR_LIST_ANSWER, count) == 14 && offsetof(XDMR_LIST_ANSWER, data) == 16 &&
                  offsetof(XDMR_LIST_ANSWER, length) == 24,
              "list answer");
static_assert(sizeof(XDMR_LIST_FILES_REQUEST) == 24 && offsetof(XDMR_LIST_FILES_REQUEST, container) == 8 &&
                  offsetof(XDMR_LIST_FILES_REQUEST, password) == 12 && offsetof(XDMR_LIST_FILES_REQUEST, cls) == 16,
              "list files request");
static_assert(sizeof(XDMR_LIST_JOBS_REQUEST) == 16 && offsetof(XDMR_LIST_JOBS_REQUEST, firstSelector) == 6 &&
                  offsetof(XDMR_LIST_JOBS_REQUEST, jobKind) == 8 && offsetof(XDMR_LIST_JOBS_REQUEST, cls) == 12,
              "list jobs request");
static_assert(sizeof(XDMR_LIST_JOBS_ANSWER) == 40 && offsetof(XDMR_LIST_JOBS_ANSWER, selector) == 4 &&
                  offsetof(XDMR_LIST_JOBS_ANSWER, kind) == 6 && offsetof(XDMR_LIST_JOBS_ANSWER, cls) == 8 &&
                  offsetof(XDMR_LIST_JOBS_ANSWER, total) == 12 && offsetof(XDMR_LIST_JOBS_ANSWER, announced) == 14 &&
                  offsetof(XDMR_LIST_JOBS_ANSWER, count) == 16 && offsetof(XDMR_LIST_JOBS_ANSWER, handles) == 24 &&
                  offsetof(XDMR_LIST_JOBS_ANSWER, length) == 32,
              "list jobs answer");
static_assert(sizeof(XDMR_LIST_OBJECTS_REQUEST) == 8 && offsetof(XDMR_LIST_OBJECTS_REQUEST, cls) == 6,
              "list objects request");
static_assert(sizeof(XDMR_LIST_OBJECTS_ANSWER) == 32 && offsetof(XDMR_LIST_OBJECTS_ANSWER, cls) == 4 &&
                  offsetof(XDMR_LIST_OBJECTS_ANSWER, total) == 6 && offsetof(XDMR_LIST_OBJECTS_ANSWER, count) == 10 &&
                  offsetof(XDMR_LIST_OBJECTS_ANSWER, handles) == 16 && offsetof(XDMR_LIST_OBJECTS_ANSWER, length) == 24,
              "list objects answer");
static_assert(sizeof(XDMR_LIST_OBJECTS2_REQUEST) == 24 && offsetof(XDMR_LIST_OBJECTS2_REQUEST, cls) == 6 &&
                  offsetof(XDMR_LIST_OBJECTS2_REQUEST, listKind) == 8 &&
                  offsetof(XDMR_LIST_OBJECTS2_REQUEST, container) == 12 &&
                  offsetof(XDMR_LIST_OBJECTS2_REQUEST, start) == 16 &&
                  offsetof(XDMR_LIST_OBJECTS2_REQUEST, previousCount) == 20,
              "list objects2 request");
static_assert(sizeof(XDMR_LIST_EX_REQUEST) == 48 && offsetof(XDMR_LIST_EX_REQUEST, object) == 8 &&
                  offsetof(XDMR_LIST_EX_REQUEST, selector) == 12 && offsetof(XDMR_LIST_EX_REQUEST, attribute) == 16,
              "list ex request");
static_assert(sizeof(XDMR_LIST_EX_ANSWER) == 48 && offsetof(XDMR_LIST_EX_ANSWER, attribute) == 8 &&
                  offsetof(XDMR_LIST_EX_ANSWER, zero) == 16 && offsetof(XDMR_LIST_EX_ANSWER, valueType) == 24 &&
                  offsetof(XDMR_LIST_EX_ANSWER, total) == 26 && offsetof(XDMR_LIST_EX_ANSWER, itemCount) == 30 &&
                  offsetof(XDMR_LIST_EX_ANSWER, items) == 32 && offsetof(XDMR_LIST_EX_ANSWER, dataLength) == 40,
              "list ex answer");
static_assert(sizeof(XDMR_GET_LIST_ELEMENT_REQUEST) == 24 && offsetof(XDMR_GET_LIST_ELEMENT_REQUEST, zero) == 5 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_REQUEST, zero16) == 6 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_REQUEST, zero64) == 8 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_REQUEST, object) == 16 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_REQUEST, attribute) == 20 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_REQUEST, previousCount) == 22,
              "get list element request");
static_assert(sizeof(XDMR_GET_LIST_ELEMENT_ANSWER) == 32 && offsetof(XDMR_GET_LIST_ELEMENT_ANSWER, attribute) == 8 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_ANSWER, total) == 10 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_ANSWER, elementCount) == 14 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_ANSWER, elements) == 16 &&
                  offsetof(XDMR_GET_LIST_ELEMENT_ANSWER, dataLength) == 24,
              "get list element answer");
#endif

XDMR_STATUS XDMR_List(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListFiles(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListJobs(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListObjects(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListObjects2(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListEx(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_GetListElement(XDMR_SYNC_ARGS);

/* --- Requests over several objects ---
 * Get2, ListHandleAttributes and ListObjectAttributes answer value nodes (with ids) per object; their
 * dataLength is the wire size of the data: per attribute u16 id, u16 length and the value, per object 6
 * bytes more. */

/* Get2: the named attributes of several objects, while their cumulative wire size is at most maxSize
 * (6 per object, 4 + the value per attribute). 11 when an object is unknown, 9 when none has any of the
 * attributes, 34 when the first object alone does not fit, 33 (with data) when some objects or attributes
 * were left out, else 1. 7 on a version-1 device. */
typedef struct XDMR_GET2_REQUEST {
    uint16_t maxSize; /* 492 */
    uint8_t zero;
    uint8_t zero2;
    uint64_t zero64;
    uint16_t objectCount;
    const uint32_t* objects;
    uint16_t attributeCount;
    const uint16_t* ids;
} XDMR_GET2_REQUEST;
typedef struct XDMR_GET2_ANSWER {
    uint16_t objectCount;
    const XDMR_OBJECT* objects;
    uint32_t dataLength;
} XDMR_GET2_ANSWER;

/* ListHandleAttributes: the named attributes of the given handles, objects in handle order while they fit
 * the binding's packet size (480; 1024 over a local port of type 6 or 15), at least one. Handles that do
 * not exist are left out; 8 when none exists. 1 when all were answered, else 4 (with data). */
typedef struct XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST {
    uint16_t handleCount;
    const uint32_t* handles;
    uint16_t attributeCount;
    const uint16_t* ids;
} XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST;
typedef struct XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER {
    uint16_t objectCount;
    uint16_t attributesPerObject;
    const XDMR_OBJECT* objects;
    uint32_t dataLength;
} XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER;

/* ListObjectAttributes: the named attributes of every object of a class, as values tagged with their
 * object, paged by packetSize. continuation and state as in the paged lists' header (0 and 1 first, the
 * answer's continuation with 3 to go on, 4 to close the listing). 1 at the end, 4 (with data) while more
 * follow. */
typedef struct XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST {
    uint16_t cls;
    uint16_t packetSize;
    uint16_t continuation;
    uint16_t state;
    uint16_t attributesPerObject;
    const uint16_t* ids;
} XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST;
typedef struct XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER {
    uint16_t continuation;
    uint16_t state;
    uint16_t valueCount;
    const XDMR_TAGGED_VALUE* values;
    uint32_t dataLength;
} XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER;

/* SetListElement: an element operation on a list attribute; the devices carry none out (7). */
typedef struct XDMR_SET_LIST_ELEMENT_REQUEST {
    uint8_t operation;
    uint8_t flags;
    uint16_t byteCount;
    const uint8_t* bytes;
    uint32_t object;
    uint32_t kind;
    const XDMR_TEXT* value;
    uint32_t length;
} XDMR_SET_LIST_ELEMENT_REQUEST;
typedef struct XDMR_SET_LIST_ELEMENT_ANSWER {
    uint32_t words[2];
} XDMR_SET_LIST_ELEMENT_ANSWER;

#ifdef __cplusplus
static_assert(sizeof(XDMR_GET2_REQUEST) == 48 && offsetof(XDMR_GET2_REQUEST, zero) == 2 &&
                  offsetof(XDMR_GET2_REQUEST, zero2) == 3 && offsetof(XDMR_GET2_REQUEST, zero64) == 8 &&
                  offsetof(XDMR_GET2_REQUEST, objectCount) == 16 && offsetof(XDMR_GET2_REQUEST, objects) == 24 &&
                  offsetof(XDMR_GET2_REQUEST, attributeCount) == 32 && offsetof(XDMR_GET2_REQUEST, ids) == 40,
              "get2 request");
static_assert(sizeof(XDMR_GET2_ANSWER) == 24 && offsetof(XDMR_GET2_ANSWER, objects) == 8 &&
                  offsetof(XDMR_GET2_ANSWER, dataLength) == 16,
              "get2 answer");
static_assert(sizeof(XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST) == 32 &&
                  offsetof(XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST, handles) == 8 &&
                  offsetof(XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST, attributeCount) == 16 &&
                  offsetof(XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST, ids) == 24,
              "list handle attributes request");
static_assert(sizeof(XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER) == 24 &&
                  offsetof(XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER, attributesPerObject) == 2 &&
                  offsetof(XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER, objects) == 8 &&
                  offsetof(XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER, dataLength) == 16,
              "list handle attributes answer");
static_assert(sizeof(XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST) == 24 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST, packetSize) == 2 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST, continuation) == 4 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST, state) == 6 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST, attributesPerObject) == 8 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST, ids) == 16,
              "list object attributes request");
static_assert(sizeof(XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER) == 24 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER, state) == 2 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER, valueCount) == 4 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER, values) == 8 &&
                  offsetof(XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER, dataLength) == 16,
              "list object attributes answer");
static_assert(sizeof(XDMR_SET_LIST_ELEMENT_REQUEST) == 40 && offsetof(XDMR_SET_LIST_ELEMENT_REQUEST, byteCount) == 2 &&
                  offsetof(XDMR_SET_LIST_ELEMENT_REQUEST, bytes) == 8 &&
                  offsetof(XDMR_SET_LIST_ELEMENT_REQUEST, object) == 16 &&
                  offsetof(XDMR_SET_LIST_ELEMENT_REQUEST, kind) == 20 &&
                  offsetof(XDMR_SET_LIST_ELEMENT_REQUEST, value) == 24 &&
                  offsetof(XDMR_SET_LIST_ELEMENT_REQUEST, length) == 32,
              "set list element request");
static_assert(sizeof(XDMR_SET_LIST_ELEMENT_ANSWER) == 8, "set list element answer");
#endif

XDMR_STATUS XDMR_Get2(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListHandleAttributes(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_ListObjectAttributes(XDMR_SYNC_ARGS);
XDMR_STATUS XDMR_SetListElement(XDMR_SYNC_ARGS);

/* The type of every synchronous request function. */
typedef XDMR_STATUS (*XDMR_SYNC_FUNCTION)(XDMR_SYNC_ARGS);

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
/* --- Discovery --- */

/* The callback of an asynchronous request: a handle, a value, the context of the target, the status and
 * the client's record (given back with XDMR_ReleaseParam). */
typedef void (*XDMR_RESULT_CALLBACK)(uint64_t handle, uint16_t value, void* context, uint16_t status, void* record);

/* The record of a discovery result: u16 count at 0, then count protocol addresses of 32 bytes from 8. */
typedef struct XDMR_DISCOVERY {
    uint16_t count;
    uint8_t reserved[6];
    XDMR_ADDRESS addresses[1]; /* count entries */
} XDMR_DISCOVERY;

enum { XDMR_DISCOVERY_ADDRESSES_OFFSET = 8 };

#ifdef __cplusplus
static_assert(offsetof(XDMR_DISCOVERY, addresses) == XDMR_DISCOVERY_ADDRESSES_OFFSET, "addresses at 8");
#endif

/* Discovers the devices at a target: type 2 (IPv4 255.255.255.255 or 0.0.0.0 every device, a.b.c.255 that
 * subnet, else one address) or type 3 (IPX network; 0 or 0xFFFFFFFF every network). 1 when the discovery
 * started: the target's callback then runs once, XDMR_RESULT_CALLBACK(0, 0, context, 1, XDMR_DISCOVERY*),
 * when the last device that answers within timeoutMs has answered, or at the time-out with count 0.
 * 6 before the start, 11 for a missing target, callback or address or a last argument other than 0,
 * 0x8009 when the record cannot be made. */
XDMR_STATUS XDMR_DiscoverAsync(const XDMR_REPLY_TARGET* target, const XDMR_ADDRESS* address, uint32_t timeoutMs,
                               uint32_t zero);

/* --- Log records ---
 * AcquireRecords2 is the one request that completes through its target's callback: mode 2, a target of
 * kind 10 with an XDMR_RESULT_CALLBACK and its context, the binding (normally one made at the reserved log
 * channel), the control pair, the request and a null answer. 1 when the batches are queued; 6 before the
 * start; 11 for a missing argument, another mode, a target without callback, an answer or a binding that
 * is not bound; 8 for a log the device has not; 7 on a version-1 device; 20 when the device is
 * unreachable. The callback then runs on the callback thread once per batch:
 * XDMR_RESULT_CALLBACK(binding, batch number from 1, context, status, XDMR_RECORDS*), status 29 while more
 * batches follow, then 1; an empty range (or one wholly past the newest record) gives one batch of count 0
 * with 1; a range that starts before the oldest record held gives one batch with 11. A batch with a status
 * other than 29 and 1 (11, 0x8009 when its record cannot be made, or an injected one) carries no record
 * (null) and is the last; a batch made late by a fault may still come after the one with 1. Each record is a callback record, given back with XDMR_ReleaseParam; batches not
 * yet run when the binding ends are cancelled and never delivered. */

/* The request: the log object (500001 job log, 500002 service-call log), 2, the first record number, the
 * number of records (the low u16 is what callers fill), 3, then zeros. */
typedef struct XDMR_ACQUIRE_RECORDS2_REQUEST {
    uint32_t log;
    uint32_t two;
    uint32_t first;
    uint32_t number;
    uint16_t three;
    uint8_t zero;
    uint8_t zero2;
    uint32_t zero32;
} XDMR_ACQUIRE_RECORDS2_REQUEST;

/* One batch of records: count objects whose handle is the record number and whose attributes are the
 * record's; dataLength is their wire size as in the answers over several objects. */
typedef struct XDMR_RECORDS {
    uint16_t count;
    const XDMR_OBJECT* records;
    uint32_t dataLength;
} XDMR_RECORDS;

enum { XDMR_LOG_JOBS = 500001, XDMR_LOG_SERVICE_CALLS = 500002 };

#ifdef __cplusplus
static_assert(sizeof(XDMR_ACQUIRE_RECORDS2_REQUEST) == 24 && offsetof(XDMR_ACQUIRE_RECORDS2_REQUEST, two) == 4 &&
                  offsetof(XDMR_ACQUIRE_RECORDS2_REQUEST, first) == 8 &&
                  offsetof(XDMR_ACQUIRE_RECORDS2_REQUEST, number) == 12 &&
                  offsetof(XDMR_ACQUIRE_RECORDS2_REQUEST, three) == 16 &&
                  offsetof(XDMR_ACQUIRE_RECORDS2_REQUEST, zero) == 18 &&
                  offsetof(XDMR_ACQUIRE_RECORDS2_REQUEST, zero32) == 20,
              "acquire records2 request");
static_assert(sizeof(XDMR_RECORDS) == 24 && offsetof(XDMR_RECORDS, records) == 8 &&
                  offsetof(XDMR_RECORDS, dataLength) == 16,
              "XDMR_RECORDS layout");
#endif

XDMR_STATUS XDMR_AcquireRecords2(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding,
                                 const uint32_t control[2], const void* request, void* answer);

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
