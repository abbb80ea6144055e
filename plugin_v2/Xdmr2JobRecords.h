// The version-2 job cache's records: job, document and binder records in singly linked lists held by
// the session, the decoders that turn one attribute of a device answer into a record field, the readers
// of whole answers, the list operations of the cache and the event sink, the packed date and the
// job-state details.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/timeclock.h"

// Pascal fields of the records: a length byte and at most this many characters.
inline constexpr size_t kXdmr2JobNameMax = 32;
inline constexpr size_t kXdmr2JobOwnerMax = 32;
inline constexpr size_t kXdmr2ClientJobNumberMax = 32;
inline constexpr size_t kXdmr2ClientJobIdBytes = 64;
// Handles a job or document names, ended by the first 0.
inline constexpr size_t kXdmr2RecordHandles = 16;
// The refresh marks the event sink sets.
inline constexpr uint32_t kXdmr2RefreshMarks = 0x20 | 0x40;

// One print job, a zero-filled pointer block.
struct Xdmr2JobRecord {
    uint32_t jobHandle;                                       // the answer's object handle
    uint8_t jobName[kXdmr2JobNameMax + 1];                    // attribute 4
    uint32_t jobNameCode;
    uint8_t jobOwner[kXdmr2JobOwnerMax + 1];                  // attribute 6
    uint32_t jobOwnerCode;
    uint8_t clientJobNumber[kXdmr2ClientJobNumberMax + 1];    // attribute 280, bytes 48 to 63
    uint8_t clientJobId[kXdmr2ClientJobIdBytes];              // attribute 280
    uint8_t jobStatus;                                        // attribute 283
    uint8_t jobReason;
    uint8_t previousJobStatus;
    uint32_t stateDetail;                                     // 0 whenever 283 is decoded
    uint16_t jobCopies;                                       // attribute 2007
    uint32_t refreshMarks;                                    // set by the event sink; cleared by every decode
    uint32_t impressionCount;                                 // attribute 275
    uint32_t completedImpressionCount;                        // attribute 277
    uint32_t jobDataSize;                                     // attribute 2006
    platform::LocalTime jobTime;                              // attribute 9, in local time
    uint32_t documentHandles[kXdmr2RecordHandles];            // attribute 2018
    uint32_t binderHandles[kXdmr2RecordHandles];              // attribute 2027
    Xdmr2JobRecord* next;
};

// One document of a job.
struct Xdmr2DocumentRecord {
    uint32_t documentHandle;                                  // the answer's object handle
    uint16_t documentCopies;                                  // attribute 2007
    uint32_t holdingJob;                                      // attribute 36
    uint8_t binderOutput;                                     // attribute 2008
    uint8_t documentRole;                                     // attribute 2227: 0 plain, 2 a copy document
    uint32_t binderHandles[kXdmr2RecordHandles];              // attribute 2027
    Xdmr2DocumentRecord* next;
};

struct Xdmr2BinderRecord {
    uint32_t binderHandle;
    uint16_t binderCopies;                                    // attribute 2007
    uint32_t holdingJob;                                      // attribute 36
    Xdmr2BinderRecord* next;
};

// ---- Decoders: the value of one attribute (its length bytes at value) into the record. The id's
// layout is read from the start of the value; an id the record does not know is stepped over. 0; 9
// when the value is shorter than its layout (the record then keeps what came before). Pascal fields are
// copied cut to their limit. Every job attribute, known or not, clears the job's refresh marks.
intptr_t xdmr2DecodeJobAttribute(uint16_t id, const uint8_t* value, uint16_t length, Xdmr2JobRecord* job);
intptr_t xdmr2DecodeDocumentAttribute(uint16_t id, const uint8_t* value, uint16_t length,
                                      Xdmr2DocumentRecord* document);
intptr_t xdmr2DecodeBinderAttribute(uint16_t id, const uint8_t* value, uint16_t length, Xdmr2BinderRecord* binder);

// ---- Readers of whole object answers (size bytes at answer, recordCount records of {u32 object
// handle, u16 attribute count, attributes {u16 id, u16 length, value}}), appending one record per
// object to the list at *head. 0; -50 for a null answer or head pointer; -108 when a record cannot be
// allocated; 9 when a record, an attribute or a value runs past the answer. On -108 and 9 the whole
// list at *head (the records it held before included) is freed and *head reset to null.
int32_t xdmr2ReadJobRecords(const uint8_t* answer, uint32_t size, uint32_t recordCount, Xdmr2JobRecord** head);
int32_t xdmr2ReadDocumentRecords(const uint8_t* answer, uint32_t size, uint32_t recordCount,
                                 Xdmr2DocumentRecord** head);
int32_t xdmr2ReadBinderRecords(const uint8_t* answer, uint32_t size, uint32_t recordCount, Xdmr2BinderRecord** head);

