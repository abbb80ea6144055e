// The wrapper's single-request device operations for the plug-ins: the forwarders, the size check, and
// the operations that turn the client's answer into a record of the wrapper's own whose data lies in a
// block the plug-in frees with xdmrWrapFree. Every operation returns a 16-bit status: 6 before the start
// (before any argument is read), 11 for a missing argument (6 in the forwarders), 0x8009 when a block
// cannot be had, and otherwise the client's status; the answer record is cleared on every failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "siblings/krvxdm6/xdmr.h"

// The plug-in's session record as the wrapper reads it: its bound-address record (whose u16 at 32 is the
// bound protocol address type) and the binding handle.
struct XdmrWrapSession {
    const uint8_t* bindAddressRecord;
    uint64_t binding;
};
static_assert(sizeof(XdmrWrapSession) == 16 && offsetof(XdmrWrapSession, binding) == 8);
// Where the bound protocol address type lies in a bound-address record.
inline constexpr size_t kBindRecordAddressTypeOffset = 32;

// Echo: request {data pointer, u32 length at 8}; answer {u8 first byte of the device's answer at 0, a
// copy of the answer at 8 when it is longer than one byte, u16 length at 16}.
using XdmrWrapEchoRequest = XDMR_ECHO_REQUEST;
struct XdmrWrapEchoAnswer {
    uint8_t first;
    uint8_t* data;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapEchoAnswer) == 24 && offsetof(XdmrWrapEchoAnswer, data) == 8 &&
              offsetof(XdmrWrapEchoAnswer, length) == 16);

// Get, Set and Set2: object and attribute copied, the data (Get's value bytes) read at 8, block at 16,
// u16 length at 24.
using XdmrWrapGetRequest = XDMR_GET_REQUEST;
struct XdmrWrapAttributeAnswer {
    uint32_t object;
    uint16_t attribute;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapAttributeAnswer) == 32 && offsetof(XdmrWrapAttributeAnswer, attribute) == 4 &&
              offsetof(XdmrWrapAttributeAnswer, read) == 8 && offsetof(XdmrWrapAttributeAnswer, block) == 16 &&
              offsetof(XdmrWrapAttributeAnswer, length) == 24);

// Set: the value in the Glue form of a text attribute parameter.
struct XdmrWrapSetRequest {
    uint32_t object;
    uint16_t attribute;
    const uint8_t* value;
    uint64_t reserved;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapSetRequest) == 32 && offsetof(XdmrWrapSetRequest, attribute) == 4 &&
              offsetof(XdmrWrapSetRequest, value) == 8 && offsetof(XdmrWrapSetRequest, length) == 24);

// Set2: flags and n extra bytes (copied for the client), then as Set.
struct XdmrWrapSet2Request {
    uint8_t flags;
    uint8_t extraLength;
    const uint8_t* extra;
    uint32_t object;
    uint16_t attribute;
    const uint8_t* value;
    uint64_t reserved;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapSet2Request) == 48 && offsetof(XdmrWrapSet2Request, extraLength) == 1 &&
              offsetof(XdmrWrapSet2Request, extra) == 8 && offsetof(XdmrWrapSet2Request, object) == 16 &&
              offsetof(XdmrWrapSet2Request, attribute) == 20 && offsetof(XdmrWrapSet2Request, value) == 24 &&
              offsetof(XdmrWrapSet2Request, length) == 40);

// ExecuteMethod: Glue parameters; the result read at 8, the method's result code at 16, block at 24,
// u16 length at 32.
struct XdmrWrapMethodRequest {
    uint32_t object;
    uint16_t method;
    const uint8_t* params;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapMethodRequest) == 24 && offsetof(XdmrWrapMethodRequest, method) == 4 &&
              offsetof(XdmrWrapMethodRequest, params) == 8 && offsetof(XdmrWrapMethodRequest, length) == 16);
struct XdmrWrapMethodAnswer {
    uint32_t object;
    uint16_t method;
    const uint8_t* read;
    uint16_t resultCode;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapMethodAnswer) == 40 && offsetof(XdmrWrapMethodAnswer, read) == 8 &&
              offsetof(XdmrWrapMethodAnswer, resultCode) == 16 && offsetof(XdmrWrapMethodAnswer, block) == 24 &&
              offsetof(XdmrWrapMethodAnswer, length) == 32);

