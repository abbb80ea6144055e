// Stand-in for the sibling port library: start, stop, and printer and port enumeration.
#pragma once

#include <cstdint>

// Starts the port library; a negative result is failure.
intptr_t SysInitialize();
void SysTerminate();

// Test hooks: make the next starts fail, and read how many starts are not yet matched by a stop.
void SysSetFailInitialize(bool fail);
int SysStartCount();
