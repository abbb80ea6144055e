// The job-list keys over the job lists and the shared class-item frame.
#include "plugin_v1/Xdmr1ListKeys.h"

#include <array>
#include <iterator>
#include <vector>

#include "plugin_common/ClassItemFrame.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1JobLists.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr intptr_t kBadKey = -50;
constexpr intptr_t kNoRoom = -108;

// The columns in the order the request is read; the job columns first, their bit 1 << index.
enum ColumnIndex : size_t {
    kJobHandleCount, kJobHandle, kJobName, kJobOwner, kJobStatus, kJobReason, kJobPrevStatus, kImpressionCount,
    kCompleteImpressionCount, kJobDataSize, kJobTime, kJobNumberOnClient, kJobTimeData,
    kBinderHandle, kBinderCopy, kBinderPartition, kBinderFace, kBinderOutput,
    kDocumentHandle, kDocumentCopy,
    kFileBoxHandle, kFileBoxPassword,
    kColumnCount
};
constexpr size_t kJobColumnCount = kBinderHandle;
constexpr size_t kBinderColumnFirst = kBinderHandle;
constexpr size_t kDocumentColumnFirst = kDocumentHandle;

using plugin::ColumnType;
constexpr plugin::Column kColumns[kColumnCount] = {
    {"JobHandleCount", ColumnType::kSInt32},
    {"JobHandle", ColumnType::kSInt32Array},
    {"JobName", ColumnType::kArray},
    {"JobOwner", ColumnType::kArray},
    {"JobStatus", ColumnType::kSInt32Array},
    {"JobReason", ColumnType::kSInt32Array},
    {"JobPrevStatus", ColumnType::kSInt32Array},
    {"ImpressionCount", ColumnType::kSInt32Array},
    {"CompleteImpressionCount", ColumnType::kSInt32Array},
    {"JobDataSize", ColumnType::kSInt32Array},
    {"JobTime", ColumnType::kArray},
    {"JobNumberOnClient", ColumnType::kArray},
    {"JobTimeData", ColumnType::kArray},
    {"BinderHandle", ColumnType::kSInt32Array},
    {"BinderCopy", ColumnType::kSInt32Array},
    {"BinderPartition", ColumnType::kSInt32Array},
    {"BinderFace", ColumnType::kSInt32Array},
    {"BinderOutput", ColumnType::kSInt32Array},
    {"DocumentHandle", ColumnType::kSInt32Array},
    {"DocumentCopy", ColumnType::kSInt32Array},
    {"FileBoxHandle", ColumnType::kSInt32},
    {"FileBoxPassword", ColumnType::kSInt32},
};

enum class ListKey { kJobList, kJobListNotComm, kJobAttrFromPrn, kStoreJobList, kStoreJobListNotComm,
                     kStoreJobAttrFromPrn };

const char* KeyName(ListKey key) {
    switch (key) {
        case ListKey::kJobList: return kXdmr1KeyJobList;
        case ListKey::kJobListNotComm: return kXdmr1KeyJobListNotComm;
        case ListKey::kJobAttrFromPrn: return kXdmr1KeyJobAttrFromPrn;
        case ListKey::kStoreJobList: return kXdmr1KeyStoreJobList;
        case ListKey::kStoreJobListNotComm: return kXdmr1KeyStoreJobListNotComm;
        case ListKey::kStoreJobAttrFromPrn: return kXdmr1KeyStoreJobAttrFromPrn;
    }
    return nullptr;
}

// The values of one job as the columns take them.
struct JobValues {
    uint32_t handle = 0;
    uint8_t name[kXdmr1JobNameMax + 1] = {};
    uint8_t owner[kXdmr1JobOwnerMax + 1] = {};
    uint8_t status = 0;
    uint8_t reason = 0;
    uint8_t previousStatus = 0;
    uint16_t impressions = 0;
    uint16_t completedImpressions = 0;
    uint32_t dataSize = 0;
    platform::LocalTime time = {};
    uint8_t clientNumber[kXdmr1ClientJobNumberMax + 1] = {};
    uint32_t documentHandle = 0;
    uint32_t binderHandle = 0;
    uint16_t documentCopies = 0;
    uint16_t binderCopies = 0;
    uint8_t binderPartition = 0;
    uint8_t binderFace = 0;
    uint8_t binderOutput = 0;
};

