// Exclusive access to IEEE 1394 printers. The library is not loaded yet: every operation is a no-op,
// which is how the system works when the library is absent.
#include "KRVSRVC/ExclusiveAccess.h"

bool exclusiveLibLoad() { return false; }

void exclusiveLibUnload() {}

uintptr_t exclusiveCreate(const char*, uint16_t) { return 0; }

void exclusiveClose(uintptr_t) {}

void exclusiveAcquire(uintptr_t) {}

void exclusiveRelease(uintptr_t) {}
