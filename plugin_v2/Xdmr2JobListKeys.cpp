// The version-2 job-list and calibration-list keys over the list frame, the job cache and the
// calibration list.
#include "plugin_v2/Xdmr2JobListKeys.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2Calibration.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2JobCache.h"

namespace {

constexpr intptr_t kBadArgument = -50;
constexpr intptr_t kNoRoom = -108;

using plugin::ColumnType;

// Parameters read inside the job list's class item.
enum : uint32_t { kFileBoxHandleParameter = 1, kFileBoxPasswordParameter = 2 };

constexpr Xdmr2ListColumn kJobColumns[] = {
    {"JobHandleCount", ColumnType::kSInt32, kXdmr2JobMask, kXdmr2JobHandleCount},
    {"JobHandle", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2JobHandle},
    {"JobName", ColumnType::kArray, kXdmr2JobMask, kXdmr2JobName},
    {"JobNameByData", ColumnType::kArray, kXdmr2JobMask, kXdmr2JobNameByData},
    {"JobNameCode", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2JobNameCode},
    {"JobOwner", ColumnType::kArray, kXdmr2JobMask, kXdmr2JobOwner},
    {"JobOwnerByData", ColumnType::kArray, kXdmr2JobMask, kXdmr2JobOwnerByData},
    {"JobOwnerCode", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2JobOwnerCode},
    {"JobStatus", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2JobStatus},
    {"JobReason", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2JobReason},
    {"JobPrevStatus", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2JobPrevStatus},
    {"ImpressionCount", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2ImpressionCount},
    {"CompleteImpressionCount", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2CompleteImpressionCount},
    {"JobDataSize", ColumnType::kSInt32Array, kXdmr2JobMask, kXdmr2JobDataSize},
    {"JobTime", ColumnType::kArray, kXdmr2JobMask, kXdmr2JobTime},
    {"JobTimeData", ColumnType::kArray, kXdmr2JobMask, kXdmr2JobTimeData},
    {"JobNumberOnClient", ColumnType::kArray, kXdmr2JobMask, kXdmr2JobNumberOnClient},
    {"ClientJobIDData", ColumnType::kArray, kXdmr2JobMask, kXdmr2ClientJobIDData},
    {"BinderHandle", ColumnType::kSInt32Array, kXdmr2BinderMask, kXdmr2BinderHandle},
    {"BinderCopy", ColumnType::kSInt32Array, kXdmr2BinderMask, kXdmr2BinderCopy},
    {"BinderOutput", ColumnType::kSInt32Array, kXdmr2BinderMask, kXdmr2BinderOutput},
    {"DocumentHandle", ColumnType::kSInt32Array, kXdmr2DocumentMask, kXdmr2DocumentHandle},
    {"DocumentCopy", ColumnType::kSInt32Array, kXdmr2DocumentMask, kXdmr2DocumentCopy},
    {"FileBoxHandle", ColumnType::kSInt32, kXdmr2ListParameter, kFileBoxHandleParameter},
    {"FileBoxPassword", ColumnType::kSInt32, kXdmr2ListParameter, kFileBoxPasswordParameter},
};

constexpr Xdmr2ListColumn kCalibrationColumns[] = {
    {"CalibrationHandleCount", ColumnType::kSInt32, 0, kXdmr2CalibrationHandleCount},
    {"CalibrationHandle", ColumnType::kSInt32Array, 0, kXdmr2CalibrationHandle},
    {"CalibrationDataSize", ColumnType::kSInt32Array, 0, kXdmr2CalibrationDataSize},
    {"CalibrationTimeStamp", ColumnType::kArray, 0, kXdmr2CalibrationTimeStamp},
    {"CalibrationCharacteristic", ColumnType::kSInt32Array, 0, kXdmr2CalibrationCharacteristic},
    {"CalibrationHalftoneType", ColumnType::kSInt32Array, 0, kXdmr2CalibrationHalftoneType},
    {"CalibrationCyanDHalf", ColumnType::kArray, 0, kXdmr2CalibrationCyanDHalf},
    {"CalibrationMagentaDHalf", ColumnType::kArray, 0, kXdmr2CalibrationMagentaDHalf},
    {"CalibrationYellowDHalf", ColumnType::kArray, 0, kXdmr2CalibrationYellowDHalf},
    {"CalibrationBlackDHalf", ColumnType::kArray, 0, kXdmr2CalibrationBlackDHalf},
    {"CalibrationCyanDHalfLite", ColumnType::kArray, 0, kXdmr2CalibrationCyanDHalfLite},
    {"CalibrationMagentaDHalfLite", ColumnType::kArray, 0, kXdmr2CalibrationMagentaDHalfLite},
    {"CalibrationYellowDHalfLite", ColumnType::kArray, 0, kXdmr2CalibrationYellowDHalfLite},
    {"CalibrationBlackDHalfLite", ColumnType::kArray, 0, kXdmr2CalibrationBlackDHalfLite},
};

}  // namespace

