// The export frame: load-time global objects, start-up and shut-down, and the module-list exports.
#include "KRVSRVC/Frame.h"

#include "KRVSRVC/ExclusiveAccess.h"
#include "KRVSRVC/InstalledPrinters.h"
#include "KRVSRVC/JobConnection.h"
#include "KRVSRVC/PlugInTables.h"
#include "KRVSRVC/Registries.h"
#include "KRVSRVC/SessionTable.h"
#include "KRVSRVC/Status.h"
#include "WrapXdmr/ProtocolXDMRLibrary.h"
#include "krvsrvc/krvsrvc.h"
#include "plist/ObjRuntime.h"
#include "plist/Lock.h"
#include "siblings/krvsys6/krvsys6.h"
#include "siblings/qmx/qmx.h"

#include <atomic>
#include <vector>

namespace {

constexpr uint32_t kVersionWord = 0x310;
constexpr uint32_t kHandleNumbers = 0x10000;

// Read by every gated export without a lock, so it is atomic. It changes only while the start lock is
// held, so that a start or a stop on one thread never runs beside another thread's start or stop.
std::atomic<uint32_t> gInitCount{0};

// Held for the whole of KRV_Initialize and KRV_Terminate: a host that starts and stops on several
// threads at once gets one start-up and one shut-down per count crossing zero, never two interleaved.
CriticalSectionLock& StartLock() {
    static CriticalSectionLock lock;
    return lock;
}

// Builds the process-wide objects at load, in a fixed order; each registers its destruction as it is
// built, so unload destroys them in the reverse order.
struct GlobalObjects {
    GlobalObjects() {
        registriesConstruct();
        sessionTableConstruct();
        portEnumLockConstruct();
        StartLock();
    }
};
const GlobalObjects gGlobalObjects;

// Calls visit(handle) for every handle of one kind in the table, in rising number. Normally only the
// handles the table holds are visited; when their list cannot be made, every number is tried in turn.
template <typename Visit>
void SweepHandles(uintptr_t base, Visit&& visit) {
    std::vector<uintptr_t> handles;
    if (sessionHandlesOfKind(base, &handles)) {
        for (const uintptr_t handle : handles) {
            visit(handle);
        }
        return;
    }
    for (uint32_t n = 0; n < kHandleNumbers; ++n) {
        visit(base | n);
    }
}

// Closes every administration session through its plug-in and drops its handle. The exclusive-access
// handles stay as they are: only KRV_AdminClose closes those.
void CloseAllSessions() {
    SweepHandles(kAdminHandleBase, [](uintptr_t handle) {
        void* context = nullptr;
        uint32_t version = 0;
        if (!sessionLookup(handle, &context, nullptr, nullptr, nullptr, &version)) {
            return;
        }
        if (const ProtocolPlugInTable* table = krvPlugInTable(version)) {
            const ProtocolPlugInTable copy = *table;
            copy.closeSession(context);
            copy.disposeContext(context);
        }
        sessionRemove(handle);
    });
}

// Closes every job connection and drops its handle. The jobs share one close bound: once it has passed,
// the jobs left are closed as aborts, so that the sweep ends within the bound however many printers
// have stopped reading.
void CloseAllJobs() {
    const uint64_t deadline = jobCloseDeadlineMs();
    SweepHandles(kJobHandleBase, [deadline](uintptr_t handle) {
        void* connection = nullptr;
        if (!sessionLookup(handle, &connection, nullptr, nullptr, nullptr, nullptr)) {
            return;
        }
        jobConnectionCloseAndDestroy(connection, false, deadline);
        sessionRemove(handle);
    });
}

}  // namespace

bool krvIsInitialized() { return gInitCount.load() != 0; }

extern "C" {

/*
 * KRV_GetVersion: the version word 0x310, in every state.
 */
uint32_t KRV_GetVersion(void) noexcept { return kVersionWord; }

/*
 * KRV_Initialize: counts the call; the first call starts the protocol stack, the port library, the
 * optional exclusive-access library and the object run time. Returns 0, -1 when the port library fails
 * or memory runs out, or the protocol start's code (the count then stays 0 and what this call started is
 * undone).
 */
KRV_STATUS KRV_Initialize(void) noexcept {
    ScopedLock guard(&StartLock());
    if (gInitCount.load() != 0) {
        gInitCount.fetch_add(1);
        return KRV_OK;
    }
    const intptr_t protocolResult = xdmrLibInitialize();
    if (SysInitialize() < 0) {
        xdmrLibTerminate();
        return KRV_ERR_NOT_INITIALIZED;
    }
    // The exclusive-access library is optional, but memory that runs out while it is looked for fails the
    // start: the library may be there, and IEEE 1394 printers must not be used without its arbitration.
    bool exclusiveNoMemory = false;
    exclusiveLibLoad(&exclusiveNoMemory);
    ObjRuntimeStart();
    if (protocolResult != 0 || exclusiveNoMemory) {
        // Leave nothing half-started: the next KRV_Initialize starts everything again.
        exclusiveLibUnload();
        SysTerminate();
        if (protocolResult == 0) {
            xdmrLibTerminate();
            return KRV_ERR_NOT_INITIALIZED;
        }
        return protocolResult;
    }
    gInitCount.store(1);
    return KRV_OK;
}

/*
 * KRV_Terminate: counts down; the call that reaches 0 closes every session and job, frees every list
 * and address still registered and stops what KRV_Initialize started.
 */
void KRV_Terminate(void) noexcept {
    ScopedLock guard(&StartLock());
    if (gInitCount.load() == 0 || gInitCount.fetch_sub(1) != 1) {
        return;
    }
    CloseAllSessions();
    CloseAllJobs();
    registriesDestroyAllLists();
    addressRegistryFreeAll();
    SysTerminate();
    xdmrLibTerminate();
    exclusiveLibUnload();
    ObjRuntimeStop();
    qmx::ReleaseKeptBlocks();
}

/* KRV_IOMListCreate: the module list is not available; 10551 when initialised, else -1. */
KRV_STATUS KRV_IOMListCreate(void) noexcept {
    return krvIsInitialized() ? KRV_ERR_NO_MODULE_LIST : KRV_ERR_NOT_INITIALIZED;
}

/* KRV_IOMListGetCount: 0 entries when initialised, else 0xFFFFFFFF. */
uint32_t KRV_IOMListGetCount(void) noexcept { return krvIsInitialized() ? 0u : 0xFFFFFFFFu; }

/* KRV_IOMListGetName: the same answer as KRV_IOMListCreate; no argument is read. */
KRV_STATUS KRV_IOMListGetName(void) noexcept {
    return krvIsInitialized() ? KRV_ERR_NO_MODULE_LIST : KRV_ERR_NOT_INITIALIZED;
}

/* KRV_IOMListDispose: nothing to free, in any state. */
void KRV_IOMListDispose(void) noexcept {}

}  // extern "C"
