// Paths of the transport stand-in: a TCP connection or a port file per path, a reader thread for the
// bytes a printer sends back, a holder thread (started by the path's first hold) for bytes a slow peer
// has not taken in time, and every callback posted to the path's message thread. A path lives until it
// is closed and the last of its posted callbacks has run or been dropped.
#include "siblings/krvtrn6/krvtrn6.h"

#include "KRVSRVC/PrinterAddressLayout.h"
#include "platform/heap.h"
#include "platform/module.h"
#include "platform/portfile.h"
#include "platform/sync.h"
#include "platform/tcp.h"
#include "platform/thread.h"
#include "platform/timeclock.h"
#include "siblings/krvrsc6/krvrsc6.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr size_t kUnitHeader = 4;
constexpr size_t kReceiveChunk = 65535;
constexpr uint32_t kPollMs = 10;
constexpr uint32_t kReaderPollMs = 50;

enum class CallbackKind : uint8_t { kStatusA, kStatusB, kReceive };

struct Path;

// One callback on its way to the message thread; the unit follows the record for received bytes.
struct CallbackItem {
    Path* path;  // null for the outcome of an open that made no path: always delivered
    CallbackKind kind;
    uint64_t pathValue;
    AuTransReceiveProc receive;
    AuTransStatusProcA statusA;
    AuTransStatusProcB statusB;
    int32_t status;
    void* request;
    size_t unitSize;
};

uint8_t* ItemUnit(CallbackItem* item) { return reinterpret_cast<uint8_t*>(item + 1); }

struct Path {
    std::atomic<int32_t> refs{1};  // the open path's own, and one per posted callback
    uint32_t id = 0;
    uint64_t value = 0;
    uintptr_t target = 0;
    AuTransReceiveProc receive = nullptr;
    AuTransStatusProcA statusA = nullptr;
    AuTransStatusProcB statusB = nullptr;
    void* context = nullptr;
    bool isSocket = false;
    platform::Socket socket = platform::kNoSocket;
    platform::PortFile file = platform::kNoPortFile;
    std::atomic<bool> closed{false};    // no callback runs any more
    std::atomic<bool> stopping{false};  // the threads end
    std::atomic<bool> aborting{false};  // held bytes are dropped
    std::atomic<bool> failed{false};    // the peer ended or a write failed: later sends fail
    std::atomic<bool> closing{false};   // a close has begun
    std::atomic<size_t> receiveInFlight{0};  // received bytes posted and not yet run
    uint32_t resumeDelayMs = 0;             // test seam: the resume is told this much later
    CallbackItem* peerClosedItem = nullptr;  // made at open, so the end can always be told

    // Bytes held for a slow peer, written by the holder thread; guarded by lock.
    platform::RecursiveMutex lock;
    bool holderStarted = false;
    uint8_t* held = nullptr;
    size_t heldSize = 0;
    size_t heldDone = 0;
    CallbackItem* resumeItem = nullptr;
    platform::Event heldWork{false};
    platform::Event heldDrained{true};  // set while nothing held is left to wait for (written or dropped)
    platform::Event resumeRan{false};   // test seam: a resume's callback has run

    platform::Thread reader;
    platform::Thread holder;
    Path* nextOpen = nullptr;
};

struct OpenPaths {
    platform::RecursiveMutex lock;
    Path* first = nullptr;
    uint32_t lastId = 0;
};

std::atomic<uint32_t> gHoldSendsForTest{0};
std::atomic<uint32_t> gResumeDelayForTest{0};
std::atomic<bool> gResumeBeforeReturnForTest{false};
constexpr uint32_t kResumeBeforeReturnWaitMs = 5000;
std::atomic<uint32_t> gConnectWaitMs{kAuTransConnectWaitMs};

OpenPaths& Paths() {
    static OpenPaths paths;
    return paths;
}

void DestroyPath(Path* path) {
    platform::HeapFree(path->held);
    platform::HeapFree(path->resumeItem);
    platform::HeapFree(path->peerClosedItem);
    path->~Path();
    platform::HeapFree(path);
}

void ReleasePath(Path* path) {
    if (path->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        DestroyPath(path);
    }
}