// ListAttributes: the client's request (its maxSize is overwritten with the binding's packet size);
// continuation, state, object and attribute count copied, the attributes as id and value in Glue read
// at 16, block at 24, u16 length at 32.
using XdmrWrapListAttributesRequest = XDMR_LIST_ATTRIBUTES_REQUEST;
struct XdmrWrapListAttributesAnswer {
    uint16_t continuation;
    uint8_t state;
    uint32_t object;
    uint16_t attributeCount;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapListAttributesAnswer) == 40 && offsetof(XdmrWrapListAttributesAnswer, state) == 2 &&
              offsetof(XdmrWrapListAttributesAnswer, object) == 4 &&
              offsetof(XdmrWrapListAttributesAnswer, attributeCount) == 8 &&
              offsetof(XdmrWrapListAttributesAnswer, read) == 16 &&
              offsetof(XdmrWrapListAttributesAnswer, block) == 24 &&
              offsetof(XdmrWrapListAttributesAnswer, length) == 32);

// Reserve: the client's request and answer records (the answer carries the address to bind at 8).
using XdmrWrapReserveRequest = XDMR_RESERVE_REQUEST;
using XdmrWrapReserveAnswer = XDMR_RESERVE_ANSWER;

// DeleteFiles: result count and failures copied, the results (u32 each) read at 8, block at 16, u16
// length at 24. ReplaceFiles: the box at 0, then the same one word further on.
using XdmrWrapDeleteFilesRequest = XDMR_DELETE_FILES_REQUEST;
struct XdmrWrapDeleteFilesAnswer {
    uint16_t resultCount;
    uint16_t failed;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapDeleteFilesAnswer) == 32 && offsetof(XdmrWrapDeleteFilesAnswer, failed) == 2 &&
              offsetof(XdmrWrapDeleteFilesAnswer, read) == 8 && offsetof(XdmrWrapDeleteFilesAnswer, block) == 16 &&
              offsetof(XdmrWrapDeleteFilesAnswer, length) == 24);
using XdmrWrapReplaceFilesRequest = XDMR_REPLACE_FILES_REQUEST;
struct XdmrWrapReplaceFilesAnswer {
    uint32_t box;
    uint16_t resultCount;
    uint16_t failed;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapReplaceFilesAnswer) == 32 && offsetof(XdmrWrapReplaceFilesAnswer, resultCount) == 4 &&
              offsetof(XdmrWrapReplaceFilesAnswer, failed) == 6 && offsetof(XdmrWrapReplaceFilesAnswer, read) == 8 &&
              offsetof(XdmrWrapReplaceFilesAnswer, block) == 16 && offsetof(XdmrWrapReplaceFilesAnswer, length) == 24);

// The plug-in packet size the size check uses when a plug-in has registered no query.
inline constexpr uint32_t kXdmrDefaultPluginPacketSize = 2048;

// Frees a block of an answer record; null is ignored.
void xdmrWrapFree(void* block);

// The size check of list answers: the limit is checkSize when it is non-zero and below the plug-in's
// packet size (version 1's query, or version 2's for the V2 form), else that packet size. 1 when
// length is within it; 5 and a category-7 line naming file and line when it is longer; 11 without a
// session record.
XdmrStatus xdmrWrapCheckBufferSize(const XdmrWrapSession* session, uint32_t length, uint32_t checkSize,
                                   const char* file, int line);
XdmrStatus xdmrWrapCheckBufferSizeV2(const XdmrWrapSession* session, uint32_t length, uint32_t checkSize,
                                     const char* file, int line);

// Forwarders: the client function of the same name with the caller's request and answer; its status.
// 6 before the start or for a missing binding, control pair, request or answer (ExecuteFile2: a
// missing request gives 11).
#define XDMR_WRAP_FORWARDER(name) \
    XdmrStatus name(uint64_t binding, const uint32_t* control, const void* request, void* answer)
