// The session table: numbered administration and job handles and the record kept for each.
#pragma once

#include <cstdint>
#include <vector>

#include "krvsrvc/krvsrvc.h"

constexpr uintptr_t kAdminHandleBase = 0x10000000;
constexpr uintptr_t kJobHandleBase = 0x20000000;

// One record per live handle, owned by the table.
struct SessionRecord {
    uint64_t handle;
    void* context;                          // plug-in context, or the JobConnection of a job
    KRV_AdminEventCallBack eventCallback;   // null when none
    void* callbackData;
    uintptr_t exclusiveHandle;              // 0 when none
    uint32_t pluginVersion;                 // 1 or 2 for sessions, 0 for jobs
};

// What a lookup copies out of a record; null out pointers are skipped.
bool sessionAddAdmin(void* context, uint32_t version, uintptr_t* outHandle);
bool sessionAddJob(void* connection, uint32_t version, uintptr_t* outHandle);
bool sessionLookup(uintptr_t handle, void** outContext, KRV_AdminEventCallBack* outCallback, void** outData,
                   uintptr_t* outExclusive, uint32_t* outVersion);
bool sessionSetCallback(uintptr_t handle, KRV_AdminEventCallBack callback, void* data);
bool sessionSetExclusiveHandle(uintptr_t handle, uintptr_t exclusiveHandle);
void sessionRemove(uintptr_t handle);
// The handles in use of one kind (base kAdminHandleBase or kJobHandleBase), in rising order; false when
// the list cannot be made.
bool sessionHandlesOfKind(uintptr_t base, std::vector<uintptr_t>* out);

// The table and its lock, built at load in that order (see Frame.cpp).
void sessionTableConstruct();
