// The protocol client's frame over the simulated network: start and stop, bindings, the memory it hands
// out and takes back, and the one callback thread that runs every callback in due-time order (FIFO for
// equal times), never inside a caller's call. Unbind and Terminate drain: after they return no callback
// of what they ended starts, and a running one has finished, unless the caller is the callback thread.
#include "siblings/krvxdm6/xdmr_client.h"

#include "devsim/events.h"
#include "devsim/network.h"
#include "devsim/releasable_instance.h"
#include "platform/heap.h"
#include "platform/thread.h"
#include "platform/timeclock.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using devsim::Network;
using devsim::Op;

constexpr uint64_t kFirstBinding = 0x1000;
// Start handles are this base plus the generation: the first start gives 0xC1000001 and the second
// 0xC1000002, so a handle kept from an earlier run no longer matches.
constexpr uint64_t kClientHandleBase = 0xC1000000;

enum class BlockKind { Arena, Record };

struct Binding {
    devsim::Device* device = nullptr;
    XDMR_ADDRESS address{};
    XDMR_BIND_PARAMS params{};
    bool channel = false;  // made at the device's reserved log channel: only AcquireRecords2 runs on it
};

struct Entry {
    uint64_t sequence;
    xdmr::QueuedCallback callback;
};

// One run of the callback thread, from a start to its stop; a new start makes a new one, so a stop that
// is still joining its thread never touches the next run's.
struct Runner {
    platform::Event wake{false};
    bool stopping = false;  // under the client's lock
    platform::Thread thread;
};

struct Client {
    std::mutex mutex;
    std::condition_variable idle;  // a callback ended or was cancelled
    bool started = false;
    uint64_t handle = 0;
    uint64_t generation = 0;
    // Bind increments this before use, so the first binding is 0xFFF + 1 = 0x1000. A stop does not
    // reset it, so a binding number from an earlier run is not handed out again after a restart.
    uint64_t lastBinding = kFirstBinding - 1;
    std::map<uint64_t, Binding> bindings;
    // Keyed by block address. Entries outlive a stop, because neither allocating nor freeing looks
    // at `started`; a caller may therefore give memory back after XDMR_Terminate.
    std::unordered_map<const void*, BlockKind> blocks;
    // Kept in arrival order, not by due time; Earliest scans it at each pick.
    std::vector<Entry> queue;
    uint64_t lastSequence = 0;
    bool running = false;
    // This and the subscription below mean something only while `running` is true. They keep their
    // old values after a callback ends, so a reader must test `running` first.
    uint64_t runningBinding = 0;
    uint64_t runningSubscription = 0;
    // Non-null whenever `started` is true, since both are set under one hold of the lock and a
    // stop clears `started` first. queueCallback relies on this.
    Runner* runner = nullptr;
    std::atomic<uint64_t> callbackThread{0};  // id of the running callback thread, 0 for none
};

constinit devsim::ReleasableInstance<Client> gClient;

Client& TheClient() { return gClient.get(); }

Network& Net() { return Network::instance(); }

// At unload (the end of the process included): a stopped client frees itself, the simulated network and
// the subscriptions, so a host that loads, starts, stops and unloads the library again and again keeps
// none of them. A client still started, or one whose lock is held, may still have its callback thread
// using all three: then nothing is freed.
void ReleaseAtUnload() {
    Client& client = TheClient();
    {
        std::unique_lock<std::mutex> hold(client.mutex, std::try_to_lock);
        if (!hold.owns_lock() || client.started || client.runner || client.callbackThread.load() != 0) {
            return;
        }
    }
    gClient.release();
    devsim::subscriptions::releaseAtUnload();
    Network::releaseAtUnload();
}

const bool kReleaseAtUnloadRegistered = std::atexit(ReleaseAtUnload) == 0;

void LogStatus(Op op, uint64_t binding, XDMR_STATUS status) {
    devsim::LoggedCall call;
    call.op = op;
    call.binding = binding;
    call.status = status;
    xdmr::logCall(std::move(call));
}

// Takes every queued entry `pick` chooses out of the queue; call under the client's lock.
template <class Pick>
std::vector<Entry> TakeQueued(Client& client, Pick pick) {
    // Entries are moved, not copied, and both lists keep their relative order. The caller owns the
    // taken ones and must pass them to CancelTaken, or their records leak and the queued count
    // stays too high.
    std::vector<Entry> taken;
    std::vector<Entry> kept;
    for (Entry& entry : client.queue) {
        (pick(entry.callback) ? taken : kept).push_back(std::move(entry));
    }
    client.queue = std::move(kept);
    return taken;
}

