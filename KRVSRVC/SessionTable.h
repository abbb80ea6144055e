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
    uint32_t callsInFlight;                 // administration calls between sessionEnter and sessionLeave
    bool detached;                          // out of the table, kept alive for the calls still in flight
    bool closePending;                      // the last call to leave finishes the session's close
};

// What a lookup copies out of a record; null out pointers are skipped.
bool sessionAddAdmin(void* context, uint32_t version, uintptr_t* outHandle);
bool sessionAddJob(void* connection, uint32_t version, uintptr_t* outHandle);
bool sessionLookup(uintptr_t handle, void** outContext, KRV_AdminEventCallBack* outCallback, void** outData,
                   uintptr_t* outExclusive, uint32_t* outVersion);
bool sessionSetCallback(uintptr_t handle, KRV_AdminEventCallBack callback, void* data);
bool sessionSetExclusiveHandle(uintptr_t handle, uintptr_t exclusiveHandle);
// Removes the record from the table; an absent handle is ignored. The object behind it is not touched:
// its owner disposes it first. A record with calls in flight is freed by the last of them to leave.
void sessionRemove(uintptr_t handle);
// True when handle is of the kind whose base is given (kAdminHandleBase or kJobHandleBase): base plus a
// number 0 to 0xFFFF. Says nothing about whether the handle is in the table.
bool sessionHandleIsOfKind(uintptr_t handle, uintptr_t base);
// The handles in use of one kind (base kAdminHandleBase or kJobHandleBase), in rising order; false when
// the list cannot be made.
bool sessionHandlesOfKind(uintptr_t base, std::vector<uintptr_t>* out);

// An administration call's hold on a session. Copies the record's values into *outValues and counts the
// call, so that a close meanwhile cannot free the record; the caller passes *outCall to sessionLeave.
// False (nothing counted) when the handle is 0, not of the kind of base, or not in the table: a job
// handle given to an administration export is as unknown there as a number never handed out.
bool sessionEnter(uintptr_t handle, uintptr_t base, SessionRecord* outValues, SessionRecord** outCall);
// Ends the hold. True when a close came while the call was in flight and this was the last call: the
// caller then finishes the close with the values copied into *outValues (the record is freed).
bool sessionLeave(SessionRecord* call, SessionRecord* outValues);

enum class SessionDetach : uint8_t {
    kAbsent,     // the handle is not in the table
    kClosed,     // removed and freed: the caller closes the session now, with *outValues
    kDeferred,   // removed, with calls in flight: the last of them finishes the close
};
// Takes the handle out of the table at once, so later lookups fail, for closing the session. A handle
// not of the kind of base is absent, and its record stays untouched.
SessionDetach sessionDetach(uintptr_t handle, uintptr_t base, SessionRecord* outValues);

// The table and its lock, built at load in that order (see Frame.cpp).
void sessionTableConstruct();
