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

// A path carries one print job: TCP to a network printer (kind 6, the address's IPv4 and port, the LPR
// port 515 replaced by the setting KRV_LPD_PORT), or the file, FIFO or device node named like a local or
// IEEE 1394 port (kinds 270, 257) in the folder of the setting KRV_LOCAL_PORT_DIR. Every outcome but
// that of AuTransSendNow (its result) is reported through the path's callbacks, which are posted to the
// message target the path was opened with and run on that thread when its procedure hands the message to
// AuTransMessageProc; none runs inside the call that caused it.

// Received bytes: unit holds u16 offset at 0, u16 length at 2, and the data from 4 + offset. The context
// is the one given to AuTransOpenPath.
using AuTransReceiveProc = void (*)(uint64_t path, uintptr_t value, const uint8_t* unit, int32_t status,
                                    void* context);
// The outcome of an open (request = the open's context) or of one sent unit (request = the send's).
using AuTransStatusProcA = void (*)(uint64_t path, uintptr_t value, int32_t status, void* request);
// Later news: kAuTransResumed once held bytes are out (request = that send's request), or a negative
// status when the peer ends the connection (request = the open's context).
using AuTransStatusProcB = void (*)(uint64_t path, int32_t status, void* request);

// Statuses; a negative value is a failure whose low 16 bits carry the code.
constexpr int32_t kAuTransRefused = static_cast<int32_t>(0xC0218001u);     // nothing listens, no such file
constexpr int32_t kAuTransOpenFailed = static_cast<int32_t>(0xC0212001u);  // low 16 bits 8193
constexpr int32_t kAuTransBadArgument = static_cast<int32_t>(0xC0210006u);
constexpr int32_t kAuTransNoMemory = static_cast<int32_t>(0xC0210009u);
constexpr int32_t kAuTransHeld = static_cast<int32_t>(0xC021000Bu);        // low 16 bits 11: bytes kept, hold back
constexpr int32_t kAuTransWriteFailed = static_cast<int32_t>(0xC021000Du); // low 16 bits 13: reset, closed
constexpr int32_t kAuTransPeerClosed = static_cast<int32_t>(0xC0210010u);
constexpr int32_t kAuTransResumed = 3;

// The message number under which a path posts its callbacks to the message target.
constexpr uint32_t kAuTransCallbackMessage = 0x7A01;

// Time a send may take before its bytes are held by the transport and the sender is asked to hold back.
constexpr uint32_t kAuTransHoldTimeMs = 250;

// The longest a TCP path's connect waits for the peer's answer before its open fails (low 16 bits
// 8193): a caller that waits this long for the open learns its outcome in time.
constexpr uint32_t kAuTransConnectWaitMs = 30000;

// The most received bytes of one path on their way to its message thread; while that many are posted and
// not yet run, the path reads no more (the peer's sends then wait in the network's buffers).
constexpr size_t kAuTransReceiveInFlightMax = 2 * 65535;

// Opens a path for the 54-byte printer address; call it on the target's message thread. Returns 0 when
// the open was started (its outcome follows by statusA with context: 0, kAuTransRefused, or a status
// with low 16 bits 8193), or a negative status when nothing was started (missing argument, no memory).
// On success the two path words name the path.
int32_t AuTransOpenPath(uintptr_t target, const void* address, uint32_t flags, AuTransReceiveProc receive,
                        AuTransStatusProcA statusA, AuTransStatusProcB statusB, uint32_t* pathWord1,
                        uint32_t* pathWord2, void* context);
// Sends one packet (u16 0, u16 length, then the data); the bytes are copied before it returns, so the
// caller may free the packet once its outcome has come. Returns 0, the outcome following by statusA:
// 0 once written, kAuTransHeld when not all was taken within kAuTransHoldTimeMs (the transport keeps the
// rest and reports kAuTransResumed by statusB once it is out), kAuTransWriteFailed when a write fails.
// A negative result (unknown path, no memory, bad packet) means no outcome follows.
int32_t AuTransSendPDU(uint64_t path, const void* packet, void* request);
// The most data bytes one unit carries.
constexpr size_t kAuTransUnitMax = 65535;
// Sends length bytes (1 to kAuTransUnitMax) of data as one unit, read from the caller's buffer, and
// reports the outcome as its result; no status callback A follows, so a sender that may call the path
// from its own thread learns of a unit written in full without a message-thread round trip. 0 once all
// is written; kAuTransHeld when not all was taken within kAuTransHoldTimeMs (the rest is copied and kept,
// and kAuTransResumed follows by statusB with request once it is out); kAuTransWriteFailed when a write
// fails, the path has failed, holds bytes or is being closed; kAuTransBadArgument for no data or a length
// out of range.
int32_t AuTransSendNow(uint64_t path, const void* data, size_t length, void* request);
// Closes the path named by its first word; call it on the path's message thread. Without abort the bytes
// still held are written first, for as long as the peer takes to take them, unless AuTransAbortPath ends
// that wait. Once it returns, no callback of the path runs. 0, or negative for an unknown path.
int32_t AuTransClosePathEx(uint32_t pathWord1, uint32_t abort);
// Turns a close of the path into an abort, from any thread: the bytes still held are dropped, and a close
// waiting for them goes on at once (as does one that comes later). 0, or negative for a path that is
// not open or already closed.
int32_t AuTransAbortPath(uint32_t pathWord1);
// Runs the callbacks paths post; returns 1 when the message was one of them (handled), else 0.
intptr_t AuTransMessageProc(uintptr_t target, uint32_t message, void* record, uint32_t flag);

// Test seam: the bound of a TCP connect in place of kAuTransConnectWaitMs (0: back to it).
void AuTransSetConnectWaitForTest(uint32_t waitMs);
// Test seam: the next `count` sends of any path hold all their bytes at once (as a slow peer would make
// them), and each such hold tells its resume resumeDelayMs after the bytes are out.
void AuTransHoldSendsForTest(uint32_t count, uint32_t resumeDelayMs);
// Test seam: while on, a held unit of AuTransSendNow returns only once the holder thread has written
// the rest and the resume's callback has run on the message thread (at most 5 s), as a holder faster
// than the sender would make it: the sender hears of the hold after its resume.
void AuTransResumeBeforeReturnForTest(bool on);
