// Print-job connections: the connection record, its message thread and procedure, the transport's
// callbacks, the synchronous and asynchronous sends, and closing. The transport's callbacks run on the
// connection's own message thread. Opens, closes and asynchronous sends are posted to it and the caller
// waits for an event; a synchronous send is handed to the transport in the caller's own call, which
// writes the caller's bytes then and there and answers with the outcome.
#include "KRVSRVC/JobConnection.h"

#include "KRVSRVC/Lpr.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "platform/bytes.h"
#include "platform/heap.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/timeclock.h"
#include "plist/Lock.h"
#include "siblings/krvrsc6/krvrsc6.h"
#include "siblings/krvtrn6/krvtrn6.h"

#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr uint32_t kMessageOpenPath = 1124;
constexpr uint32_t kMessageSend = 1125;
constexpr uint32_t kMessageClosePath = 1126;

constexpr uint32_t kRequestOpen = 1;
constexpr uint32_t kRequestSend = 2;

constexpr uint16_t kCodeHeld = 11;
constexpr uint16_t kCodeResumed = 3;
constexpr uint16_t kCodeOpenFailed = 8193;
constexpr uint16_t kCodeWriteFailed = 13;
constexpr uint16_t kCodeCommunication = 0x8003;

// The open waits as long as the transport's connect may take, so that a connect that is never
// answered ends the open in time and the message thread is free again when the open gives up.
constexpr uint32_t kOpenTakeWaitMs = kAuTransConnectWaitMs;
constexpr uint32_t kPendingWaitMs = 10;
constexpr uint32_t kOwnSendWaitMs = 200;
constexpr uint32_t kCloseTimeoutDefaultMs = 30000;
constexpr uint64_t kNoDeadline = UINT64_MAX;
constexpr size_t kPacketHeader = 4;

std::atomic<uint32_t> gOpenTakeWaitMs{kOpenTakeWaitMs};
std::atomic<uint32_t> gOpenDelayMs{0};

uint16_t Low16(int32_t status) { return static_cast<uint16_t>(static_cast<uint32_t>(status) & 0xFFFFu); }

}  // namespace

// One transport request: 48 bytes on the global heap, zero-filled.
struct TransportRequest {
    uint32_t kind;        // 1 open, 2 send
    int32_t status;       // negative: failure, the transport's code in the low 16 bits
    uint64_t path;
    platform::Event* event;  // signalled on completion
    uint8_t* packet;
    uint32_t stopFlag;    // 1 while the transport asks the sender to hold back
    JobConnection* owner;
};
static_assert(offsetof(TransportRequest, status) == 4);
static_assert(offsetof(TransportRequest, path) == 8);
static_assert(offsetof(TransportRequest, event) == 16);
static_assert(offsetof(TransportRequest, packet) == 24);
static_assert(offsetof(TransportRequest, stopFlag) == 32);
static_assert(offsetof(TransportRequest, owner) == 40);
static_assert(sizeof(TransportRequest) == 48);