CallbackItem* MakeItem(Path* path, CallbackKind kind, size_t unitSize) {
    auto* item = static_cast<CallbackItem*>(platform::HeapAllocZeroed(sizeof(CallbackItem) + unitSize));
    if (!item) {
        return nullptr;
    }
    item->path = path;
    item->kind = kind;
    item->pathValue = path->value;
    item->receive = path->receive;
    item->statusA = path->statusA;
    item->statusB = path->statusB;
    item->unitSize = unitSize;
    return item;
}

// Posts an item to the path's message thread. False when it cannot be posted (the thread has ended or
// no memory is left); the item is then freed unless keep is set.
bool PostItem(uintptr_t target, CallbackItem* item, bool keep = false) {
    if (item->path) {
        item->path->refs.fetch_add(1, std::memory_order_relaxed);
    }
    if (RscPostMessage(target, kAuTransCallbackMessage, item, 0) >= 0) {
        return true;
    }
    if (item->path) {
        ReleasePath(item->path);
    }
    if (!keep) {
        platform::HeapFree(item);
    }
    return false;
}

bool PostStatusA(Path* path, CallbackItem* item, int32_t status, void* request) {
    item->status = status;
    item->request = request;
    return PostItem(path->target, item);
}

// The port the setting KRV_LPD_PORT names in place of 515; 515 when it is unset or not a port number.
uint16_t LprPort() {
    const char* text = std::getenv("KRV_LPD_PORT");
    if (!text || !*text) {
        return kLprPort;
    }
    const std::string_view view(text);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size() || value == 0 || value > 65535) {
        return kLprPort;
    }
    return static_cast<uint16_t>(value);
}

// The file of a port in the folder of KRV_LOCAL_PORT_DIR: the port's name without a trailing ':'.
// Without a folder no port has a file (kMissing); a name that could leave the folder (separators, "..",
// empty) is refused (kFailed).
platform::PortFileOpenResult PortFilePath(const PrinterAddress& address, std::string& path) {
    const char* folder = std::getenv("KRV_LOCAL_PORT_DIR");
    if (!folder || !*folder) {
        return platform::PortFileOpenResult::kMissing;
    }
    std::string_view name = addressPortName(address);
    if (!name.empty() && name.back() == ':') {
        name.remove_suffix(1);
    }
    if (name.empty() || name.find("..") != std::string_view::npos) {
        return platform::PortFileOpenResult::kFailed;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || platform::IsPathSeparator(c)) {
            return platform::PortFileOpenResult::kFailed;
        }
    }
    try {
        path = folder;
        if (!platform::IsPathSeparator(path.back())) {
            path += '/';
        }
        path += name;
    } catch (const std::bad_alloc&) {
        return platform::PortFileOpenResult::kFailed;
    }
    return platform::PortFileOpenResult::kOpened;
}

long WriteSome(Path* path, const uint8_t* data, size_t size) {
    if (path->isSocket) {
        const long n = platform::TcpSendSome(path->socket, data, size);
        return n == platform::kTcpFailed ? -1 : n;
    }
    return platform::PortFileWriteSome(path->file, data, size);
}

void WaitWritable(Path* path, uint32_t ms) {
    if (path->isSocket) {
        platform::TcpWaitWritable(path->socket, ms);
    } else {
        platform::PortFileWaitWritable(path->file, ms);
    }
}

