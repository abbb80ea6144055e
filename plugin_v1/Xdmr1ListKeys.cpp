// The list keys over the job lists, the tray and bin rows, the device lists and the shared class-item
// frame.
#include "plugin_v1/Xdmr1ListKeys.h"

#include <array>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

#include "plist/TrayBinTables.h"
#include "plugin_common/ClassItemFrame.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1DeviceLists.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1GetInfo.h"
#include "plugin_v1/Xdmr1JobLists.h"
#include "plugin_v1/Xdmr1NumberedItems.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1TraysBins.h"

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

namespace {

// A list handle of the handler's own, disposed at scope end.
class ListHandle {
public:
    explicit ListHandle(uint32_t size) : handle_(HandleNewClear(size)) {}
    ~ListHandle() {
        if (handle_) {
            HandleDispose(handle_);
        }
    }
    ListHandle(const ListHandle&) = delete;
    ListHandle& operator=(const ListHandle&) = delete;
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_;
};

// The tray and bin columns a request may name; the tables answer every one of them.
constexpr plugin::Column kTrayColumns[] = {
    {"TrayCount", ColumnType::kSInt32},          {"TrayName", ColumnType::kTextArray},
    {"TrayNumber", ColumnType::kSInt32Array},    {"TrayType", ColumnType::kSInt32Array},
    {"TrayOrientation", ColumnType::kSInt32Array}, {"TrayAlias", ColumnType::kSInt32Array},
    {"TrayMaxCountCapacity", ColumnType::kSInt32Array}, {"MediumType", ColumnType::kSInt32Array},
    {"MediumColor", ColumnType::kSInt32Array},   {"MediumOrientation", ColumnType::kSInt32Array},
    {"AutoCassette", ColumnType::kTriStateArray}, {"MediumSizeID", ColumnType::kSInt32Array},
    {"MediumSizeWidth", ColumnType::kSInt32Array}, {"MediumSizeHeight", ColumnType::kSInt32Array},
    {"MediumLinger", ColumnType::kSInt32Array},  {"IsMediumEx", ColumnType::kTriStateArray},
    {"MediumCodeType", ColumnType::kSInt32Array}, {"MediumTypeEx", ColumnType::kSInt32Array},
    {"MediumName", ColumnType::kTextArray},
};
enum BinColumnIndex : size_t { kBinCountColumn, kBinCharacteristicColumn };
constexpr plugin::Column kBinColumns[] = {
    {"BinCount", ColumnType::kSInt32},           {"BinName_Characteristic", ColumnType::kText},
    {"BinName", ColumnType::kTextArray},         {"BinNameEnable", ColumnType::kTriStateArray},
    {"BinNumber", ColumnType::kSInt32Array},     {"BinType", ColumnType::kSInt32Array},
    {"BinAlias", ColumnType::kSInt32Array},      {"MaxCountCapacity", ColumnType::kSInt32Array},
    {"BinStatus", ColumnType::kSInt32Array},     {"BinLinger", ColumnType::kSInt32Array},
};

// The tray rows of the list into a tray table written to the answer: a row that cannot be read is left
// out, and the table is written when the last row added succeeded (else it is freed and that error
// returned). The alias column holds each row's first alias byte.
intptr_t xdmr1WriteTrayList(Xdmr1Session* session, Handle list, uint32_t count, ObjHeader* answer) {
    TrayTable* table = nullptr;
    intptr_t result = TrayTableCreate(&table, count);
    if (result != 0) {
        return result;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Xdmr1TrayRow row{};
        row.size = sizeof row;
        if (xdmr1GetTrayRow(session, list, i, &row) != 0) {
            continue;
        }
        result = TrayTableAddRow(table, i, row.trayName, row.trayNumber, row.trayType, row.trayOrientation,
                                 row.trayAlias[0], row.trayMaxCountCapacity, row.mediumType, row.mediumColor,
                                 row.mediumOrientation, row.autoCassette, row.mediumSizeId, row.mediumSizeWidth,
                                 row.mediumSizeHeight, row.mediumLinger, row.isMediumEx, row.mediumCodeType,
                                 row.mediumTypeEx, row.mediumName);
    }
    if (result != 0) {
        TrayTableDispose(table);
        return result;
    }
    return TrayTableWriteToTicket(table, answer);
}

// The bin rows into a bin table of the characteristic, as for the trays.
intptr_t xdmr1WriteBinList(Xdmr1Session* session, Handle list, uint32_t count, uint8_t characteristic,
                           ObjHeader* answer) {
    BinTable* table = nullptr;
    intptr_t result = BinTableCreate(&table, count, characteristic);
    if (result != 0) {
        return result;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Xdmr1BinRow row{};
        row.size = sizeof row;
        if (xdmr1GetBinRow(session, list, i, &row) != 0) {
            continue;
        }
        result = BinTableAddRow(table, i, row.binName, row.binNameEnable, row.binNumber, row.binType, row.binAlias[0],
                                row.maxCountCapacity, row.binLinger);
    }
    if (result != 0) {
        BinTableDispose(table);
        return result;
    }
    return BinTableWriteToTicket(table, answer);
}

enum FileBoxColumn : size_t { kBoxCount, kBoxNumber, kBoxHandle, kBoxName };
constexpr plugin::Column kFileBoxColumns[] = {
    {"FileBoxListCount", ColumnType::kSInt32},
    {"FileBoxNumber", ColumnType::kSInt32Array},
    {"FileBoxHandle", ColumnType::kSInt32Array},
    {"FileBoxName", ColumnType::kTextArray},
};
enum FormColumn : size_t { kFormCount, kFormHandle, kFormName, kFormTime };
constexpr plugin::Column kFormColumns[] = {
    {"DeviceFormListCount", ColumnType::kSInt32},
    {"DeviceFormHandle", ColumnType::kSInt32Array},
    {"DeviceFormName", ColumnType::kTextArray},
    {"DeviceFormNameTime", ColumnType::kArray},
};
enum CalibrationColumn : size_t {
    kCalibrationCount, kCalibrationHandle, kCalibrationDataSize, kCalibrationTimeStamp,
    kCalibrationCharacteristic, kCalibrationHalftoneType,
    kCyanHalf, kMagentaHalf, kYellowHalf, kBlackHalf,
    kCyanHalfLite, kMagentaHalfLite, kYellowHalfLite, kBlackHalfLite,
};
constexpr plugin::Column kCalibrationColumns[] = {
    {"CalibrationHandleCount", ColumnType::kSInt32},
    {"CalibrationHandle", ColumnType::kSInt32Array},
    {"CalibrationDataSize", ColumnType::kSInt32Array},
    {"CalibrationTimeStamp", ColumnType::kArray},
    {"CalibrationCharacteristic", ColumnType::kSInt32Array},
    {"CalibrationHalftoneType", ColumnType::kSInt32Array},
    {"CalibrationCyanDHalf", ColumnType::kArray},
    {"CalibrationMagentaDHalf", ColumnType::kArray},
    {"CalibrationYellowDHalf", ColumnType::kArray},
    {"CalibrationBlackDHalf", ColumnType::kArray},
    {"CalibrationCyanDHalfLite", ColumnType::kArray},
    {"CalibrationMagentaDHalfLite", ColumnType::kArray},
    {"CalibrationYellowDHalfLite", ColumnType::kArray},
    {"CalibrationBlackDHalfLite", ColumnType::kArray},
};
// The halftone columns in the order the row reader delivers the blocks: yellow, magenta, cyan, black.
constexpr size_t kHalftoneColumns[kXdmr1HalftoneBlocks] = {kYellowHalf, kMagentaHalf, kCyanHalf, kBlackHalf};
constexpr size_t kHalftoneLiteColumns[] = {kCyanHalfLite, kMagentaHalfLite, kYellowHalfLite, kBlackHalfLite};

// The SInt32 column of the values when the request names it.
intptr_t SetNumbers(plugin::ClassItemFrame& frame, size_t column, const std::vector<int32_t>& values) {
    return frame.Has(column) ? frame.SetSInt32Array(column, values) : 0;
}

// One calibration row's values as the columns take them.
struct CalibrationValues {
    uint32_t handle = 0;
    uint32_t dataSize = 0;
    platform::LocalTime timeStamp = {};
    uint8_t characteristic = 0;
    uint32_t halftoneType = 0;
    std::vector<uint8_t> halftone[kXdmr1HalftoneBlocks];
};

// The four halftone blocks of the row reader into the row's values; -108 when a handle cannot be made.
template <class Read>
intptr_t ReadHalftone(CalibrationValues& row, Read&& read) {
    ListHandle blocks[kXdmr1HalftoneBlocks] = {ListHandle(0), ListHandle(0), ListHandle(0), ListHandle(0)};
    for (const ListHandle& block : blocks) {
        if (!block) {
            return kNoRoom;
        }
    }
    const intptr_t result = read(blocks[0].get(), blocks[1].get(), blocks[2].get(), blocks[3].get());
    for (size_t b = 0; b < kXdmr1HalftoneBlocks && result == 0; ++b) {
        const int32_t size = HandleGetSize(blocks[b].get());
        if (size > 0) {
            row.halftone[b].assign(*blocks[b].get(), *blocks[b].get() + size);
        }
    }
    return result;
}

intptr_t SetCalibrationColumns(plugin::ClassItemFrame& frame, const std::vector<CalibrationValues>& rows) {
    const auto numbers = [&](auto field) {
        std::vector<int32_t> out;
        out.reserve(rows.size());
        for (const CalibrationValues& row : rows) {
            out.push_back(static_cast<int32_t>(field(row)));
        }
        return out;
    };
    intptr_t result = 0;
    if (frame.Has(kCalibrationCount)) {
        result = frame.SetSInt32(kCalibrationCount, static_cast<int32_t>(rows.size()));
    }
    if (result == 0) {
        result = SetNumbers(frame, kCalibrationHandle, numbers([](const CalibrationValues& r) { return r.handle; }));
    }
    if (result == 0) {
        result =
            SetNumbers(frame, kCalibrationDataSize, numbers([](const CalibrationValues& r) { return r.dataSize; }));
    }
    if (result == 0 && frame.Has(kCalibrationTimeStamp)) {
        std::vector<platform::LocalTime> times;
        for (const CalibrationValues& row : rows) {
            times.push_back(row.timeStamp);
        }
        result = frame.SetBytesDataArray(kCalibrationTimeStamp, times);
    }
    if (result == 0) {
        result = SetNumbers(frame, kCalibrationCharacteristic,
                            numbers([](const CalibrationValues& r) { return r.characteristic; }));
    }
    if (result == 0) {
        result = SetNumbers(frame, kCalibrationHalftoneType,
                            numbers([](const CalibrationValues& r) { return r.halftoneType; }));
    }
    for (size_t b = 0; b < kXdmr1HalftoneBlocks && result == 0; ++b) {
        if (frame.Has(kHalftoneColumns[b])) {
            std::vector<std::span<const uint8_t>> blocks;
            for (const CalibrationValues& row : rows) {
                blocks.emplace_back(row.halftone[b]);
            }
            result = frame.SetDataArray(kHalftoneColumns[b], blocks);
        }
    }
    for (size_t column : kHalftoneLiteColumns) {
        if (result == 0 && frame.Has(column)) {
            const std::vector<std::span<const uint8_t>> empty(rows.size());
            result = frame.SetDataArray(column, empty);
        }
    }
    return result;
}

}  // namespace

