// Start and stop of the protocol stack: the wrapper's session object, the transports and the client.
#include "WrapXdmr/ProtocolXDMRLibrary.h"

#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapUtil.h"

intptr_t xdmrLibInitialize() {
    xdmrLogSwitch();
    XdmrWrapClass* object = XdmrWrapClass::GetInstance();
    if (!object) {
        return -1;
    }
    if (object->Initialize() == kXdmrSuccess) {
        return xdmrWrapInit(object);
    }
    // The client did not start: the transports this start began stop again before the object goes, and
    // every holder forgets it, so the next start makes a new one.
    object->StopTransports();
    xdmrWrapForget();
    XdmrWrapClass::DestroyInstance();
    return -1;
}

intptr_t xdmrLibTerminate() {
    XdmrWrapClass* object = XdmrWrapClass::Existing();
    if (!object) {
        return -1;
    }
    return object->Terminate() == kXdmrSuccess ? 0 : -1;
}

// ---- Printer discovery and probing ----
// A discovery runs the client's asynchronous discovery on a worker thread that waits for the result on
// an event; the found addresses are then probed one by one: bound, asked the two Echo questions, and
// named by the model-name reader of the plug-in their answer chooses.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "WrapXdmr/XdmrWrapHooks.h"
#include "WrapXdmr/XdmrWrapOps.h"
#include "platform/bytes.h"
#include "platform/sync.h"
#include "platform/timeclock.h"
#include "siblings/krvrsc6/krvrsc6.h"

