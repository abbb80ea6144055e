// The version-1 job cache: job, document and binder records in singly linked lists held by the session,
// the kind blocks and option lists that documents own, the decoders that turn one attribute value of a
// device answer into a record field, the readers that build records from a whole answer, the small list
// operations of the job lists and the event sink, and the packed date.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/MemHandle.h"
#include "platform/bytes.h"
#include "platform/timeclock.h"

// Pascal fields of the records: a length byte and at most this many characters.
inline constexpr size_t kXdmr1JobNameMax = 32;
inline constexpr size_t kXdmr1JobOwnerMax = 32;
inline constexpr size_t kXdmr1ClientJobNumberMax = 63;
inline constexpr size_t kXdmr1KindNameMax = 32;
// Handles a job or document names, ended by the first 0.
inline constexpr size_t kXdmr1RecordHandles = 16;

// One print or stored job, a zero-filled pointer block.
struct Xdmr1JobRecord {
    uint32_t jobHandle;                                  // the answer's object handle
    uint8_t jobName[kXdmr1JobNameMax + 1];               // attribute 4
    uint8_t jobOwner[kXdmr1JobOwnerMax + 1];             // attribute 6
    uint8_t clientJobNumber[kXdmr1ClientJobNumberMax + 1];  // attribute 8
    uint8_t jobStatus;                                   // attribute 27, bytes 0 to 2
    uint8_t jobReason;
    uint8_t previousJobStatus;
    uint16_t jobCopies;                                  // attribute 2007
    uint16_t refreshMarks;                               // 32 and 64 set by the event sink; cleared by every decode
    uint16_t impressionCount;                            // attribute 2004
    uint16_t completedImpressionCount;                   // attribute 2023
    uint32_t jobDataSize;                                // attribute 2006
    platform::LocalTime jobTime;                         // attribute 9, in local time
    uint32_t documentHandles[kXdmr1RecordHandles];       // attribute 2018
    uint32_t binderHandles[kXdmr1RecordHandles];         // attribute 2027
    Xdmr1JobRecord* next;
};

// A document's kind block and option list: memory handles whose bytes are laid out as below.
using Xdmr1DocumentKindBlock = Handle;
using Xdmr1OptionList = Handle;

// One document of a job. Its kind block and option list are made with it and freed with it: a record
// never holds one without the other.
struct Xdmr1DocumentRecord {
    uint32_t documentHandle;                             // the answer's object handle
    int16_t documentCopies;                              // attribute 2007
    Xdmr1DocumentKindBlock kindBlock;                    // attributes 2009 and 2121
    uint32_t holdingJob;                                 // attribute 36
    uint8_t binderPartition;                             // attribute 2122
    uint8_t binderFace;                                  // attribute 2123
    Xdmr1OptionList options;                             // attribute 2010
    uint8_t binderOutput;                                // attribute 2008
    uint8_t documentRole;                                // attribute 2227: 0 plain, 2 one of several copy documents
    uint32_t binderHandles[kXdmr1RecordHandles];         // attribute 2027
    Xdmr1DocumentRecord* next;
};

struct Xdmr1BinderRecord {
    uint32_t binderHandle;
    int16_t binderCopies;                                // attribute 2007
    uint32_t holdingJob;                                 // attribute 36
    Xdmr1BinderRecord* next;
};

// The bytes of a document's kind block: a u16 kind at 0, then for kinds other than
// 22 the Pascal name (at most 32 characters), for kind 22 a u16 name count at 2 and that many Pascal names
// packed from 4. Made with room for one name in either form; grown when a name list needs more.
inline constexpr size_t kXdmr1KindBlockBytes = 4 + 1 + kXdmr1KindNameMax;
inline constexpr uint16_t kXdmr1KindSeveralNames = 22;  // the count multiplies the copies reported
inline constexpr uint16_t kXdmr1KindOneName = 19;       // exactly one name came in attribute 2121
inline constexpr uint16_t kXdmr1KindNoDocument = 23;    // set by the job-information getters
uint16_t xdmr1DocumentKind(Xdmr1DocumentKindBlock kindBlock);
// The kind block's names: 1 for a kind other than 22, the count for 22; 0 for a null or short block.
uint16_t xdmr1DocumentNameCount(Xdmr1DocumentKindBlock kindBlock);