// Receives what the printer sends and posts it; the peer's end is posted once and ends the loop.
void ReadLoop(void* argument) {
    auto* path = static_cast<Path*>(argument);
    auto* buffer = static_cast<uint8_t*>(platform::HeapAllocZeroed(kReceiveChunk));
    while (!path->stopping.load(std::memory_order_acquire)) {
        // Nothing more is read while the message thread has not run what was posted: a peer that sends
        // without end costs at most the bound here, however long that thread is busy.
        if (path->receiveInFlight.load(std::memory_order_acquire) >= kAuTransReceiveInFlightMax) {
            platform::SleepMs(kPollMs);
            continue;
        }
        if (!platform::TcpWaitReadable(path->socket, kReaderPollMs)) {
            continue;
        }
        if (!buffer) {
            buffer = static_cast<uint8_t*>(platform::HeapAllocZeroed(kReceiveChunk));
            if (!buffer) {
                platform::SleepMs(kPollMs);
                continue;
            }
        }
        const long n = platform::TcpReceiveSome(path->socket, buffer, kReceiveChunk);
        if (n == platform::kTcpWouldBlock) {
            continue;
        }
        if (n < 0) {
            if (path->stopping.load(std::memory_order_acquire)) {
                break;
            }
            path->failed.store(true, std::memory_order_release);
            CallbackItem* item = path->peerClosedItem;
            path->peerClosedItem = nullptr;
            item->status = kAuTransPeerClosed;
            item->request = path->context;
            PostItem(path->target, item);
            break;
        }
        // Received bytes are lost only when no memory is left for their callback.
        CallbackItem* item = MakeItem(path, CallbackKind::kReceive, kUnitHeader + static_cast<size_t>(n));
        if (item) {
            platform::StoreU16LE(ItemUnit(item), 0, 0);
            platform::StoreU16LE(ItemUnit(item), 2, static_cast<uint16_t>(n));
            std::memcpy(ItemUnit(item) + kUnitHeader, buffer, static_cast<size_t>(n));
            item->request = path->context;
            path->receiveInFlight.fetch_add(item->unitSize, std::memory_order_acq_rel);
            const size_t unitSize = item->unitSize;
            if (!PostItem(path->target, item)) {
                path->receiveInFlight.fetch_sub(unitSize, std::memory_order_acq_rel);
            }
        }
    }
    platform::HeapFree(buffer);
}

// Writes held bytes once the peer takes them, then tells the sender it may go on.
void HoldLoop(void* argument) {
    auto* path = static_cast<Path*>(argument);
    for (;;) {
        path->heldWork.Wait(kReaderPollMs);
        for (;;) {
            path->lock.Lock();
            const bool stop = path->stopping.load(std::memory_order_acquire);
            const bool drop = path->aborting.load(std::memory_order_acquire);
            if (!path->held || (stop && drop)) {
                path->lock.Unlock();
                break;
            }
            const long n = path->failed.load(std::memory_order_acquire)
                               ? -1
                               : WriteSome(path, path->held + path->heldDone, path->heldSize - path->heldDone);
            if (n > 0) {
                path->heldDone += static_cast<size_t>(n);
            }
            CallbackItem* resume = nullptr;
            if (n < 0 || path->heldDone == path->heldSize) {
                if (n < 0) {
                    path->failed.store(true, std::memory_order_release);
                }
                platform::HeapFree(path->held);
                path->held = nullptr;
                resume = path->resumeItem;
                path->resumeItem = nullptr;
                path->heldDrained.Set();
            }
            path->lock.Unlock();
            if (resume && path->resumeDelayMs != 0) {
                platform::SleepMs(path->resumeDelayMs);
            }
            if (resume) {
                // After a failed write the sender goes on, and its next send reports the failure. The
                // sender waits for this news, so a post that fails for want of memory is tried again.
                while (!PostItem(path->target, resume, true)) {
                    if (path->stopping.load(std::memory_order_acquire)) {
                        platform::HeapFree(resume);
                        break;
                    }
                    platform::SleepMs(kPollMs);
                }
                break;
            }
            if (n == 0) {
                WaitWritable(path, kPollMs);
            }
        }
        if (path->stopping.load(std::memory_order_acquire)) {
            path->lock.Lock();
            const bool idle = !path->held || path->aborting.load(std::memory_order_acquire);
            path->lock.Unlock();
            if (idle) {
                return;
            }
        }
    }
}

Path* FindOpen(uint32_t id, bool unlink) {
    OpenPaths& paths = Paths();
    paths.lock.Lock();
    Path* found = nullptr;
    for (Path** link = &paths.first; *link; link = &(*link)->nextOpen) {
        if ((*link)->id == id) {
            found = *link;
            if (unlink) {
                *link = found->nextOpen;
            } else {
                found->refs.fetch_add(1, std::memory_order_relaxed);
            }
            break;
        }
    }
    paths.lock.Unlock();
    return found;
}

// Ends the threads and closes the socket or file of a path that no caller can reach any more.
void ShutPath(Path* path) {
    path->closed.store(true, std::memory_order_release);
    path->stopping.store(true, std::memory_order_release);
    path->heldWork.Set();
    if (path->isSocket && path->socket != platform::kNoSocket) {
        platform::TcpShutdown(path->socket);
    }
    path->holder.Join();
    path->reader.Join();
    platform::TcpClose(path->socket);
    platform::PortFileClose(path->file);
    path->socket = platform::kNoSocket;
    path->file = platform::kNoPortFile;
}