intptr_t xdmr1GetInfoOutputBinList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    plugin::ClassItemFrame frame;
    intptr_t result = frame.Read(request, kXdmr1KeyOutputBinList, kBinColumns);
    if (result != 0 || !frame.Any()) {
        return xdmr1FoldResult(result);
    }
    uint8_t characteristic = 0;
    if (frame.Has(kBinCharacteristicColumn)) {
        result = xdmr1GetBinCharacteristic(session, &characteristic);
        if (result != 0) {
            return xdmr1FoldResult(result);
        }
    }
    ListHandle list(kXdmr1RowListHead);
    if (!list) {
        return kNoRoom;
    }
    uint32_t count = 0;
    bool numbered = false;
    result = xdmr1UseNumberedItems(request, kXdmr1FamilyOutputBinList, &numbered);
    if (result == 0) {
        result = numbered ? xdmr1ReadBinsByNumber(session, list.get(), &count) : xdmr1FetchBinList(session, list.get(), &count);
    }
    if (result == 0) {
        result = xdmr1WriteBinList(session, list.get(), count, characteristic, answer);
    }
    return xdmr1FoldResult(result);
}

intptr_t xdmr1GetInfoInputTrayList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    plugin::ClassItemFrame frame;
    intptr_t result = frame.Read(request, kXdmr1KeyInputTrayList, kTrayColumns);
    if (result != 0 || !frame.Any()) {
        return xdmr1FoldResult(result);
    }
    ListHandle list(kXdmr1RowListHead);
    if (!list) {
        return kNoRoom;
    }
    uint32_t count = 0;
    bool numbered = false;
    result = xdmr1UseNumberedItems(request, kXdmr1FamilyInputTrayList, &numbered);
    if (result == 0) {
        result = numbered ? xdmr1ReadTraysByNumber(session, list.get(), &count) : xdmr1FetchTrayList(session, list.get(), &count);
    }
    if (result == 0) {
        result = xdmr1WriteTrayList(session, list.get(), count, answer);
    }
    return xdmr1FoldResult(result);
}