namespace {

constexpr intptr_t kDiscoveryNotStarted = -1;
constexpr intptr_t kDiscoveryBadArgument = -50;
constexpr intptr_t kDiscoveryNoMemory = -108;
constexpr intptr_t kDiscoveryKindNotAccepted = 10552;

constexpr uint32_t kDefaultTimeoutMs = 10000;
constexpr uint32_t kLongTimeoutMs = 30000;
constexpr uint32_t kLongWaitMs = 45300;
constexpr uint32_t kWaitExtraIpMs = 5000;
constexpr uint32_t kWaitExtraIpxMs = 500;

constexpr uint8_t kEchoProtocolByte = 16;
constexpr char kVersion2Question[] = "Support XDMR v2 Operations?";
constexpr size_t kVersion2QuestionLength = sizeof(kVersion2Question) - 1;
constexpr char kVersion2Yes[] = "yes";
constexpr size_t kVersion2YesLength = sizeof(kVersion2Yes) - 1;

// The records a probe hands the plug-ins' readers: the bound-address record (protocol address at 32, the
// bound copy at 64) and the session record, whose first two fields are that record and the binding.
constexpr uint32_t kAddressRecordSize = 96;
constexpr size_t kAddressRecordProtocolOffset = 32;
constexpr size_t kAddressRecordBoundOffset = 64;
constexpr uint32_t kSessionRecordSize = 496;
constexpr size_t kModelBufferSize = 256;  // a length byte and at most 255 characters

static_assert(kVersion2QuestionLength == 27);

// The blocks that wait for their result. A result callback writes only into a block listed here.
struct WaitingBlocks {
    platform::RecursiveMutex lock;
    DiscoveryBlock* first = nullptr;
};

WaitingBlocks& Waiting() {
    static WaitingBlocks blocks;
    return blocks;
}

bool IsWaiting(const DiscoveryBlock* block) {
    for (const DiscoveryBlock* at = Waiting().first; at; at = at->nextWaiting) {
        if (at == block) {
            return true;
        }
    }
    return false;
}

void StopWaiting(DiscoveryBlock* block) {
    for (DiscoveryBlock** at = &Waiting().first; *at; at = &(*at)->nextWaiting) {
        if (*at == block) {
            *at = block->nextWaiting;
            block->nextWaiting = nullptr;
            return;
        }
    }
}

void ClearFoundList(FoundPrinterList* list) {
    list->count = 0;
    list->entries = nullptr;
}

// What the worker thread works on and hands back.
struct Worker {
    DiscoveryBlock* block;
    uint32_t waitMs;
    uint64_t startMs = 0;
    XdmrStatus exitCode = 0;
};

void RunWorker(void* argument) {
    auto* worker = static_cast<Worker*>(argument);
    DiscoveryBlock* block = worker->block;
    worker->startMs = platform::NowMs();
    {
        WaitingBlocks& waiting = Waiting();
        waiting.lock.Lock();
        block->startTick = static_cast<uint32_t>(worker->startMs);
        waiting.lock.Unlock();
    }
    XdmrReplyTarget target{};
    target.kind = XDMR_REPLY_TARGET_KIND;
    target.callback = reinterpret_cast<void*>(&xdmrLibDiscoveryResult);
    target.context = block;
    worker->exitCode = XDMR_DiscoverAsync(&target, &block->target, block->timeoutMs, 0);
    if (worker->exitCode == kXdmrSuccess) {
        block->event->Wait(worker->waitMs);
    }
}

// The target of a request: type 2 with the IPv4 address for kinds 6 and 17, type 3 with the network for
// kinds 1000 and 1256; false for another kind.
bool BuildTarget(const PrinterAddress& address, XdmrProtocolAddress& target, bool& ipx) {
    target = XdmrProtocolAddress{};
    const uint8_t* source = addressBytes(address);
    switch (addressKind(address)) {
    case KRV_ADDR_IP_LPR:
    case KRV_ADDR_IP:
        ipx = false;
        platform::StoreU16LE(target.bytes, XDMR_ADDRESS_TYPE_OFFSET, XDMR_ADDR_IP);
        std::memcpy(target.bytes + XDMR_ADDRESS_IPV4_OFFSET, source + kAddressIpv4Offset, kAddressIpv4Size);
        return true;
    case KRV_ADDR_IPX:
    case KRV_ADDR_IPX_ALT:
        ipx = true;
        platform::StoreU16LE(target.bytes, XDMR_ADDRESS_TYPE_OFFSET, XDMR_ADDR_IPX);
        std::memcpy(target.bytes + XDMR_ADDRESS_IPX_NETWORK_OFFSET, source + kAddressIpxNetworkOffset, 4);
        return true;
    default:
        return false;
    }
}

// Asks the device behind the binding one Echo; true when it answered. The answer's copy is the
// caller's (xdmrWrapFree).
bool Echo(uint64_t binding, const uint8_t* data, uint32_t length, XdmrWrapEchoAnswer& answer) {
    static constexpr uint32_t kControl[2] = {0, 0};
    const XdmrWrapEchoRequest request{data, length};
    answer = XdmrWrapEchoAnswer{};
    return xdmrWrapEcho(binding, kControl, &request, &answer) == kXdmrSuccess;
}

// Probes one bound device; the version of the plug-in whose reader names it, or 0 to leave it out.
int ProbeVersion(uint64_t binding) {
    XdmrWrapEchoAnswer answer{};
    const bool speaks = Echo(binding, nullptr, 0, answer) && answer.first == kEchoProtocolByte;
    xdmrWrapFree(answer.data);
    if (!speaks) {
        return 0;
    }
    if (!Echo(binding, reinterpret_cast<const uint8_t*>(kVersion2Question), kVersion2QuestionLength, answer)) {
        xdmrWrapFree(answer.data);
        return 0;
    }
    // An answer of one byte or less carries no copy and counts as empty.
    const bool yes = answer.data && answer.length == kVersion2YesLength &&
                     std::memcmp(answer.data, kVersion2Yes, kVersion2YesLength) == 0;
    xdmrWrapFree(answer.data);
    return yes ? kXdmrPluginV2 : kXdmrPluginV1;
}

}  // namespace

uint32_t xdmrDiscoveryWaitMs(uint32_t timeoutMs, bool ipx) {
    const uint32_t wait = timeoutMs <= kLongTimeoutMs ? timeoutMs * 15 / 10 + 300 : kLongWaitMs;
    return wait + (ipx ? kWaitExtraIpxMs : kWaitExtraIpMs);
}

