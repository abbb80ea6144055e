// The version-2 job cache over the request layer: jobs listed with ListObjects2 and read with one paged
// Get2, their documents and binders after them, and the new lists swapped into the session under its
// cache lock.
#include "plugin_v2/Xdmr2JobCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "plugin_common/CacheLock.h"
#include "plugin_common/JobCache.h"
#include "plugin_common/OwnHandle.h"
#include "plugin_v2/Xdmr2Capabilities.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kNoRoom = -108;
constexpr uint16_t kClassJobObjects = 201;
constexpr uint8_t kPrintJobs = 22;
constexpr uint32_t kContainerJobs = 501;
constexpr uint16_t kBinderIds[] = {36, 2007};
constexpr uint16_t kBinderIdCount = static_cast<uint16_t>(std::size(kBinderIds));
// Job-attribute mask bits the refresh and the device read test.
constexpr uint32_t kJobListsDocuments = 2;   // 2018
constexpr uint32_t kJobListsBinders = 4;     // 2027
constexpr uint32_t kDocumentListsBinders = 0x100;  // 2027 of documents

constexpr plugin::AttributeBit kJobBits[] = {{1, 4, 0},       {2, 6, 0},         {4, 283, 0},     {8, 275, 0},
                                     {16, 277, 0x200}, {32, 2006, 0},    {64, 9, 0},      {128, 280, 0},
                                     {0x100, 2018, 2}, {0x200, 2027, 4}, {0x400, 2007, 64}};
constexpr plugin::AttributeBit kDocumentBits[] = {{1, 2007, 1}, {64, 2008, 64}};

// Three lists a refresh or a device read builds aside.
using Lists = plugin::JobLists<Xdmr2JobRecord, Xdmr2DocumentRecord, Xdmr2BinderRecord, xdmr2FreeJobRecords,
                               xdmr2FreeDocumentRecords, xdmr2FreeBinderRecords>;

// Replaces the session's lists by the new ones under the lock; the old ones are freed after.
void SwapIn(Xdmr2Session* session, Lists& fresh) {
    plugin::SwapInJobLists(session->cacheLock, &session->jobList, &session->documentList, &session->binderList,
                           fresh);
}

using plugin::OwnHandle;

uint32_t PacketSize(const Xdmr2Session* session) { return xdmr2GetPacketSize(session->binding); }

// One paged Get2 of the objects with the ids, read by the reader into *head.
template <class Record, class Reader>
int32_t ReadObjects(Xdmr2Session* session, const uint32_t* objects, uint16_t objectCount, const uint16_t* ids,
                    uint16_t idCount, Reader&& reader, Record** head) {
    OwnHandle answer(PacketSize(session));
    if (!answer) {
        return kNoRoom;
    }
    uint32_t size = 0;
    uint32_t answered = 0;
    const int32_t status = xdmr2Get2Paged(session, objectCount, objects, idCount, ids, answer.get(), &size, &answered);
    if (status != 0) {
        return status;
    }
    return reader(answer.bytes(), size, answered, head);
}

// The document or binder handles of every job into a handle sized from the records (16 a job), not
// from the packet size, so that no job's parts are cut off; the handles read by one paged Get2.
using CopyHandles = int32_t (*)(const Xdmr2JobRecord*, uint32_t*, uint16_t*, uint32_t);
template <class Record, class Reader>
int32_t ReadParts(Xdmr2Session* session, const Xdmr2JobRecord* jobs, CopyHandles copy, const uint16_t* ids,
                  uint16_t idCount, Reader&& reader, Record** head) {
    const uint32_t bytes = std::max<uint32_t>(4, plugin::CountRecords(jobs) * kXdmr2RecordHandles * 4);
    OwnHandle handles(bytes);
    if (!handles) {
        return kNoRoom;
    }
    uint16_t count = 0;
    const int32_t status = copy(jobs, handles.words(), &count, bytes);
    if (status != 0 || count == 0) {
        return status;
    }
    return ReadObjects(session, handles.words(), count, ids, idCount, reader, head);
}