// Connects or opens the path's peer; the status its open reports.
int32_t ConnectPath(Path* path, const PrinterAddress& address) {
    const uint16_t kind = addressKind(address);
    if (kind == KRV_ADDR_IP_LPR) {
        uint16_t port = addressIpPort(address);
        if (port == kLprPort) {
            port = LprPort();
        }
        path->isSocket = true;
        switch (platform::TcpConnect(addressIpv4(address), port, gConnectWaitMs.load(std::memory_order_relaxed),
                                     &path->socket)) {
        case platform::TcpConnectResult::kConnected:
            return 0;
        case platform::TcpConnectResult::kRefused:
            return kAuTransRefused;
        case platform::TcpConnectResult::kFailed:
        case platform::TcpConnectResult::kTimedOut:
            return kAuTransOpenFailed;
        }
        return kAuTransOpenFailed;
    }
    if (kind == KRV_ADDR_LOCAL_PORT || kind == KRV_ADDR_IEEE1394_JOB) {
        std::string filePath;
        platform::PortFileOpenResult named = PortFilePath(address, filePath);
        if (named == platform::PortFileOpenResult::kOpened) {
            named = platform::PortFileOpen(filePath.c_str(), &path->file);
        }
        switch (named) {
        case platform::PortFileOpenResult::kOpened:
            return 0;
        case platform::PortFileOpenResult::kMissing:
            return kAuTransRefused;
        case platform::PortFileOpenResult::kFailed:
            return kAuTransOpenFailed;
        }
    }
    return kAuTransOpenFailed;
}

}  // namespace

int32_t AuTransOpenPath(uintptr_t target, const void* address, uint32_t, AuTransReceiveProc receive,
                        AuTransStatusProcA statusA, AuTransStatusProcB statusB, uint32_t* pathWord1,
                        uint32_t* pathWord2, void* context) {
    if (!address || !receive || !statusA || !statusB || !pathWord1 || !pathWord2) {
        return kAuTransBadArgument;
    }
    *pathWord1 = 0;
    *pathWord2 = 0;
    PrinterAddress copy{};
    std::memcpy(&copy, address, sizeof copy);

    void* block = platform::HeapAllocZeroed(sizeof(Path));
    if (!block) {
        return kAuTransNoMemory;
    }
    auto* path = new (block) Path;
    path->target = target;
    path->receive = receive;
    path->statusA = statusA;
    path->statusB = statusB;
    path->context = context;
    path->heldDrained.Set();  // nothing held yet
    // Both items are made first, so that the outcome and a later end of the peer can always be told.
    CallbackItem* outcome = MakeItem(path, CallbackKind::kStatusA, 0);
    path->peerClosedItem = MakeItem(path, CallbackKind::kStatusB, 0);
    if (!outcome || !path->peerClosedItem || !path->heldWork.Valid() || !path->heldDrained.Valid() ||
        !path->resumeRan.Valid()) {
        platform::HeapFree(outcome);
        DestroyPath(path);
        return kAuTransNoMemory;
    }

    int32_t status = ConnectPath(path, copy);
    if (status == 0) {
        OpenPaths& paths = Paths();
        paths.lock.Lock();
        if (++paths.lastId == 0) {
            paths.lastId = 1;
        }
        path->id = paths.lastId;
        paths.lock.Unlock();
        path->value = path->id | (static_cast<uint64_t>(addressFamily(copy)) << 32);
        outcome->pathValue = path->value;
        path->peerClosedItem->pathValue = path->value;
        if (path->isSocket && !path->reader.Start(ReadLoop, path)) {
            status = kAuTransOpenFailed;
        }
    }
    if (status != 0) {
        ShutPath(path);
        outcome->path = nullptr;
        const bool posted = PostStatusA(path, outcome, status, context);
        ReleasePath(path);
        return posted ? 0 : kAuTransNoMemory;
    }
    // The outcome is posted before the path is listed: a caller waits for it, so a path whose outcome
    // cannot be told is not opened at all.
    if (!PostStatusA(path, outcome, 0, context)) {
        ShutPath(path);
        ReleasePath(path);
        return kAuTransNoMemory;
    }
    OpenPaths& paths = Paths();
    paths.lock.Lock();
    path->nextOpen = paths.first;
    paths.first = path;
    paths.lock.Unlock();
    *pathWord1 = path->id;
    *pathWord2 = static_cast<uint32_t>(path->value >> 32);
    return 0;
}