intptr_t xdmr2ParseJobListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* jobMask,
                                  uint32_t* binderMask, uint32_t* documentMask, uint32_t* firstJobHandle,
                                  uint32_t* fileBoxHandle, uint32_t* fileBoxPassword) {
    if (!jobMask || !binderMask || !documentMask) {
        return kBadArgument;
    }
    std::array<uint32_t, 3> masks{};
    const intptr_t read = frame.Read(request, listKey, kJobColumns, masks);
    *jobMask = masks[kXdmr2JobMask];
    if ((*jobMask & kXdmr2JobName) != 0) {
        *jobMask |= kXdmr2JobNameCode;
    }
    if ((*jobMask & kXdmr2JobOwner) != 0) {
        *jobMask |= kXdmr2JobOwnerCode;
    }
    *binderMask = masks[kXdmr2BinderMask];
    *documentMask = masks[kXdmr2DocumentMask];
    if (firstJobHandle) {
        *firstJobHandle = static_cast<uint32_t>(frame.FirstElement(kXdmr2JobMask, kXdmr2JobHandle));
    }
    if (fileBoxHandle) {
        *fileBoxHandle = static_cast<uint32_t>(frame.Number(kXdmr2ListParameter, kFileBoxHandleParameter));
    }
    if (fileBoxPassword) {
        *fileBoxPassword = static_cast<uint32_t>(frame.Number(kXdmr2ListParameter, kFileBoxPasswordParameter));
    }
    return read;
}

intptr_t xdmr2ParseCalibrationListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey,
                                          uint32_t* mask) {
    if (!mask) {
        return kBadArgument;
    }
    return frame.Read(request, listKey, kCalibrationColumns, std::span<uint32_t>(mask, 1));
}