// ---- Record lists. Frees ignore a null head.
void xdmr2FreeJobRecords(Xdmr2JobRecord* head);
void xdmr2FreeDocumentRecords(Xdmr2DocumentRecord* head);
void xdmr2FreeBinderRecords(Xdmr2BinderRecord* head);
// Null when absent. The binder search compares the binder handle when it is not 0, else the holding job.
Xdmr2JobRecord* xdmr2FindJobRecord(Xdmr2JobRecord* head, uint32_t jobHandle);
Xdmr2BinderRecord* xdmr2FindBinderRecord(Xdmr2BinderRecord* head, uint32_t jobHandle, uint32_t binderHandle);
// The document that stands for the job: among the documents the job holds, in order, a plain document
// (role 0) ends the walk and a copy document (role 2) with more copies than any before it (at least 1)
// is the candidate. When a document of another role came before the walk ended, the candidate (which
// may be null); else the plain document that ended it, or null.
Xdmr2DocumentRecord* xdmr2FindJobDocument(Xdmr2DocumentRecord* head, uint32_t jobHandle);
// Unlink and free the job with the handle, or the first document or binder the job holds; nothing when
// absent or for a null head pointer.
void xdmr2RemoveJobRecord(Xdmr2JobRecord** head, uint32_t jobHandle);
void xdmr2RemoveDocumentRecord(Xdmr2DocumentRecord** head, uint32_t jobHandle);
void xdmr2RemoveBinderRecord(Xdmr2BinderRecord** head, uint32_t jobHandle);
// The record found, else a new zero-filled one appended (the head set when the list was empty); null
// when it cannot be allocated or for a null head pointer. A new job's handle is 0 for the caller to
// set; the document is found by the document choice, and a new one holds the job.
Xdmr2JobRecord* xdmr2FindOrAddJobRecord(Xdmr2JobRecord** head, uint32_t jobHandle);
Xdmr2DocumentRecord* xdmr2FindOrAddDocumentRecord(Xdmr2DocumentRecord** head, uint32_t jobHandle);
// When no binder matches as xdmr2FindBinderRecord does, appends one holding the job (binder handle 0);
// a failed allocation adds nothing.
void xdmr2FindOrAddBinderRecord(Xdmr2BinderRecord** head, uint32_t jobHandle, uint32_t binderHandle);

// Copies into out (sizeBytes bytes, 4 a handle) the job handles of the records in list order, skipping
// 0; or the document or binder handles of every job record, at most 16 a job, to each job's first 0. 0
// when the list ends first; -108 when the array is full while a handle remains; -50 for a null array or
// count. *count is reset first; a null head gives 0 with count 0.
int32_t xdmr2CopyJobIds(const Xdmr2JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes);
int32_t xdmr2CopyDocumentHandles(const Xdmr2JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes);
int32_t xdmr2CopyBinderHandles(const Xdmr2JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes);

// ---- Values.
// A coded text {u16 character code, Pascal string} at value: the code into *code and the text cut to
// 32 bytes into the destination (33 bytes; an empty one for a null value or a text past the bytes
// left); each out may be null. Both answer the position after the whole received text (value itself
// for a null value; value + length when the text runs past length).
const uint8_t* xdmr2ReadNameValue(const uint8_t* value, size_t length, uint32_t* code, uint8_t* pascal);
const uint8_t* xdmr2ReadOwnerValue(const uint8_t* value, size_t length, uint32_t* code, uint8_t* pascal);

// The packed date (8 bytes at packed, the device's universal time) into *out, turned into local time
// with toLocal (the day of week then recomputed); *out is not written when null. A value that names no
// date the system can convert keeps its fields as they came. Both answer packed + 8 (null for a null
// packed).
const uint8_t* xdmr2DecodeDateTime(const uint8_t* packed, platform::LocalTime* out, bool toLocal);
const uint8_t* xdmr2DecodeLocalDateTime(const uint8_t* packed, platform::LocalTime* out);

// The job-state details of a list {u16 count, count x {u16 id, u16 length, value}} read from the
// reader. Each out is optional; they start as a 0, b empty, c 0, d 0, e 0, f empty, flags 0, g 1, h 0.
// 240 u8 → a; 11 coded text → b (whole, 255 at most); 2193 u8 n x {u8 code, u8}: codes 1 to 7 set bit
// code - 1 of c and count into d (only when c is given), flags |= 2 when d > 0; 10601 coded text → f,
// flags |= 4; 10617 u16 → e, flags |= 4; 2152 u8 n x 18-byte entries: g = byte 2, h = the u16 at 4 of
// the last one. Other ids are stepped over. The reader ends after the list; false (the reader failed)
// when the list runs past its bytes, the outs then holding what was read before.
struct Xdmr2JobStateDetails {
    uint8_t* a;
    uint8_t* b;  // Pascal, 256 bytes
    uint32_t* c;
    uint16_t* d;
    uint32_t* e;
    uint8_t* f;  // Pascal, 256 bytes
    uint16_t* flags;
    uint8_t* g;
    uint16_t* h;
};
bool xdmr2ReadJobStateDetails(platform::ByteReader& reader, const Xdmr2JobStateDetails& outs);