// Runs the cancel parts of taken entries, outside the lock, and counts them gone.
void CancelTaken(std::vector<Entry>& taken) {
    for (Entry& entry : taken) {
        if (entry.callback.cancel) {
            // A cancel part may call recordFree, which takes the client's mutex. That mutex is not
            // recursive, so running this under the lock would deadlock.
            entry.callback.cancel();
        }
        Net().queuedCallbacks.fetch_sub(1);
    }
    taken.clear();
}

// Waits under the lock until no callback that `running` matches runs; never on the callback thread.
template <class Running>
void AwaitRunning(Client& client, std::unique_lock<std::mutex>& hold, Running running) {
    // The callback thread would be waiting for its own callback to return, so it goes on at once
    // with the lock still held.
    if (xdmr::onCallbackThread()) {
        return;
    }
    // The wait releases the lock, so other calls can change the client meanwhile. Callers must
    // first put in place whatever keeps new work out, as Terminate does by clearing `started`.
    client.idle.wait(hold, [&] { return !client.running || !running(client); });
}

// The earliest entry: lowest due time, then lowest sequence.
size_t Earliest(const Client& client) {
    // With (due 50, sequence 3), (40, 5) and (40, 4), `best` moves from 0 to 1 on the lower due
    // time, then to 2 on the lower sequence. An empty queue would also give 0, so the caller must
    // rule that out first.
    size_t best = 0;
    for (size_t i = 1; i < client.queue.size(); ++i) {
        const Entry& a = client.queue[i];
        const Entry& b = client.queue[best];
        if (a.callback.dueMs < b.callback.dueMs ||
            (a.callback.dueMs == b.callback.dueMs && a.sequence < b.sequence)) {
            best = i;
        }
    }
    return best;
}

// The thread's loop starts over after each wait and each callback, because the queue and the stop
// flag may have changed while the lock was released.
void RunCallbacks(void* argument) {
    auto* self = static_cast<Runner*>(argument);
    Client& client = TheClient();
    const uint64_t id = platform::CurrentThreadId();
    // This must come before the lock is taken: XDMR_Initialize holds the mutex while it spins on
    // this value, so locking first would leave both threads stuck.
    client.callbackThread.store(id);
    std::unique_lock<std::mutex> hold(client.mutex);
    for (;;) {
        if (self->stopping) {
            break;
        }
        if (client.queue.empty()) {
            hold.unlock();
            self->wake.Wait(platform::kWaitForever);
            hold.lock();
            continue;
        }
        const size_t index = Earliest(client);
        const uint64_t now = platform::NowMs();
        const uint64_t due = client.queue[index].callback.dueMs;
        if (due > now) {
            hold.unlock();
            // The wait can end before `due`, because queueCallback sets the event for each new
            // entry. Looping back to Earliest lets a newcomer with a lower due time go first.
            self->wake.WaitUntil(due);
            hold.lock();
            continue;
        }
        // The entry leaves the queue and is marked running under one hold of the lock. A drain
        // therefore finds it either queued, and cancels it, or running, and waits for it; there is
        // no moment when it is neither.
        Entry entry = std::move(client.queue[index]);
        client.queue.erase(client.queue.begin() + static_cast<std::ptrdiff_t>(index));
        client.running = true;
        client.runningBinding = entry.callback.binding;
        client.runningSubscription = entry.callback.subscription;
        // Callbacks run without the lock because they may call back into the client, for example
        // to release their record, and those calls lock the same mutex.
        hold.unlock();
        if (entry.callback.run) {
            entry.callback.run();
        }
        // Destroys what the callback captured before it is counted gone and before `running`
        // clears, so a drain that waited for it returns after the captures are released too.
        entry.callback = xdmr::QueuedCallback{};
        Net().queuedCallbacks.fetch_sub(1);
        hold.lock();
        client.running = false;
        // Wakes all waiters, since drains and flushes wait on this one condition with different
        // predicates; waking a single one could pick a waiter that still has to wait.
        client.idle.notify_all();
    }
    uint64_t expected = id;
    // Clears the id only if it is still this thread's. Terminate releases the lock before joining,
    // so a new start may already have stored its own thread's id, which a plain store of 0 would
    // wipe out.
    client.callbackThread.compare_exchange_strong(expected, 0);
}