namespace {

// The values of one job as the columns take them.
struct JobColumns {
    uint32_t handle = 0;
    uint8_t name[kXdmr2JobNameMax + 1] = {};
    uint32_t nameCode = 0;
    uint8_t owner[kXdmr2JobOwnerMax + 1] = {};
    uint32_t ownerCode = 0;
    uint8_t status = 0;
    uint8_t reason = 0;
    uint8_t previousStatus = 0;
    uint32_t stateDetail = 0;
    uint32_t impressions = 0;
    uint32_t completedImpressions = 0;
    uint32_t dataSize = 0;
    platform::LocalTime time = {};
    uint8_t clientNumber[kXdmr2ClientJobNumberMax + 1] = {};
    uint8_t clientJobId[kXdmr2ClientJobIdBytes] = {};
    uint32_t documentHandle = 0;
    uint32_t binderHandle = 0;
    uint16_t documentCopies = 0;
    uint16_t binderCopies = 0;
    uint8_t binderOutput = 0;
};

// The outs of the job reader: every one for the cached readers, the requested ones for the device.
Xdmr2JobValues ValuesFor(JobColumns& c, const Xdmr2JobListMasks& m, bool all) {
    const auto job = [&](uint32_t bits) { return all || (m.job & bits) != 0; };
    const auto binder = [&](uint32_t bits) { return all || (m.binder & bits) != 0; };
    const auto document = [&](uint32_t bits) { return all || (m.document & bits) != 0; };
    Xdmr2JobValues v{};
    v.name = job(kXdmr2JobName | kXdmr2JobNameByData) ? c.name : nullptr;
    v.nameCode = job(kXdmr2JobNameCode) ? &c.nameCode : nullptr;
    v.owner = job(kXdmr2JobOwner | kXdmr2JobOwnerByData) ? c.owner : nullptr;
    v.ownerCode = job(kXdmr2JobOwnerCode) ? &c.ownerCode : nullptr;
    v.status = job(kXdmr2JobStatus) ? &c.status : nullptr;
    v.reason = job(kXdmr2JobReason) ? &c.reason : nullptr;
    v.previousStatus = job(kXdmr2JobPrevStatus) ? &c.previousStatus : nullptr;
    v.stateDetail = all ? &c.stateDetail : nullptr;
    v.impressions = job(kXdmr2ImpressionCount) ? &c.impressions : nullptr;
    v.completedImpressions = job(kXdmr2CompleteImpressionCount) ? &c.completedImpressions : nullptr;
    v.dataSize = job(kXdmr2JobDataSize) ? &c.dataSize : nullptr;
    v.time = job(kXdmr2JobTime | kXdmr2JobTimeData) ? &c.time : nullptr;
    v.clientNumber = job(kXdmr2JobNumberOnClient) ? c.clientNumber : nullptr;
    v.clientJobId = job(kXdmr2ClientJobIDData) ? c.clientJobId : nullptr;
    v.documentHandle = document(kXdmr2DocumentHandle) ? &c.documentHandle : nullptr;
    v.documentCopies = document(kXdmr2DocumentCopy) ? &c.documentCopies : nullptr;
    v.binderHandle = binder(kXdmr2BinderHandle) ? &c.binderHandle : nullptr;
    v.binderCopies = binder(kXdmr2BinderCopy) ? &c.binderCopies : nullptr;
    v.binderOutput = binder(kXdmr2BinderOutput) ? &c.binderOutput : nullptr;
    return v;
}

using NumberOf = int32_t (*)(const JobColumns&);
struct NumberColumn {
    uint8_t mask;
    uint32_t bit;
    NumberOf field;
};
// Set in the order the answer lists them, between the text columns below.
template <class T>
std::vector<T> Map(const std::vector<JobColumns>& jobs, T (*field)(const JobColumns&)) {
    std::vector<T> out;
    out.reserve(jobs.size());
    for (const JobColumns& job : jobs) {
        out.push_back(field(job));
    }
    return out;
}

Xdmr2Bytes TextBytes(const uint8_t* pascal) { return Xdmr2Bytes(pascal + 1, pascal[0]); }

intptr_t SetJobColumns(Xdmr2ListFrame& frame, const Xdmr2JobListMasks& m, const std::vector<JobColumns>& jobs) {
    using J = const JobColumns&;
    intptr_t result = 0;
    const auto number = [&](uint8_t mask, uint32_t bit, int32_t (*field)(J)) {
        const uint32_t held = mask == kXdmr2JobMask ? m.job : mask == kXdmr2BinderMask ? m.binder : m.document;
        if (result == 0 && (held & bit) != 0) {
            result = frame.SetNumbers(mask, bit, Map(jobs, field));
        }
    };
    const auto text = [&](uint32_t bit, const uint8_t* (*field)(J)) {
        if (result == 0 && (m.job & bit) != 0) {
            result = frame.SetTexts(kXdmr2JobMask, bit, Map(jobs, field), true);
        }
    };
    const auto data = [&](uint32_t bit, Xdmr2Bytes (*field)(J)) {
        if (result == 0 && (m.job & bit) != 0) {
            result = frame.SetData(kXdmr2JobMask, bit, Map(jobs, field));
        }
    };
    const auto times = [&](uint32_t bit, bool asData) {
        if (result == 0 && (m.job & bit) != 0) {
            const std::vector<platform::LocalTime> values = Map(jobs, +[](J j) { return j.time; });
            result = asData ? frame.SetTimeData(kXdmr2JobMask, bit, values)
                            : frame.SetTimeTexts(kXdmr2JobMask, bit, values);
        }
    };
    number(kXdmr2JobMask, kXdmr2JobHandle, [](J j) { return static_cast<int32_t>(j.handle); });
    text(kXdmr2JobName, [](J j) -> const uint8_t* { return j.name; });
    data(kXdmr2JobNameByData, [](J j) { return TextBytes(j.name); });
    number(kXdmr2JobMask, kXdmr2JobNameCode, [](J j) { return static_cast<int32_t>(j.nameCode); });
    text(kXdmr2JobOwner, [](J j) -> const uint8_t* { return j.owner; });
    data(kXdmr2JobOwnerByData, [](J j) { return TextBytes(j.owner); });
    number(kXdmr2JobMask, kXdmr2JobOwnerCode, [](J j) { return static_cast<int32_t>(j.ownerCode); });
    number(kXdmr2JobMask, kXdmr2JobStatus, [](J j) { return static_cast<int32_t>(j.status); });
    number(kXdmr2JobMask, kXdmr2JobReason, [](J j) { return static_cast<int32_t>(j.reason); });
    number(kXdmr2JobMask, kXdmr2JobPrevStatus, [](J j) { return static_cast<int32_t>(j.previousStatus); });
    number(kXdmr2JobMask, kXdmr2ImpressionCount, [](J j) { return static_cast<int32_t>(j.impressions); });
    number(kXdmr2JobMask, kXdmr2CompleteImpressionCount,
           [](J j) { return static_cast<int32_t>(j.completedImpressions); });
    number(kXdmr2JobMask, kXdmr2JobDataSize, [](J j) { return static_cast<int32_t>(j.dataSize); });
    times(kXdmr2JobTime, false);
    times(kXdmr2JobTimeData, true);
    text(kXdmr2JobNumberOnClient, [](J j) -> const uint8_t* { return j.clientNumber; });
    data(kXdmr2ClientJobIDData, [](J j) { return Xdmr2Bytes(j.clientJobId); });
    number(kXdmr2BinderMask, kXdmr2BinderHandle, [](J j) { return static_cast<int32_t>(j.binderHandle); });
    number(kXdmr2BinderMask, kXdmr2BinderCopy, [](J j) { return static_cast<int32_t>(j.binderCopies); });
    number(kXdmr2BinderMask, kXdmr2BinderOutput, [](J j) { return static_cast<int32_t>(j.binderOutput); });
    number(kXdmr2DocumentMask, kXdmr2DocumentHandle, [](J j) { return static_cast<int32_t>(j.documentHandle); });
    number(kXdmr2DocumentMask, kXdmr2DocumentCopy, [](J j) { return static_cast<int32_t>(j.documentCopies); });
    return result;
}

// A handle freed at scope end.
struct HeldHandle {
    Handle handle = nullptr;
    ~HeldHandle() { HandleDispose(handle); }
    const uint32_t* words() const { return handle ? reinterpret_cast<const uint32_t*>(*handle) : nullptr; }
};

enum class JobKey { kJobList, kNotComm, kFromPrinter };

intptr_t RunJobList(Xdmr2Session* session, JobKey key, const char* listKey, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    Xdmr2ListFrame frame;
    Xdmr2JobListMasks masks{};
    uint32_t first = 0;
    intptr_t result =
        xdmr2ParseJobListRequest(frame, request, listKey, &masks.job, &masks.binder, &masks.document, &first, nullptr,
                                 nullptr);
    if (result != 0 || (masks.job == 0 && masks.binder == 0 && masks.document == 0)) {
        return xdmr2NormalizeResult(result);
    }
    HeldHandle held;
    uint16_t count = 0;
    const uint32_t* handles = nullptr;
    switch (key) {
        case JobKey::kJobList: result = xdmr2RefreshJobIds(session, &held.handle, &count); break;
        case JobKey::kNotComm: result = xdmr2CachedJobIds(session, &held.handle, &count); break;
        case JobKey::kFromPrinter:
            // A request that names no job sends nothing and answers nothing.
            if (first == 0) {
                return 0;
            }
            handles = &first;
            count = 1;
            break;
    }
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    if (!handles) {
        handles = held.words();
    }
    return xdmr2NormalizeResult(xdmr2WriteJobList(session, answer, listKey, frame, masks, handles, count));
}

}  // namespace

