// The wrapper's paged device lists for the plug-ins: List, ListFiles, ListJobs, ListObjects,
// ListObjects2, ListEx and GetListElement over a session record. Before each call the binding's packet
// size goes into the request's maxSize. The answers of 1 and of the list's "more" status (4; also 29
// for ListObjects2 and GetListElement) carry their data in a block the plug-in frees with xdmrWrapFree;
// every other status is returned with the answer cleared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/XdmrWrapOps.h"

// List, ListFiles and GetListElement: continuation, state, the u32 at 4 (object or container), the u16
// at 8 (attribute or class), 10, 12 and 14 (the entry count) copied; the data read at 16, block at 24,
// u16 length at 32. List: the wire bytes of the elements; ListFiles: u32 handles; GetListElement: each
// element as a bare value in the Glue layout of the attribute.
struct XdmrWrapListAnswer {
    uint16_t continuation;
    uint8_t state;
    uint32_t object;
    uint16_t attribute;
    uint16_t word10;
    uint16_t word12;
    uint16_t count;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapListAnswer) == 40 && offsetof(XdmrWrapListAnswer, state) == 2 &&
              offsetof(XdmrWrapListAnswer, object) == 4 && offsetof(XdmrWrapListAnswer, attribute) == 8 &&
              offsetof(XdmrWrapListAnswer, word10) == 10 && offsetof(XdmrWrapListAnswer, word12) == 12 &&
              offsetof(XdmrWrapListAnswer, count) == 14 && offsetof(XdmrWrapListAnswer, read) == 16 &&
              offsetof(XdmrWrapListAnswer, block) == 24 && offsetof(XdmrWrapListAnswer, length) == 32);

// ListJobs and ListObjects2: u16 at 0, u8 at 2, u16 at 4, u8 at 6, u32 at 8, u16 at 12, 14 and 16 (the
// entry count) copied; the u32 handles read at 24, block at 32, u16 length at 40.
struct XdmrWrapListJobsAnswer {
    uint16_t continuation;
    uint8_t state;
    uint16_t selector;
    uint8_t kind;
    uint32_t cls;
    uint16_t total;
    uint16_t announced;
    uint16_t count;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapListJobsAnswer) == 48 && offsetof(XdmrWrapListJobsAnswer, selector) == 4 &&
              offsetof(XdmrWrapListJobsAnswer, kind) == 6 && offsetof(XdmrWrapListJobsAnswer, cls) == 8 &&
              offsetof(XdmrWrapListJobsAnswer, total) == 12 && offsetof(XdmrWrapListJobsAnswer, announced) == 14 &&
              offsetof(XdmrWrapListJobsAnswer, count) == 16 && offsetof(XdmrWrapListJobsAnswer, read) == 24 &&
              offsetof(XdmrWrapListJobsAnswer, block) == 32 && offsetof(XdmrWrapListJobsAnswer, length) == 40);

// ListObjects: u16 at 0, u8 at 2, u16 at 4, 6, 8 and 10 (the entry count) copied; the u32 handles read
// at 16, block at 24, u16 length at 32.
struct XdmrWrapListObjectsAnswer {
    uint16_t continuation;
    uint8_t state;
    uint16_t cls;
    uint16_t total;
    uint16_t word8;
    uint16_t count;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapListObjectsAnswer) == 40 && offsetof(XdmrWrapListObjectsAnswer, cls) == 4 &&
              offsetof(XdmrWrapListObjectsAnswer, total) == 6 && offsetof(XdmrWrapListObjectsAnswer, word8) == 8 &&
              offsetof(XdmrWrapListObjectsAnswer, count) == 10 && offsetof(XdmrWrapListObjectsAnswer, read) == 16 &&
              offsetof(XdmrWrapListObjectsAnswer, block) == 24 && offsetof(XdmrWrapListObjectsAnswer, length) == 32);