// The outs of the job reader: every one for the cached readers, the wanted ones for the device.
Xdmr1JobInfo InfoFor(JobValues& v, const Xdmr1JobListRequest& wanted, bool all, Xdmr1DocumentKindBlock kind,
                     Xdmr1OptionList options) {
    const auto job = [&](uint32_t bits) { return all || (wanted.jobColumns & bits) != 0; };
    const auto binder = [&](uint32_t bits) { return all || (wanted.binderColumns & bits) != 0; };
    const auto document = [&](uint32_t bits) { return all || (wanted.documentColumns & bits) != 0; };
    Xdmr1JobInfo info{};
    info.name = job(1u << kJobName) ? v.name : nullptr;
    info.owner = job(1u << kJobOwner) ? v.owner : nullptr;
    info.status = job(1u << kJobStatus) ? &v.status : nullptr;
    info.reason = job(1u << kJobReason) ? &v.reason : nullptr;
    info.previousStatus = job(1u << kJobPrevStatus) ? &v.previousStatus : nullptr;
    info.impressions = job(1u << kImpressionCount) ? &v.impressions : nullptr;
    info.completedImpressions = job(1u << kCompleteImpressionCount) ? &v.completedImpressions : nullptr;
    info.dataSize = job(1u << kJobDataSize) ? &v.dataSize : nullptr;
    info.time = job((1u << kJobTime) | (1u << kJobTimeData)) ? &v.time : nullptr;
    info.clientNumber = job(1u << kJobNumberOnClient) ? v.clientNumber : nullptr;
    info.documentHandle = document(1) ? &v.documentHandle : nullptr;
    info.documentCopies = document(2) ? &v.documentCopies : nullptr;
    info.binderHandle = binder(1) ? &v.binderHandle : nullptr;
    info.binderCopies = binder(2) ? &v.binderCopies : nullptr;
    info.binderPartition = binder(4) ? &v.binderPartition : nullptr;
    info.binderFace = binder(8) ? &v.binderFace : nullptr;
    info.binderOutput = binder(16) ? &v.binderOutput : nullptr;
    // The kind block and the option list, which no column shows, go with the job bits 64 and 32.
    info.kindBlock = job(1u << kJobPrevStatus) ? kind : nullptr;
    info.options = job(1u << kJobReason) ? options : nullptr;
    return info;
}

template <class Field>
std::vector<int32_t> Numbers(const std::vector<JobValues>& jobs, Field field) {
    std::vector<int32_t> out;
    out.reserve(jobs.size());
    for (const JobValues& job : jobs) {
        out.push_back(static_cast<int32_t>(field(job)));
    }
    return out;
}

template <class Field>
std::vector<const uint8_t*> Texts(const std::vector<JobValues>& jobs, Field field) {
    std::vector<const uint8_t*> out;
    out.reserve(jobs.size());
    for (const JobValues& job : jobs) {
        out.push_back(field(job));
    }
    return out;
}

