// The print-job exports: open a job connection to a registered address, send data in packets of at most
// 65535 bytes, and close or abort the job. Each checks the initialisation count first.
#include "KRVSRVC/Frame.h"
#include "KRVSRVC/JobConnection.h"
#include "KRVSRVC/Registries.h"
#include "KRVSRVC/SessionTable.h"
#include "KRVSRVC/Status.h"
#include "krvsrvc/krvsrvc.h"

namespace {

JobConnection* FindJob(KRV_HANDLE handle) {
    // Only job handles name job connections; an administration handle's record holds a plug-in context.
    void* connection = nullptr;
    if (!sessionHandleIsOfKind(handle, kJobHandleBase) ||
        !sessionLookup(handle, &connection, nullptr, nullptr, nullptr, nullptr)) {
        return nullptr;
    }
    return static_cast<JobConnection*>(connection);
}

}  // namespace

extern "C" {

/*
 * KRV_JobOpen: opens a job connection to a registered printer address (for a network printer after the
 * LPR preamble) and hands out its job handle; the caller closes it with KRV_JobClose. 10553 for a
 * missing or unregistered argument or an address kind no job serves, 10554 for no memory or no free
 * handle, 10501 with the detail 1011 (when outDetail is given) when the transport refused, else -23.
 */
KRV_STATUS KRV_JobOpen(KRV_HANDLE* outHandle, const PrinterAddress* address, void*, uint32_t* outDetail) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    if (!outHandle || !address) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    *outHandle = 0;
    PrinterAddress copy{};
    if (!addressRegistryCopy(address, &copy)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    JobConnection* connection = nullptr;
    const intptr_t result = jobOpenConnection(&connection, copy, outDetail);
    if (result != KRV_OK) {
        return krvMapStatus(result);
    }
    uintptr_t handle = 0;
    if (!sessionAddJob(connection, 0, &handle)) {
        jobConnectionCloseAndDestroy(connection, false, jobCloseDeadlineMs());
        return KRV_ERR_NO_MEMORY;
    }
    *outHandle = handle;
    return KRV_OK;
}

/*
 * KRV_JobSend: sends at most 65535 bytes of data as one packet; *length receives the bytes taken (0 while
 * the printer holds the sender back: the caller sends the rest, or all again, in later calls). 0, 10553,
 * 10554 or 16115.
 */
KRV_STATUS KRV_JobSend(KRV_HANDLE handle, const void* data, uint32_t* length) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    if (!handle || !data || !length) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    JobConnection* connection = FindJob(handle);
    if (!connection) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const uint32_t wanted = *length;
    return krvMapStatus(jobConnSendMapped(connection, data, wanted, length));
}

/*
 * KRV_JobClose: ends the job (aborts it when abort is exactly 1), frees its connection and handle. A
 * printer that does not take the job's last bytes within KRV_JOB_CLOSE_TIMEOUT_MS gets the close as an
 * abort, and the answer is -23. 0, -23, or 10553 for a handle that is not a job's.
 */
KRV_STATUS KRV_JobClose(KRV_HANDLE handle, uint8_t abort) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    JobConnection* connection = FindJob(handle);
    if (!connection) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    sessionRemove(handle);
    return krvMapStatus(jobConnectionCloseAndDestroy(connection, abort == 1, jobCloseDeadlineMs()));
}

}  // extern "C"
