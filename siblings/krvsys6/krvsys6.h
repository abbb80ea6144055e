// Stand-in for the sibling port library: start, stop, and printer and port enumeration.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/spooler.h"

// Starts the port library; a negative result is failure.
intptr_t SysInitialize();
void SysTerminate();

// The installed printers (flags as for the spooler) and the machine's ports, from the platform spooler.
// 0 when the enumeration ran (out may be empty); a negative value on failure, with the system's error
// in its low 12 bits.
intptr_t SysEnumPrinters(uint32_t flags, std::vector<platform::SpoolerPrinter>& out);
intptr_t SysEnumPorts(std::vector<platform::SpoolerPort>& out);

// Test hook: while error is not 0, both enumerations fail with it; 0 switches it off.
void SysSetFailEnumerations(uint32_t error);

// Test hooks: make the next starts fail, and read how many starts are not yet matched by a stop.
void SysSetFailInitialize(bool fail);
int SysStartCount();
