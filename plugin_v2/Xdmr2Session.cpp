// The version-2 session: open over the shared probe, close, and the freeing of a session whatever its
// unbinding answered.
#include "plugin_v2/Xdmr2Session.h"

#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Entry.h"

namespace {

// Unbinds what is bound and frees everything of the session; the unbinding's result.
intptr_t FreeSession(Xdmr2Session* session) {
    const intptr_t unbound = plugin::ReleaseHead(xdmr2SessionHead(session));
    xdmr2ClearJobCache(session);
    xdmr2FreeCalibrationList(session);
    MemDisposePtr(session);
    return unbound;
}

// The open after the binding and the probes: the model name, then the printer state.
intptr_t ReadDevice(Xdmr2Session* session) {
    intptr_t result = xdmr2GetComponentModel(session, session->modelName);
    if (result != 0) {
        return result;
    }
    return xdmr2GetPrinterState(session, &session->printerState, &session->stateReason, &session->online,
                                &session->detailCode);
}

}  // namespace

plugin::SessionHead* xdmr2SessionHead(Xdmr2Session* session) {
    // The session begins with the head's two fields, in the head's layout (asserted with the record).
    return reinterpret_cast<plugin::SessionHead*>(session);
}

intptr_t xdmr2OpenSession(const PrinterAddress* address, uint64_t bindArgument, uint16_t openKind,
                          Xdmr2Session** slot, void* pluginContext) {
    if (!address || !slot || *slot) {
        return kXdmr2BadParameter;  // a session in the slot is never overwritten
    }
    auto* session = reinterpret_cast<Xdmr2Session*>(MemNewPtrClear(sizeof(Xdmr2Session)));
    if (!session) {
        return kXdmr2OutOfMemory;
    }
    session->echoVersion = 0;
    const plugin::OpenArguments arguments{address, bindArgument, pluginContext, openKind};
    plugin::ProbeAnswer probe;
    intptr_t result = plugin::OpenAndProbe(xdmr2SessionHead(session), arguments, session->requestControl, &probe);
    session->echoVersion = probe.echoByte;
    if (result == 0 && openKind != plugin::kOpenBindOnly) {
        // A version-2 device confirms the question; one that echoes it back speaks version 1 only.
        result = probe.answeredYes ? ReadDevice(session) : kXdmr2NotVersion2;
    }
    if (result != 0) {
        FreeSession(session);
        return result;
    }
    session->bindRecord->printerAddress = nullptr;
    *slot = session;
    return 0;
}

intptr_t xdmr2CloseSession(Xdmr2Session** slot, uint8_t) {
    if (!slot || !*slot) {
        return 0;
    }
    Xdmr2Session* session = *slot;
    *slot = nullptr;
    return FreeSession(session);
}

intptr_t xdmr2CloseSessionEntry(Xdmr2Session** slot) { return xdmr2CloseSession(slot, 1); }
