// The version-1 job-list keys (GetInfo rows 35 to 40): the device's print jobs and the stored jobs of a
// file box, from the device or from the session's cache, and one job's values from the device. Each is
// a class item whose entries are the columns, one element per job; the request names the columns it
// wants in its own class item of the key, and the answer is that class item with the columns set.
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
