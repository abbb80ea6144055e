// Print-job connections: a transport path driven by a message thread of its own. The calling thread
// posts each transport operation to that thread and waits for its event; the transport's callbacks run
// there too and touch only the request records, their events and the queue of received packets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "krvsrvc/krvsrvc.h"

struct JobConnection;

// Job-connection statuses.
constexpr int32_t kJobOk = 0;
constexpr int32_t kJobGeneralFailure = static_cast<int32_t>(0x80000000u);
constexpr int32_t kJobBadArgument = static_cast<int32_t>(0xC0200006u);
constexpr int32_t kJobNoMemory = static_cast<int32_t>(0xC0200009u);
constexpr int32_t kJobSendFailed = static_cast<int32_t>(0xC020000Du);
constexpr int32_t kJobNotOpened = static_cast<int32_t>(0xC020000Fu);
constexpr int32_t kJobRefused = static_cast<int32_t>(0xC0218001u);

// The most data bytes one packet carries.
constexpr uint32_t kJobPacketMax = 65535;

// Opens a connection to a copy of a registered address, adjusted by kind (17 and 6 become LPR kind 6 on
// port 515, 258 becomes 257), and for LPR sends the receive-job preamble. Returns 0 with *out the
// connection, 10553 for another kind, 10554 for no memory, 10501 with *detail 1011 (when given) when the
// transport refused the path, -23 for every other failure.
intptr_t jobOpenConnection(JobConnection** out, const PrinterAddress& address, uint32_t* detail);

// Sends at most 65535 bytes of data as one packet; *accepted receives the bytes taken (0 while the
// transport asks the sender to hold back). A job-connection status.
int32_t jobConnSend(JobConnection* connection, const void* data, uint32_t length, uint32_t* accepted);
// jobConnSend with its status as an API code: 0, 10553, 10554 or 16115 (a failed send, a connection
// that is not opened, a general failure). Length 0 sends nothing and answers 0.
intptr_t jobConnSendMapped(JobConnection* connection, const void* data, uint32_t length, uint32_t* accepted);
// The API code of a send's status, as jobConnSendMapped answers it.
intptr_t jobConnMapSendStatus(int32_t status);

// Closes the path (with abort only when asked), stops the message thread and frees the connection.
// Without abort the close waits for the bytes the transport still holds until deadlineMs (a NowMs
// value, see jobCloseDeadlineMs); a printer that has not taken them by then gets the close as an abort,
// and the answer is -23 instead of 0.
intptr_t jobConnectionCloseAndDestroy(JobConnection* connection, bool abort, uint64_t deadlineMs);
// The same for the untyped connection a session record holds.
intptr_t jobConnectionCloseAndDestroy(void* connection, bool abort, uint64_t deadlineMs);

// The bound of a close in ms: the setting KRV_JOB_CLOSE_TIMEOUT_MS, 30000 when unset or not a number.
uint32_t jobCloseTimeoutMs();
// The deadline of a close that starts now: NowMs() plus that bound.
uint64_t jobCloseDeadlineMs();
// A setting in ms: the decimal value of the environment variable `name`, or fallback when it is unset
// or not a number of 32 bits.
uint32_t jobSettingMs(const char* name, uint32_t fallback);

// ---- For the LPR sender ----

// True while the connection's thread, events and request records exist.
bool jobConnOpened(const JobConnection* connection);
// True once the transport reported the end of the peer's side (or another failure of the open path).
bool jobConnPeerEnded(const JobConnection* connection);
// Frees every received packet still queued.
void jobConnQueueClear(JobConnection* connection);
// Takes received packets, oldest first, copying their data into out until it is full or the queue is
// empty; each packet taken is freed, and the part of a packet beyond out is dropped. Returns the bytes
// copied.
size_t jobConnQueueTake(JobConnection* connection, uint8_t* out, size_t size);
// Waits at most waitMs for a packet from the printer or the end of its side; returns early when one
// came since the last wait. The caller looks at the queue again either way.
void jobConnWaitReceived(JobConnection* connection, uint32_t waitMs);
// The queue keeps at most a few KB of what the printer sends; the received bytes it dropped so far.
uint64_t jobConnReceivedDropped(const JobConnection* connection);

// ---- Test seams ----

// The wait for the message thread to take an open (30000 ms; the transport's connect is bounded the
// same), and a delay the message thread makes before it handles an open (0), so that a test can make an
// open arrive late.
void jobConnSetOpenWaitForTest(uint32_t waitMs, uint32_t delayMs);
