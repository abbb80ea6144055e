// The protocol client's log records: AcquireRecords2 checks its frame and request, reads the range from
// the device's log and queues its batches on the callback thread at once. Each batch's record (one
// block: the XDMR_RECORDS header, the objects and their value trees) is made only when it is delivered,
// so an allocation fault applies there, and a batch cancelled by Unbind or Terminate never made one.
#include "siblings/krvxdm6/xdmr_client.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "devsim/logs.h"
#include "platform/timeclock.h"

namespace {

using devsim::Network;
using devsim::Op;

// What the batches of one acquisition share.
struct Acquisition {
    devsim::Device* device = nullptr;
    uint64_t binding = 0;
    XDMR_RESULT_CALLBACK callback = nullptr;
    void* context = nullptr;
    // Set once a batch that failed was delivered: later ones deliver nothing. A late batch still comes
    // after the last one, as from a device whose answers cross.
    std::atomic<bool> ended{false};
};

// One batch: its number (from 1), the status it is delivered with (29, 1 for the last, or an error
// without records), its records, and how far its data length is misstated.
struct Batch {
    uint16_t number = 1;
    uint16_t status = XDMR_OK;
    std::vector<devsim::ObjectValues> records;
    int32_t lengthDelta = 0;
    uint32_t lateMs = 0;
    bool dropped = false;
};

void LogBatch(const Acquisition& acquisition, uint16_t status, uint32_t count) {
    devsim::LoggedCall call;
    call.op = Op::Callback;
    call.callbackOf = Op::AcquireRecords2;
    call.binding = acquisition.binding;
    call.device = acquisition.device->index();
    call.status = status;
    call.count = count;
    xdmr::logCall(std::move(call));
}

// Makes the batch's record and calls the target back; runs on the callback thread.
void Deliver(Acquisition& acquisition, const Batch& batch) {
    if (acquisition.ended.load()) {
        return;
    }
    uint16_t status = batch.status;
    XDMR_RECORDS* record = nullptr;
    if (status == XDMR_OK || status == XDMR_MORE_RECORDS) {
        constexpr size_t kObjectsAt = sizeof(XDMR_RECORDS);
        static_assert(kObjectsAt % alignof(XDMR_VALUE) == 0, "the objects after the header stay aligned");
        auto* block = static_cast<uint8_t*>(xdmr::recordAlloc(kObjectsAt + devsim::ObjectTreeBytes(batch.records)));
        if (!block) {
            status = XDMR_NO_MEMORY;
        } else {
            record = reinterpret_cast<XDMR_RECORDS*>(block);
            record->count = static_cast<uint16_t>(batch.records.size());
            record->records = batch.records.empty() ? nullptr : devsim::WriteObjectTree(block + kObjectsAt, batch.records);
            const int64_t length = static_cast<int64_t>(devsim::ObjectsWireSize(batch.records)) + batch.lengthDelta;
            record->dataLength = static_cast<uint32_t>(length < 0 ? 0 : length);
        }
    }
    if (status != XDMR_MORE_RECORDS && status != XDMR_OK) {
        acquisition.ended.store(true);
    }
    LogBatch(acquisition, status, record ? record->count : 0);
    acquisition.callback(acquisition.binding, batch.number, acquisition.context, status, record);
}

// The batches of a range: recordsPerBatch records each, 29 until the last, which has 1; an empty range
// is one batch of no record with 1; a range gone is one batch with 11.
std::vector<Batch> BatchesOf(devsim::RecordRange range, unsigned perBatch) {
    std::vector<Batch> batches;
    if (range.status != XDMR_OK) {
        batches.push_back(Batch{1, range.status, {}, 0, 0, false});
        return batches;
    }
    size_t at = 0;
    do {
        const size_t end = std::min(range.records.size(), at + perBatch);
        Batch batch;
        batch.number = static_cast<uint16_t>(batches.size() + 1);
        batch.status = end < range.records.size() ? XDMR_MORE_RECORDS : XDMR_OK;
        batch.records.assign(std::make_move_iterator(range.records.begin() + static_cast<std::ptrdiff_t>(at)),
                             std::make_move_iterator(range.records.begin() + static_cast<std::ptrdiff_t>(end)));
        batches.push_back(std::move(batch));
        at = end;
    } while (at < range.records.size());
    return batches;
}

// What a fired rule changes in a batch: its status (then without records), its length, its delay, or
// whether it comes at all.
void ApplyToBatch(const devsim::FaultRule& rule, Batch& batch) {
    if (rule.callbackStatusOverride()) {
        batch.status = *rule.callbackStatusOverride();
        batch.records.clear();
    }
    if (rule.lieField() == devsim::Field::DataLength) {
        batch.lengthDelta = rule.lieDelta();
    }
    batch.lateMs = rule.lateCallbackMs().value_or(batch.lateMs);
    batch.dropped = batch.dropped || rule.dropsCallback();
}

// Reads the range and queues its batches: 1, 8 for a log the device has not, or the queue's failure.
XDMR_STATUS Acquire(devsim::Device& device, uint64_t binding, const XDMR_REPLY_TARGET& target,
                    const XDMR_ACQUIRE_RECORDS2_REQUEST& in, const std::optional<devsim::FaultRule>& callFault) {
    devsim::RecordRange range = device.logs().records(in.log, in.first, in.number);
    if (range.status == XDMR_NO_SUCH_OBJECT) {
        return XDMR_NO_SUCH_OBJECT;
    }
    std::vector<Batch> batches = BatchesOf(std::move(range), device.spec().recordsPerBatch);
    if (callFault && callFault->callbackStatusOverride()) {
        batches.resize(1);
    }
    auto acquisition = std::make_shared<Acquisition>();
    acquisition->device = &device;
    acquisition->binding = binding;
    acquisition->callback = reinterpret_cast<XDMR_RESULT_CALLBACK>(target.callback);
    acquisition->context = target.context;
    const uint64_t now = platform::NowMs();
    for (Batch& batch : batches) {
        if (callFault) {
            ApplyToBatch(*callFault, batch);
        }
        const devsim::FaultSite site{in.log, 0, 0, binding, batch.number};
        if (const std::optional<devsim::FaultRule> fault = Network::instance().fire(&device, Op::AcquireRecords2, site)) {
            ApplyToBatch(*fault, batch);
        }
        if (batch.dropped) {
            continue;
        }
        xdmr::QueuedCallback queued;
        queued.binding = binding;
        queued.dueMs = now + batch.lateMs;
        queued.of = Op::AcquireRecords2;
        auto shared = std::make_shared<Batch>(std::move(batch));
        queued.run = [acquisition, shared] { Deliver(*acquisition, *shared); };
        const XDMR_STATUS status = xdmr::queueCallback(std::move(queued));
        if (status != XDMR_OK) {
            // The batches already queued deliver nothing: the acquisition failed as a whole.
            acquisition->ended.store(true);
            return status;
        }
    }
    return XDMR_OK;
}

}  // namespace