void xdmrLibDiscoveryResult(uint64_t handle, uint16_t value, void* context, uint16_t status, void* record) {
    auto* block = static_cast<DiscoveryBlock*>(context);
    uint32_t count = 0;
    PrinterAddress* found = nullptr;
    bool failed = false;
    if (block && record && status == kXdmrSuccess && handle == 0 && value == 0) {
        failed = xdmrConvertDiscovered(record, &count, &found) != 0;
    }
    // The record goes back before the waiting worker is woken, so that nothing of this result is still
    // held once the discovery has returned.
    if (record) {
        XDMR_ReleaseParam(record);
    }
    bool stored = false;
    if (block) {
        WaitingBlocks& waiting = Waiting();
        waiting.lock.Lock();
        // Only the first result for a block that still waits is stored: a late one would write into a
        // block its caller has freed, a second one would replace the list the first gave.
        if (IsWaiting(block) && !block->resultCame) {
            block->count = count;
            block->found = found;
            block->resultFailed = failed ? 1 : 0;
            block->resultCame = 1;
            block->startTick = 0;
            block->event->Set();
            stored = true;
        }
        waiting.lock.Unlock();
    }
    if (!stored) {
        xdmrFree(found);
    }
}

intptr_t xdmrLibDiscover(const DiscoveryRequest* request, FoundPrinterList* out, uint8_t retry) {
    if (!request || !out) {
        return kDiscoveryBadArgument;
    }
    ClearFoundList(out);
    XdmrWrapClass* object = XdmrWrapClass::Existing();
    if (!object) {
        return kDiscoveryNotStarted;
    }
    XdmrProtocolAddress target{};
    bool ipx = false;
    if (!BuildTarget(request->target, target, ipx) || object->CheckAddressKind(&request->target) != kXdmrSuccess) {
        return kDiscoveryKindNotAccepted;
    }
    auto* block = static_cast<DiscoveryBlock*>(XDMR_ALLOC(sizeof(DiscoveryBlock)));
    if (!block) {
        return kDiscoveryNotStarted;
    }
    block->target = target;
    block->timeoutMs = request->timeoutMs != 0 ? request->timeoutMs : kDefaultTimeoutMs;
    block->event = new (std::nothrow) platform::Event(false);
    if (!block->event || !block->event->Valid()) {
        delete block->event;
        xdmrFree(block);
        return kDiscoveryNotStarted;
    }
    WaitingBlocks& waiting = Waiting();
    waiting.lock.Lock();
    block->nextWaiting = waiting.first;
    waiting.first = block;
    waiting.lock.Unlock();

    Worker worker{block, xdmrDiscoveryWaitMs(block->timeoutMs, ipx)};
    bool ran = false;
    {
        platform::Thread thread;
        ran = thread.Start(RunWorker, &worker);
        thread.Join();
    }
    waiting.lock.Lock();
    StopWaiting(block);
    const bool came = block->resultCame != 0;
    waiting.lock.Unlock();

    intptr_t result = kDiscoveryBadArgument;
    if (!ran) {
        result = kDiscoveryNotStarted;
    } else if (worker.exitCode == kXdmrSuccess) {
        if (!came) {
            XDMR_LOG(0, kXdmrLogDiscover, "%s(%dms)",
                     xdmrFormatU16First(platform::LoadU16LE(target.bytes, XDMR_ADDRESS_TYPE_OFFSET)),
                     static_cast<int>(platform::NowMs() - worker.startMs));
        }
        result = 0;
        if (block->count != 0) {
            const PrinterAddressSet found{block->count, block->found};
            if (xdmrLibCheckAddresses(&found, out, retry) == kDiscoveryNoMemory) {
                result = kDiscoveryNoMemory;
            }
        }
        if (block->resultFailed) {
            result = kDiscoveryNoMemory;
        }
    }
    xdmrFree(block->found);
    delete block->event;
    xdmrFree(block);
    return result;
}