intptr_t xdmr2WriteJobList(Xdmr2Session* session, ObjHeader* answer, const char* listKey, Xdmr2ListFrame& frame,
                           const Xdmr2JobListMasks& masks, const uint32_t* handles, uint16_t count) {
    if (!listKey || (count != 0 && !handles)) {
        return kBadArgument;
    }
    const std::string_view key(listKey);
    const bool fromPrinter = key == kXdmr2KeyJobAttrFromPrn;
    if (!fromPrinter && key != kXdmr2KeyJobList && key != kXdmr2KeyJobListNotComm) {
        return kBadArgument;
    }
    std::vector<JobColumns> jobs(count);
    for (uint16_t i = 0; i < count; ++i) {
        jobs[i].handle = handles[i];
        const Xdmr2JobValues values = ValuesFor(jobs[i], masks, !fromPrinter);
        const int32_t read = fromPrinter ? xdmr2GetJobAttributes(session, handles[i], &values)
                                         : xdmr2GetCachedJobInfo(session, handles[i], &values);
        if (read != 0) {
            return read;
        }
    }
    intptr_t result = 0;
    if ((masks.job & kXdmr2JobHandleCount) != 0) {
        result = frame.SetNumber(kXdmr2JobMask, kXdmr2JobHandleCount, count);
    }
    if (result == 0 && count > 0) {
        result = SetJobColumns(frame, masks, jobs);
    }
    return result == 0 ? frame.Write(answer) : result;
}

