// The administration exports: sessions with a printer through one of the two protocol plug-ins, found in
// the session table and served through the interface table of the session's plug-in version. IEEE 1394
// sessions hold the exclusive-access right around each exchange with the device.
#include "KRVSRVC/AdminExports.h"

#include "KRVSRVC/ExclusiveAccess.h"
#include "KRVSRVC/Frame.h"
#include "KRVSRVC/PlugInTables.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "KRVSRVC/SessionTable.h"
#include "KRVSRVC/Status.h"

namespace {

// What the version-1 open answers for a device that supports version-2 operations.
constexpr intptr_t kVersion2Supported = 15832;
// The bind argument handed to the plug-ins' open for an administration session.
constexpr intptr_t kAdminBindArgument = 2;

// The exclusive-access rights this thread holds, innermost first. The host's event callback runs inside
// KRV_AdminIdleProc with the session's right held; a call on the same session from that callback finds
// the right here and neither takes it again (which would wait for itself) nor gives it back on return.
struct HeldRight {
    uintptr_t exclusiveHandle;
    const HeldRight* outer;
};
thread_local const HeldRight* tHeldRights = nullptr;

bool ThisThreadHolds(uintptr_t exclusiveHandle) {
    for (const HeldRight* held = tHeldRights; held; held = held->outer) {
        if (held->exclusiveHandle == exclusiveHandle) {
            return true;
        }
    }
    return false;
}

// Holds a session's exclusive-access right for a scope; nothing for a session without an exclusive
// handle, or on a thread that holds the right already.
class RightHold {
public:
    explicit RightHold(uintptr_t exclusiveHandle) {
        if (exclusiveHandle == 0 || ThisThreadHolds(exclusiveHandle)) {
            return;
        }
        exclusiveAcquire(exclusiveHandle);
        node_ = {exclusiveHandle, tHeldRights};
        tHeldRights = &node_;
        held_ = true;
    }
    ~RightHold() {
        if (held_) {
            tHeldRights = node_.outer;
            exclusiveRelease(node_.exclusiveHandle);
        }
    }
    RightHold(const RightHold&) = delete;
    RightHold& operator=(const RightHold&) = delete;

private:
    HeldRight node_{};
    bool held_ = false;
};

// Closes a session that is out of the table: its exclusive-access handle, then slot 4 (its result is not
// looked at) and slot 2 of its plug-in version, whose result is returned; 15831 for any other version.
intptr_t FinishClose(const SessionRecord& session) {
    exclusiveClose(session.exclusiveHandle);
    const ProtocolPlugInTable* table = krvPlugInTable(session.pluginVersion);
    if (!table) {
        return KRV_ERR_NO_SESSION;
    }
    const ProtocolPlugInTable plugIn = *table;
    plugIn.closeSession(session.context);
    return plugIn.disposeContext(session.context);
}

// One administration call on a session, counted in its record from Enter to the end of the scope. A
// close that came meanwhile is finished by the last call to leave.
class SessionCall {
public:
    SessionCall() = default;
    ~SessionCall() {
        SessionRecord last{};
        if (call_ && sessionLeave(call_, &last)) {
            FinishClose(last);
        }
    }
    SessionCall(const SessionCall&) = delete;
    SessionCall& operator=(const SessionCall&) = delete;

