// The version-2 request layer: the second Echo, Get2 paged with its batch halving, the attribute read
// with its two fallbacks (attribute by attribute, then as list elements) and the paged list-element
// read. Every request passes the session's binding and request-control pair; the wrapper's success 1
// becomes 0, and every wrapper answer is freed with xdmrWrapFree. Results are 16-bit statuses widened
// with their sign: 0, -50 (a null session or missing argument), -108 (memory exhausted), 27 (an answer
// handle that cannot grow, or a listing past what the layer holds), or the wrapper's status unchanged
// (the callers fold it).
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr2Session;

inline constexpr int32_t kXdmr2RequestBadArgument = -50;
inline constexpr int32_t kXdmr2RequestNoMemory = -108;
inline constexpr int32_t kXdmr2RequestNoRoom = 27;

// Echo with data: the buffer's first *length bytes go out (no data when buffer or length is missing or
// 0). With data, the first *length bytes of the buffer are cleared and the answer's bytes copied in (at
// most *length), and *length becomes the bytes copied; without data the first byte of the answer's
// header goes to *headerByte (optional). The Echo's status when it is not 1.
int32_t xdmr2Echo(Xdmr2Session* session, uint8_t* buffer, uint32_t* length, uint8_t* headerByte);

// Get2 of objectCount objects with all the attribute ids, paged: the answers (per object a u32 handle, a
// u16 attribute count, then per attribute u16 id, u16 length and the value) are appended to the handle's
// block from offset 0. A batch the device cannot answer (33, 34, 5, 11, or 1 covering no object) is
// halved and sent again; a single object is skipped on 33, 11 and 1, and ends the paging on 34 and 5.
// Any other status ends it. On success *size is the bytes appended and *objects (optional) the objects
// answered; after a failure neither is written.
int32_t xdmr2Get2Paged(Xdmr2Session* session, uint16_t objectCount, const uint32_t* objects,
                       uint16_t attributeCount, const uint16_t* ids, Handle handle, uint32_t* size,
                       uint32_t* answered);

// GetListElement of the list attribute of the object (a class or an object handle), paged: the elements
// of every answer appended to the handle's block from offset 0, *count (optional, cleared first) their
// number. A handle that cannot grow, a listing past 16 MiB, or an answer that adds nothing while more
// follows, ends the listing at the device and gives 27. *size is written on success.
int32_t xdmr2GetListElementPaged(Xdmr2Session* session, uint32_t object, uint16_t attribute, Handle handle,
                                 uint32_t* size, uint32_t* count);

// ListObjects2 of the objects of the class in the container (listing kind, start value), paged: each
// answer's u32 object handles appended to the handle's block from offset 0, *count (optional, cleared
// first) their number. A handle that cannot grow, more handles than a u16 count holds, or an answer
// that adds nothing while more follows, ends the listing at the device and gives 27. *size is written
// on success.
int32_t xdmr2ListObjects2Paged(Xdmr2Session* session, uint16_t objectClass, uint8_t listKind, uint32_t container,
                               uint32_t start, Handle handle, uint32_t* size, uint32_t* count);

// The attributes of one object into the handle: Get2 of all of them at once, then (when more than one
// was asked) one by one, each answer re-packed to {u16 id, value} entries; then, unless the last result
// was 20, 0 or 16004, as list elements, each attribute as {u16 id, u16 element count, the elements}.
// *count (optional) is the entries, *size the bytes. -50 for a null session, ids, handle or size or a
// count of 0.
int32_t xdmr2GetAttributes(Xdmr2Session* session, uint32_t object, uint16_t attributeCount, const uint16_t* ids,
                           Handle handle, uint32_t* size, uint32_t* count);
// The three readers it tries, each with the same arguments.
int32_t xdmr2GetAllAttributes(Xdmr2Session* session, uint32_t object, uint16_t attributeCount, const uint16_t* ids,
                              Handle handle, uint32_t* size, uint32_t* count);
int32_t xdmr2GetAttributesSingly(Xdmr2Session* session, uint32_t object, uint16_t attributeCount,
                                 const uint16_t* ids, Handle handle, uint32_t* size, uint32_t* count);
// Results past 65535 bytes, or an attribute of more than 65535 elements, give 27.
int32_t xdmr2GetAttributesByElement(Xdmr2Session* session, uint32_t object, uint16_t attributeCount,
                                    const uint16_t* ids, Handle handle, uint32_t* size, uint32_t* count);
// The element read alone, -50 for any missing argument.
int32_t xdmr2GetAttributesByElementChecked(Xdmr2Session* session, uint32_t object, uint16_t attributeCount,
                                           const uint16_t* ids, Handle handle, uint32_t* size, uint32_t* count);

// ListEx of the attribute of the object (selector 4, the request pointing at the id), paged into the
// handle's block from offset 0: 1 and 4 carry data, 4 with a non-zero continuation means more.
// *valueType (optional) receives the answer's value type after every answer taken (25 Pascal strings,
// 24 data); *count (optional, cleared first) the items. The collected bytes are counted in 16 bits: a
// listing past 65535 bytes ends at the device (state 4) with 27; a handle that cannot grow ends it the
// same way with the resize error. *size is written on success.
int32_t xdmr2ListEx(Xdmr2Session* session, uint32_t object, uint16_t attribute, uint16_t* valueType, Handle handle,
                    uint32_t* size, uint32_t* count);

// One method of the object: the parameter bytes are sent when paramLength is given (none when it is
// null or 0); the wrapper's 1 and 4 are success. With an answer buffer and *answerSize, the answer is
// copied when *answerSize holds it (*answerSize becoming its length), else -108. -50 for a null
// session; another wrapper status unchanged. The wrapper's answer is freed in every case.
int32_t xdmr2ExecuteMethod(Xdmr2Session* session, uint32_t object, uint16_t method, const uint8_t* params,
                           const uint16_t* paramLength, uint8_t* answer, uint32_t* answerSize);
