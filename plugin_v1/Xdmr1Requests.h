// The version-1 request layer's lists and attribute reads: each fills the request block of one wrapper
// list operation from the session, runs it page by page through the shared collector, and copies the
// answers into a growing handle or a caller buffer. Results are 16-bit statuses widened with their sign:
// 0, -50 (a null session or output), -108 (memory or capacity exhausted, or a listing past 16 MiB), or
// the wrapper's status unchanged (the callers fold it).
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr1Session;

inline constexpr int32_t kXdmr1RequestBadArgument = -50;
inline constexpr int32_t kXdmr1RequestNoRoom = -108;

// Paged lists into a growing handle. The handle's block grows to hold the listing (from offset 0; it never
// shrinks). *size receives the bytes collected when there was no error; *count (optional) is cleared
// first and counts the entries of every answer appended. A listing that fails part-way returns the
// error; the handle keeps what was appended and *size is not written. A handle that cannot grow ends the
// listing at the device (state 4) and returns the resize error.

// List of the attribute of the object: the wire bytes of its elements.
int32_t xdmr1ListAttributePaged(Xdmr1Session* session, uint32_t object, uint16_t attribute, Handle handle,
                                uint32_t* size, uint32_t* count);
// ListEx of the attribute of the object (the request carries the selector 4 and a pointer to the id);
// *valueType (optional) receives the answer's value-type code after every answer (25 a list of Pascal
// strings, 24 data).
int32_t xdmr1ListEx(Xdmr1Session* session, uint32_t object, uint16_t attribute, Handle handle, uint32_t* size,
                    uint32_t* count, uint16_t* valueType);
// ListObjects of the class: count x 4 bytes of u32 object handles.
int32_t xdmr1ListObjects(Xdmr1Session* session, uint16_t objectClass, Handle handle, uint32_t* size,
                         uint32_t* count);
// ListJobs from the first selector (callers pass 1), of the job kind (20 stored, 22 print) and class
// (501): count x 4 bytes of u32 job handles, appended only when an answer has data and a non-zero count.
int32_t xdmr1ListJobs(Xdmr1Session* session, uint16_t firstSelector, uint8_t jobKind, uint32_t objectClass,
                      Handle handle, uint32_t* size, uint32_t* count);
// ListFiles of the listed files' class (4033 file boxes, 4037 forms), a second selector (callers pass 0)
// and a third (1002 or 1015): count x 4 bytes of u32 file handles.
int32_t xdmr1ListFiles(Xdmr1Session* session, uint32_t fileClass, uint32_t secondSelector, uint16_t thirdSelector,
                       Handle handle, uint32_t* size, uint32_t* count);

// Paged lists into a caller buffer: *capacity is the buffer's size on entry and the bytes written on
// return when there was no error; an answer that does not fit in what is left gives -108 (nothing of it
// copied, *capacity unchanged) and ends the listing at the device. *count (optional) as above. An id count
// of 0 or a null list asks for every attribute.

// ListAttributes of the object: per attribute {u16 id, value}.
int32_t xdmr1ListAttributes(Xdmr1Session* session, uint32_t object, uint16_t idCount, const uint16_t* ids,
                            uint8_t* buffer, uint32_t* capacity, uint32_t* count);
// ListObjectAttributes of the class: per value its object's u32 handle, its id and value.
int32_t xdmr1ListObjectAttributes(Xdmr1Session* session, uint16_t objectClass, uint16_t idCount, const uint16_t* ids,
                                  uint8_t* buffer, uint32_t* capacity, uint32_t* count);

// The attributes of jobs by handle: per object its u32 handle, then attributeCount x {u16 id, value}.
// *objects and *attributesPerObject receive the answer's two counts (the reader walks them).
// One ListJobAttributes request for the jobs of the kind (22 print, 20 stored) and class (501) from the
// first selector: the answer is copied into the buffer when it fits its *size (-108 when it does not,
// nothing copied), and *size becomes its length. The wrapper's 4 (the job list changed while it was
// read) and every other status but 1 are returned unchanged with nothing copied.
int32_t xdmr1ListJobAttributes(Xdmr1Session* session, uint16_t firstSelector, uint8_t jobKind, uint32_t objectClass,
                               uint16_t idCount, const uint16_t* ids, uint8_t* buffer, uint32_t* size,
                               uint16_t* objects, uint16_t* attributesPerObject);