namespace {

// Writes length bytes of data on the path while the peer takes them within the hold time; what is left
// then is held (copied) for the holder thread, whose resume by status callback B carries request. The
// outcome: 0 once all is written, kAuTransHeld, or kAuTransWriteFailed (also when no memory or holder
// thread can be had to hold the rest; the path has then failed).
int32_t WriteOrHold(Path* path, const uint8_t* data, size_t length, void* request) {
    size_t done = 0;
    const uint64_t start = platform::TickMs();
    int32_t status = 0;
    uint32_t toHold = gHoldSendsForTest.load(std::memory_order_relaxed);
    while (toHold > 0 && !gHoldSendsForTest.compare_exchange_weak(toHold, toHold - 1, std::memory_order_relaxed)) {
    }
    if (toHold > 0) {
        status = kAuTransHeld;
        path->resumeDelayMs = gResumeDelayForTest.load(std::memory_order_relaxed);
    }
    while (status == 0 && done < length) {
        const long n = WriteSome(path, data + done, length - done);
        if (n < 0) {
            path->failed.store(true, std::memory_order_release);
            status = kAuTransWriteFailed;
            break;
        }
        done += static_cast<size_t>(n);
        if (done == length) {
            break;
        }
        const uint64_t spent = platform::TickMs() - start;
        if (spent >= kAuTransHoldTimeMs) {
            status = kAuTransHeld;
            break;
        }
        if (n == 0) {
            const uint64_t left = kAuTransHoldTimeMs - spent;
            WaitWritable(path, static_cast<uint32_t>(left < kPollMs ? left : kPollMs));
        }
    }
    if (status != kAuTransHeld) {
        return status;
    }
    // Most paths never hold bytes: their open and close are quicker without a thread of their own for
    // it. The sends of a path come one at a time, and its close comes after them.
    path->lock.Lock();
    if (!path->holderStarted) {
        path->holderStarted = path->holder.Start(HoldLoop, path);
    }
    const bool holderRuns = path->holderStarted;
    path->lock.Unlock();
    auto* held = holderRuns ? static_cast<uint8_t*>(platform::HeapAllocZeroed(length - done)) : nullptr;
    CallbackItem* resume = held ? MakeItem(path, CallbackKind::kStatusB, 0) : nullptr;
    if (!held || !resume) {
        platform::HeapFree(held);
        platform::HeapFree(resume);
        path->failed.store(true, std::memory_order_release);
        return kAuTransWriteFailed;
    }
    std::memcpy(held, data + done, length - done);
    resume->status = kAuTransResumed;
    resume->request = request;
    path->lock.Lock();
    path->held = held;
    path->heldSize = length - done;
    path->heldDone = 0;
    path->resumeItem = resume;
    path->heldDrained.Reset();
    path->lock.Unlock();
    path->heldWork.Set();
    return kAuTransHeld;
}

// True when the path takes no send now: it failed, it holds bytes (the sender was told to hold back, and
// a send that comes anyway is refused rather than reordered), or a close has begun.
bool RefusesSends(Path* path) {
    path->lock.Lock();
    const bool holding = path->held != nullptr;
    path->lock.Unlock();
    return path->failed.load(std::memory_order_acquire) || holding || path->closing.load(std::memory_order_acquire);
}

}  // namespace

int32_t AuTransSendPDU(uint64_t pathValue, const void* packet, void* request) {
    if (!packet) {
        return kAuTransBadArgument;
    }
    Path* path = FindOpen(static_cast<uint32_t>(pathValue), false);
    if (!path) {
        return kAuTransWriteFailed;
    }
    const auto* bytes = static_cast<const uint8_t*>(packet);
    CallbackItem* outcome = MakeItem(path, CallbackKind::kStatusA, 0);
    if (!outcome) {
        ReleasePath(path);
        return kAuTransNoMemory;
    }
    const int32_t status = RefusesSends(path) ? kAuTransWriteFailed
                                              : WriteOrHold(path, bytes + kUnitHeader, platform::LoadU16LE(bytes, 2), request);
    // The sender waits for the outcome: when it cannot be posted, the call itself reports the failure.
    const bool posted = PostStatusA(path, outcome, status, request);
    ReleasePath(path);
    return posted ? 0 : kAuTransNoMemory;
}

