// The version-1 job lists: the attribute lists asked for jobs, documents and binders, the readers that
// fetch the device's print jobs and the stored jobs of a file box into the session's cache, the copies
// of the cached job handles, and the values of one job from the cache or from the device.
//
// The cache is guarded by the session's cache lock: a refresh reads into lists of its own with no lock
// held and swaps them in under the lock; the cached readers copy out under it.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plugin_v1/Xdmr1JobRecords.h"

struct Xdmr1Session;

// Job attributes by wanted bit: 1 → 4, 2 → 6, 4 → 27, 8 → 2004, 16 → 2023, 32 → 2006, 64 → 9, 128 → 8,
// and as the job-attribute mask allows 0x100 → 2018 (mask bit 1), 0x200 → 2027 (2), 0x400 → 2007 (4).
inline constexpr uint32_t kXdmr1JobAttributesFull = 2047;
inline constexpr uint32_t kXdmr1JobAttributesReduced = 167;  // 4, 6, 27, 2006, 8
inline constexpr uint16_t kXdmr1JobAttributeIdsMax = 11;
inline constexpr uint16_t kXdmr1DocumentAttributeIdsMax = 10;
// The ids of the wanted bits, in bit order, into ids; their number.
uint16_t xdmr1JobAttributeIds(Xdmr1Session* session, uint32_t wanted, uint16_t* ids);
// 36, then 2007, 2009, 2121, 2010, 2123, 2122, 2008 for the wanted bits 1 to 64 that the document mask
// has as well, then 2227 and 2027 whenever the mask has bits 128 and 0x100.
uint16_t xdmr1DocumentAttributeIds(Xdmr1Session* session, uint32_t wanted, uint16_t* ids);

// Modes of xdmr1FetchJobListEx: 0 jobs, documents and binders with every job attribute; any other mode
// jobs only with the reduced set; 2 also gives attributes to the jobs of the first answer only, the
// others kept as records holding their handle.
inline constexpr uint16_t kXdmr1JobListFull = 0;
inline constexpr uint16_t kXdmr1JobListReduced = 1;
inline constexpr uint16_t kXdmr1JobListFirstAnswer = 2;

// Job handles for the caller: a handle of u32 handles that grows with the list, and their number.
struct Xdmr1JobIds {
    Handle handles;  // owned by the caller (HandleDispose)
    uint16_t count;
};

// Refreshes the print-job cache and copies the job handles into ids->handles (made or grown here).
// 0; -50 for a null argument; -108 when memory is exhausted; a request's or reader's result. The cache
// keeps its old lists while the new ones are read; on any failure the three print-job lists are left
// empty.
int32_t xdmr1RefreshJobList(Xdmr1Session* session, uint16_t mode, Xdmr1JobIds* ids);
int32_t xdmr1FetchJobList(Xdmr1Session* session, Xdmr1JobIds* ids);
int32_t xdmr1FetchJobListEx(Xdmr1Session* session, Xdmr1JobIds* ids, uint16_t mode);
// The stored jobs of the box whose number is given, with the box's password value passed through.
// Documents or binders that fail leave the jobs (and what else was read) in the store cache.
int32_t xdmr1FetchStoreJobList(Xdmr1Session* session, uint32_t boxNumber, uint32_t password, Xdmr1JobIds* ids);
// The cached handles. The print variant frees the print-job lists on any error.
int32_t xdmr1GetJobIds(Xdmr1Session* session, Xdmr1JobIds* ids);
int32_t xdmr1GetStoreJobIds(Xdmr1Session* session, Xdmr1JobIds* ids);
// -50 for a null session.
int32_t xdmr1FreeJobCache(Xdmr1Session* session);
int32_t xdmr1FreeStoreJobCache(Xdmr1Session* session);

// The nineteen values of one job; each out is optional. Texts are Pascal buffers (33, 33 and 64 bytes);
// the kind block and the option list are the caller's handles, copied into.
struct Xdmr1JobInfo {
    uint8_t* name;
    uint8_t* owner;
    uint8_t* status;
    uint8_t* reason;
    uint8_t* previousStatus;
    uint16_t* impressions;
    uint16_t* completedImpressions;
    uint32_t* dataSize;
    platform::LocalTime* time;
    uint8_t* clientNumber;
    uint32_t* documentHandle;
    uint32_t* binderHandle;
    uint16_t* documentCopies;
    Xdmr1DocumentKindBlock kindBlock;
    uint16_t* binderCopies;
    uint8_t* binderPartition;
    uint8_t* binderFace;
    Xdmr1OptionList options;
    uint8_t* binderOutput;
};
// The values a job without document reports.
inline constexpr uint8_t kXdmr1NoDocumentPartition = 4;
inline constexpr uint8_t kXdmr1NoDocumentFace = 3;
inline constexpr uint8_t kXdmr1NoDocumentOutput = 11;
inline constexpr int32_t kXdmr1NoSuchJob = 8;
inline constexpr int32_t kXdmr1NotSupported = 7;

// From the cache: 0; 8 when the job has no record (the document and binder values still written); -50
// for a null session or info.
int32_t xdmr1GetCachedJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info);
int32_t xdmr1GetCachedStoreJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info);
// From the device, asking only for the values given: 0; 8 when the answer holds no record of the job;
// 7 (stored jobs) when the device lists stored jobs neither by ListJobs nor by files; -108; a request's
// result.
int32_t xdmr1GetJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info);
int32_t xdmr1GetStoreJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info);
