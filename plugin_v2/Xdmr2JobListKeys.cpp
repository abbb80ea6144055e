// The version-2 job-list and calibration-list keys over the list frame, the job cache and the
// calibration list.
#include "plugin_v2/Xdmr2JobListKeys.h"

#include <array>

namespace {

constexpr intptr_t kBadArgument = -50;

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
