// Inside the protocol client: the frame every request goes through, the client memory it hands out
// (answer arenas and callback records, both counted), and the callback thread's queue with its draining.
// The request files build on these; nothing outside the client includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "devsim/faults.h"
#include "devsim/network.h"
#include "siblings/krvxdm6/xdmr.h"

namespace xdmr {

// A synchronous request that passed the frame's checks: its binding, the device behind it and the
// address it was bound with.
struct SyncCall {
    uint64_t binding = 0;
    devsim::Device* device = nullptr;
    XDMR_ADDRESS address{};
};

// The checks of a synchronous request: 6 before the start; 11 for a mode other than 1, a target of
// another kind or with a callback, a missing control pair, request or answer, or a binding that is not
// bound; 7 on a binding made at a reserved log channel; 20 when the device is unreachable. The answer
// record (answerSize bytes) is zero-filled first, whatever the result, so a failed call never leaves a
// data pointer behind.
XDMR_STATUS beginSync(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding, const uint32_t* control,
                      const void* request, void* answer, size_t answerSize, SyncCall& call);

// A count or length as the answer states it: the actual value, misstated by the fault when it lies about
// that field, never below 0.
int64_t stated(const std::optional<devsim::FaultRule>& fault, devsim::Field field, size_t actual);

// Records a call in the network's request log.
void logCall(devsim::LoggedCall call);

// An answer arena: one zero-filled block of client memory, freed by XDMR_FreeMemory. Null when the
// network's allocation fault fires or memory runs out.
void* arenaAlloc(size_t size);
// A callback record, given back with XDMR_ReleaseParam (or freed by the client when its callback is
// cancelled). Null as for arenas.
void* recordAlloc(size_t size);
// Frees a record the client still owns (a cancelled callback's).
void recordFree(void* record);

// A callback for the callback thread: run at the due time (clock ms) unless cancelled first; cancel
// frees what run would have handed over. `subscription` lets a drain pick out one subscription's
// callbacks (0: none).
struct QueuedCallback {
    uint64_t binding = 0;
    uint64_t subscription = 0;
    uint64_t dueMs = 0;
    devsim::Op of = devsim::Op::TestCallback;
    std::function<void()> run;
    std::function<void()> cancel;
};
// Queues it: 1, 6 before the start, 11 for a binding that is not bound (0 is allowed, for results that
// belong to no binding), 0x8009 when memory runs out.
XDMR_STATUS queueCallback(QueuedCallback callback);
// Cancels the queued callbacks of one subscription of a binding and waits for its running one (unless
// called on the callback thread).
void drainSubscription(uint64_t binding, uint64_t subscription);
// True on the client's callback thread.
bool onCallbackThread();

// Runs `under` with the device and address of a bound binding, under the client's lock (so the binding
// cannot end meanwhile) and returns its status: 6 before the start, 11 for a binding that is not bound.
XDMR_STATUS withBinding(uint64_t binding, const std::function<XDMR_STATUS(devsim::Device&, const XDMR_ADDRESS&)>& under);

}  // namespace xdmr