namespace {

// The fields both threads touch (the callbacks on the message thread, the sender on the host's) are
// read and written atomically.
int32_t LoadStatus(TransportRequest* request) {
    return std::atomic_ref<int32_t>(request->status).load(std::memory_order_acquire);
}
void StoreStatus(TransportRequest* request, int32_t status) {
    std::atomic_ref<int32_t>(request->status).store(status, std::memory_order_release);
}
// The stop flag counts the holds not yet resumed: each hold the transport reports raises it and each
// resume lowers it, so that a resume that overtakes the news of its hold (the holder thread may write
// the held bytes before the sender has heard of the hold) leaves the flag at 0 once both are in, in
// whichever order they came. The sender holds back while it is not 0.
bool Stopped(TransportRequest* request) {
    return std::atomic_ref<uint32_t>(request->stopFlag).load(std::memory_order_acquire) != 0;
}
void MarkHeld(TransportRequest* request) {
    std::atomic_ref<uint32_t>(request->stopFlag).fetch_add(1, std::memory_order_acq_rel);
}
void MarkResumed(TransportRequest* request) {
    std::atomic_ref<uint32_t>(request->stopFlag).fetch_sub(1, std::memory_order_acq_rel);
}

// The record of an open or close message. The first 92 bytes are those the message procedure reads;
// the rest lets the record live until both the poster and the procedure are done with it, so that an
// open handled after the poster stopped waiting finds it still there.
struct PathMessageBlock {
    PrinterAddress address;
    uintptr_t messageTarget;
    TransportRequest* request;
    platform::Event* event;
    uint32_t pathWord1;
    uint32_t pathWord2;
    int32_t status;
    std::atomic<int32_t> holders{2};
    std::atomic<uint8_t> state{0};  // 0 posted, 1 handled, 2 given up by the poster
    platform::Event done{true};
};
static_assert(offsetof(PathMessageBlock, messageTarget) == 56);
static_assert(offsetof(PathMessageBlock, request) == 64);
static_assert(offsetof(PathMessageBlock, event) == 72);
static_assert(offsetof(PathMessageBlock, pathWord1) == 80);
static_assert(offsetof(PathMessageBlock, pathWord2) == 84);
static_assert(offsetof(PathMessageBlock, status) == 88);

constexpr uint8_t kBlockPosted = 0;
constexpr uint8_t kBlockHandled = 1;
constexpr uint8_t kBlockGivenUp = 2;

PathMessageBlock* MakeBlock(uintptr_t target) {
    void* memory = platform::HeapAllocZeroed(sizeof(PathMessageBlock));
    if (!memory) {
        return nullptr;
    }
    auto* block = new (memory) PathMessageBlock;
    if (!block->done.Valid()) {
        block->~PathMessageBlock();
        platform::HeapFree(block);
        return nullptr;
    }
    block->messageTarget = target;
    block->event = &block->done;
    block->status = kJobGeneralFailure;
    return block;
}

void ReleaseBlock(PathMessageBlock* block) {
    if (block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~PathMessageBlock();
        platform::HeapFree(block);
    }
}

}  // namespace

// A packet received from the printer, queued oldest first: a link, then u16 0, u16 length and the data.
struct QueuedPacket {
    QueuedPacket* next;
};

// The most the queue of received packets holds, counting each packet's whole block. Only the LPR
// preamble reads the queue (a one-byte acknowledgement per exchange); what a printer sends beyond this
// while a job runs is dropped and counted, so that a peer that sends without end costs no memory.
constexpr size_t kReceivedQueueMax = 4096;

struct JobConnection {
    CriticalSectionLock lock;  // guards the packet queue and its size
    QueuedPacket* queueHead = nullptr;
    QueuedPacket* queueTail = nullptr;
    size_t queuedBytes = 0;                   // the blocks of the queued packets
    std::atomic<uint64_t> receivedDropped{0};  // received bytes the full queue did not take
    std::atomic<uint8_t> opened{0};
    uint8_t asynchronous = 0;
    uint8_t* pendingSend = nullptr;
    PrinterAddress address{};
    uint32_t pathHandle[2] = {0, 0};
    uintptr_t messageTarget = 0;
    uintptr_t messageThread = 0;
    platform::Event openEvent{false};
    platform::Event sendEvent{false};
    platform::Event received{false};    // a packet was queued or the peer ended
    TransportRequest* openRequest = nullptr;
    TransportRequest* sendRequest = nullptr;
};

