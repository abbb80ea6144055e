// Stand-in for the sibling transport library: transport families started and stopped by the protocol
// wrapper, and the paths (TCP to a network printer, a file or device node for a local port) that job
// connections open, send on and close, with their callbacks run on the caller's message thread.
#pragma once

#include <cstddef>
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

// The families the setting KRV_TRANSPORTS_OFF turns off: a list of family numbers (decimal or 0x hex)
// and names (ip, ipx, local, 1394), separated by commas, spaces or semicolons. True when `family` is in
// `text`; unknown words are ignored.
bool AuTransFamilyListed(const char* text, uint32_t family);

// Test seams: families forced off beside the setting (cleared by AuTransTestReset), and the record of
// every start and stop since the last reset, in call order (a start as the family, a stop as the
// family with the bit 0x80000000 set).
void AuTransTestSetOff(uint32_t family, bool off);
void AuTransTestReset();
size_t AuTransTestCalls(uint32_t* calls, size_t capacity);
inline constexpr uint32_t kAuTransStopMark = 0x80000000u;

// --- Paths ---
