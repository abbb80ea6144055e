// The version-1 job lists over the request layer: jobs are read by ListObjectAttributes, ListJobAttributes
// or ListHandleAttributes as the device's job-operation masks say, documents and binders after them, and
// the new lists swapped into the session under its cache lock.
#include "plugin_v1/Xdmr1JobLists.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "platform/bytes.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/JobCache.h"
#include "plugin_common/OwnHandle.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kNoRoom = -108;
constexpr int32_t kMore = 4;
constexpr int32_t kTooLarge = 5;  // the job list's answer would pass the largest answer
constexpr uint8_t kPrintJobs = 22;
constexpr uint8_t kStoredJobs = 20;
constexpr uint32_t kClassJobService = 501;
constexpr uint16_t kClassJobObjects = 201;
constexpr uint16_t kClassDocuments = 301;
constexpr uint16_t kClassBinders = 401;
constexpr uint16_t kFilesOfBox = 1;
constexpr uint16_t kFirstJob = 1;
constexpr uint16_t kBinderIds[] = {36, 2007};
// A fixed answer buffer: the largest answer the wrapper gives (a u16 length).
constexpr uint32_t kAnswerBytes = 0xFFFF;
// Handles asked in one ListHandleAttributes, so that an answer stays well inside the largest answer.
constexpr uint32_t kHandlesPerRequest = 16;
// The caller-buffer lists grow their buffer up to this bound.
constexpr uint32_t kListBufferFirst = 0x4000;
constexpr uint32_t kListBufferMax = 16u << 20;

constexpr plugin::AttributeBit kJobBits[] = {{1, 4, 0},       {2, 6, 0},       {4, 27, 0},      {8, 2004, 0},
                               {16, 2023, 0},   {32, 2006, 0},   {64, 9, 0},      {128, 8, 0},
                               {0x100, 2018, 1}, {0x200, 2027, 2}, {0x400, 2007, 4}};
constexpr plugin::AttributeBit kDocumentBits[] = {{1, 2007, 1},  {2, 2009, 2},   {4, 2121, 4}, {8, 2010, 8},
                                    {16, 2123, 16}, {32, 2122, 32}, {64, 2008, 64}};

enum class Kind { kPrint, kStored };

// Three lists a refresh builds aside.
using Lists = plugin::JobLists<Xdmr1JobRecord, Xdmr1DocumentRecord, Xdmr1BinderRecord, xdmr1FreeJobRecords,
                               xdmr1FreeDocumentRecords, xdmr1FreeBinderRecords>;

struct SessionLists {
    Xdmr1JobRecord** jobs;
    Xdmr1DocumentRecord** documents;
    Xdmr1BinderRecord** binders;
};
SessionLists ListsOf(Xdmr1Session* session, Kind kind) {
    return kind == Kind::kPrint
               ? SessionLists{&session->jobList, &session->documentList, &session->binderList}
               : SessionLists{&session->storeJobList, &session->storeDocumentList, &session->storeBinderList};
}

// Replaces the session's lists of the kind by the new ones under the lock; the old ones are freed after.
void SwapIn(Xdmr1Session* session, Kind kind, Lists& fresh) {
    const SessionLists held = ListsOf(session, kind);
    plugin::SwapInJobLists(session->cacheLock, held.jobs, held.documents, held.binders, fresh);
}

using plugin::OwnHandle;

// A caller-buffer list (ListObjectAttributes) into a buffer that grows until the answer fits.
template <class List>
int32_t IntoGrowingBuffer(OwnHandle& buffer, uint32_t* size, uint32_t* count, List&& list) {
    uint32_t capacity = kListBufferFirst;
    for (;;) {
        if (HandleSetSize(buffer.get(), capacity) != kMemNoError) {
            return kNoRoom;
        }
        uint32_t room = capacity;
        const int32_t status = list(*buffer.get(), &room, count);
        if (status != kNoRoom || capacity >= kListBufferMax) {
            *size = room;
            return status;
        }
        capacity *= 2;
    }
}

