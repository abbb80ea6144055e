// Start and stop of the protocol stack: the wrapper's session object, the transports and the client.
#include "WrapXdmr/ProtocolXDMRLibrary.h"

#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapUtil.h"

intptr_t xdmrLibInitialize() {
    xdmrLogSwitch();
    XdmrWrapClass* object = XdmrWrapClass::GetInstance();
    if (!object) {
        return -1;
    }
    if (object->Initialize() == kXdmrSuccess) {
        return xdmrWrapInit(object);
    }
    // The client did not start: the transports this start began stop again before the object goes, and
    // every holder forgets it, so the next start makes a new one.
    object->StopTransports();
    xdmrWrapForget();
    XdmrWrapClass::DestroyInstance();
    return -1;
}

intptr_t xdmrLibTerminate() {
    XdmrWrapClass* object = XdmrWrapClass::Existing();
    if (!object) {
        return -1;
    }
    return object->Terminate() == kXdmrSuccess ? 0 : -1;
}

// ---- Printer discovery and probing ----
// The protocol client is not linked in yet: discovery and probing check their arguments and find no
// device.

#include <cstring>

#include "siblings/krvrsc6/krvrsc6.h"

namespace {

constexpr intptr_t kDiscoveryBadArgument = -50;

void ClearFoundList(FoundPrinterList* list) {
    list->count = 0;
    list->entries = nullptr;
}

}  // namespace

intptr_t xdmrLibDiscover(const DiscoveryRequest* request, FoundPrinterList* out, uint8_t retry) {
    if (!request || !out) {
        return kDiscoveryBadArgument;
    }
    ClearFoundList(out);
    return 0;
}

intptr_t xdmrLibCheckAddresses(const PrinterAddressSet* addresses, FoundPrinterList* out, uint8_t retry) {
    if (!addresses || !out || addresses->count == 0 || !addresses->addresses) {
        return kDiscoveryBadArgument;
    }
    ClearFoundList(out);
    return 0;
}

intptr_t xdmrLibFreeFoundList(FoundPrinterList* list) {
    if (!list) {
        return kDiscoveryBadArgument;
    }
    for (uint32_t i = 0; list->entries && i < list->count; ++i) {
        std::memset(&list->entries[i].address, 0, sizeof(list->entries[i].address));
        RscFree(list->entries[i].productName);
    }
    RscFree(list->entries);
    ClearFoundList(list);
    return 0;
}
