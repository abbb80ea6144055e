// The version-1 session: open (binding, the two Echo probes, the model and state reads, the open's
// model rule), close, and the freeing of a session whatever its unbinding answered.
#include "plugin_v1/Xdmr1Session.h"

#include "plist/MemHandle.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1DeviceLists.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1JobRecords.h"
#include "plugin_v1/Xdmr1ModelRules.h"

namespace {

constexpr uint8_t kRuleReducedMode = 2;

// Frees what the session holds besides its binding and record: the print-job and store-job caches,
// the calibration list and the file-box list.
void FreeCaches(Xdmr1Session* session) {
    xdmr1FreeJobRecords(session->jobList);
    xdmr1FreeDocumentRecords(session->documentList);
    xdmr1FreeBinderRecords(session->binderList);
    xdmr1FreeJobRecords(session->storeJobList);
    xdmr1FreeDocumentRecords(session->storeDocumentList);
    xdmr1FreeBinderRecords(session->storeBinderList);
    session->jobList = nullptr;
    session->documentList = nullptr;
    session->binderList = nullptr;
    session->storeJobList = nullptr;
    session->storeDocumentList = nullptr;
    session->storeBinderList = nullptr;
    xdmr1FreeCalibrationList(session);
    if (session->fileBoxList) {
        HandleDispose(session->fileBoxList);
        session->fileBoxList = nullptr;
    }
}

// Unbinds what is bound and frees everything of the session; the unbinding's result.
intptr_t FreeSession(Xdmr1Session* session) {
    const intptr_t unbound = plugin::ReleaseHead(xdmr1SessionHead(session));
    FreeCaches(session);
    MemDisposePtr(session);
    return unbound;
}

// The open after the binding and the probes: the model name and the component state, then the model rule.
intptr_t ReadDevice(Xdmr1Session* session) {
    intptr_t result = xdmr1GetComponentModel(session, session->modelName);
    if (result != 0) {
        return result;
    }
    result = xdmr1GetPrinterState(session, &session->stateByte1, &session->stateByte2, &session->online,
                                  &session->stateWord1, &session->statusCode, &session->stateWord2,
                                  &session->detailCode, session->panelMessage, session->panelMessage2);
    if (result != 0) {
        return result;
    }
    xdmr1ApplyOpenModelRules(session);
    return 0;
}

}  // namespace

plugin::SessionHead* xdmr1SessionHead(Xdmr1Session* session) {
    // The session begins with the head's two fields, in the head's layout (asserted with the record).
    return reinterpret_cast<plugin::SessionHead*>(session);
}

void xdmr1ApplyOpenModelRules(Xdmr1Session* session) {
    if (xdmr1ModelRuleMatches(kRuleReducedMode, session->modelName) &&
        plugin::BoundAddressType(*xdmr1SessionHead(session)) == kXdmr1ReducedAddressType) {
        session->reducedMode = kXdmr1ReducedMode;
    }
}

intptr_t xdmr1OpenSession(const PrinterAddress* address, uint64_t bindArgument, uint16_t openKind,
                          Xdmr1Session** slot, void* pluginContext) {
    if (!address || !slot || *slot) {
        return kXdmr1BadParameter;  // a session in the slot is never overwritten
    }
    auto* session = reinterpret_cast<Xdmr1Session*>(MemNewPtrClear(sizeof(Xdmr1Session)));
    if (!session) {
        return kXdmr1OutOfMemory;
    }
    const plugin::OpenArguments arguments{address, bindArgument, pluginContext, openKind};
    plugin::ProbeAnswer probe;
    intptr_t result = plugin::OpenAndProbe(xdmr1SessionHead(session), arguments, session->requestControl, &probe);
    session->echoVersion = probe.echoByte;
    if (result == 0 && openKind != plugin::kOpenBindOnly) {
        // A version-1 device echoes the question back; "yes" hands the device over to version 2.
        result = probe.answeredYes ? kXdmr1Version2Supported : ReadDevice(session);
    }
    if (result != 0) {
        FreeSession(session);
        return result;
    }
    session->bindRecord->printerAddress = nullptr;
    *slot = session;
    return 0;
}

intptr_t xdmr1CloseSession(Xdmr1Session** slot, uint8_t) {
    if (!slot || !*slot) {
        return 0;
    }
    Xdmr1Session* session = *slot;
    *slot = nullptr;
    return FreeSession(session);
}

intptr_t xdmr1CloseSessionEntry(Xdmr1Session** slot) { return xdmr1CloseSession(slot, 1); }
