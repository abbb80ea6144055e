// The version-2 job cache: the attribute lists asked for jobs, documents and binders, the refresh that
// reads the device's print jobs with their documents and binders into the session, the copies of the
// cached job handles, and one job's values from the cache or from the device.
//
// The cache is guarded by the session's cache lock, which is never held across a device request: a
// refresh reads into lists of its own and swaps them in under the lock (the old ones freed after), and
// the cached readers copy out under it.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2JobRecords.h"

struct Xdmr2Session;

// Job attributes by wanted bit: 1 → 4, 2 → 6, 4 → 283, 8 → 275, 16 → 277 (job-attribute bit 0x200),
// 32 → 2006, 64 → 9, 128 → 280, 0x100 → 2018 (bit 2), 0x200 → 2027 (bit 4), 0x400 → 2007 (bit 64).
inline constexpr uint32_t kXdmr2JobAttributesAll = 0x7FF;
inline constexpr uint16_t kXdmr2JobAttributeIdsMax = 11;
inline constexpr uint16_t kXdmr2DocumentAttributeIdsMax = 5;
// The ids of the wanted bits, in bit order, into ids (room for kXdmr2JobAttributeIdsMax); their number.
uint16_t xdmr2BuildJobAttrList(Xdmr2Session* session, uint32_t wanted, uint16_t* ids);
// 36; 2007 for wanted bit 1 with document-attribute bit 1; 2008 for wanted bit 64 with bit 64; 2227
// with bit 128 and 2027 with bit 0x100 whatever is wanted.
uint16_t xdmr2BuildDocumentAttrList(Xdmr2Session* session, uint32_t wanted, uint16_t* ids);

// Refreshes the job cache from the device (jobs of class 201 listed in 501, then their documents when
// the job-attribute mask lists 2018, and their binders) and copies the job handles into out (sizeBytes
// bytes). 0; -50 for a null argument; -108 when memory is exhausted or out holds too few handles; a
// request's or reader's result. The old lists stay readable while the new ones are read; any failure
// leaves the cache empty and *count 0.
int32_t xdmr2RefreshJobList(Xdmr2Session* session, uint32_t* out, uint32_t sizeBytes, uint16_t* count);
// The cached job handles into out; -50 for a null argument (the cache emptied when the session is
// given); any failure of the copy (-108 when out is too small) empties the cache.
int32_t xdmr2GetCachedJobIds(Xdmr2Session* session, uint32_t* out, uint32_t sizeBytes, uint16_t* count);
// The job handles of a refreshed or cached list into a handle sized for them (made when *handles is
// null, else resized; the caller disposes it), so that no listing is cut at a buffer's size. The
// refresh's or copy's results as above.
int32_t xdmr2RefreshJobIds(Xdmr2Session* session, Handle* handles, uint16_t* count);
int32_t xdmr2CachedJobIds(Xdmr2Session* session, Handle* handles, uint16_t* count);
// Frees the three lists and clears their heads: 0; -50 for a null session.
int32_t xdmr2ClearJobCache(Xdmr2Session* session);

// The nineteen values of one job; each out is optional. Texts are Pascal buffers of 33 bytes; the
// client job identifier 64 bytes.
struct Xdmr2JobValues {
    uint8_t* name;                      // 1
    uint32_t* nameCode;                 // 2
    uint8_t* owner;                     // 3
    uint32_t* ownerCode;                // 4
    uint8_t* status;                    // 5
    uint8_t* reason;                    // 6
    uint8_t* previousStatus;            // 7
    uint32_t* stateDetail;              // 8
    uint32_t* impressions;              // 9
    uint32_t* completedImpressions;     // 10
    uint32_t* dataSize;                 // 11
    platform::LocalTime* time;          // 12
    uint8_t* clientNumber;              // 13
    uint8_t* clientJobId;               // 14
    uint32_t* documentHandle;           // 15
    uint32_t* binderHandle;             // 16
    uint16_t* documentCopies;           // 17
    uint16_t* binderCopies;             // 18
    uint8_t* binderOutput;              // 19
};
// The binder output of a job without a document.
inline constexpr uint8_t kXdmr2NoDocumentOutput = 11;
inline constexpr int32_t kXdmr2NoSuchJob = 8;

// From the cache: 0; 8 when the job is not in it and -50 when the cache holds no job (in both cases the
// document and binder values still written); -50 for a null session or values.
int32_t xdmr2GetCachedJobInfo(Xdmr2Session* session, uint32_t job, const Xdmr2JobValues* values);
// From the device, asking only for the values given, into lists of its own: 0; 8 when the answer holds
// no record of the job (the job values left as they were, the document and binder values written);
// -108 when memory is exhausted (nothing written); -50 for a null session or values; a request's result.
int32_t xdmr2GetJobAttributes(Xdmr2Session* session, uint32_t job, const Xdmr2JobValues* values);
