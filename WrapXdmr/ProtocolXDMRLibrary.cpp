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
