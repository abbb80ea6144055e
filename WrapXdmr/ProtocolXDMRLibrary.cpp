// Start and stop of the protocol stack. The wrapper is not linked in yet: starting succeeds with nothing
// to start, and stopping has nothing to stop.
#include "WrapXdmr/ProtocolXDMRLibrary.h"

intptr_t xdmrLibInitialize() { return 0; }

void xdmrLibTerminate() {}