namespace {

uint64_t PathValue(const JobConnection* connection) {
    return connection->pathHandle[0] | (static_cast<uint64_t>(connection->pathHandle[1]) << 32);
}

// ---- Transport callbacks (on the message thread) ----

void SignalRequest(TransportRequest* request) { request->event->Set(); }

void StatusCallbackA(uint64_t, uintptr_t, int32_t status, void* context) {
    auto* request = static_cast<TransportRequest*>(context);
    if (!request || (request->kind != kRequestOpen && request->kind != kRequestSend)) {
        return;
    }
    StoreStatus(request, status);
    if (request->kind == kRequestSend && Low16(status) == kCodeHeld) {
        MarkHeld(request);
    }
    SignalRequest(request);
}

void StatusCallbackB(uint64_t, int32_t status, void* context) {
    auto* request = static_cast<TransportRequest*>(context);
    if (!request) {
        return;
    }
    if (Low16(status) == kCodeResumed) {
        TransportRequest* send = request->kind == kRequestOpen ? request->owner->sendRequest : request;
        MarkResumed(send);
        return;
    }
    StoreStatus(request, status);
    SignalRequest(request);
    if (request->kind == kRequestOpen && request->owner) {
        request->owner->received.Set();  // an acknowledgement wait learns of the end at once
    }
}

void ReceiveCallback(uint64_t, uintptr_t, const uint8_t* unit, int32_t status, void* context) {
    auto* request = static_cast<TransportRequest*>(context);
    if (!request || !request->owner || status < 0 || !unit) {
        return;
    }
    const uint16_t offset = platform::LoadU16LE(unit, 0);
    const uint16_t length = platform::LoadU16LE(unit, 2);
    if (length == 0) {
        return;
    }
    JobConnection* connection = request->owner;
    constexpr size_t kOverhead = sizeof(QueuedPacket) + kPacketHeader;
    // What the queue has room for is kept (the start of a packet, where an acknowledgement is read);
    // the rest is counted and dropped.
    ScopedLock hold(&connection->lock);
    const size_t room = kReceivedQueueMax - connection->queuedBytes;
    const size_t kept = room <= kOverhead ? 0 : (length < room - kOverhead ? length : room - kOverhead);
    auto* queued = kept == 0 ? nullptr : static_cast<QueuedPacket*>(platform::GlobalBlockAlloc(kOverhead + kept));
    if (!queued) {
        connection->receivedDropped.fetch_add(length, std::memory_order_relaxed);
        return;
    }
    connection->receivedDropped.fetch_add(length - kept, std::memory_order_relaxed);
    auto* packet = reinterpret_cast<uint8_t*>(queued + 1);
    platform::StoreU16LE(packet, 2, static_cast<uint16_t>(kept));
    std::memcpy(packet + kPacketHeader, unit + kPacketHeader + offset, kept);
    connection->queuedBytes += kOverhead + kept;
    if (connection->queueTail) {
        connection->queueTail->next = queued;
    } else {
        connection->queueHead = queued;
    }
    connection->queueTail = queued;
    connection->received.Set();
}

// ---- The message procedure ----

void HandleOpen(PathMessageBlock* block) {
    if (const uint32_t delay = gOpenDelayMs.load(std::memory_order_relaxed)) {
        platform::SleepMs(delay);
    }
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    const int32_t result = AuTransOpenPath(block->messageTarget, &block->address, 0, ReceiveCallback,
                                           StatusCallbackA, StatusCallbackB, &word1, &word2, block->request);
    uint8_t expected = kBlockPosted;
    if (!block->state.compare_exchange_strong(expected, kBlockHandled, std::memory_order_acq_rel)) {
        // The poster has given up: nobody will use this path, so it is closed at once.
        if (result >= 0 && word1 != 0) {
            AuTransClosePathEx(word1, 1);
        }
        return;
    }
    block->pathWord1 = word1;
    block->pathWord2 = word2;
    block->status = result;
    block->event->Set();
}

// Hands a send request's packet to the transport. Its outcome comes by status callback A; when the
// transport refuses the call itself, the outcome is set here.
void IssueSend(TransportRequest* request) {
    const int32_t result = AuTransSendPDU(request->path, request->packet, request);
    if (result < 0) {
        StoreStatus(request, result);
        if (Low16(result) == kCodeHeld) {
            MarkHeld(request);
        }
        SignalRequest(request);
    }
}

intptr_t jobConnMessageProc(uintptr_t target, uint32_t message, void* record, uint32_t flag) {
    if (AuTransMessageProc(target, message, record, flag) != 0) {
        return 1;
    }
    if (!record) {
        return 1;
    }
    switch (message) {
    case kMessageOpenPath: {
        auto* block = static_cast<PathMessageBlock*>(record);
        HandleOpen(block);
        ReleaseBlock(block);
        return 1;
    }
    case kMessageSend:
        IssueSend(static_cast<TransportRequest*>(record));
        return 1;
    case kMessageClosePath: {
        auto* block = static_cast<PathMessageBlock*>(record);
        block->status = AuTransClosePathEx(block->pathWord1, flag);
        block->event->Set();
        ReleaseBlock(block);
        return 1;
    }
    default:
        return 0;
    }
}

// Posts an open or close block and waits for it; false (the block already released for the procedure)
// when the post failed. waitMs bounds the wait; on a timeout the poster gives the block up.
enum class BlockWait : uint8_t { kHandled, kNotPosted, kGivenUp };

BlockWait PostBlockAndWait(JobConnection* connection, uint32_t message, PathMessageBlock* block, uint32_t flag,
                           uint32_t waitMs) {
    if (RscPostMessage(connection->messageThread, message, block, flag) < 0) {
        ReleaseBlock(block);  // the procedure's share
        return BlockWait::kNotPosted;
    }
    if (block->event->Wait(waitMs)) {
        return BlockWait::kHandled;
    }
    uint8_t expected = kBlockPosted;
    if (block->state.compare_exchange_strong(expected, kBlockGivenUp, std::memory_order_acq_rel)) {
        return BlockWait::kGivenUp;
    }
    // Handled just as the wait ended: its event follows at once.
    block->event->Wait(platform::kWaitForever);
    return BlockWait::kHandled;
}

// Closes the path of the connection (posting 1126 with the abort flag); the path handle becomes 0. When
// the close has not ended by deadlineMs (a NowMs value, or kNoDeadline), the transport is told to drop
// what it still holds, the close then ends at once, and the answer is false. When the close cannot be
// posted, the handle stays and the path is closed once the thread has stopped.
bool ClosePathHandle(JobConnection* connection, bool abort, uint64_t deadlineMs) {
    if (connection->pathHandle[0] == 0) {
        return true;
    }
    PathMessageBlock* block = MakeBlock(connection->messageTarget);
    if (!block) {
        return true;
    }
    block->pathWord1 = connection->pathHandle[0];
    block->pathWord2 = connection->pathHandle[1];
    block->state.store(kBlockHandled, std::memory_order_relaxed);
    if (RscPostMessage(connection->messageThread, kMessageClosePath, block, abort ? 1u : 0u) < 0) {
        ReleaseBlock(block);  // the procedure's share
        ReleaseBlock(block);
        return true;
    }
    bool inTime = deadlineMs == kNoDeadline ? block->event->Wait(platform::kWaitForever)
                                            : block->event->WaitUntil(deadlineMs);
    if (!inTime) {
        // The peer has stopped taking bytes: what the transport holds is dropped, as an abort drops it,
        // and the close the message thread is in goes on. Once the abort is in, the close ends within
        // the transport's own short waits.
        AuTransAbortPath(connection->pathHandle[0]);
        block->event->Wait(platform::kWaitForever);
    }
    ReleaseBlock(block);
    connection->pathHandle[0] = 0;
    connection->pathHandle[1] = 0;
    return inTime;
}

// ---- Start and stop ----

void FreeQueue(JobConnection* connection) {
    ScopedLock hold(&connection->lock);
    QueuedPacket* packet = connection->queueHead;
    while (packet) {
        QueuedPacket* next = packet->next;
        platform::GlobalBlockFree(packet);
        packet = next;
    }
    connection->queueHead = nullptr;
    connection->queueTail = nullptr;
    connection->queuedBytes = 0;
}

void Destroy(JobConnection* connection) {
    connection->~JobConnection();
    platform::HeapFree(connection);
}

// Stops the message thread (what was posted before still runs) and frees what the start made.
void Stop(JobConnection* connection) {
    if (!connection->opened.load(std::memory_order_acquire)) {
        return;
    }
    RscStopMessageThread(connection->messageThread);
    connection->messageThread = 0;
    connection->messageTarget = 0;
    if (connection->pathHandle[0] != 0) {
        // A path whose close could not be posted: with the thread gone, nothing else runs its calls.
        AuTransClosePathEx(connection->pathHandle[0], 1);
        connection->pathHandle[0] = 0;
        connection->pathHandle[1] = 0;
    }
    platform::GlobalBlockFree(connection->openRequest);
    platform::GlobalBlockFree(connection->sendRequest);
    connection->openRequest = nullptr;
    connection->sendRequest = nullptr;
    FreeQueue(connection);
    connection->opened.store(0, std::memory_order_release);
}

// Creates and starts a connection: its message thread, events and request records. Null when any of
// them cannot be made (nothing is left).
JobConnection* CreateAndStart() {
    void* memory = platform::HeapAllocZeroed(sizeof(JobConnection));
    if (!memory) {
        return nullptr;
    }
    auto* connection = new (memory) JobConnection;
    connection->openRequest = static_cast<TransportRequest*>(platform::GlobalBlockAlloc(sizeof(TransportRequest)));
    connection->sendRequest = static_cast<TransportRequest*>(platform::GlobalBlockAlloc(sizeof(TransportRequest)));
    if (!connection->openEvent.Valid() || !connection->sendEvent.Valid() || !connection->received.Valid() ||
        !connection->openRequest || !connection->sendRequest ||
        RscStartMessageThread(&connection->messageThread, &connection->messageTarget, jobConnMessageProc) < 0) {
        platform::GlobalBlockFree(connection->openRequest);
        platform::GlobalBlockFree(connection->sendRequest);
        Destroy(connection);
        return nullptr;
    }
    connection->opened.store(1, std::memory_order_release);
    return connection;
}

// Opens the path to the connection's address and waits for the transport's outcome. A status.
int32_t OpenPath(JobConnection* connection, const PrinterAddress& address) {
    if (!connection->opened.load(std::memory_order_acquire)) {
        return kJobGeneralFailure;
    }
    connection->address = address;
    const uint16_t kind = addressKind(address);
    connection->asynchronous = (kind == KRV_ADDR_LOCAL_PORT || kind == KRV_ADDR_IEEE1394_JOB) ? 1 : 0;
    connection->pendingSend = nullptr;

    TransportRequest* request = connection->openRequest;
    std::memset(request, 0, sizeof *request);
    request->kind = kRequestOpen;
    request->event = &connection->openEvent;
    request->owner = connection;
    connection->openEvent.Reset();

    PathMessageBlock* block = MakeBlock(connection->messageTarget);
    if (!block) {
        return kJobGeneralFailure;
    }
    block->address = address;
    block->request = request;
    const BlockWait wait = PostBlockAndWait(connection, kMessageOpenPath, block, 0,
                                            gOpenTakeWaitMs.load(std::memory_order_relaxed));
    const bool posted = wait == BlockWait::kHandled && block->status >= 0;
    const uint32_t word1 = block->pathWord1;
    const uint32_t word2 = block->pathWord2;
    ReleaseBlock(block);
    if (!posted) {
        return kJobGeneralFailure;
    }

    connection->openEvent.Wait(platform::kWaitForever);
    const int32_t status = LoadStatus(request);
    if (status < 0 || Low16(status) == kCodeOpenFailed) {
        connection->pathHandle[0] = word1;
        connection->pathHandle[1] = word2;
        ClosePathHandle(connection, false, kNoDeadline);
        return status < 0 ? status : kJobGeneralFailure;
    }
    connection->pathHandle[0] = word1;
    connection->pathHandle[1] = word2;
    // The send request names the path from now on; synchronous sends hand it to the transport as the
    // request of a hold's resume.
    TransportRequest* send = connection->sendRequest;
    std::memset(send, 0, sizeof *send);
    send->kind = kRequestSend;
    send->event = &connection->sendEvent;
    send->owner = connection;
    send->path = PathValue(connection);
    return kJobOk;
}

// The status of a finished send request: a held unit counts as taken (the transport keeps its bytes and
// asks the sender to hold back); any other failure takes nothing.
int32_t SendOutcome(int32_t status) {
    if (status >= 0 || Low16(status) == kCodeHeld) {
        return kJobOk;
    }
    const uint16_t code = Low16(status);
    return (code == kCodeWriteFailed || code == kCodeCommunication) ? kJobSendFailed : kJobGeneralFailure;
}

// Builds the packet of min(length, 65535) bytes and the send request for it. Null when no memory.
uint8_t* MakePacket(const void* data, uint32_t length, uint32_t* size) {
    const uint32_t n = length < kJobPacketMax ? length : kJobPacketMax;
    auto* packet = static_cast<uint8_t*>(platform::GlobalBlockAlloc(kPacketHeader + n));
    if (packet) {
        platform::StoreU16LE(packet, 2, static_cast<uint16_t>(n));
        std::memcpy(packet + kPacketHeader, data, n);
    }
    *size = n;
    return packet;
}

void PrepareSend(JobConnection* connection, uint8_t* packet) {
    TransportRequest* request = connection->sendRequest;
    request->kind = kRequestSend;
    StoreStatus(request, 0);
    request->event = &connection->sendEvent;
    request->packet = packet;
    request->owner = connection;
    request->path = PathValue(connection);
    connection->sendEvent.Reset();
}

// A synchronous send: the transport writes the data from the caller's buffer in this call and reports
// its outcome as the call's result, so a packet that the socket takes costs neither a copy nor a wake-up
// of the message thread. A held unit counts as taken: the transport keeps the rest and the sender holds
// back until its resume.
int32_t SendSynchronous(JobConnection* connection, const void* data, uint32_t length, uint32_t* accepted) {
    TransportRequest* request = connection->sendRequest;
    if (Stopped(request)) {
        return kJobOk;
    }
    const uint32_t n = length < kJobPacketMax ? length : kJobPacketMax;
    const int32_t status = AuTransSendNow(request->path, data, n, request);
    if (status < 0 && Low16(status) == kCodeHeld) {
        MarkHeld(request);
    }
    const int32_t result = SendOutcome(status);
    if (result == kJobOk) {
        *accepted = n;
    }
    return result;
}

// Collects the pending packet of an asynchronous send once its outcome is in; frees it and clears
// pendingSend. Its status, or kJobOk.
int32_t CollectPending(JobConnection* connection) {
    const int32_t result = SendOutcome(LoadStatus(connection->sendRequest));
    connection->sendRequest->packet = nullptr;
    platform::GlobalBlockFree(connection->pendingSend);
    connection->pendingSend = nullptr;
    return result;
}

int32_t SendAsynchronous(JobConnection* connection, const void* data, uint32_t length, uint32_t* accepted) {
    if (connection->pendingSend) {
        if (!connection->sendEvent.Wait(kPendingWaitMs)) {
            return kJobOk;  // still with the transport: the host tries again
        }
        const int32_t previous = CollectPending(connection);
        if (previous != kJobOk) {
            return previous;
        }
    }
    uint32_t n = 0;
    uint8_t* packet = MakePacket(data, length, &n);
    if (!packet) {
        return kJobNoMemory;
    }
    if (Stopped(connection->sendRequest)) {
        platform::GlobalBlockFree(packet);
        return kJobOk;
    }
    PrepareSend(connection, packet);
    connection->pendingSend = packet;
    if (RscPostMessage(connection->messageThread, kMessageSend, connection->sendRequest, 0) < 0) {
        connection->sendRequest->packet = nullptr;
        platform::GlobalBlockFree(packet);
        connection->pendingSend = nullptr;
        return kJobGeneralFailure;
    }
    if (connection->sendEvent.Wait(kOwnSendWaitMs)) {
        const int32_t result = CollectPending(connection);
        if (result == kJobOk) {
            *accepted = n;
        }
        return result;
    }
    *accepted = n;
    return kJobOk;
}

// Closes the path; without abort a pending packet's outcome and the bytes the transport holds are
// awaited first, until deadlineMs. Past it the close goes on as an abort and answers the general failure.
int32_t jobConnClosePath(JobConnection* connection, bool abort, uint64_t deadlineMs) {
    if (!connection->opened.load(std::memory_order_acquire)) {
        return kJobGeneralFailure;
    }
    bool inTime = true;
    if (!abort && connection->asynchronous && connection->pendingSend) {
        if (connection->sendEvent.WaitUntil(deadlineMs)) {
            CollectPending(connection);
        } else {
            inTime = false;
            abort = true;
        }
    }
    if (!ClosePathHandle(connection, abort, deadlineMs)) {
        inTime = false;
    }
    if (connection->pendingSend) {
        // Aborted: the close ran after the send's message, so the transport has copied or dropped the
        // unit and will not touch the packet again.
        connection->sendRequest->packet = nullptr;
        platform::GlobalBlockFree(connection->pendingSend);
        connection->pendingSend = nullptr;
    }
    return inTime ? kJobOk : kJobGeneralFailure;
}

// Adjusts the connection's copy of the address by kind; false for a kind no job connection serves.
bool AdjustAddress(PrinterAddress& address) {
    switch (addressKind(address)) {
    case KRV_ADDR_IP:
        addressSetKind(address, KRV_ADDR_IP_LPR);
        addressSetIpPort(address, kLprPort);
        return true;
    case KRV_ADDR_IP_LPR:
        addressSetIpPort(address, kLprPort);
        return true;
    case KRV_ADDR_IEEE1394:
        addressSetKind(address, KRV_ADDR_IEEE1394_JOB);
        addressSetPortValue(address, kPortValueJob);
        return true;
    case KRV_ADDR_IEEE1394_JOB:
    case KRV_ADDR_LOCAL_PORT:
        addressSetPortValue(address, kPortValueJob);
        return true;
    default:
        return false;
    }
}

}  // namespace