// Blocks until no callback runs and none is due. At time 100 an entry due at 100 holds it back,
// while one due at 101 does not. On the callback thread it returns at once, as waiting there would
// never end.
void FlushCallbacks() {
    Client& client = TheClient();
    std::unique_lock<std::mutex> hold(client.mutex);
    if (xdmr::onCallbackThread()) {
        return;
    }
    client.idle.wait(hold, [&] {
        if (client.running) {
            return false;
        }
        const uint64_t now = platform::NowMs();
        for (const Entry& entry : client.queue) {
            if (entry.callback.dueMs <= now) {
                return false;
            }
        }
        return true;
    });
}

void* BlockAlloc(size_t size, BlockKind kind) {
    if (Net().nextAllocFails()) {
        return nullptr;
    }
    // A request for 0 bytes becomes 1 byte, so that it too yields a block that can be registered
    // and freed.
    void* block = platform::HeapAllocZeroed(size == 0 ? 1 : size);
    if (!block) {
        return nullptr;
    }
    Client& client = TheClient();
    try {
        std::lock_guard<std::mutex> hold(client.mutex);
        client.blocks.emplace(block, kind);
    } catch (const std::bad_alloc&) {
        // A block that could not be registered could not be freed through BlockFree later, so it
        // is given back here and the caller sees an ordinary allocation failure.
        platform::HeapFree(block);
        return nullptr;
    }
    (kind == BlockKind::Arena ? Net().arenas : Net().records).fetch_add(1);
    return block;
}

// Frees a block of that kind: false (nothing freed) when the pointer is no such block.
bool BlockFree(const void* block, BlockKind kind) {
    Client& client = TheClient();
    {
        std::lock_guard<std::mutex> hold(client.mutex);
        const auto found = client.blocks.find(block);
        // A second free of the same pointer fails here because the first one erased its entry.
        // Null fails as well, since BlockAlloc does not register it, and an arena passed as a
        // record is left untouched.
        if (found == client.blocks.end() || found->second != kind) {
            return false;
        }
        client.blocks.erase(found);
    }
    (kind == BlockKind::Arena ? Net().arenas : Net().records).fetch_sub(1);
    // The heap free must follow the erase. In the other order, another thread could be given the
    // same address while the old entry is still there; its emplace would insert nothing, and the
    // erase would then drop the entry for the live block.
    platform::HeapFree(const_cast<void*>(block));
    return true;
}

// Ends a binding under the lock; the caller drains its callbacks.
void EndBinding(Client& client, std::map<uint64_t, Binding>::iterator binding) {
    // The device forgets the binding's open listings with it.
    binding->second.device->listings().closeBinding(binding->first);
    // Erasing invalidates the iterator, so the device and the binding number have to be used
    // before this.
    client.bindings.erase(binding);
    Net().bindings.fetch_sub(1);
}

}  // namespace