    // False when the handle is not an administration handle in the table.
    bool Enter(uintptr_t handle) { return sessionEnter(handle, kAdminHandleBase, &session_, &call_); }
    const SessionRecord& Session() const { return session_; }
    // A copy of the interface table of the session's plug-in version; false for any other version.
    bool PlugIn(ProtocolPlugInTable* out) const {
        const ProtocolPlugInTable* table = krvPlugInTable(session_.pluginVersion);
        if (!table) {
            return false;
        }
        *out = *table;
        return true;
    }

private:
    SessionRecord session_{};
    SessionRecord* call_ = nullptr;
};

using TicketSlot = KRV_STATUS (*ProtocolPlugInTable::*)(void*, KRV_TICKET, KRV_TICKET);

// Get, set and control: the checks, then the slot with the right held where the session has one.
intptr_t TicketCall(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer, TicketSlot slot) {
    if (handle == 0 || request == answer) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    SessionCall call;
    if (!call.Enter(handle)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    RightHold right(call.Session().exclusiveHandle);
    ProtocolPlugInTable plugIn{};
    if (!call.PlugIn(&plugIn)) {
        return KRV_ERR_NO_SESSION;
    }
    return (plugIn.*slot)(call.Session().context, request, answer);
}

// The exclusive-access handle of an IEEE 1394 address, made from its port name and its 16-bit field;
// 0 for every other kind.
uintptr_t CreateExclusiveHandle(const PrinterAddress& address) {
    const uint16_t kind = addressKind(address);
    if (kind != KRV_ADDR_IEEE1394 && kind != KRV_ADDR_IEEE1394_JOB) {
        return 0;
    }
    const std::string_view name = addressPortName(address);
    char portName[kAddressPortNameMax + 1] = {};
    name.copy(portName, kAddressPortNameMax);
    return exclusiveCreate(portName, addressPortValue(address));
}

// A plug-in's open, with the right held where there is an exclusive handle.
intptr_t OpenWithRight(const ProtocolPlugInTable& plugIn, void* context, KRV_TICKET openTicket,
                       const PrinterAddress& address, uintptr_t exclusiveHandle) {
    RightHold right(exclusiveHandle);
    uintptr_t unused = 0;  // must not be null; the plug-ins never write it
    return plugIn.openSession(context, openTicket, &address, kAdminBindArgument, &unused);
}

// The open sequence: version 1 first, version 2 when version 1 answers that the device supports it. Every
// failed open gives -23, except a failed version-1 create, whose own code is returned.
intptr_t OpenSession(const PrinterAddress& address, KRV_TICKET openTicket, KRV_HANDLE* outHandle) {
    const ProtocolPlugInTable* table1 = krvPlugInTable(1);
    const ProtocolPlugInTable* table2 = krvPlugInTable(2);
    if (!table1 || !table2) {
        return KRV_ERR_OPEN_FAILED;
    }
    const ProtocolPlugInTable version1 = *table1;
    const ProtocolPlugInTable version2 = *table2;

    const uintptr_t exclusiveHandle = CreateExclusiveHandle(address);
    void* context = nullptr;
    const intptr_t created = version1.createContext(&context, openTicket);
    if (created != 0) {
        exclusiveClose(exclusiveHandle);
        return created;
    }
    const ProtocolPlugInTable* plugIn = &version1;
    uint32_t version = 1;
    const intptr_t opened = OpenWithRight(version1, context, openTicket, address, exclusiveHandle);
    if (opened == kVersion2Supported) {
        version1.disposeContext(context);
        context = nullptr;
        if (version2.createContext(&context, openTicket) != 0) {
            version2.disposeContext(context);
            exclusiveClose(exclusiveHandle);
            return KRV_ERR_OPEN_FAILED;
        }
        if (OpenWithRight(version2, context, openTicket, address, exclusiveHandle) != 0) {
            version2.disposeContext(context);
            exclusiveClose(exclusiveHandle);
            return KRV_ERR_OPEN_FAILED;
        }
        plugIn = &version2;
        version = 2;
    } else if (opened != 0) {
        version1.disposeContext(context);
        exclusiveClose(exclusiveHandle);
        return KRV_ERR_OPEN_FAILED;
    }

    uintptr_t handle = 0;
    if (!sessionAddAdmin(context, version, &handle)) {
        exclusiveClose(exclusiveHandle);
        plugIn->closeSession(context);
        plugIn->disposeContext(context);
        return KRV_ERR_NO_MEMORY;
    }
    sessionSetExclusiveHandle(handle, exclusiveHandle);
    *outHandle = handle;
    return KRV_OK;
}

intptr_t SetEventCallBack(KRV_HANDLE handle, KRV_TICKET eventRequest, KRV_AdminEventCallBack callBack,
                          void* userData) {
    if (handle == 0 || !callBack) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    SessionCall call;
    if (!call.Enter(handle)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    // Stored first: the plug-in may deliver events as soon as it has the ticket.
    sessionSetCallback(handle, callBack, userData);
    ProtocolPlugInTable plugIn{};
    if (!call.PlugIn(&plugIn)) {
        sessionSetCallback(handle, nullptr, nullptr);
        return KRV_ERR_NO_SESSION;
    }
    const intptr_t result = plugIn.setEventCallBack(call.Session().context, eventRequest);
    if (result != 0) {
        sessionSetCallback(handle, nullptr, nullptr);
    }
    return result;
}

intptr_t ResetEventCallBack(KRV_HANDLE handle) {
    SessionCall call;
    if (!call.Enter(handle)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    ProtocolPlugInTable plugIn{};
    const intptr_t result =
        call.PlugIn(&plugIn) ? plugIn.resetEventCallBack(call.Session().context) : intptr_t{KRV_ERR_NO_SESSION};
    // Cleared whatever the plug-in answered: no event reaches the host after a reset.
    sessionSetCallback(handle, nullptr, nullptr);
    return result;
}

intptr_t IdleProc(KRV_HANDLE handle) {
    SessionCall call;
    if (!call.Enter(handle)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    IdleCallBackBlock block{{0, 0, 0}, krvAdminEventDispatch};
    RightHold right(call.Session().exclusiveHandle);
    ProtocolPlugInTable plugIn{};
    if (!call.PlugIn(&plugIn)) {
        return KRV_ERR_NO_SESSION;
    }
    return plugIn.idleProc(call.Session().context, &block, handle);
}

intptr_t Close(KRV_HANDLE handle) {
    SessionRecord session{};
    switch (sessionDetach(handle, kAdminHandleBase, &session)) {
        case SessionDetach::kAbsent:
            return KRV_ERR_BAD_ARGUMENT;
        case SessionDetach::kDeferred:
            // Another call on the session is still running; the last one to return closes it.
            return KRV_OK;
        case SessionDetach::kClosed:
            break;
    }
    return FinishClose(session);
}

}  // namespace

KRV_STATUS krvAdminEventDispatch(KRV_HANDLE handle, KRV_TICKET eventTicket) noexcept {
    if (handle == 0 || !eventTicket) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    KRV_AdminEventCallBack callBack = nullptr;
    void* userData = nullptr;
    if (!sessionHandleIsOfKind(handle, kAdminHandleBase) ||
        !sessionLookup(handle, nullptr, &callBack, &userData, nullptr, nullptr)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    if (!callBack) {
        return KRV_OK;
    }
    return krvMapStatus(callBack(userData, eventTicket));
}

extern "C" {

/*
 * KRV_AdminOpen: opens an administration session with the printer at a registered address and stores its
 * handle in *outHandle (0 on failure). The plug-in works on a copy of the address, so the host may
 * dispose its address afterwards. 10553 for a null argument or an address not registered; the version-1
 * create's own code; -23 when the open fails; 10554 when no handle is left.
 */
KRV_STATUS KRV_AdminOpen(KRV_HANDLE* outHandle, const PrinterAddress* address, KRV_TICKET openTicket) noexcept {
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
    return krvMapStatus(OpenSession(copy, openTicket, outHandle));
}

/*
 * KRV_AdminGetInfo, KRV_AdminSetInfo, KRV_AdminControlInfo: the plug-in reads the request ticket and
 * writes the answer ticket; both stay the host's. 10553 for a null handle, one ticket given as both
 * (two nulls included) or a handle that is not an open session's (a job handle included), with nothing
 * changed; 15831 for a session of no known plug-in version.
 */
KRV_STATUS KRV_AdminGetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    return krvMapStatus(TicketCall(handle, request, answer, &ProtocolPlugInTable::getInfo));
}

KRV_STATUS KRV_AdminSetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    return krvMapStatus(TicketCall(handle, request, answer, &ProtocolPlugInTable::setInfo));
}

KRV_STATUS KRV_AdminControlInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    return krvMapStatus(TicketCall(handle, request, answer, &ProtocolPlugInTable::control));
}

/*
 * KRV_AdminSetEventCallBack: keeps callBack and userData for the session and lets the plug-in keep a copy
 * of the event-request ticket (the host keeps its own). Events reach callBack only from inside
 * KRV_AdminIdleProc. 10553 for a null handle or callback or a handle not open; when the plug-in refuses
 * the ticket, its code, and no callback is kept.
 */
KRV_STATUS KRV_AdminSetEventCallBack(KRV_HANDLE handle, KRV_TICKET eventRequest, KRV_AdminEventCallBack callBack,
                                     void* userData) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    return krvMapStatus(SetEventCallBack(handle, eventRequest, callBack, userData));
}

/*
 * KRV_AdminResetEventCallBack: ends the session's event subscription; the stored callback is cleared
 * whatever the plug-in answers. 10553 for a handle not open.
 */
KRV_STATUS KRV_AdminResetEventCallBack(KRV_HANDLE handle) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    return krvMapStatus(ResetEventCallBack(handle));
}

/*
 * KRV_AdminIdleProc: lets the plug-in poll and deliver pending events, which reach the host's callback on
 * this thread before the call returns. 10553 for a handle not open.
 */
KRV_STATUS KRV_AdminIdleProc(KRV_HANDLE handle) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    return krvMapStatus(IdleProc(handle));
}

/*
 * KRV_AdminClose: closes the session and its handle at once (later calls with it get 10553), also when
 * the plug-in's close fails. Returns the plug-in's dispose result; 15831 for a session of no known plug-in
 * version. While another call on the session is still running (or from inside the session's event
 * callback), that call finishes the close when it returns, and the answer here is 0.
 */
KRV_STATUS KRV_AdminClose(KRV_HANDLE handle) noexcept {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    return krvMapStatus(Close(handle));
}

}  // extern "C"