intptr_t jobOpenConnection(JobConnection** out, const PrinterAddress& address, uint32_t* detail) {
    *out = nullptr;
    PrinterAddress copy = address;
    if (!AdjustAddress(copy)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    JobConnection* connection = CreateAndStart();
    if (!connection) {
        return KRV_ERR_NO_MEMORY;
    }
    const int32_t status = OpenPath(connection, copy);
    if (status < 0) {
        Stop(connection);
        Destroy(connection);
        if (status == kJobRefused) {
            if (detail) {
                *detail = KRV_DETAIL_JOB_REFUSED;
            }
            return KRV_ERR_JOB_REFUSED;
        }
        return KRV_ERR_OPEN_FAILED;
    }
    if (addressKind(copy) == KRV_ADDR_IP_LPR && lprSendPreamble(connection) != 0) {
        jobConnectionCloseAndDestroy(connection, false, jobCloseDeadlineMs());
        return KRV_ERR_OPEN_FAILED;
    }
    *out = connection;
    return KRV_OK;
}

int32_t jobConnSend(JobConnection* connection, const void* data, uint32_t length, uint32_t* accepted) {
    if (!connection->opened.load(std::memory_order_acquire)) {
        return kJobNotOpened;
    }
    if (!data || length == 0 || !accepted) {
        return kJobBadArgument;
    }
    *accepted = 0;
    return connection->asynchronous ? SendAsynchronous(connection, data, length, accepted)
                                    : SendSynchronous(connection, data, length, accepted);
}

intptr_t jobConnSendMapped(JobConnection* connection, const void* data, uint32_t length, uint32_t* accepted) {
    if (!connection || !data || !accepted) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    if (length == 0) {
        *accepted = 0;
        return KRV_OK;
    }
    return jobConnMapSendStatus(jobConnSend(connection, data, length, accepted));
}

intptr_t jobConnMapSendStatus(int32_t status) {
    if (status >= 0) {
        return KRV_OK;
    }
    struct CodeMapping {
        uint16_t low16;
        intptr_t api;
    };
    // A connection that is not opened and the general failure are failures too, not 0 bytes taken.
    static constexpr CodeMapping kMappings[] = {
        {6, KRV_ERR_BAD_ARGUMENT},
        {9, KRV_ERR_NO_MEMORY},
        {13, KRV_ERR_COMMUNICATION},
        {15, KRV_ERR_COMMUNICATION},
        {0, KRV_ERR_COMMUNICATION},
    };
    for (const CodeMapping& mapping : kMappings) {
        if (mapping.low16 == Low16(status)) {
            return mapping.api;
        }
    }
    return KRV_OK;
}

intptr_t jobConnectionCloseAndDestroy(JobConnection* connection, bool abort, uint64_t deadlineMs) {
    if (!connection) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const int32_t closed = jobConnClosePath(connection, abort, deadlineMs);
    Stop(connection);
    Destroy(connection);
    return closed == kJobOk ? KRV_OK : KRV_ERR_OPEN_FAILED;
}

intptr_t jobConnectionCloseAndDestroy(void* connection, bool abort, uint64_t deadlineMs) {
    return jobConnectionCloseAndDestroy(static_cast<JobConnection*>(connection), abort, deadlineMs);
}

bool jobConnOpened(const JobConnection* connection) {
    return connection->opened.load(std::memory_order_acquire) != 0;
}

bool jobConnPeerEnded(const JobConnection* connection) {
    return connection->opened.load(std::memory_order_acquire) != 0 && LoadStatus(connection->openRequest) < 0;
}

void jobConnQueueClear(JobConnection* connection) { FreeQueue(connection); }

size_t jobConnQueueTake(JobConnection* connection, uint8_t* out, size_t size) {
    ScopedLock hold(&connection->lock);
    size_t taken = 0;
    while (connection->queueHead && taken < size) {
        QueuedPacket* queued = connection->queueHead;
        connection->queueHead = queued->next;
        if (!connection->queueHead) {
            connection->queueTail = nullptr;
        }
        const auto* packet = reinterpret_cast<const uint8_t*>(queued + 1);
        const size_t length = platform::LoadU16LE(packet, 2);
        const size_t n = length < size - taken ? length : size - taken;
        std::memcpy(out + taken, packet + kPacketHeader, n);
        taken += n;
        connection->queuedBytes -= sizeof(QueuedPacket) + kPacketHeader + length;
        platform::GlobalBlockFree(queued);
    }
    return taken;
}

void jobConnWaitReceived(JobConnection* connection, uint32_t waitMs) { connection->received.Wait(waitMs); }

uint64_t jobConnReceivedDropped(const JobConnection* connection) {
    return connection->receivedDropped.load(std::memory_order_relaxed);
}

void jobConnSetOpenWaitForTest(uint32_t waitMs, uint32_t delayMs) {
    gOpenTakeWaitMs.store(waitMs, std::memory_order_relaxed);
    gOpenDelayMs.store(delayMs, std::memory_order_relaxed);
    AuTransSetConnectWaitForTest(waitMs);
}

uint32_t jobSettingMs(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    const std::string_view view(text);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return (error == std::errc() && end == view.data() + view.size()) ? value : fallback;
}

uint32_t jobCloseTimeoutMs() { return jobSettingMs("KRV_JOB_CLOSE_TIMEOUT_MS", kCloseTimeoutDefaultMs); }

uint64_t jobCloseDeadlineMs() { return platform::NowMs() + jobCloseTimeoutMs(); }