intptr_t xdmr1GetInfoFileBoxList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    plugin::ClassItemFrame frame;
    intptr_t result = frame.Read(request, kXdmr1KeyFileBoxList, kFileBoxColumns);
    if (result != 0 || !frame.Any()) {
        return xdmr1FoldResult(result);
    }
    uint8_t supported = 0;
    result = xdmr1SupportsFileBox(session, &supported);
    if (result != 0 || !supported) {
        return xdmr1FoldResult(result);
    }
    ListHandle list(kXdmr1EntryListHead);
    if (!list) {
        return kNoRoom;
    }
    uint32_t count = 0;
    result = xdmr1FetchFileBoxList(session, list.get(), &count);
    std::vector<int32_t> numbers;
    std::vector<int32_t> handles;
    std::vector<std::array<uint8_t, kXdmr1BoxNameBytes>> names(result == 0 ? count : 0);
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        uint32_t number = 0;
        uint32_t handle = 0;
        result = xdmr1GetFileBoxEntry(session, list.get(), i, &number, &handle, names[i].data());
        numbers.push_back(static_cast<int32_t>(number));
        handles.push_back(static_cast<int32_t>(handle));
    }
    if (result == 0 && frame.Has(kBoxCount)) {
        result = frame.SetSInt32(kBoxCount, static_cast<int32_t>(count));
    }
    if (result == 0) {
        result = SetNumbers(frame, kBoxNumber, numbers);
    }
    if (result == 0) {
        result = SetNumbers(frame, kBoxHandle, handles);
    }
    if (result == 0 && frame.Has(kBoxName)) {
        std::vector<const uint8_t*> texts;
        for (const auto& name : names) {
            texts.push_back(name.data());
        }
        result = frame.SetPascalTextArray(kBoxName, texts, false);
    }
    return xdmr1FoldResult(result == 0 ? frame.Write(answer) : result);
}