// Sets every requested column but the count into the frame.
intptr_t SetColumns(plugin::ClassItemFrame& frame, const std::vector<JobValues>& jobs) {
    struct NumberColumn {
        size_t column;
        int32_t (*field)(const JobValues&);
    };
    static constexpr NumberColumn kNumbers[] = {
        {kJobHandle, [](const JobValues& j) { return static_cast<int32_t>(j.handle); }},
        {kJobStatus, [](const JobValues& j) { return static_cast<int32_t>(j.status); }},
        {kJobReason, [](const JobValues& j) { return static_cast<int32_t>(j.reason); }},
        {kJobPrevStatus, [](const JobValues& j) { return static_cast<int32_t>(j.previousStatus); }},
        {kImpressionCount, [](const JobValues& j) { return static_cast<int32_t>(j.impressions); }},
        {kCompleteImpressionCount, [](const JobValues& j) { return static_cast<int32_t>(j.completedImpressions); }},
        {kJobDataSize, [](const JobValues& j) { return static_cast<int32_t>(j.dataSize); }},
        {kBinderHandle, [](const JobValues& j) { return static_cast<int32_t>(j.binderHandle); }},
        {kBinderCopy, [](const JobValues& j) { return static_cast<int32_t>(j.binderCopies); }},
        {kBinderPartition, [](const JobValues& j) { return static_cast<int32_t>(j.binderPartition); }},
        {kBinderFace, [](const JobValues& j) { return static_cast<int32_t>(j.binderFace); }},
        {kBinderOutput, [](const JobValues& j) { return static_cast<int32_t>(j.binderOutput); }},
        {kDocumentHandle, [](const JobValues& j) { return static_cast<int32_t>(j.documentHandle); }},
        {kDocumentCopy, [](const JobValues& j) { return static_cast<int32_t>(j.documentCopies); }},
    };
    intptr_t result = 0;
    for (const NumberColumn& column : kNumbers) {
        if (result == 0 && frame.Has(column.column)) {
            result = frame.SetSInt32Array(column.column, Numbers(jobs, column.field));
        }
    }
    if (result == 0 && frame.Has(kJobName)) {
        result = frame.SetPascalTextArray(kJobName, Texts(jobs, [](const JobValues& j) { return j.name; }), true);
    }
    if (result == 0 && frame.Has(kJobOwner)) {
        result = frame.SetPascalTextArray(kJobOwner, Texts(jobs, [](const JobValues& j) { return j.owner; }), true);
    }
    if (result == 0 && frame.Has(kJobNumberOnClient)) {
        result = frame.SetPascalTextArray(kJobNumberOnClient,
                                          Texts(jobs, [](const JobValues& j) { return j.clientNumber; }), true);
    }
    if (result == 0 && (frame.Has(kJobTime) || frame.Has(kJobTimeData))) {
        std::vector<platform::LocalTime> times;
        times.reserve(jobs.size());
        for (const JobValues& job : jobs) {
            times.push_back(job.time);
        }
        if (frame.Has(kJobTime)) {
            result = frame.SetBytesTextArray(kJobTime, times);
        }
        if (result == 0 && frame.Has(kJobTimeData)) {
            result = frame.SetBytesDataArray(kJobTimeData, times);
        }
    }
    return result;
}

// Handles freed at scope end.
struct HeldIds {
    Xdmr1JobIds ids{};
    ~HeldIds() { HandleDispose(ids.handles); }
    uint32_t at(uint16_t i) const { return reinterpret_cast<const uint32_t*>(*ids.handles)[i]; }
};

// The request's columns and parameters into *parsed.
intptr_t xdmr1ParseJobListRequest(plugin::ClassItemFrame& frame, ObjHeader* request, const char* key,
                                  Xdmr1JobListRequest* parsed) {
    *parsed = {};
    const intptr_t read = frame.Read(request, key, kColumns);
    if (read != 0) {
        return read;
    }
    for (size_t i = 0; i < kJobColumnCount; ++i) {
        parsed->jobColumns |= frame.Has(i) ? 1u << i : 0u;
    }
    for (size_t i = kBinderColumnFirst; i < kDocumentColumnFirst; ++i) {
        parsed->binderColumns |= frame.Has(i) ? 1u << (i - kBinderColumnFirst) : 0u;
    }
    for (size_t i = kDocumentColumnFirst; i < kFileBoxHandle; ++i) {
        parsed->documentColumns |= frame.Has(i) ? 1u << (i - kDocumentColumnFirst) : 0u;
    }
    parsed->firstJobHandle = static_cast<uint32_t>(frame.FirstElement(kJobHandle));
    parsed->fileBoxHandle = static_cast<uint32_t>(frame.SInt32(kFileBoxHandle));
    parsed->fileBoxPassword = static_cast<uint32_t>(frame.SInt32(kFileBoxPassword));
    return 0;
}

