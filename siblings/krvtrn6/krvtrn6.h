// Stand-in for the sibling transport library: transport families started and stopped by the protocol
// wrapper, and the paths (TCP to a network printer, a file or device node for a local port) that job
// connections open, send on and close, with their callbacks run on the caller's message thread.
#pragma once

#include <cstdint>

// --- Transport families ---

// The record the caller hands to start and stop one transport family: the family number (2 IP, 6 IPX,
// 0x9707 local port, 0x9A21, 0x9777 IEEE 1394) and the word that says the family is active.
struct TransportEntry {
    uint32_t family;
    uint32_t active;
};
static_assert(sizeof(TransportEntry) == 8);

// Starts the entry's family (mode 1) and sets its active word; a negative result means the family is
// unavailable (the active word is then left as it was).
int32_t AuTransInitialize(uint32_t mode, TransportEntry* entry);
// Stops the entry's family (mode 1). Returns 0, or a negative value for a missing entry.
int32_t AuTransShutdown(uint32_t mode, TransportEntry* entry);

// --- Paths ---