// The refresh's reads into fresh: the jobs, and when at least one was listed their documents and binders.
int32_t ReadJobCache(Xdmr2Session* session, Lists& fresh) {
    uint16_t ids[kXdmr2JobAttributeIdsMax] = {};
    const uint16_t idCount = xdmr2BuildJobAttrList(session, kXdmr2JobAttributesAll, ids);
    OwnHandle handles(PacketSize(session));
    if (!handles) {
        return kNoRoom;
    }
    uint32_t size = 0;
    uint32_t listed = 0;
    int32_t status = xdmr2ListObjects2Paged(session, kClassJobObjects, kPrintJobs, kContainerJobs, 0, handles.get(),
                                            &size, &listed);
    if (status != 0 || listed == 0) {
        return status;
    }
    status = ReadObjects(session, handles.words(), static_cast<uint16_t>(listed), ids, idCount, xdmr2ReadJobRecords,
                         &fresh.jobs);
    if (status != 0 || !fresh.jobs) {
        return status;
    }
    if (xdmr2HasJobAttribute(session, kJobListsDocuments)) {
        uint16_t documentIds[kXdmr2DocumentAttributeIdsMax] = {};
        const uint16_t documentCount = xdmr2BuildDocumentAttrList(session, 0xFFFFFFFFu, documentIds);
        status = ReadParts(session, fresh.jobs, xdmr2CopyDocumentHandles, documentIds, documentCount,
                           xdmr2ReadDocumentRecords, &fresh.documents);
        if (status != 0) {
            return status;
        }
    }
    return ReadParts(session, fresh.jobs, xdmr2CopyBinderHandles, kBinderIds, kBinderIdCount, xdmr2ReadBinderRecords,
                     &fresh.binders);
}

// The job handles of the list into a handle made or resized to hold them all.
int32_t CopyIdsInto(const Xdmr2JobRecord* jobs, Handle* handles, uint16_t* count) {
    return plugin::CopyJobIdsIntoHandle(jobs, handles, count, xdmr2CopyJobIds);
}

// The refresh frame: the cache read aside, the handles copied by copy(jobs), then swapped in; any
// failure leaves the cache empty.
template <class Copy>
int32_t Refresh(Xdmr2Session* session, uint16_t* count, Copy&& copy) {
    *count = 0;
    Lists fresh;
    int32_t status = ReadJobCache(session, fresh);
    if (status == 0) {
        status = copy(fresh.jobs);
    }
    if (status != 0) {
        *count = 0;
        fresh.Free();
    }
    SwapIn(session, fresh);
    return status;
}

template <class T>
void Put(T* out, T value) {
    if (out) {
        *out = value;
    }
}

void CopyPascal(uint8_t* out, const uint8_t* field) {
    if (out) {
        std::memcpy(out, field, 1u + field[0]);
    }
}

// The table of values from the records. The job values only with a job record.
void WriteValues(const Xdmr2JobRecord* job, const Xdmr2DocumentRecord* document, const Xdmr2BinderRecord* binder,
                 const Xdmr2JobValues& v) {
    if (job) {
        CopyPascal(v.name, job->jobName);
        Put(v.nameCode, job->jobNameCode);
        CopyPascal(v.owner, job->jobOwner);
        Put(v.ownerCode, job->jobOwnerCode);
        Put(v.status, job->jobStatus);
        Put(v.reason, job->jobReason);
        Put(v.previousStatus, job->previousJobStatus);
        Put(v.stateDetail, job->stateDetail);
        Put(v.impressions, job->impressionCount);
        Put(v.completedImpressions, job->completedImpressionCount);
        Put(v.dataSize, job->jobDataSize);
        Put(v.time, job->jobTime);
        CopyPascal(v.clientNumber, job->clientJobNumber);
        if (v.clientJobId) {
            std::memcpy(v.clientJobId, job->clientJobId, kXdmr2ClientJobIdBytes);
        }
    }
    Put(v.documentHandle, document ? document->documentHandle : 0u);
    Put(v.binderHandle, binder ? binder->binderHandle : (document ? document->binderHandles[0] : 0u));
    uint16_t copies = document ? document->documentCopies : uint16_t{0};
    if (document && job && job->jobCopies >= 2) {
        copies = job->jobCopies;
    }
    Put(v.documentCopies, copies);
    Put(v.binderCopies, binder ? binder->binderCopies : uint16_t{0});
    Put(v.binderOutput, document ? document->binderOutput : kXdmr2NoDocumentOutput);
}