// ListEx: u16 at 0, u8 at 2, u32 at 4, u16 at 8, u64 at 16, the value type at 24, u16 at 26 and 28 and
// the item count at 30 copied; the items (each by GlueWriteListItem) read at 32, block at 40, u16
// length at 48.
struct XdmrWrapListExAnswer {
    uint16_t continuation;
    uint8_t state;
    uint32_t object;
    uint16_t attribute;
    uint64_t word16;
    uint16_t valueType;
    uint16_t total;
    uint16_t word28;
    uint16_t itemCount;
    const uint8_t* read;
    uint8_t* block;
    uint16_t length;
};
static_assert(sizeof(XdmrWrapListExAnswer) == 56 && offsetof(XdmrWrapListExAnswer, attribute) == 8 &&
              offsetof(XdmrWrapListExAnswer, word16) == 16 && offsetof(XdmrWrapListExAnswer, valueType) == 24 &&
              offsetof(XdmrWrapListExAnswer, total) == 26 && offsetof(XdmrWrapListExAnswer, word28) == 28 &&
              offsetof(XdmrWrapListExAnswer, itemCount) == 30 && offsetof(XdmrWrapListExAnswer, read) == 32 &&
              offsetof(XdmrWrapListExAnswer, block) == 40 && offsetof(XdmrWrapListExAnswer, length) == 48);

using XdmrWrapListRequest = XDMR_LIST_REQUEST;
using XdmrWrapListFilesRequest = XDMR_LIST_FILES_REQUEST;
using XdmrWrapListJobsRequest = XDMR_LIST_JOBS_REQUEST;
using XdmrWrapListObjectsRequest = XDMR_LIST_OBJECTS_REQUEST;
using XdmrWrapListObjects2Request = XDMR_LIST_OBJECTS2_REQUEST;
using XdmrWrapListExRequest = XDMR_LIST_EX_REQUEST;
using XdmrWrapGetListElementRequest = XDMR_GET_LIST_ELEMENT_REQUEST;

// Every list: 6 before the start, 11 for a missing session, control pair, request or answer. The
// request's maxSize is overwritten with the binding's packet size. An answer whose entry count its data
// does not hold (u32 handles: four bytes each; any count without data) gives 11 and copies nothing.
// List, ListFiles, ListJobs and ListObjects: size check 512 against the version-1 packet-size query.
XdmrStatus xdmrWrapList(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapListRequest* request,
                        XdmrWrapListAnswer* answer);
XdmrStatus xdmrWrapListFiles(const XdmrWrapSession* session, const uint32_t* control,
                             XdmrWrapListFilesRequest* request, XdmrWrapListAnswer* answer);
XdmrStatus xdmrWrapListJobs(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapListJobsRequest* request,
                            XdmrWrapListJobsAnswer* answer);
XdmrStatus xdmrWrapListObjects(const XdmrWrapSession* session, const uint32_t* control,
                               XdmrWrapListObjectsRequest* request, XdmrWrapListObjectsAnswer* answer);
// ListObjects2: size check 512 against the version-2 query; 1, 4 and 29 carry data.
XdmrStatus xdmrWrapListObjects2(const XdmrWrapSession* session, const uint32_t* control,
                                XdmrWrapListObjects2Request* request, XdmrWrapListJobsAnswer* answer);
// ListEx: no size check, so the 16-bit length bounds it: items whose Glue form passes 65535 bytes give 5.
// An item that is not of the answer's value type clears the answer and gives 9. Returns the client's 1 or 4.
XdmrStatus xdmrWrapListEx(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapListExRequest* request,
                          XdmrWrapListExAnswer* answer);
// GetListElement: size check 512 against the version-2 query on the client's data length; 1 and 29 carry
// data. An element that cannot be converted clears the answer and gives 9.
XdmrStatus xdmrWrapGetListElement(const XdmrWrapSession* session, const uint32_t* control,
                                  XdmrWrapGetListElementRequest* request, XdmrWrapListAnswer* answer);