// The records of one kind the by-handle and by-entry readers fill.
template <class Record>
struct RecordReaders;
template <>
struct RecordReaders<Xdmr1JobRecord> {
    static int32_t ByHandle(const uint8_t* a, uint32_t s, uint32_t n, uint16_t c, Xdmr1JobRecord** h) {
        return xdmr1ReadJobsByHandle(a, s, n, c, h);
    }
    static int32_t ByEntry(const uint8_t* a, uint32_t s, uint32_t n, Xdmr1JobRecord** h) {
        return xdmr1ReadJobsByEntry(a, s, n, h);
    }
};
template <>
struct RecordReaders<Xdmr1DocumentRecord> {
    static int32_t ByHandle(const uint8_t* a, uint32_t s, uint32_t n, uint16_t c, Xdmr1DocumentRecord** h) {
        return xdmr1ReadDocumentsByHandle(a, s, n, c, h);
    }
    static int32_t ByEntry(const uint8_t* a, uint32_t s, uint32_t n, Xdmr1DocumentRecord** h) {
        return xdmr1ReadDocumentsByEntry(a, s, n, h);
    }
};
template <>
struct RecordReaders<Xdmr1BinderRecord> {
    static int32_t ByHandle(const uint8_t* a, uint32_t s, uint32_t n, uint16_t c, Xdmr1BinderRecord** h) {
        return xdmr1ReadBindersByHandle(a, s, n, c, h);
    }
    static int32_t ByEntry(const uint8_t* a, uint32_t s, uint32_t n, Xdmr1BinderRecord** h) {
        return xdmr1ReadBindersByEntry(a, s, n, h);
    }
};

// ListHandleAttributes over the handles, advancing by the handles each answer holds (4 counts as
// success), read by handle into *head. With firstOnly the handles after the first answer become bare
// job records.
template <class Record>
int32_t ReadByHandles(Xdmr1Session* session, const uint32_t* handles, uint32_t total, const uint16_t* ids,
                      uint16_t idCount, bool firstOnly, Record** head) {
    OwnHandle answer(0);
    if (!answer) {
        return kNoRoom;
    }
    uint32_t at = 0;
    uint32_t perRequest = kHandlesPerRequest;
    while (at < total) {
        const uint16_t batch = static_cast<uint16_t>(std::min<uint32_t>(total - at, perRequest));
        uint32_t size = 0;
        uint16_t objects = 0;
        uint16_t perObject = 0;
        const int32_t status = xdmr1ListHandleAttributes(session, handles + at, batch, idCount, ids, answer.get(),
                                                         &size, &objects, &perObject);
        // An answer past the largest one the wrapper gives: the same handles in smaller batches.
        if (status == kTooLarge && batch > 1) {
            perRequest = batch / 2;
            continue;
        }
        if (status != 0 && status != kMore) {
            return status;
        }
        const int32_t read = RecordReaders<Record>::ByHandle(*answer.get(), size, objects, perObject, head);
        if (read != 0) {
            return read;
        }
        if (objects == 0) {
            break;  // nothing more the device answers for
        }
        at += objects;
        if (firstOnly) {
            if constexpr (std::is_same_v<Record, Xdmr1JobRecord>) {
                for (; at < total; ++at) {
                    Xdmr1JobRecord* bare = xdmr1FindOrAddJobRecord(head, handles[at]);
                    if (!bare) {
                        return kNoRoom;
                    }
                    bare->jobHandle = handles[at];
                }
            }
            break;
        }
    }
    return 0;
}