// The wanted job bits of the values given, and the wanted document bits.
uint32_t WantedJobBits(const Xdmr2JobValues& v, uint32_t* documentBits, bool* binderWanted) {
    uint32_t bits = 0;
    bits |= v.name ? 1 : 0;
    bits |= v.owner ? 2 : 0;
    bits |= v.status || v.reason || v.previousStatus || v.stateDetail ? 4 : 0;
    bits |= v.impressions ? 8 : 0;
    bits |= v.completedImpressions ? 16 : 0;
    bits |= v.dataSize ? 32 : 0;
    bits |= v.time ? 64 : 0;
    bits |= v.clientNumber || v.clientJobId ? 128 : 0;
    bits |= v.documentHandle ? 0x100 : 0;
    bits |= v.binderHandle ? 0x200 : 0;
    bits |= v.documentCopies ? 0x400 : 0;
    uint32_t document = 0;
    document |= v.documentCopies ? 1 : 0;
    document |= v.binderOutput ? 64 : 0;
    if (document != 0) {
        bits |= 0x100;
    }
    // The binder is read for its handle as well as for its copies: the handle alone is answered from
    // the binder the device names, not left 0.
    *binderWanted = v.binderCopies || v.binderHandle;
    if (*binderWanted) {
        bits |= 0x300;
    }
    *documentBits = document;
    return bits;
}

}  // namespace

uint16_t xdmr2BuildJobAttrList(Xdmr2Session* session, uint32_t wanted, uint16_t* ids) {
    return plugin::AppendAttributeIds(
        kJobBits, wanted, [session](uint32_t bit) { return xdmr2HasJobAttribute(session, bit); }, ids, 0);
}

uint16_t xdmr2BuildDocumentAttrList(Xdmr2Session* session, uint32_t wanted, uint16_t* ids) {
    return plugin::DocumentAttributeIds(
        kDocumentBits, wanted, [session](uint32_t bit) { return xdmr2HasDocumentAttribute(session, bit); }, ids);
}

int32_t xdmr2ClearJobCache(Xdmr2Session* session) {
    if (!session) {
        return kBadArgument;
    }
    Lists none;
    SwapIn(session, none);
    return 0;
}

int32_t xdmr2RefreshJobList(Xdmr2Session* session, uint32_t* out, uint32_t sizeBytes, uint16_t* count) {
    if (!session || !out || !count) {
        return kBadArgument;
    }
    return Refresh(session, count,
                   [&](const Xdmr2JobRecord* jobs) { return xdmr2CopyJobIds(jobs, out, count, sizeBytes); });
}

int32_t xdmr2RefreshJobIds(Xdmr2Session* session, Handle* handles, uint16_t* count) {
    if (!session || !handles || !count) {
        return kBadArgument;
    }
    return Refresh(session, count, [&](const Xdmr2JobRecord* jobs) { return CopyIdsInto(jobs, handles, count); });
}

template <class Copy>
int32_t CopyCached(Xdmr2Session* session, uint16_t* count, Copy&& copy) {
    int32_t status = 0;
    {
        plugin::CacheGuard hold(session->cacheLock);
        status = copy(session->jobList);
    }
    if (status != 0) {
        *count = 0;
        xdmr2ClearJobCache(session);
    }
    return status;
}