XDMR_WRAP_FORWARDER(xdmrWrapCancelJob);
XDMR_WRAP_FORWARDER(xdmrWrapChangeFileBoxPassword);
XDMR_WRAP_FORWARDER(xdmrWrapCheckFileBoxPassword);
XDMR_WRAP_FORWARDER(xdmrWrapCheckUserPassword);
XDMR_WRAP_FORWARDER(xdmrWrapDelete);
XDMR_WRAP_FORWARDER(xdmrWrapDisable);
XDMR_WRAP_FORWARDER(xdmrWrapEnable);
XDMR_WRAP_FORWARDER(xdmrWrapInterruptJob);
XDMR_WRAP_FORWARDER(xdmrWrapPauseJob);
XDMR_WRAP_FORWARDER(xdmrWrapResumeJob);
XDMR_WRAP_FORWARDER(xdmrWrapPromoteJob);
XDMR_WRAP_FORWARDER(xdmrWrapReset);
XDMR_WRAP_FORWARDER(xdmrWrapUnreserve);
XDMR_WRAP_FORWARDER(xdmrWrapExecuteFile2);
XDMR_WRAP_FORWARDER(xdmrWrapAddUser);
XDMR_WRAP_FORWARDER(xdmrWrapContinue);
XDMR_WRAP_FORWARDER(xdmrWrapCopyFile);
XDMR_WRAP_FORWARDER(xdmrWrapCreateFile);
XDMR_WRAP_FORWARDER(xdmrWrapDeleteFile);
XDMR_WRAP_FORWARDER(xdmrWrapDeleteUser);
XDMR_WRAP_FORWARDER(xdmrWrapGetFromFileBox);
XDMR_WRAP_FORWARDER(xdmrWrapMoveFile);
XDMR_WRAP_FORWARDER(xdmrWrapResumeJobWithPassword);
XDMR_WRAP_FORWARDER(xdmrWrapSetToFileBox);
#undef XDMR_WRAP_FORWARDER

// Echo. An answer without data leaves byte 0 at 0; a one-byte answer leaves the data pointer null.
XdmrStatus xdmrWrapEcho(uint64_t binding, const uint32_t* control, const XdmrWrapEchoRequest* request,
                        XdmrWrapEchoAnswer* answer);
// Get: the attribute's bytes as the device gives them.
XdmrStatus xdmrWrapGet(uint64_t binding, const uint32_t* control, const XdmrWrapGetRequest* request,
                       XdmrWrapAttributeAnswer* answer);
// Set and Set2: the value converted as a text attribute parameter (9 or 6 when it cannot be, with
// nothing sent); Set2's extra bytes copied for the client (11 for a count without bytes).
XdmrStatus xdmrWrapSet(uint64_t binding, const uint32_t* control, const XdmrWrapSetRequest* request,
                       XdmrWrapAttributeAnswer* answer);
XdmrStatus xdmrWrapSet2(uint64_t binding, const uint32_t* control, const XdmrWrapSet2Request* request,
                        XdmrWrapAttributeAnswer* answer);
// ExecuteMethod: the parameters converted by method when both pointer and length are given (the
// conversion's status when it fails, nothing sent); the result reordered by method, or copied unchanged
// when the reorder fails.
XdmrStatus xdmrWrapExecuteMethod(uint64_t binding, const uint32_t* control, const XdmrWrapMethodRequest* request,
                                 XdmrWrapMethodAnswer* answer);
// Not supported: logs "xdmrWrapExecuteFile" in category 8 and returns 7.
XdmrStatus xdmrWrapExecuteFile();
// ListAttributes over a session record; statuses 1 and 4 carry the answer. The client's data length
// must pass the size check of 512; a Glue form over 65535 bytes gives 5. An attribute whose value
// cannot be converted is left out and the count says how many were written.
XdmrStatus xdmrWrapListAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                  XdmrWrapListAttributesRequest* request, XdmrWrapListAttributesAnswer* answer);
// Reserve over a session record: the request's transport kind at 8 from the bound address type (2 → 1,
// 3 → 4, 6, 15, 16 and 17 as they are, another type 11); 6 without the session, its bound-address record
// or the request. The client's answer is handed on as it stands.
XdmrStatus xdmrWrapReserve(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapReserveRequest* request,
                           XdmrWrapReserveAnswer* answer);
// DeleteFiles and ReplaceFiles: the results copied only when the client gave data and a length; a
// result count that the data does not hold (four bytes each) gives 11.
XdmrStatus xdmrWrapDeleteFiles(uint64_t binding, const uint32_t* control, const XdmrWrapDeleteFilesRequest* request,
                               XdmrWrapDeleteFilesAnswer* answer);
XdmrStatus xdmrWrapReplaceFiles(uint64_t binding, const uint32_t* control, const XdmrWrapReplaceFilesRequest* request,
                                XdmrWrapReplaceFilesAnswer* answer);
// Record collection without a callback is not offered: 6.
XdmrStatus xdmrWrapAcquireRecords();