// One ListHandleAttributes request for the handles: on 1 and on 4 (only the first handles answered)
// the answer is copied into the handle's block, grown when the answer is longer, and *size becomes its
// length. 0 for 1; 4 as it is; the handle's resize error; every other status unchanged.
int32_t xdmr1ListHandleAttributes(Xdmr1Session* session, const uint32_t* handles, uint16_t handleCount,
                                  uint16_t idCount, const uint16_t* ids, Handle handle, uint32_t* size,
                                  uint16_t* objects, uint16_t* attributesPerObject);

// The attributes of the object into the handle's block, with the block's size as the capacity
// (xdmr1ListAttributes). When the device answers 5 (one attribute is larger than a packet), the first
// id alone is listed page by page (xdmr1ListAttributePaged) into the same handle, and the block is
// re-headed as the attribute's answer: {u16 first id, u16 entry count} before the data, so a list that
// comes by pages reads like one that came whole. *size receives the bytes of the answer in the block
// (after the fall-back the 4 header bytes and the data: a bounded reader reads the whole list by it);
// *count (optional) the attributes listed, or after the fall-back the entries of the one attribute (as
// in the header). -108 when those do not fit the 16-bit header count.
int32_t xdmr1GetAttributes(Xdmr1Session* session, uint32_t object, uint16_t idCount, const uint16_t* ids,
                           Handle handle, uint32_t* size, uint32_t* count);

// One method of the object: the parameter bytes are sent when paramLength is given (their conversion
// is the wrapper's), none when it is null. On the wrapper's success the answer bytes are copied into
// answer when it and answerSize are given and *answerSize is at least their length (*answerSize then
// becomes that length): 0; otherwise, or for an answer over 512 bytes, -108. -50 for a null session;
// the wrapper's status unchanged when it is not 1. The wrapper's answer is freed in every case.
int32_t xdmr1ExecuteMethod(Xdmr1Session* session, uint32_t object, uint16_t method, const uint8_t* params,
                           const uint16_t* paramLength, uint8_t* answer, uint32_t* answerSize);

// The numbered item of the item number and row: method 8211 on the printer object 601 with the 32-byte
// parameter {700, 0, 20, 1, item, row, 0, 0}. *a receives the item status and *b the value word; the
// item's data is copied into data when it is given and *dataSize holds it (*dataSize then becomes the
// data length), else -108. -108 as well for an answer over 128 bytes; 9 for an answer shorter than its
// words or whose data length passes the bytes received (nothing copied). -50 for a null session or
// output; the wrapper's status unchanged when it is not 1.
int32_t xdmr1QueryNumberedItem(Xdmr1Session* session, uint32_t item, uint32_t row, uint32_t* a, uint32_t* b,
                               uint8_t* data, uint32_t* dataSize);

// The named-setting query: method 0x2010 of the object 0x01910000 with {u8 operation (callers pass 1),
// u8 0, the name as a Pascal string} of name length + 3 bytes. The answer is read as one byte, two Pascal
// strings (skipped), the value kind, the value byte (widened), and the value text (cut to 255; 256
// bytes). 0; -50 for a null argument; -108 for an answer over 512 bytes; 9 for an answer shorter than
// its layout; the method's status otherwise (unfolded). The outputs are 0 and empty unless it answered 0.
int32_t xdmr1QueryNamedSetting(Xdmr1Session* session, uint8_t operation, const uint8_t* pascalName,
                               uint8_t* valueKind, uint16_t* value, uint8_t* pascalText);
// The answer's decoding alone, for any bytes: 0 or 9.
int32_t xdmr1DecodeNamedSetting(const uint8_t* answer, uint32_t size, uint8_t* valueKind, uint16_t* value,
                                uint8_t* pascalText);