namespace xdmr {

// The log is the tests' record of the calls: a call whose record cannot be stored for lack of memory goes
// on unlogged.
void logCall(devsim::LoggedCall call) {
    try {
        Net().log().record(std::move(call));
    } catch (const std::bad_alloc&) {
    }
}

int64_t stated(const std::optional<devsim::FaultRule>& fault, devsim::Field field, size_t actual) {
    // For an actual size of 5, a delta of 2 on the matching field gives 7 and a delta of -7 gives
    // -2, returned as 0. A rule about another field leaves 5.
    int64_t value = static_cast<int64_t>(actual);
    if (fault && fault->lieField() == field) {
        value += fault->lieDelta();
    }
    return value < 0 ? 0 : value;
}

// Reads an atomic and takes no lock, so it can be called with the client's lock held, as the
// drains do, or without it.
bool onCallbackThread() { return TheClient().callbackThread.load() == platform::CurrentThreadId(); }

XDMR_STATUS beginSync(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding, const uint32_t* control,
                      const void* request, void* answer, size_t answerSize, SyncCall& call) {
    Client& client = TheClient();
    if (answer) {
        std::memset(answer, 0, answerSize);
    }
    {
        std::lock_guard<std::mutex> hold(client.mutex);
        if (!client.started) {
            return XDMR_NOT_INITIALIZED;
        }
        if (mode != XDMR_MODE_SYNC || (target && (target->kind != XDMR_REPLY_TARGET_KIND || target->callback)) ||
            !control || !request || !answer) {
            return XDMR_BAD_ARGUMENT;
        }
        const auto found = client.bindings.find(binding);
        if (found == client.bindings.end()) {
            return XDMR_BAD_ARGUMENT;
        }
        // Filled in before the last two checks, so a request refused as not supported or
        // unanswered still has its binding, device and address in `call`.
        call.binding = binding;
        call.device = found->second.device;
        call.address = found->second.address;
        if (found->second.channel) {
            return XDMR_NOT_SUPPORTED;
        }
    }
    // Asked after the lock is released, so the binding may have ended by the time this returns.
    return Net().reachable(*call.device) ? XDMR_OK : XDMR_NO_RESPONSE;
}

void* arenaAlloc(size_t size) { return BlockAlloc(size, BlockKind::Arena); }

void* recordAlloc(size_t size) { return BlockAlloc(size, BlockKind::Record); }

void recordFree(void* record) { BlockFree(record, BlockKind::Record); }

// On a refusal neither `run` nor `cancel` is called, so whatever they would have handed over or
// freed still belongs to the caller, who must free it.
XDMR_STATUS queueCallback(QueuedCallback callback) {
    Client& client = TheClient();
    std::lock_guard<std::mutex> hold(client.mutex);
    if (!client.started) {
        return XDMR_NOT_INITIALIZED;
    }
    // Checked under the same lock that Unbind ends the binding under, so nothing can be queued for
    // a binding once its drain has begun.
    if (callback.binding != 0 && client.bindings.find(callback.binding) == client.bindings.end()) {
        return XDMR_BAD_ARGUMENT;
    }
    try {
        client.queue.push_back(Entry{++client.lastSequence, std::move(callback)});
    } catch (const std::bad_alloc&) {
        return XDMR_NO_MEMORY;
    }
    // Counted while the lock is still held. The callback thread needs that lock to take the entry,
    // so the matching decrement cannot come before this increment.
    Net().queuedCallbacks.fetch_add(1);
    client.runner->wake.Set();
    return XDMR_OK;
}

XDMR_STATUS withBinding(uint64_t binding,
                        const std::function<XDMR_STATUS(devsim::Device&, const XDMR_ADDRESS&)>& under) {
    Client& client = TheClient();
    std::lock_guard<std::mutex> hold(client.mutex);
    if (!client.started) {
        return XDMR_NOT_INITIALIZED;
    }
    const auto found = client.bindings.find(binding);
    if (found == client.bindings.end()) {
        return XDMR_BAD_ARGUMENT;
    }
    // The lock is held during this call, so `under` must not call client functions that take it,
    // such as queueCallback or arenaAlloc; that would deadlock.
    return under(*found->second.device, found->second.address);
}

void drainSubscription(uint64_t binding, uint64_t subscription) {
    Client& client = TheClient();
    std::vector<Entry> taken;
    {
        std::unique_lock<std::mutex> hold(client.mutex);
        taken = TakeQueued(client, [&](const QueuedCallback& queued) {
            return queued.binding == binding && queued.subscription == subscription;
        });
        AwaitRunning(client, hold, [&](const Client& c) {
            return c.runningBinding == binding && c.runningSubscription == subscription;
        });
        // Taking entries out can be what a waiting FlushCallbacks needs, and the callback thread
        // does not notify for entries it did not run.
        client.idle.notify_all();
    }
    CancelTaken(taken);
}

}  // namespace xdmr

namespace {

// The start of XDMR_Initialize; a failed allocation throws std::bad_alloc before the callback thread runs.
XDMR_STATUS StartClient(uint32_t version, uint32_t flags, uint64_t* clientOut) {
    if (version != XDMR_VERSION || flags != XDMR_FLAGS || !clientOut) {
        return XDMR_BAD_ARGUMENT;
    }
    if (std::optional<devsim::FaultRule> fault = Net().fire(nullptr, Op::Initialize, {})) {
        devsim::applyTiming(*fault);
        if (const XDMR_STATUS forced = fault->statusOverride().value_or(XDMR_OK); forced != XDMR_OK) {
            return forced;
        }
    }
    Client& client = TheClient();
    std::lock_guard<std::mutex> hold(client.mutex);
    if (client.started) {
        return XDMR_BAD_ARGUMENT;
    }
    // The network flushes the callback thread through this hook, since devsim sits below the client.
    Net().setFlushHook(FlushCallbacks);
    Net().configureForStart(std::getenv("KRV_DEVSIM"));
    auto* runner = new (std::nothrow) Runner;
    if (!runner || !runner->wake.Valid() || !runner->thread.Start(RunCallbacks, runner)) {
        delete runner;
        return XDMR_NO_MEMORY;
    }
    // The start returns once the thread runs: its start record (a counted heap block) is then freed, so
    // the heap counts a caller takes after the start stay still.
    while (client.callbackThread.load() == 0) {
        std::this_thread::yield();
    }
    client.runner = runner;
    client.started = true;
    client.handle = kClientHandleBase + ++client.generation;
    *clientOut = client.handle;
    return XDMR_OK;
}

}  // namespace