// The bytes of a document's option list: a u8 count (0 to 10) and ten entries of
// {u8, u8, u16}, 41 bytes in all.
inline constexpr size_t kXdmr1OptionsMax = 10;
inline constexpr size_t kXdmr1OptionListBytes = 1 + 4 * kXdmr1OptionsMax;
// A zero-filled option list; null when memory is exhausted.
Xdmr1OptionList xdmr1NewOptionList();
// A null handle is ignored.
void xdmr1DisposeOptionList(Xdmr1OptionList options);

// ---- Decoders: one attribute value at the reader into the record. 0; 9 for a value shorter than its
// layout (or a count past the bytes left), and for an id the record's table does not know, whose value
// has no length to step over (the reader is then failed, so the rest of the answer is not misread).
// Pascal fields are copied cut to their limit and stepped over by their received length.
// Every job attribute, known or not, clears the job's refresh marks first.
intptr_t xdmr1DecodeJobAttribute(platform::ByteReader& reader, uint16_t id, Xdmr1JobRecord* job);
intptr_t xdmr1DecodeDocumentAttribute(platform::ByteReader& reader, uint16_t id, Xdmr1DocumentRecord* document);
intptr_t xdmr1DecodeBinderAttribute(platform::ByteReader& reader, uint16_t id, Xdmr1BinderRecord* binder);

// ---- Readers of whole answers of size bytes. 0; -50 for a null answer or head pointer; -108 when a
// record cannot be allocated; 9 from a decoder. On an error the whole list at *head is freed and *head
// reset to null. The by-entry and by-handle readers append to the list at *head.
// By entry: count entries of {u32 object handle, u16 id, value}; a new record starts whenever the
// handle differs from the previous entry's.
int32_t xdmr1ReadJobsByEntry(const uint8_t* answer, uint32_t size, uint32_t count, Xdmr1JobRecord** head);
int32_t xdmr1ReadDocumentsByEntry(const uint8_t* answer, uint32_t size, uint32_t count,
                                  Xdmr1DocumentRecord** head);
int32_t xdmr1ReadBindersByEntry(const uint8_t* answer, uint32_t size, uint32_t count, Xdmr1BinderRecord** head);
// By handle: handleCount groups of {u32 handle, then attributeCount x {u16 id, value}}, one record each.
int32_t xdmr1ReadJobsByHandle(const uint8_t* answer, uint32_t size, uint32_t handleCount, uint16_t attributeCount,
                              Xdmr1JobRecord** head);
int32_t xdmr1ReadDocumentsByHandle(const uint8_t* answer, uint32_t size, uint32_t handleCount,
                                   uint16_t attributeCount, Xdmr1DocumentRecord** head);
int32_t xdmr1ReadBindersByHandle(const uint8_t* answer, uint32_t size, uint32_t handleCount,
                                 uint16_t attributeCount, Xdmr1BinderRecord** head);
// The attributes of one object the caller names: attributeCount x {u16 id, value}, into one record for
// handle appended to the list.
int32_t xdmr1ReadJobAttributes(const uint8_t* answer, uint32_t size, uint16_t attributeCount, uint32_t handle,
                               Xdmr1JobRecord** head);
int32_t xdmr1ReadDocumentAttributes(const uint8_t* answer, uint32_t size, uint16_t attributeCount, uint32_t handle,
                                    Xdmr1DocumentRecord** head);

