// Installed printers and port resolution. Only the port-enumeration lock exists so far.
#include "KRVSRVC/InstalledPrinters.h"

#include "plist/Lock.h"

CriticalSectionLock& PortEnumLock() {
    static CriticalSectionLock lock;
    return lock;
}

void portEnumLockConstruct() { PortEnumLock(); }
