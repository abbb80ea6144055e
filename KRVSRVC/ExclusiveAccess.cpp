// Exclusive access to IEEE 1394 printers. The library is not loaded yet: every operation is a no-op,
// which is how the system works when the library is absent.
#include "KRVSRVC/ExclusiveAccess.h"

bool exclusiveLibLoad() { return false; }

void exclusiveLibUnload() {}
