// The version-2 job-list and calibration-list keys (GetInfo rows 51 to 54): the calibration data, the
// device's print jobs from the device or from the session's cache, and one job's values from the
// device. Each answers a class item whose entries are the columns, one element per row; the request
// names the columns it wants in its own class item of the key, and the answer is that class item with
// the columns set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plugin_v2/Xdmr2ListFrame.h"

struct Xdmr2Session;

inline constexpr char kXdmr2KeyCalibrationHandleList[] = "Quellan.CalibrationHandleList";
inline constexpr char kXdmr2KeyJobList[] = "Quellan.JobList";
inline constexpr char kXdmr2KeyJobListNotComm[] = "Quellan.JobListNotComm";
inline constexpr char kXdmr2KeyJobAttrFromPrn[] = "Quellan.JobAttrFromPrn";

// The job columns (mask 0).
enum : uint32_t {
    kXdmr2JobHandleCount = 1,
    kXdmr2JobHandle = 2,
    kXdmr2JobName = 4,
    kXdmr2JobOwner = 8,
    kXdmr2JobStatus = 16,
    kXdmr2JobReason = 32,
    kXdmr2JobPrevStatus = 64,
    kXdmr2ImpressionCount = 128,
    kXdmr2CompleteImpressionCount = 0x100,
    kXdmr2JobDataSize = 0x200,
    kXdmr2JobTime = 0x400,
    kXdmr2JobNumberOnClient = 0x800,
    kXdmr2JobTimeData = 0x1000,
    kXdmr2ClientJobIDData = 0x2000,
    kXdmr2JobNameCode = 0x4000,
    kXdmr2JobOwnerCode = 0x8000,
    kXdmr2JobNameByData = 0x10000,
    kXdmr2JobOwnerByData = 0x20000,
};
// The binder columns (mask 1) and the document columns (mask 2).
enum : uint32_t { kXdmr2BinderHandle = 1, kXdmr2BinderCopy = 2, kXdmr2BinderOutput = 16 };
enum : uint32_t { kXdmr2DocumentHandle = 1, kXdmr2DocumentCopy = 2 };
inline constexpr uint8_t kXdmr2JobMask = 0;
inline constexpr uint8_t kXdmr2BinderMask = 1;
inline constexpr uint8_t kXdmr2DocumentMask = 2;

// The calibration columns.
enum : uint32_t {
    kXdmr2CalibrationHandleCount = 1,
    kXdmr2CalibrationHandle = 2,
    kXdmr2CalibrationDataSize = 4,
    kXdmr2CalibrationTimeStamp = 8,
    kXdmr2CalibrationCharacteristic = 16,
    kXdmr2CalibrationHalftoneType = 32,
    kXdmr2CalibrationCyanDHalf = 64,
    kXdmr2CalibrationMagentaDHalf = 128,
    kXdmr2CalibrationYellowDHalf = 0x100,
    kXdmr2CalibrationBlackDHalf = 0x200,
    kXdmr2CalibrationCyanDHalfLite = 0x400,
    kXdmr2CalibrationMagentaDHalfLite = 0x800,
    kXdmr2CalibrationYellowDHalfLite = 0x1000,
    kXdmr2CalibrationBlackDHalfLite = 0x2000,
};

// Reads the request's class item of the job-list key into the frame: the job, binder and document
// masks (JobName implying JobNameCode, JobOwner JobOwnerCode), and when their pointers are given the
// first element of JobHandle (0 without one) and the numbers FileBoxHandle and FileBoxPassword (0 when
// absent). 0, also without the class item (every mask 0); -9591 for a class item of another kind;
// -108; -50 for a null argument.
intptr_t xdmr2ParseJobListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* jobMask,
                                  uint32_t* binderMask, uint32_t* documentMask, uint32_t* firstJobHandle,
                                  uint32_t* fileBoxHandle, uint32_t* fileBoxPassword);
// The calibration mask the same way.
intptr_t xdmr2ParseCalibrationListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey,
                                          uint32_t* mask);

struct Xdmr2JobValues;

// The job-list masks a request gives.
struct Xdmr2JobListMasks {
    uint32_t job;
    uint32_t binder;
    uint32_t document;
};

// The values of count jobs (the handles given, in order) read by the key's reader into the frame's
// dictionary and written back as the answer's class item: JobHandleCount when asked, also with no jobs;
// with a job the requested columns in order ("UNKNOWN" for empty names, owners and client numbers).
// JobList and JobListNotComm read every value from the cache, JobAttrFromPrn only the requested ones
// from the device. 0; -50 for another list key; the first job's reading error (nothing written); -108
// when a column cannot be made whole (nothing written).
intptr_t xdmr2WriteJobList(Xdmr2Session* session, ObjHeader* answer, const char* listKey, Xdmr2ListFrame& frame,
                           const Xdmr2JobListMasks& masks, const uint32_t* handles, uint16_t count);
// The calibration rows of the handles, every requested column written whatever the count. 0; an
// entry's reading error; -108.
intptr_t xdmr2WriteCalibrationList(Xdmr2Session* session, ObjHeader* answer, Xdmr2ListFrame& frame, uint32_t mask,
                                   const uint32_t* handles, uint16_t count);

// Handlers 51 to 54. Each answers nothing for a request without a known column; -9591 for a request
// class item of another kind; a device, cache or writer error folded (a benign one leaves the key out).
// JobList refreshes the cache from the device; JobListNotComm answers the cache without a request;
// JobAttrFromPrn reads the first job of the request's JobHandle (none: nothing is sent or written).
intptr_t xdmr2GetCalibrationHandleList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2GetJobList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2GetJobListNotComm(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2GetJobAttrFromPrn(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