int32_t xdmr2GetCachedJobIds(Xdmr2Session* session, uint32_t* out, uint32_t sizeBytes, uint16_t* count) {
    if (!session) {
        return kBadArgument;
    }
    if (!out || !count) {
        xdmr2ClearJobCache(session);
        return kBadArgument;
    }
    return CopyCached(session, count,
                      [&](const Xdmr2JobRecord* jobs) { return xdmr2CopyJobIds(jobs, out, count, sizeBytes); });
}

int32_t xdmr2CachedJobIds(Xdmr2Session* session, Handle* handles, uint16_t* count) {
    if (!session) {
        return kBadArgument;
    }
    if (!handles || !count) {
        xdmr2ClearJobCache(session);
        return kBadArgument;
    }
    return CopyCached(session, count, [&](const Xdmr2JobRecord* jobs) { return CopyIdsInto(jobs, handles, count); });
}

int32_t xdmr2GetCachedJobInfo(Xdmr2Session* session, uint32_t job, const Xdmr2JobValues* values) {
    if (!session || !values) {
        return kBadArgument;
    }
    plugin::CacheGuard hold(session->cacheLock);
    const Xdmr2JobRecord* record = xdmr2FindJobRecord(session->jobList, job);
    const Xdmr2DocumentRecord* document = xdmr2FindJobDocument(session->documentList, job);
    const uint32_t byDocument = document ? document->binderHandles[0] : 0;
    const Xdmr2BinderRecord* binder = xdmr2FindBinderRecord(session->binderList, job, byDocument);
    WriteValues(record, document, binder, *values);
    if (!session->jobList) {
        return kBadArgument;
    }
    return record ? 0 : kXdmr2NoSuchJob;
}

int32_t xdmr2GetJobAttributes(Xdmr2Session* session, uint32_t job, const Xdmr2JobValues* values) {
    if (!session || !values) {
        return kBadArgument;
    }
    uint32_t documentBits = 0;
    bool binderWanted = false;
    const uint32_t wanted = WantedJobBits(*values, &documentBits, &binderWanted);
    uint16_t ids[kXdmr2JobAttributeIdsMax] = {};
    const uint16_t idCount = xdmr2BuildJobAttrList(session, wanted, ids);
    Lists read;
    int32_t status = 0;
    if (idCount != 0) {
        status = ReadObjects(session, &job, 1, ids, idCount, xdmr2ReadJobRecords, &read.jobs);
    }
    const Xdmr2JobRecord* record = status == 0 ? xdmr2FindJobRecord(read.jobs, job) : nullptr;
    if (status == 0 && record && documentBits != 0 && record->documentHandles[0] != 0 &&
        xdmr2HasJobAttribute(session, kJobListsDocuments)) {
        uint16_t documentIds[kXdmr2DocumentAttributeIdsMax] = {};
        const uint16_t documentCount = xdmr2BuildDocumentAttrList(session, documentBits, documentIds);
        uint16_t handles = 0;
        while (handles < kXdmr2RecordHandles && record->documentHandles[handles] != 0) {
            ++handles;
        }
        status = ReadObjects(session, record->documentHandles, handles, documentIds, documentCount,
                             xdmr2ReadDocumentRecords, &read.documents);
    }
    const Xdmr2DocumentRecord* document = status == 0 ? xdmr2FindJobDocument(read.documents, job) : nullptr;
    if (status == 0 && binderWanted) {
        uint32_t binder = 0;
        if (document) {
            binder = xdmr2HasDocumentAttribute(session, kDocumentListsBinders) ? document->binderHandles[0] : 0;
        } else if (record && xdmr2HasJobAttribute(session, kJobListsBinders)) {
            binder = record->binderHandles[0];
        }
        if (binder != 0) {
            status = ReadObjects(session, &binder, 1, kBinderIds, kBinderIdCount, xdmr2ReadBinderRecords,
                                 &read.binders);
        }
    }
    if (status != 0) {
        return status;
    }
    WriteValues(record, document, read.binders, *values);
    return record ? 0 : kXdmr2NoSuchJob;
}