int32_t AuTransSendNow(uint64_t pathValue, const void* data, size_t length, void* request) {
    if (!data || length == 0 || length > kAuTransUnitMax) {
        return kAuTransBadArgument;
    }
    Path* path = FindOpen(static_cast<uint32_t>(pathValue), false);
    if (!path) {
        return kAuTransWriteFailed;
    }
    const bool resumeFirst = gResumeBeforeReturnForTest.load(std::memory_order_relaxed);
    if (resumeFirst) {
        path->resumeRan.Reset();
    }
    const int32_t status =
        RefusesSends(path) ? kAuTransWriteFailed : WriteOrHold(path, static_cast<const uint8_t*>(data), length, request);
    if (status == kAuTransHeld && resumeFirst) {
        path->resumeRan.Wait(kResumeBeforeReturnWaitMs);
    }
    ReleasePath(path);
    return status;
}

int32_t AuTransClosePathEx(uint32_t pathWord1, uint32_t abort) {
    // The path stays listed while its held bytes are written, so that AuTransAbortPath can still reach it.
    Path* path = FindOpen(pathWord1, false);
    if (!path) {
        return kAuTransBadArgument;
    }
    if (path->closing.exchange(true, std::memory_order_acq_rel)) {
        ReleasePath(path);
        return kAuTransBadArgument;
    }
    path->closed.store(true, std::memory_order_release);
    if (abort != 0) {
        path->aborting.store(true, std::memory_order_release);
    } else {
        path->heldDrained.Wait(platform::kWaitForever);
    }
    FindOpen(pathWord1, true);
    ShutPath(path);
    ReleasePath(path);  // the look-up's
    ReleasePath(path);  // the open path's own
    return 0;
}

int32_t AuTransAbortPath(uint32_t pathWord1) {
    Path* path = FindOpen(pathWord1, false);
    if (!path) {
        return kAuTransBadArgument;
    }
    path->aborting.store(true, std::memory_order_release);
    path->heldDrained.Set();
    ReleasePath(path);
    return 0;
}

void AuTransSetConnectWaitForTest(uint32_t waitMs) {
    gConnectWaitMs.store(waitMs != 0 ? waitMs : kAuTransConnectWaitMs, std::memory_order_relaxed);
}

void AuTransResumeBeforeReturnForTest(bool on) {
    gResumeBeforeReturnForTest.store(on, std::memory_order_relaxed);
}

void AuTransHoldSendsForTest(uint32_t count, uint32_t resumeDelayMs) {
    gResumeDelayForTest.store(resumeDelayMs, std::memory_order_relaxed);
    gHoldSendsForTest.store(count, std::memory_order_relaxed);
}

intptr_t AuTransMessageProc(uintptr_t, uint32_t message, void* record, uint32_t) {
    if (message != kAuTransCallbackMessage) {
        return 0;
    }
    auto* item = static_cast<CallbackItem*>(record);
    if (!item) {
        return 1;
    }
    Path* path = item->path;
    if (path && item->kind == CallbackKind::kReceive) {
        path->receiveInFlight.fetch_sub(item->unitSize, std::memory_order_acq_rel);
    }
    if (path && path->closed.load(std::memory_order_acquire)) {
        platform::HeapFree(item);
        ReleasePath(path);
        return 1;
    }
    if (item->kind == CallbackKind::kReceive) {
        item->receive(item->pathValue, 0, ItemUnit(item), 0, item->request);
        platform::HeapFree(item);
    } else {
        // A status callback may wake a waiter: the item is gone before it runs.
        const CallbackItem copy = *item;
        platform::HeapFree(item);
        if (copy.kind == CallbackKind::kStatusA) {
            copy.statusA(copy.pathValue, 0, copy.status, copy.request);
        } else {
            copy.statusB(copy.pathValue, copy.status, copy.request);
            if (path && copy.status == kAuTransResumed) {
                path->resumeRan.Set();
            }
        }
    }
    if (path) {
        ReleasePath(path);
    }
    return 1;
}