intptr_t xdmrLibCheckAddresses(const PrinterAddressSet* addresses, FoundPrinterList* out, uint8_t retry) {
    if (!addresses || !out || addresses->count == 0 || !addresses->addresses) {
        return kDiscoveryBadArgument;
    }
    XdmrWrapClass* object = XdmrWrapClass::Existing();
    if (!object) {
        return kDiscoveryNotStarted;
    }
    ClearFoundList(out);
    if (addresses->count > std::numeric_limits<uint32_t>::max() / sizeof(FoundPrinter)) {
        return kDiscoveryNoMemory;
    }
    // The readers treat the session record as their own plug-in's, so it is as large as the larger one.
    const size_t sessionSize = std::max<size_t>({kSessionRecordSize, xdmrWrapPluginHooks(kXdmrPluginV1).sessionRecordSize,
                                                 xdmrWrapPluginHooks(kXdmrPluginV2).sessionRecordSize});
    auto* entries = static_cast<FoundPrinter*>(XDMR_ALLOC(addresses->count * static_cast<uint32_t>(sizeof(FoundPrinter))));
    auto* addressRecord = static_cast<uint8_t*>(XDMR_ALLOC(kAddressRecordSize));
    auto* session = static_cast<uint8_t*>(XDMR_ALLOC(static_cast<uint32_t>(sessionSize)));
    if (!entries || !addressRecord || !session) {
        xdmrFree(entries);
        xdmrFree(addressRecord);
        xdmrFree(session);
        return kDiscoveryNoMemory;
    }
    intptr_t result = 0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < addresses->count; ++i) {
        const PrinterAddress& address = addresses->addresses[i];
        if (object->CheckAddressKind(&address) != kXdmrSuccess) {
            result = kept == 0 ? kDiscoveryKindNotAccepted : 0;
            break;
        }
        std::memset(addressRecord, 0, kAddressRecordSize);
        std::memset(session, 0, sessionSize);
        uint64_t binding = 0;
        const XdmrStatus bound = object->Bind(&address,
                                              reinterpret_cast<XdmrProtocolAddress*>(addressRecord + kAddressRecordProtocolOffset),
                                              addressRecord + kAddressRecordBoundOffset, &binding, retry);
        XdmrWrapSession view{addressRecord, binding};
        std::memcpy(session, &view, sizeof(view));
        const int version = bound == kXdmrSuccess && binding != 0 ? ProbeVersion(binding) : 0;
        bool outOfMemory = false;
        if (version != 0) {
            const XdmrPluginHooks hooks = xdmrWrapPluginHooks(version);
            uint8_t model[kModelBufferSize] = {};
            if (hooks.readComponentModel && hooks.readComponentModel(session, model) == 0) {
                auto* name = static_cast<char*>(XDMR_ALLOC(static_cast<uint32_t>(model[0]) + 1));
                if (name) {
                    std::memcpy(name, model + 1, model[0]);
                    entries[kept].address = address;
                    std::memset(entries[kept].reserved, 0, sizeof(entries[kept].reserved));
                    entries[kept].productName = name;
                    ++kept;
                } else {
                    outOfMemory = true;
                }
            }
        }
        if (binding != 0) {
            object->Unbind(binding);
        }
        if (outOfMemory) {
            result = kept == 0 ? kDiscoveryNoMemory : 0;
            break;
        }
    }
    xdmrFree(addressRecord);
    xdmrFree(session);
    if (kept == 0) {
        xdmrFree(entries);
    } else {
        out->count = kept;
        out->entries = entries;
    }
    return result;
}

intptr_t xdmrLibFreeFoundList(FoundPrinterList* list) {
    if (!list) {
        return kDiscoveryBadArgument;
    }
    for (uint32_t i = 0; list->entries && i < list->count; ++i) {
        std::memset(&list->entries[i].address, 0, sizeof(list->entries[i].address));
        RscFree(list->entries[i].productName);
    }
    RscFree(list->entries);
    ClearFoundList(list);
    return 0;
}