extern "C" {

XDMR_STATUS XDMR_Initialize(uint32_t version, uint32_t flags, uint64_t* clientOut) {
    XDMR_STATUS status = XDMR_OK;
    try {
        status = StartClient(version, flags, clientOut);
    } catch (const std::bad_alloc&) {
        // Everything that allocates runs before the callback thread starts: nothing of the start remains.
        status = XDMR_NO_MEMORY;
    }
    LogStatus(Op::Initialize, 0, status);
    return status;
}

XDMR_STATUS XDMR_Terminate(uint64_t clientHandle) {
    Client& client = TheClient();
    std::vector<Entry> taken;
    Runner* runner = nullptr;
    XDMR_STATUS status = XDMR_OK;
    {
        std::unique_lock<std::mutex> hold(client.mutex);
        if (!client.started) {
            // The callback thread is refused because the join below would have it wait for its own
            // end.
            status = XDMR_NOT_INITIALIZED;
        } else if (clientHandle != client.handle || xdmr::onCallbackThread()) {
            status = XDMR_BAD_ARGUMENT;
        } else {
            // Cleared before the wait, which releases the lock: from here queueCallback and Bind
            // refuse, so nothing new can join the queue that is emptied next. A second Terminate
            // arriving meanwhile gets XDMR_NOT_INITIALIZED.
            client.started = false;
            taken = TakeQueued(client, [](const xdmr::QueuedCallback&) { return true; });
            AwaitRunning(client, hold, [](const Client&) { return true; });
            while (!client.bindings.empty()) {
                EndBinding(client, client.bindings.begin());
            }
            devsim::subscriptions::removeBinding(0);
            runner = client.runner;
            client.runner = nullptr;
            runner->stopping = true;
            runner->wake.Set();
            client.idle.notify_all();
        }
    }
    if (runner) {
        // Joined outside the lock, because the thread has to take the lock once more to see
        // `stopping`. The runner is deleted only after that, as the thread uses it until it leaves
        // its loop.
        runner->thread.Join();
        delete runner;
    }
    CancelTaken(taken);
    LogStatus(Op::Terminate, 0, status);
    return status;
}

// Works in three steps: arguments are checked under the lock, the device is resolved and fault
// rules are applied without it, since these may take time, and the binding is then stored under
// the lock again.
XDMR_STATUS XDMR_Bind(uint64_t clientHandle, const XDMR_ADDRESS* address, uint32_t zero, const XDMR_BIND_PARAMS* params,
                      uint64_t* bindingOut) {
    Client& client = TheClient();
    devsim::LoggedCall call;
    call.op = Op::Bind;
    if (address) {
        std::memcpy(call.address.data(), address->bytes, sizeof(address->bytes));
    }
    if (params) {
        call.timeoutMs = params->timeoutMs;
        call.retries = params->retries;
        call.intervalMs = params->intervalMs;
        call.fromPrinterAddress = params->fromPrinterAddress;
    }
    if (bindingOut) {
        *bindingOut = 0;
    }
    XDMR_STATUS status = XDMR_OK;
    {
        std::lock_guard<std::mutex> hold(client.mutex);
        if (!client.started) {
            status = XDMR_NOT_INITIALIZED;
        } else if (clientHandle != client.handle || !address || zero != 0 || !params || params->retries == 0 ||
                   !bindingOut) {
            status = XDMR_BAD_ARGUMENT;
        }
    }
    // `address` is dereferenced only when the checks above passed, which include that it is not
    // null.
    devsim::Device* device = status == XDMR_OK ? Net().resolve(address->bytes) : nullptr;
    std::optional<devsim::FaultRule> fault;
    if (status == XDMR_OK) {
        fault = Net().fire(device, Op::Bind, {});
        if (fault) {
            devsim::applyTiming(*fault);
        }
        if (fault && fault->statusOverride()) {
            status = *fault->statusOverride();
        } else if (!device) {
            status = XDMR_NO_RESPONSE;
        }
    }
    if (status == XDMR_OK) {
        std::lock_guard<std::mutex> hold(client.mutex);
        // Checked again because the client may have been stopped while the lock was released.
        if (!client.started) {
            status = XDMR_NOT_INITIALIZED;
        } else {
            try {
                const uint64_t handle = ++client.lastBinding;
                client.bindings.emplace(handle, Binding{device, *address, *params, device->state().isChannel(address->bytes)});
                Net().bindings.fetch_add(1);
                *bindingOut = handle;
                // The binding exists by now whatever status a rule reports, so a caller can
                // receive a failure status together with a non-zero binding.
                status = fault ? fault->reportedStatus().value_or(XDMR_OK) : XDMR_STATUS{XDMR_OK};
            } catch (const std::bad_alloc&) {
                status = XDMR_NO_MEMORY;
            }
        }
    }
    call.binding = bindingOut ? *bindingOut : 0;
    call.device = device ? device->index() : -1;
    call.status = status;
    xdmr::logCall(std::move(call));
    return status;
}

XDMR_STATUS XDMR_Unbind(uint64_t binding) {
    Client& client = TheClient();
    std::vector<Entry> taken;
    XDMR_STATUS status = XDMR_OK;
    {
        std::unique_lock<std::mutex> hold(client.mutex);
        const auto found = client.bindings.find(binding);
        if (!client.started) {
            status = XDMR_NOT_INITIALIZED;
        } else if (found == client.bindings.end()) {
            status = XDMR_BAD_ARGUMENT;
        } else {
            // Removed before the wait below releases the lock, so a callback of this binding that
            // is still running cannot queue another one for it.
            EndBinding(client, found);
            devsim::subscriptions::removeBinding(binding);
            taken = TakeQueued(client, [&](const xdmr::QueuedCallback& queued) { return queued.binding == binding; });
            AwaitRunning(client, hold, [&](const Client& c) { return c.runningBinding == binding; });
            client.idle.notify_all();
        }
    }
    CancelTaken(taken);
    LogStatus(Op::Unbind, binding, status);
    return status;
}

XDMR_STATUS XDMR_GetEPAddress(uint64_t binding, uint32_t which, XDMR_ADDRESS* endpoint) {
    Client& client = TheClient();
    XDMR_STATUS status = XDMR_OK;
    {
        std::lock_guard<std::mutex> hold(client.mutex);
        const auto found = client.bindings.find(binding);
        if (!client.started) {
            // While Terminate waits for a running callback the bindings are still in the map, yet
            // a lookup then already answers XDMR_NOT_INITIALIZED.
            status = XDMR_NOT_INITIALIZED;
        } else if (which != 1 || !endpoint || found == client.bindings.end()) {
            status = XDMR_BAD_ARGUMENT;
        } else {
            *endpoint = found->second.address;
        }
    }
    LogStatus(Op::GetEPAddress, binding, status);
    return status;
}

// Null is accepted here as nothing to free, whereas XDMR_ReleaseParam refuses it. Neither call
// needs a started client or writes to the request log.
XDMR_STATUS XDMR_FreeMemory(const void* dataPointer) {
    if (!dataPointer) {
        return XDMR_OK;
    }
    return BlockFree(dataPointer, BlockKind::Arena) ? XDMR_OK : XDMR_BAD_ARGUMENT;
}

XDMR_STATUS XDMR_ReleaseParam(void* record) {
    return record && BlockFree(record, BlockKind::Record) ? XDMR_OK : XDMR_BAD_ARGUMENT;
}

XDMR_STATUS XDMR_TestQueueCallback(uint64_t binding, uint32_t delayMs, XDMR_TEST_CALLBACK callback, void* context) {
    // Binding 0 is turned away here because queueCallback would accept it as a result that belongs
    // to no binding.
    if (!callback || binding == 0) {
        return XDMR_BAD_ARGUMENT;
    }
    xdmr::QueuedCallback queued;
    queued.binding = binding;
    queued.dueMs = platform::NowMs() + delayMs;
    queued.of = Op::TestCallback;
    // Runs later on the callback thread, so the values are captured by copy. `context` is only a
    // pointer: what it points to must stay valid until the callback has run or Unbind has drained
    // it. There is no cancel part, as nothing is allocated for it.
    queued.run = [binding, callback, context] {
        callback(binding, context);
        devsim::LoggedCall call;
        call.op = Op::Callback;
        call.callbackOf = Op::TestCallback;
        call.binding = binding;
        call.status = XDMR_OK;
        xdmr::logCall(std::move(call));
    };
    return xdmr::queueCallback(std::move(queued));
}

}  // extern "C"
