// Start and stop of the protocol stack. The start reads the wrapper's log switch again; the session
// object, the transports and the client are not linked in yet, so there is nothing more to start and
// nothing to stop.
#include "WrapXdmr/ProtocolXDMRLibrary.h"

#include "WrapXdmr/XdmrWrapUtil.h"

intptr_t xdmrLibInitialize() {
    xdmrLogSwitch();
    return 0;
}

void xdmrLibTerminate() {}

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
