// The session table: records keyed by handle under the table's own recursive lock.
// Numbers run from 1, wrap from 0xFFFF to 0 and skip numbers in use; a freed number comes back only when
// the counter has come round. Lookups go through a hash map, so a full table stays cheap to scan.
#include "KRVSRVC/SessionTable.h"

#include <algorithm>
#include <functional>
#include <new>
#include <unordered_map>

#include "platform/heap.h"
#include "plist/Lock.h"

namespace {

// Issues session handles and keeps one heap record behind each, from its creation to its release.
// Both add functions go through Add, which picks a number and publishes the record in the map. A
// call that needs the record to outlive the lock brackets its work with sessionEnter and
// sessionLeave, which count it in callsInFlight. sessionRemove and sessionDetach take the record
// out of the map and free it at once when that count is 0; otherwise they mark it detached and the
// last sessionLeave frees it.
constexpr uint32_t kHandleNumbers = 0x10000;

// The record map allocates through the heap's failure seam, so a failed add can be tested.
using RecordMap = std::unordered_map<uintptr_t, SessionRecord*, std::hash<uintptr_t>, std::equal_to<uintptr_t>,
                                     platform::SeamAllocator<std::pair<const uintptr_t, SessionRecord*>>>;

struct SessionTable {
    RecordMap records;
    // The next number to try for each kind. The kinds count separately, so the first handles are
    // 0x10000001 and 0x20000001.
    uint32_t adminCounter = 1;
    uint32_t jobCounter = 1;
};

SessionTable& Table() {
    static SessionTable table;
    return table;
}

CriticalSectionLock& TableLock() {
    static CriticalSectionLock lock;
    return lock;
}

// The caller holds the lock; the record may be freed once the lock is released, unless a call is
// counted on it.
SessionRecord* Find(uintptr_t handle) {
    auto it = Table().records.find(handle);
    return it == Table().records.end() ? nullptr : it->second;
}

// An empty table holds no block at all. The caller holds the lock.
void ReleaseStorageWhenEmpty() {
    if (Table().records.empty()) {
        // Erasing elements does not give back the bucket array; the swap hands it to a temporary
        // map, which frees it.
        RecordMap().swap(Table().records);
    }
}

bool Add(uintptr_t base, uint32_t& counter, void* context, uint32_t version, uintptr_t* outHandle) {
    if (!context || !outHandle) {
        return false;
    }
    *outHandle = 0;
    ScopedLock guard(&TableLock());
    // Zeroed memory gives a new record no callback, no exclusive handle, no calls in flight and
    // clear flags.
    auto* record = static_cast<SessionRecord*>(platform::HeapAllocZeroed(sizeof(SessionRecord)));
    if (!record) {
        return false;
    }
    record->context = context;
    const uint32_t start = counter;
    uintptr_t candidate = 0;
    bool found = false;
    // The counter moves on before the test, so a number just given out is not the next one tried.
    // From 0xFFFF the candidate is base + 0xFFFF and the counter becomes 0; back at start, all
    // 65536 numbers have been found in use.
    do {
        candidate = base + counter;
        counter = (counter + 1) % kHandleNumbers;
        if (!Find(candidate)) {
            found = true;
            break;
        }
    } while (counter != start);
    if (!found) {
        platform::HeapFree(record);
        return false;
    }
    record->handle = candidate;
    record->pluginVersion = version;
    try {
        Table().records.emplace(candidate, record);
    } catch (const std::bad_alloc&) {
        // The map did not take the record, so it is freed here; *outHandle is still 0, and the
        // number tried stays passed over.
        platform::HeapFree(record);
        return false;
    }
    *outHandle = candidate;
    return true;
}

}  // namespace

// The first use of each static builds it, and statics are destroyed in reverse order, so the lock
// goes before the table.
void sessionTableConstruct() {
    Table();
    TableLock();
}

bool sessionAddAdmin(void* context, uint32_t version, uintptr_t* outHandle) {
    return Add(kAdminHandleBase, Table().adminCounter, context, version, outHandle);
}

bool sessionAddJob(void* connection, uint32_t version, uintptr_t* outHandle) {
    return Add(kJobHandleBase, Table().jobCounter, connection, version, outHandle);
}