intptr_t xdmr2WriteCalibrationList(Xdmr2Session* session, ObjHeader* answer, Xdmr2ListFrame& frame, uint32_t mask,
                                   const uint32_t* handles, uint16_t count) {
    if (count != 0 && !handles) {
        return kBadArgument;
    }
    struct Row {
        int32_t handle = 0;
        int32_t dataSize = 0;
        platform::LocalTime time = {};
        int32_t characteristic = 0;
        int32_t type = 0;
        std::vector<uint8_t> halftones[kXdmr2HalftoneCount];
    };
    std::vector<Row> rows(count);
    // The eight halftone handles each entry is copied into, made empty for every row (a row without
    // that data leaves its handle empty).
    Handle into[kXdmr2HalftoneCount] = {};
    intptr_t result = 0;
    for (uint16_t i = 0; i < count && result == 0; ++i) {
        Row& row = rows[i];
        row.handle = static_cast<int32_t>(handles[i]);
        for (Handle& h : into) {
            HandleDispose(h);
            h = HandleNewClear(0);
            result = h ? result : kNoRoom;
        }
        if (result != 0) {
            break;
        }
        uint32_t dataSize = 0;
        uint8_t characteristic = 0;
        uint32_t type = 0;
        result = xdmr2GetCalibrationEntry(session, handles[i], &dataSize, &row.time, &characteristic, &type, into);
        row.dataSize = static_cast<int32_t>(dataSize);
        row.characteristic = characteristic;
        row.type = static_cast<int32_t>(type);
        for (size_t k = 0; k < kXdmr2HalftoneCount && result == 0; ++k) {
            uint32_t size = 0;
            HandleGetSizeChecked(into[k], &size);
            row.halftones[k].assign(*into[k], *into[k] + size);
        }
    }
    for (Handle h : into) {
        HandleDispose(h);
    }
    if (result != 0) {
        return result;
    }
    const auto numbers = [&](uint32_t bit, int32_t Row::*field) {
        if (result == 0 && (mask & bit) != 0) {
            std::vector<int32_t> values;
            for (const Row& row : rows) {
                values.push_back(row.*field);
            }
            result = frame.SetNumbers(0, bit, values);
        }
    };
    if ((mask & kXdmr2CalibrationHandleCount) != 0) {
        result = frame.SetNumber(0, kXdmr2CalibrationHandleCount, count);
    }
    numbers(kXdmr2CalibrationHandle, &Row::handle);
    numbers(kXdmr2CalibrationDataSize, &Row::dataSize);
    if (result == 0 && (mask & kXdmr2CalibrationTimeStamp) != 0) {
        std::vector<platform::LocalTime> times;
        for (const Row& row : rows) {
            times.push_back(row.time);
        }
        result = frame.SetTimeData(0, kXdmr2CalibrationTimeStamp, times);
    }
    numbers(kXdmr2CalibrationCharacteristic, &Row::characteristic);
    numbers(kXdmr2CalibrationHalftoneType, &Row::type);
    struct HalftoneColumn {
        uint32_t bit;
        Xdmr2Halftone data;
    };
    static constexpr HalftoneColumn kHalftoneColumns[] = {
        {kXdmr2CalibrationCyanDHalf, kXdmr2Cyan},
        {kXdmr2CalibrationMagentaDHalf, kXdmr2Magenta},
        {kXdmr2CalibrationYellowDHalf, kXdmr2Yellow},
        {kXdmr2CalibrationBlackDHalf, kXdmr2Black},
        {kXdmr2CalibrationCyanDHalfLite, kXdmr2CyanLite},
        {kXdmr2CalibrationMagentaDHalfLite, kXdmr2MagentaLite},
        {kXdmr2CalibrationYellowDHalfLite, kXdmr2YellowLite},
        {kXdmr2CalibrationBlackDHalfLite, kXdmr2BlackLite},
    };
    for (const HalftoneColumn& column : kHalftoneColumns) {
        if (result == 0 && (mask & column.bit) != 0) {
            std::vector<Xdmr2Bytes> values;
            for (const Row& row : rows) {
                values.emplace_back(row.halftones[column.data]);
            }
            result = frame.SetData(0, column.bit, values);
        }
    }
    return result == 0 ? frame.Write(answer) : result;
}

intptr_t xdmr2GetCalibrationHandleList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    Xdmr2ListFrame frame;
    uint32_t mask = 0;
    intptr_t result = xdmr2ParseCalibrationListRequest(frame, request, kXdmr2KeyCalibrationHandleList, &mask);
    if (result != 0 || mask == 0) {
        return xdmr2NormalizeResult(result);
    }
    HeldHandle handles;
    handles.handle = HandleNewClear(0);
    if (!handles.handle) {
        return kNoRoom;
    }
    uint16_t count = 0;
    result = xdmr2FetchCalibrationList(session, handles.handle, &count);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    return xdmr2NormalizeResult(xdmr2WriteCalibrationList(session, answer, frame, mask, handles.words(), count));
}

intptr_t xdmr2GetJobList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, JobKey::kJobList, kXdmr2KeyJobList, request, answer);
}
intptr_t xdmr2GetJobListNotComm(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, JobKey::kNotComm, kXdmr2KeyJobListNotComm, request, answer);
}
intptr_t xdmr2GetJobAttrFromPrn(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return RunJobList(session, JobKey::kFromPrinter, kXdmr2KeyJobAttrFromPrn, request, answer);
}