intptr_t xdmr1GetInfoDeviceFormList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    plugin::ClassItemFrame frame;
    intptr_t result = frame.Read(request, kXdmr1KeyDeviceFormList, kFormColumns);
    if (result != 0 || !frame.Any()) {
        return xdmr1FoldResult(result);
    }
    ListHandle list(kXdmr1EntryListHead);
    if (!list) {
        return kNoRoom;
    }
    uint32_t count = 0;
    result = xdmr1FetchFormList(session, list.get(), &count);
    std::vector<int32_t> handles;
    std::vector<std::array<uint8_t, kXdmr1BoxNameBytes>> names(result == 0 ? count : 0);
    std::vector<platform::LocalTime> times(names.size());
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        uint32_t handle = 0;
        result = xdmr1GetFormEntry(session, list.get(), i, &handle, names[i].data(),
                                   reinterpret_cast<uint8_t*>(&times[i]));
        handles.push_back(static_cast<int32_t>(handle));
    }
    if (result == 0 && frame.Has(kFormCount)) {
        result = frame.SetSInt32(kFormCount, static_cast<int32_t>(count));
    }
    if (result == 0) {
        result = SetNumbers(frame, kFormHandle, handles);
    }
    if (result == 0 && frame.Has(kFormName)) {
        std::vector<const uint8_t*> texts;
        for (const auto& name : names) {
            texts.push_back(name.data());
        }
        result = frame.SetPascalTextArray(kFormName, texts, false);
    }
    if (result == 0 && frame.Has(kFormTime)) {
        result = frame.SetBytesDataArray(kFormTime, times);
    }
    return xdmr1FoldResult(result == 0 ? frame.Write(answer) : result);
}

intptr_t xdmr1GetInfoCalibrationHandleList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    plugin::ClassItemFrame frame;
    intptr_t result = frame.Read(request, kXdmr1KeyCalibrationHandleList, kCalibrationColumns);
    if (result != 0 || !frame.Any()) {
        return xdmr1FoldResult(result);
    }
    bool numbered = false;
    result = xdmr1UseNumberedItems(request, kXdmr1FamilyCalibrationList, &numbered);
    if (result != 0) {
        return xdmr1FoldResult(result);
    }
    std::vector<CalibrationValues> rows;
    if (numbered) {
        rows.resize(1);
        result = ReadHalftone(rows[0], [&](Handle y, Handle m, Handle c, Handle k) {
            return xdmr1ReadCalibrationByNumber(session, y, m, c, k);
        });
    } else {
        ListHandle handles(0);
        if (!handles) {
            return kNoRoom;
        }
        uint16_t count = 0;
        result = xdmr1FetchCalibrationList(session, handles.get(), &count);
        rows.resize(result == 0 ? count : 0);
        for (uint16_t i = 0; i < count && result == 0; ++i) {
            CalibrationValues& row = rows[i];
            std::memcpy(&row.handle, *handles.get() + size_t{i} * sizeof(uint32_t), sizeof row.handle);
            result = ReadHalftone(row, [&](Handle y, Handle m, Handle c, Handle k) {
                return xdmr1GetCalibrationEntry(session, row.handle, &row.dataSize,
                                                reinterpret_cast<uint8_t*>(&row.timeStamp), &row.characteristic,
                                                &row.halftoneType, y, m, c, k);
            });
        }
    }
    if (result == 0) {
        result = SetCalibrationColumns(frame, rows);
    }
    return xdmr1FoldResult(result == 0 ? frame.Write(answer) : result);
}