extern "C" XDMR_STATUS XDMR_AcquireRecords2(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding,
                                            const uint32_t control[2], const void* request, void* answer) {
    devsim::LoggedCall logged;
    logged.op = Op::AcquireRecords2;
    logged.binding = binding;
    devsim::Device* device = nullptr;
    XDMR_STATUS status = xdmr::withBinding(binding, [&](devsim::Device& bound, const XDMR_ADDRESS&) {
        device = &bound;
        return XDMR_STATUS{XDMR_OK};
    });
    if (status == XDMR_OK && (mode != XDMR_MODE_CALLBACK || !target || target->kind != XDMR_REPLY_TARGET_KIND ||
                              !target->callback || !control || !request || answer)) {
        status = XDMR_BAD_ARGUMENT;
    }
    if (device) {
        logged.device = device->index();
    }
    if (status == XDMR_OK) {
        const auto& in = *static_cast<const XDMR_ACQUIRE_RECORDS2_REQUEST*>(request);
        logged.object = in.log;
        logged.handles = {in.first, in.number};
        if (!Network::instance().reachable(*device)) {
            status = XDMR_NO_RESPONSE;
        } else if (device->version() < 2) {
            status = XDMR_NOT_SUPPORTED;
        }
        std::optional<devsim::FaultRule> fault;
        if (status == XDMR_OK) {
            fault = Network::instance().fire(device, Op::AcquireRecords2, {in.log, 0, 0, binding, 0});
            if (fault) {
                devsim::applyTiming(*fault);
                status = fault->statusOverride().value_or(XDMR_OK);
            }
        }
        if (status == XDMR_OK && !(fault && fault->dropsCallback())) {
            status = Acquire(*device, binding, *target, in, fault);
        }
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}
