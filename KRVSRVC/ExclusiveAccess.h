// Exclusive access to IEEE 1394 printers through the optional exclusive-access library.
#pragma once

#include <cstdint>

// Loads the library and its four entries; false (and nothing kept) when it or an entry is missing, or
// when memory ran out while its file was looked for (then *noMemory, when given, is set: the library may
// well be there, and the caller should not go on as if it were not).
bool exclusiveLibLoad(bool* noMemory = nullptr);
void exclusiveLibUnload();

// A handle for the port named portName (the PrinterAddress's port name at offset 6) and the address's
// 16-bit field at offset 4; 0 when the library is absent or refuses.
uintptr_t exclusiveCreate(const char* portName, uint16_t value);
// Ends the handle; nothing when the library is absent or the handle is 0.
void exclusiveClose(uintptr_t handle);
// Returns once the exclusive control right of the handle's port is held; nothing when absent.
void exclusiveAcquire(uintptr_t handle);
// Gives the right back; nothing when absent.
void exclusiveRelease(uintptr_t handle);
