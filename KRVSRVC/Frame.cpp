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
#include "siblings/krvsys6/krvsys6.h"

namespace {

constexpr uint32_t kVersionWord = 0x310;
constexpr uint32_t kHandleNumbers = 0x10000;

// Read and written without a lock: the host starts and stops the library from one thread.
uint32_t gInitCount = 0;

// Builds the process-wide objects at load, in a fixed order; each registers its destruction as it is
// built, so unload destroys them in the reverse order.
struct GlobalObjects {
    GlobalObjects() {
        registriesConstruct();
        sessionTableConstruct();
        portEnumLockConstruct();
    }
};
const GlobalObjects gGlobalObjects;

// Closes every administration session through its plug-in and drops its handle. The exclusive-access
// handles stay as they are: only KRV_AdminClose closes those.
void CloseAllSessions() {
    for (uint32_t n = 0; n < kHandleNumbers; ++n) {
        const uintptr_t handle = kAdminHandleBase | n;
        void* context = nullptr;
        uint32_t version = 0;
        if (!sessionLookup(handle, &context, nullptr, nullptr, nullptr, &version)) {
            continue;
        }
        if (const ProtocolPlugInTable* table = krvPlugInTable(version)) {
            const ProtocolPlugInTable copy = *table;
            copy.closeSession(context);
            copy.disposeContext(context);
        }
        sessionRemove(handle);
    }
}

void CloseAllJobs() {
    for (uint32_t n = 0; n < kHandleNumbers; ++n) {
        const uintptr_t handle = kJobHandleBase | n;
        void* connection = nullptr;
        if (!sessionLookup(handle, &connection, nullptr, nullptr, nullptr, nullptr)) {
            continue;
        }
        jobConnectionCloseAndDestroy(connection, false);
        sessionRemove(handle);
    }
}

}  // namespace

bool krvIsInitialized() { return gInitCount != 0; }

extern "C" {

/*
 * KRV_GetVersion: the version word 0x310, in every state.
 */
uint32_t KRV_GetVersion(void) noexcept { return kVersionWord; }

/*
 * KRV_Initialize: counts the call; the first call starts the protocol stack, the port library, the
 * optional exclusive-access library and the object run time. Returns 0, -1 when the port library fails,
 * or the protocol start's code (the count then stays 0 and what this call started is undone).
 */
KRV_STATUS KRV_Initialize(void) noexcept {
    if (gInitCount != 0) {
        ++gInitCount;
        return KRV_OK;
    }
    const intptr_t protocolResult = xdmrLibInitialize();
    if (SysInitialize() < 0) {
        xdmrLibTerminate();
        return KRV_ERR_NOT_INITIALIZED;
    }
    exclusiveLibLoad();
    ObjRuntimeStart();
    if (protocolResult != 0) {
        // Leave nothing half-started: the next KRV_Initialize starts everything again.
        exclusiveLibUnload();
        SysTerminate();
        return protocolResult;
    }
    ++gInitCount;
    return KRV_OK;
}

/*
 * KRV_Terminate: counts down; the call that reaches 0 closes every session and job, frees every list
 * and address still registered and stops what KRV_Initialize started.
 */
void KRV_Terminate(void) noexcept {
    if (gInitCount == 0 || --gInitCount != 0) {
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
}

/* KRV_IOMListCreate: the module list is not available; 10551 when initialised, else -1. */
KRV_STATUS KRV_IOMListCreate(void) noexcept {
    return gInitCount != 0 ? KRV_ERR_NO_MODULE_LIST : KRV_ERR_NOT_INITIALIZED;
}

/* KRV_IOMListGetCount: 0 entries when initialised, else 0xFFFFFFFF. */
uint32_t KRV_IOMListGetCount(void) noexcept { return gInitCount != 0 ? 0u : 0xFFFFFFFFu; }

/* KRV_IOMListGetName: the same answer as KRV_IOMListCreate; no argument is read. */
KRV_STATUS KRV_IOMListGetName(void) noexcept {
    return gInitCount != 0 ? KRV_ERR_NO_MODULE_LIST : KRV_ERR_NOT_INITIALIZED;
}

/* KRV_IOMListDispose: nothing to free, in any state. */
void KRV_IOMListDispose(void) noexcept {}

}  // extern "C"
