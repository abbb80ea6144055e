// The version-1 list keys: the job lists (GetInfo rows 35 to 40: the device's print jobs and the stored
// jobs of a file box, from the device or from the session's cache, and one job's values from the
// device), the output bins and input trays (rows 14 and 15), the file boxes, the device forms (rows 19
// and 20) and the calibration data (row 24). Each is a class item whose entries are the columns, one
// element per row; the request names the columns it wants in its own class item of the key. The job,
// file-box, form and calibration answers are that class item with the columns set; the bins and trays
// are answered whole by their tables.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

struct Xdmr1Session;

inline constexpr char kXdmr1KeyJobList[] = "Quellan.JobList";
inline constexpr char kXdmr1KeyJobListNotComm[] = "Quellan.JobListNotComm";
inline constexpr char kXdmr1KeyJobAttrFromPrn[] = "Quellan.JobAttrFromPrn";
inline constexpr char kXdmr1KeyStoreJobList[] = "Quellan.StoreJobList";
inline constexpr char kXdmr1KeyStoreJobListNotComm[] = "Quellan.StoreJobListNotComm";
inline constexpr char kXdmr1KeyStoreJobAttrFromPrn[] = "Quellan.StoreJobAttrFromPrn";

// The columns a request names: job bits (JobHandleCount 1, JobHandle 2, JobName 4, JobOwner 8,
// JobStatus 16, JobReason 32, JobPrevStatus 64, ImpressionCount 128, CompleteImpressionCount 0x100,
// JobDataSize 0x200, JobTime 0x400, JobNumberOnClient 0x800, JobTimeData 0x1000), binder bits
// (BinderHandle 1, BinderCopy 2, BinderPartition 4, BinderFace 8, BinderOutput 16), document bits
// (DocumentHandle 1, DocumentCopy 2), and the parameters.
struct Xdmr1JobListRequest {
    uint32_t jobColumns;
    uint32_t binderColumns;
    uint32_t documentColumns;
    uint32_t firstJobHandle;  // the first element of JobHandle, 0 without
    uint32_t fileBoxHandle;
    uint32_t fileBoxPassword;
};

// The six handlers. Each answers nothing for a request without a known column; -9591 for a request
// class item of another kind; -108 when memory is exhausted; a device or fetch error folded (a benign
// one leaves the key out); a job whose values cannot be read ends the handler with nothing answered.
intptr_t xdmr1GetInfoJobList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoJobListNotComm(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoJobAttrFromPrn(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoStoreJobList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoStoreJobListNotComm(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoStoreJobAttrFromPrn(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);

inline constexpr char kXdmr1KeyOutputBinList[] = "Quellan.OutputBinList";
inline constexpr char kXdmr1KeyInputTrayList[] = "Quellan.InputTrayList";
inline constexpr char kXdmr1KeyFileBoxList[] = "Quellan.FileBoxList";
inline constexpr char kXdmr1KeyDeviceFormList[] = "Quellan.DeviceFormList";
inline constexpr char kXdmr1KeyCalibrationHandleList[] = "Quellan.CalibrationHandleList";

// Row 14: the bins (or the numbered-item reader for "OutputBinList") as the bin table, every column;
// the characteristic read first when BinName_Characteristic is asked (its error ends the handler).
intptr_t xdmr1GetInfoOutputBinList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 15: the trays (or "InputTrayList" by numbered items) as the tray table; a row that cannot be read
// is left out.
intptr_t xdmr1GetInfoInputTrayList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 19: the file boxes; left out for a device without file boxes.
intptr_t xdmr1GetInfoFileBoxList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 20: the device's stored forms with their 16-byte times.
intptr_t xdmr1GetInfoDeviceFormList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Row 24: the calibration rows (or "CalibrationList" by numbered items: one row of handle 0); each
// DHalfLite column one empty data per row.
intptr_t xdmr1GetInfoCalibrationHandleList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