// ListObjectAttributes of the class, read by entry into *head.
template <class Record>
int32_t ReadByClass(Xdmr1Session* session, uint16_t objectClass, const uint16_t* ids, uint16_t idCount,
                    Record** head) {
    OwnHandle buffer(0);
    if (!buffer) {
        return kNoRoom;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    const int32_t status = IntoGrowingBuffer(buffer, &size, &count, [&](uint8_t* block, uint32_t* room, uint32_t* n) {
        return xdmr1ListObjectAttributes(session, objectClass, idCount, ids, block, room, n);
    });
    if (status != 0) {
        return status;
    }
    return RecordReaders<Record>::ByEntry(*buffer.get(), size, count, head);
}

bool ListsByListJobs(Xdmr1Session* session, Kind kind) {
    return kind == Kind::kPrint ? xdmr1HasJobOperation(session, kXdmr1ListsByListJobs)
                                : xdmr1HasStoreJobOperation(session, kXdmr1ListsByListJobs);
}

// The job reader of the kind into *jobs.
int32_t ReadJobs(Xdmr1Session* session, Kind kind, uint32_t box, uint32_t password, uint16_t mode,
                 Xdmr1JobRecord** jobs) {
    uint16_t ids[kXdmr1JobAttributeIdsMax] = {};
    const uint16_t idCount = xdmr1JobAttributeIds(
        session, mode == kXdmr1JobListFull ? kXdmr1JobAttributesFull : kXdmr1JobAttributesReduced, ids);
    const bool firstOnly = mode == kXdmr1JobListFirstAnswer;
    const uint8_t jobKind = kind == Kind::kPrint ? kPrintJobs : kStoredJobs;
    OwnHandle handles(0);
    if (!handles) {
        return kNoRoom;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    if (kind == Kind::kStored && xdmr1HasStoreJobOperation(session, kXdmr1StoreJobsByFiles)) {
        const int32_t status = xdmr1ListFiles(session, box, password, kFilesOfBox, handles.get(), &size, &count);
        if (status != 0) {
            return status;
        }
        return ReadByHandles(session, handles.words(), size / 4, ids, idCount, firstOnly, jobs);
    }
    if (kind == Kind::kPrint && !ListsByListJobs(session, kind)) {
        return ReadByClass(session, kClassJobObjects, ids, idCount, jobs);
    }
    OwnHandle answer(kAnswerBytes);
    if (!answer) {
        return kNoRoom;
    }
    uint32_t length = kAnswerBytes;
    uint16_t objects = 0;
    uint16_t perObject = 0;
    int32_t status = xdmr1ListJobAttributes(session, kFirstJob, jobKind, kClassJobService, idCount, ids,
                                            *answer.get(), &length, &objects, &perObject);
    if (status == 0) {
        return xdmr1ReadJobsByHandle(*answer.get(), length, objects, perObject, jobs);
    }
    // More jobs than one answer holds: the job handles, then their attributes in batches.
    if (status != kMore && status != kTooLarge) {
        return status;
    }
    status = xdmr1ListJobs(session, kFirstJob, jobKind, kClassJobService, handles.get(), &size, &count);
    if (status != 0) {
        return status;
    }
    return ReadByHandles(session, handles.words(), size / 4, ids, idCount, firstOnly, jobs);
}

// The document or binder handles of every job into a handle sized for them.
using CopyHandles = int32_t (*)(const Xdmr1JobRecord*, uint32_t*, uint16_t*, uint32_t);
int32_t CollectHandles(const Xdmr1JobRecord* jobs, CopyHandles copy, OwnHandle& out, uint16_t* count) {
    const uint32_t bytes = std::max<uint32_t>(4, plugin::CountRecords(jobs) * kXdmr1RecordHandles * 4);
    if (HandleSetSize(out.get(), bytes) != kMemNoError) {
        return kNoRoom;
    }
    return copy(jobs, reinterpret_cast<uint32_t*>(*out.get()), count, bytes);
}

// Documents, then binders, of the jobs in fresh.
int32_t ReadDocumentsAndBinders(Xdmr1Session* session, Kind kind, Lists& fresh) {
    const bool byClass = kind == Kind::kPrint && !ListsByListJobs(session, kind);
    if (xdmr1HasJobAttribute(session, 1)) {
        uint16_t ids[kXdmr1DocumentAttributeIdsMax] = {};
        const uint16_t idCount = xdmr1DocumentAttributeIds(session, 0x7F, ids);
        int32_t status = 0;
        if (byClass) {
            status = ReadByClass(session, kClassDocuments, ids, idCount, &fresh.documents);
        } else {
            OwnHandle handles(0);
            uint16_t count = 0;
            status = handles ? CollectHandles(fresh.jobs, xdmr1CopyDocumentHandles, handles, &count) : kNoRoom;
            if (status == 0) {
                status = ReadByHandles(session, handles.words(), count, ids, idCount, false, &fresh.documents);
            }
        }
        if (status != 0) {
            return status;
        }
    }
    const uint16_t binderCount = static_cast<uint16_t>(std::size(kBinderIds));
    if (byClass) {
        return ReadByClass(session, kClassBinders, kBinderIds, binderCount, &fresh.binders);
    }
    OwnHandle handles(0);
    uint16_t count = 0;
    int32_t status = handles ? CollectHandles(fresh.jobs, xdmr1CopyBinderHandles, handles, &count) : kNoRoom;
    if (status == 0) {
        status = ReadByHandles(session, handles.words(), count, kBinderIds, binderCount, false, &fresh.binders);
    }
    return status;
}

// The job handles of the list into ids->handles, made or grown to hold them all.
int32_t CopyIds(const Xdmr1JobRecord* jobs, Xdmr1JobIds* ids) {
    return plugin::CopyJobIdsIntoHandle(jobs, &ids->handles, &ids->count, xdmr1CopyJobIds);
}

int32_t FreeCache(Xdmr1Session* session, Kind kind) {
    if (!session) {
        return kBadArgument;
    }
    Lists none;
    SwapIn(session, kind, none);
    return 0;
}

int32_t GetIds(Xdmr1Session* session, Kind kind, Xdmr1JobIds* ids) {
    if (!session || !ids) {
        return kBadArgument;
    }
    ids->count = 0;
    int32_t status = 0;
    {
        plugin::CacheGuard hold(session->cacheLock);
        status = CopyIds(*ListsOf(session, kind).jobs, ids);
    }
    if (status != 0 && kind == Kind::kPrint) {
        FreeCache(session, kind);
    }
    return status;
}

// ---- Job values.

void CopyPascal(uint8_t* out, const uint8_t* field, size_t limit) {
    if (out) {
        const size_t length = std::min<size_t>(field[0], limit);
        out[0] = static_cast<uint8_t>(length);
        std::memcpy(out + 1, field + 1, length);
    }
}
template <class T>
void Put(T* out, T value) {
    if (out) {
        *out = value;
    }
}

// The binder of the job: by the document's first binder handle when it lists one, else by the job.
Xdmr1BinderRecord* BinderOf(Xdmr1BinderRecord* binders, uint32_t job, const Xdmr1DocumentRecord* document) {
    const uint32_t byDocument = document ? document->binderHandles[0] : 0;
    return xdmr1FindBinderRecord(binders, job, byDocument);
}

// The table of values from the records; 8 without a job record.
int32_t WriteInfo(const Xdmr1JobRecord* job, const Xdmr1DocumentRecord* document, const Xdmr1BinderRecord* binder,
                  const Xdmr1JobInfo& info) {
    if (job) {
        CopyPascal(info.name, job->jobName, kXdmr1JobNameMax);
        CopyPascal(info.owner, job->jobOwner, kXdmr1JobOwnerMax);
        Put(info.status, job->jobStatus);
        Put(info.reason, job->jobReason);
        Put(info.previousStatus, job->previousJobStatus);
        Put(info.impressions, job->impressionCount);
        Put(info.completedImpressions, job->completedImpressionCount);
        Put(info.dataSize, job->jobDataSize);
        Put(info.time, job->jobTime);
        CopyPascal(info.clientNumber, job->clientJobNumber, kXdmr1ClientJobNumberMax);
    }
    Put(info.documentHandle, document ? document->documentHandle : 0u);
    Put(info.binderHandle, binder ? binder->binderHandle : (document ? document->binderHandles[0] : 0u));
    Put(info.documentCopies, document ? static_cast<uint16_t>(xdmr1ReportedCopies(job, document)) : uint16_t{0});
    if (info.kindBlock) {
        if (document && document->kindBlock) {
            xdmr1CopyHandleContents(document->kindBlock, info.kindBlock);
        } else if (HandleGetSize(info.kindBlock) >= 2) {
            platform::StoreU16LE(*info.kindBlock, 0, kXdmr1KindNoDocument);
        }
    }
    Put(info.binderCopies, binder ? static_cast<uint16_t>(binder->binderCopies) : uint16_t{0});
    Put(info.binderPartition, document ? document->binderPartition : kXdmr1NoDocumentPartition);
    Put(info.binderFace, document ? document->binderFace : kXdmr1NoDocumentFace);
    if (info.options) {
        if (document && document->options) {
            xdmr1CopyOptionList(document->options, info.options);
        } else if (HandleGetSize(info.options) >= 1) {
            (*info.options)[0] = 0;
        }
    }
    Put(info.binderOutput, document ? document->binderOutput : kXdmr1NoDocumentOutput);
    return job ? 0 : kXdmr1NoSuchJob;
}

int32_t CachedInfo(Xdmr1Session* session, Kind kind, uint32_t handle, const Xdmr1JobInfo* info) {
    if (!session || !info) {
        return kBadArgument;
    }
    plugin::CacheGuard hold(session->cacheLock);
    const SessionLists lists = ListsOf(session, kind);
    const Xdmr1JobRecord* job = xdmr1FindJobRecord(*lists.jobs, handle);
    const Xdmr1DocumentRecord* document = xdmr1FindJobDocument(*lists.documents, handle);
    return WriteInfo(job, document, BinderOf(*lists.binders, handle, document), *info);
}

// The wanted job bits of the outs given (the same bits as the job attribute list's).
uint32_t WantedJobBits(const Xdmr1JobInfo& info, uint32_t* documentBits, bool* binderCopies) {
    uint32_t bits = 0;
    bits |= info.name ? 1 : 0;
    bits |= info.owner ? 2 : 0;
    bits |= info.status || info.reason || info.previousStatus ? 4 : 0;
    bits |= info.impressions ? 8 : 0;
    bits |= info.completedImpressions ? 16 : 0;
    bits |= info.dataSize ? 32 : 0;
    bits |= info.time ? 64 : 0;
    bits |= info.clientNumber ? 128 : 0;
    bits |= info.documentHandle ? 0x100 : 0;
    bits |= info.binderHandle ? 0x200 : 0;
    bits |= info.documentCopies ? 0x400 : 0;
    uint32_t document = 0;
    document |= info.documentCopies ? 1 : 0;
    document |= info.kindBlock ? 6 : 0;
    document |= info.options ? 8 : 0;
    document |= info.binderFace ? 16 : 0;
    document |= info.binderPartition ? 32 : 0;
    document |= info.binderOutput ? 64 : 0;
    if (document != 0) {
        bits |= 0x100;
    }
    *binderCopies = info.binderCopies != nullptr;
    if (*binderCopies) {
        bits |= 0x300;
    }
    *documentBits = document;
    return bits;
}

int32_t DeviceInfo(Xdmr1Session* session, Kind kind, uint32_t handle, const Xdmr1JobInfo* info) {
    if (!session || !info) {
        return kBadArgument;
    }
    if (kind == Kind::kStored &&
        !xdmr1HasStoreJobOperation(session, kXdmr1ListsByListJobs | kXdmr1StoreJobsByFiles)) {
        return kXdmr1NotSupported;
    }
    uint32_t documentBits = 0;
    bool binderCopies = false;
    const uint32_t wanted = WantedJobBits(*info, &documentBits, &binderCopies);
    const bool byHandle = kind == Kind::kStored || xdmr1HasJobOperation(session, kXdmr1ListsByListJobs);
    uint16_t ids[kXdmr1JobAttributeIdsMax] = {};
    const uint16_t idCount = xdmr1JobAttributeIds(session, wanted, ids);
    Lists read;
    int32_t status = 0;
    if (byHandle) {
        status = ReadByHandles(session, &handle, 1, ids, idCount, false, &read.jobs);
    } else {
        OwnHandle answer(kAnswerBytes);
        uint32_t size = 0;
        status = answer ? xdmr1GetAttributes(session, handle, idCount, ids, answer.get(), &size, nullptr) : kNoRoom;
        if (status == 0) {
            status = xdmr1ReadJobAttributes(*answer.get(), size, idCount, handle, &read.jobs);
        }
    }
    Xdmr1JobRecord* job = status == 0 ? xdmr1FindJobRecord(read.jobs, handle) : nullptr;
    if (status == 0 && job && documentBits != 0 && job->documentHandles[0] != 0 && xdmr1HasJobAttribute(session, 1)) {
        uint16_t documentIds[kXdmr1DocumentAttributeIdsMax] = {};
        const uint16_t documentCount = xdmr1DocumentAttributeIds(session, documentBits, documentIds);
        if (byHandle) {
            uint32_t handles = 0;
            while (handles < kXdmr1RecordHandles && job->documentHandles[handles] != 0) {
                ++handles;
            }
            status = ReadByHandles(session, job->documentHandles, handles, documentIds, documentCount, false,
                                   &read.documents);
        } else {
            OwnHandle answer(kAnswerBytes);
            uint32_t size = 0;
            const uint32_t first = job->documentHandles[0];
            status = answer ? xdmr1GetAttributes(session, first, documentCount, documentIds, answer.get(), &size,
                                                 nullptr)
                            : kNoRoom;
            if (status == 0) {
                status = xdmr1ReadDocumentAttributes(*answer.get(), size, documentCount, first, &read.documents);
            }
        }
    }
    const Xdmr1DocumentRecord* document = job ? xdmr1FindJobDocument(read.documents, handle) : nullptr;
    if (status == 0 && job && binderCopies) {
        const uint16_t binderCount = static_cast<uint16_t>(std::size(kBinderIds));
        const uint32_t viaDocument =
            document && xdmr1HasDocumentAttribute(session, 0x100) ? document->binderHandles[0] : 0;
        const uint32_t viaJob = xdmr1HasJobAttribute(session, 2) ? job->binderHandles[0] : 0;
        if (!byHandle) {
            status = ReadByClass(session, kClassBinders, kBinderIds, binderCount, &read.binders);
        } else if (viaDocument != 0 || viaJob != 0) {
            const uint32_t binder = viaDocument != 0 ? viaDocument : viaJob;
            status = ReadByHandles(session, &binder, 1, kBinderIds, binderCount, false, &read.binders);
        }
    }
    if (status == 0) {
        status = WriteInfo(job, document, job ? BinderOf(read.binders, handle, document) : nullptr, *info);
    }
    read.Free();
    return status;
}

}  // namespace

uint16_t xdmr1JobAttributeIds(Xdmr1Session* session, uint32_t wanted, uint16_t* ids) {
    return plugin::AppendAttributeIds(
        kJobBits, wanted, [session](uint32_t bit) { return xdmr1HasJobAttribute(session, bit); }, ids, 0);
}

uint16_t xdmr1DocumentAttributeIds(Xdmr1Session* session, uint32_t wanted, uint16_t* ids) {
    return plugin::DocumentAttributeIds(
        kDocumentBits, wanted, [session](uint32_t bit) { return xdmr1HasDocumentAttribute(session, bit); }, ids);
}

int32_t xdmr1RefreshJobList(Xdmr1Session* session, uint16_t mode, Xdmr1JobIds* ids) {
    if (!session || !ids) {
        return kBadArgument;
    }
    ids->count = 0;
    // The cached lists stay readable while the new ones are read; a failed refresh leaves them empty.
    Lists fresh;
    int32_t status = ReadJobs(session, Kind::kPrint, 0, 0, mode, &fresh.jobs);
    if (status == 0) {
        status = CopyIds(fresh.jobs, ids);
    }
    if (status == 0 && mode == kXdmr1JobListFull && fresh.jobs) {
        status = ReadDocumentsAndBinders(session, Kind::kPrint, fresh);
    }
    if (status != 0) {
        fresh.Free();
        ids->count = 0;
        FreeCache(session, Kind::kPrint);
        return status;
    }
    SwapIn(session, Kind::kPrint, fresh);
    return 0;
}

int32_t xdmr1FetchJobList(Xdmr1Session* session, Xdmr1JobIds* ids) {
    return xdmr1RefreshJobList(session, kXdmr1JobListFull, ids);
}

int32_t xdmr1FetchJobListEx(Xdmr1Session* session, Xdmr1JobIds* ids, uint16_t mode) {
    return xdmr1RefreshJobList(session, mode, ids);
}

int32_t xdmr1FetchStoreJobList(Xdmr1Session* session, uint32_t boxNumber, uint32_t password, Xdmr1JobIds* ids) {
    if (!session || !ids) {
        return kBadArgument;
    }
    ids->count = 0;
    Lists fresh;
    int32_t status = ReadJobs(session, Kind::kStored, boxNumber, password, kXdmr1JobListFull, &fresh.jobs);
    if (status == 0) {
        status = CopyIds(fresh.jobs, ids);
    }
    if (status != 0) {
        fresh.Free();
        ids->count = 0;
        FreeCache(session, Kind::kStored);
        return status;
    }
    if (fresh.jobs) {
        // Documents and binders that fail leave what was read.
        const int32_t parts = ReadDocumentsAndBinders(session, Kind::kStored, fresh);
        static_cast<void>(parts);
    }
    SwapIn(session, Kind::kStored, fresh);
    return 0;
}

int32_t xdmr1GetJobIds(Xdmr1Session* session, Xdmr1JobIds* ids) { return GetIds(session, Kind::kPrint, ids); }
int32_t xdmr1GetStoreJobIds(Xdmr1Session* session, Xdmr1JobIds* ids) { return GetIds(session, Kind::kStored, ids); }
int32_t xdmr1FreeJobCache(Xdmr1Session* session) { return FreeCache(session, Kind::kPrint); }
int32_t xdmr1FreeStoreJobCache(Xdmr1Session* session) { return FreeCache(session, Kind::kStored); }

int32_t xdmr1GetCachedJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info) {
    return CachedInfo(session, Kind::kPrint, job, info);
}
int32_t xdmr1GetCachedStoreJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info) {
    return CachedInfo(session, Kind::kStored, job, info);
}
int32_t xdmr1GetJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info) {
    return DeviceInfo(session, Kind::kPrint, job, info);
}
int32_t xdmr1GetStoreJobInfo(Xdmr1Session* session, uint32_t job, const Xdmr1JobInfo* info) {
    return DeviceInfo(session, Kind::kStored, job, info);
}