// The values of each job of the list into the frame, written as the answer's class item.
intptr_t xdmr1WriteJobList(Xdmr1Session* session, ListKey key, plugin::ClassItemFrame& frame,
                           const Xdmr1JobListRequest& wanted, const uint32_t* handles, uint16_t count,
                           ObjHeader* answer) {
    using Reader = int32_t (*)(Xdmr1Session*, uint32_t, const Xdmr1JobInfo*);
    Reader reader = nullptr;
    bool all = true;
    switch (key) {
        case ListKey::kJobList:
        case ListKey::kJobListNotComm: reader = xdmr1GetCachedJobInfo; break;
        case ListKey::kStoreJobList:
        case ListKey::kStoreJobListNotComm: reader = xdmr1GetCachedStoreJobInfo; break;
        case ListKey::kJobAttrFromPrn: reader = xdmr1GetJobInfo; all = false; break;
        case ListKey::kStoreJobAttrFromPrn: reader = xdmr1GetStoreJobInfo; all = false; break;
        default: return kBadKey;
    }
    std::vector<JobValues> jobs(count);
    Handle kind = HandleNewClear(kXdmr1KindBlockBytes);
    Xdmr1OptionList options = xdmr1NewOptionList();
    intptr_t result = kind && options ? 0 : kNoRoom;
    for (uint16_t i = 0; i < count && result == 0; ++i) {
        jobs[i].handle = handles[i];
        const Xdmr1JobInfo info = InfoFor(jobs[i], wanted, all, kind, options);
        result = reader(session, handles[i], &info);
    }
    HandleDispose(kind);
    xdmr1DisposeOptionList(options);
    if (result != 0) {
        return result;
    }
    if (frame.Has(kJobHandleCount)) {
        result = frame.SetSInt32(kJobHandleCount, count);
    }
    if (result == 0 && count > 0) {
        result = SetColumns(frame, jobs);
    }
    return result == 0 ? frame.Write(answer) : result;
}

intptr_t RunJobList(Xdmr1Session* session, ListKey key, ObjHeader* request, ObjHeader* answer) {
    plugin::ClassItemFrame frame;
    Xdmr1JobListRequest wanted{};
    intptr_t result = xdmr1ParseJobListRequest(frame, request, KeyName(key), &wanted);
    if (result != 0) {
        return xdmr1FoldResult(result);
    }
    if (wanted.jobColumns == 0 && wanted.binderColumns == 0 && wanted.documentColumns == 0) {
        return 0;
    }
    HeldIds held;
    uint32_t one = 0;
    const uint32_t* handles = nullptr;
    uint16_t count = 0;
    switch (key) {
        case ListKey::kJobList: result = xdmr1FetchJobListEx(session, &held.ids, session->reducedMode); break;
        case ListKey::kJobListNotComm: result = xdmr1GetJobIds(session, &held.ids); break;
        case ListKey::kStoreJobList:
            result = xdmr1FetchStoreJobList(session, wanted.fileBoxHandle, wanted.fileBoxPassword, &held.ids);
            break;
        case ListKey::kStoreJobListNotComm: result = xdmr1GetStoreJobIds(session, &held.ids); break;
        case ListKey::kJobAttrFromPrn:
        case ListKey::kStoreJobAttrFromPrn:
            one = wanted.firstJobHandle;
            handles = &one;
            count = 1;
            break;
    }
    if (result != 0) {
        return xdmr1FoldResult(result);
    }
    if (!handles) {
        count = held.ids.count;
        handles = held.ids.handles ? reinterpret_cast<const uint32_t*>(*held.ids.handles) : &one;
    }
    return xdmr1FoldResult(xdmr1WriteJobList(session, key, frame, wanted, handles, count, answer));
}

}  // namespace

intptr_t xdmr1GetInfoJobList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, ListKey::kJobList, request, answer);
}
intptr_t xdmr1GetInfoJobListNotComm(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, ListKey::kJobListNotComm, request, answer);
}
intptr_t xdmr1GetInfoJobAttrFromPrn(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, ListKey::kJobAttrFromPrn, request, answer);
}
intptr_t xdmr1GetInfoStoreJobList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, ListKey::kStoreJobList, request, answer);
}
intptr_t xdmr1GetInfoStoreJobListNotComm(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, ListKey::kStoreJobListNotComm, request, answer);
}
intptr_t xdmr1GetInfoStoreJobAttrFromPrn(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, ListKey::kStoreJobAttrFromPrn, request, answer);
}