// ---- Record lists. Frees ignore a null head; a freed document's kind block and option list go with it.
void xdmr1FreeJobRecords(Xdmr1JobRecord* head);
void xdmr1FreeDocumentRecords(Xdmr1DocumentRecord* head);
void xdmr1FreeBinderRecords(Xdmr1BinderRecord* head);
// Null when absent. The binder search compares the binder handle when it is not 0, else the holding job.
Xdmr1JobRecord* xdmr1FindJobRecord(Xdmr1JobRecord* head, uint32_t jobHandle);
Xdmr1BinderRecord* xdmr1FindBinderRecord(Xdmr1BinderRecord* head, uint32_t jobHandle, uint32_t binderHandle);
// The document that stands for the job: among the documents the job holds, in order, a plain document
// (role 0) ends the walk and a copy document (role 2) with more copies than any before it (at least 1)
// is the candidate. When a document of another role came before the walk ended, the candidate (which
// may be null); else the plain document that ended it, or null.
Xdmr1DocumentRecord* xdmr1FindJobDocument(Xdmr1DocumentRecord* head, uint32_t jobHandle);
// Unlink and free the first match (the job by handle, the first document the job holds, the binder by
// handle); nothing when absent or for a null head pointer.
void xdmr1RemoveJobRecord(Xdmr1JobRecord** head, uint32_t jobHandle);
void xdmr1RemoveDocumentRecord(Xdmr1DocumentRecord** head, uint32_t jobHandle);
void xdmr1RemoveBinderRecord(Xdmr1BinderRecord** head, uint32_t binderHandle);
// The record found as above, else a new zero-filled one appended (the head set when the list was
// empty); null when it cannot be allocated or for a null head pointer. A new job record's handle is 0
// for the caller to set; a new document holds the job.
Xdmr1JobRecord* xdmr1FindOrAddJobRecord(Xdmr1JobRecord** head, uint32_t jobHandle);
Xdmr1DocumentRecord* xdmr1FindOrAddDocumentRecord(Xdmr1DocumentRecord** head, uint32_t jobHandle);
// When no binder matches as xdmr1FindBinderRecord does, appends one holding the job (binder handle 0);
// a failed allocation adds nothing.
void xdmr1FindOrAddBinderRecord(Xdmr1BinderRecord** head, uint32_t jobHandle, uint32_t binderHandle);

// Copies into out (sizeBytes bytes, 4 a handle) the job handles of the records in list order, skipping
// 0; or the document or binder handles of every job record, at most 16 a job, to each job's first 0. 0
// when the list ends first; -108 when the array is full while a handle remains; -50 for a null array or
// count. *count is reset first; a null head gives 0 with count 0.
int32_t xdmr1CopyJobIds(const Xdmr1JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes);
int32_t xdmr1CopyDocumentHandles(const Xdmr1JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes);
int32_t xdmr1CopyBinderHandles(const Xdmr1JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes);

// Copies the source handle's bytes into the destination, grown to the source's size when smaller (when
// it cannot grow nothing is copied); both handles' lock states are kept. 0; -50 for a null handle.
int32_t xdmr1CopyHandleContents(Handle source, Handle destination);
// Copies the option list only when both handles have the option list's full size. 0; -50 for a null
// handle.
int32_t xdmr1CopyOptionList(Xdmr1OptionList source, Xdmr1OptionList destination);

// The copies reported for a job and its document: the document's copies, replaced by the job's when
// those are at least 2, multiplied by the name count when the document's kind is 22 (a product past
// the 32-bit range is held at its largest). 0 for a null document.
int32_t xdmr1ReportedCopies(const Xdmr1JobRecord* job, const Xdmr1DocumentRecord* document);

// ---- The packed date (8 bytes at packed) into *out, in the device's universal time or, with toLocal,
// in local time; *out is not written when null. Both answer packed + 8 (null for a null packed).
const uint8_t* xdmr1DecodeDateTime(const uint8_t* packed, platform::LocalTime* out, bool toLocal);
const uint8_t* xdmr1DecodeLocalDateTime(const uint8_t* packed, platform::LocalTime* out);
