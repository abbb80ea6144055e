// Installed printers and port resolution: enumeration of the spooler's printers and ports.
#pragma once

class CriticalSectionLock;

// The lock that serialises port enumeration, built at load.
CriticalSectionLock& PortEnumLock();
void portEnumLockConstruct();