bool sessionLookup(uintptr_t handle, void** outContext, KRV_AdminEventCallBack* outCallback, void** outData,
                   uintptr_t* outExclusive, uint32_t* outVersion) {
    if (handle == 0) {
        return false;
    }
    ScopedLock guard(&TableLock());
    const SessionRecord* record = Find(handle);
    if (!record) {
        return false;
    }
    if (outContext) {
        *outContext = record->context;
    }
    if (outCallback) {
        *outCallback = record->eventCallback;
    }
    if (outData) {
        *outData = record->callbackData;
    }
    if (outExclusive) {
        *outExclusive = record->exclusiveHandle;
    }
    if (outVersion) {
        *outVersion = record->pluginVersion;
    }
    return true;
}

// An absent handle changes nothing, and the result is still true.
bool sessionSetCallback(uintptr_t handle, KRV_AdminEventCallBack callback, void* data) {
    ScopedLock guard(&TableLock());
    if (SessionRecord* record = Find(handle)) {
        record->eventCallback = callback;
        record->callbackData = data;
    }
    return true;
}

bool sessionSetExclusiveHandle(uintptr_t handle, uintptr_t exclusiveHandle) {
    ScopedLock guard(&TableLock());
    if (SessionRecord* record = Find(handle)) {
        record->exclusiveHandle = exclusiveHandle;
    }
    return true;
}

void sessionRemove(uintptr_t handle) {
    ScopedLock guard(&TableLock());
    auto it = Table().records.find(handle);
    if (it == Table().records.end()) {
        return;
    }
    // Erasing invalidates the iterator, so the record pointer is taken first.
    SessionRecord* record = it->second;
    Table().records.erase(it);
    ReleaseStorageWhenEmpty();
    if (record->callsInFlight != 0) {
        // closePending stays false here, so the last sessionLeave frees the record and reports no
        // close to finish.
        record->detached = true;
        return;
    }
    platform::HeapFree(record);
}

bool sessionEnter(uintptr_t handle, uintptr_t base, SessionRecord* outValues, SessionRecord** outCall) {
    if (handle == 0 || !sessionHandleIsOfKind(handle, base) || !outValues || !outCall) {
        return false;
    }
    ScopedLock guard(&TableLock());
    SessionRecord* record = Find(handle);
    if (!record) {
        return false;
    }
    ++record->callsInFlight;
    *outValues = *record;
    *outCall = record;
    return true;
}

// Works from the record pointer, since a detached record can no longer be found by handle.
bool sessionLeave(SessionRecord* call, SessionRecord* outValues) {
    if (!call) {
        return false;
    }
    ScopedLock guard(&TableLock());
    // With two calls in flight at a sessionDetach, the first leave takes the count from 2 to 1 and
    // stops here; the second reaches 0 and goes on to free the record. A record still in the table
    // stays there at 0.
    if (--call->callsInFlight != 0 || !call->detached) {
        return false;
    }
    const bool closePending = call->closePending;
    if (closePending && outValues) {
        *outValues = *call;
    }
    platform::HeapFree(call);
    return closePending;
}

SessionDetach sessionDetach(uintptr_t handle, uintptr_t base, SessionRecord* outValues) {
    if (handle == 0 || !sessionHandleIsOfKind(handle, base)) {
        return SessionDetach::kAbsent;
    }
    ScopedLock guard(&TableLock());
    auto it = Table().records.find(handle);
    if (it == Table().records.end()) {
        return SessionDetach::kAbsent;
    }
    SessionRecord* record = it->second;
    Table().records.erase(it);
    ReleaseStorageWhenEmpty();
    if (record->callsInFlight != 0) {
        record->detached = true;
        record->closePending = true;
        return SessionDetach::kDeferred;
    }
    if (outValues) {
        *outValues = *record;
    }
    platform::HeapFree(record);
    return SessionDetach::kClosed;
}

bool sessionHandleIsOfKind(uintptr_t handle, uintptr_t base) { return handle - base < kHandleNumbers; }

bool sessionHandlesOfKind(uintptr_t base, std::vector<uintptr_t>* out) {
    ScopedLock guard(&TableLock());
    try {
        out->clear();
        for (const auto& [handle, record] : Table().records) {
            if (sessionHandleIsOfKind(handle, base)) {
                out->push_back(handle);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::sort(out->begin(), out->end());
    return true;
}
