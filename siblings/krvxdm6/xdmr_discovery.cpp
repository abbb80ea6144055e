// The protocol client's asynchronous discovery: the devices that answer are collected into one record
// and handed to the target's callback on the callback thread, at the time of the last answer (or at the
// time-out when none came). The network's rules on the discovery op can refuse it, or drop, delay,
// repeat or change the status of its callback; a device's rule can change the address it answers with.
#include "siblings/krvxdm6/xdmr_client.h"

#include "devsim/discovery.h"
#include "platform/timeclock.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using devsim::Op;

// Queues one delivery of the result; the record is the client's until the callee gives it back.
XDMR_STATUS QueueResult(XDMR_RESULT_CALLBACK callback, void* context, uint16_t status, uint64_t dueMs,
                        const std::vector<devsim::DiscoveryAnswer>& answers) {
    const size_t count = answers.size();
    auto* record = static_cast<uint8_t*>(
        xdmr::recordAlloc(XDMR_DISCOVERY_ADDRESSES_OFFSET + std::max<size_t>(count, 1) * sizeof(XDMR_ADDRESS)));
    if (!record) {
        return XDMR_NO_MEMORY;
    }
    const auto count16 = static_cast<uint16_t>(count);
    std::memcpy(record, &count16, sizeof(count16));
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(record + XDMR_DISCOVERY_ADDRESSES_OFFSET + i * sizeof(XDMR_ADDRESS), answers[i].address.data(),
                    sizeof(XDMR_ADDRESS));
    }
    xdmr::QueuedCallback queued;
    queued.dueMs = dueMs;
    queued.of = Op::DiscoverAsync;
    queued.run = [callback, context, status, record, count] {
        devsim::LoggedCall call;
        call.op = Op::Callback;
        call.callbackOf = Op::DiscoverAsync;
        call.status = status;
        call.count = static_cast<uint32_t>(count);
        xdmr::logCall(std::move(call));
        callback(0, 0, context, status, record);
    };
    queued.cancel = [record] { xdmr::recordFree(record); };
    const XDMR_STATUS queuedStatus = xdmr::queueCallback(std::move(queued));
    if (queuedStatus != XDMR_OK) {
        xdmr::recordFree(record);
    }
    return queuedStatus;
}

}  // namespace

extern "C" XDMR_STATUS XDMR_DiscoverAsync(const XDMR_REPLY_TARGET* target, const XDMR_ADDRESS* address,
                                          uint32_t timeoutMs, uint32_t zero) {
    devsim::Network& net = devsim::Network::instance();
    devsim::LoggedCall logged;
    logged.op = Op::DiscoverAsync;
    logged.timeoutMs = timeoutMs;
    if (address) {
        std::memcpy(logged.address.data(), address->bytes, sizeof(address->bytes));
    }
    XDMR_STATUS status = XDMR_OK;
    if (!target || !target->callback || !address || zero != 0) {
        status = XDMR_BAD_ARGUMENT;
    }
    std::optional<devsim::FaultRule> rule;
    if (status == XDMR_OK) {
        rule = net.fire(nullptr, Op::DiscoverAsync, {});
        if (rule) {
            devsim::applyTiming(*rule);
            status = rule->statusOverride().value_or(XDMR_OK);
        }
    }
    std::vector<devsim::DiscoveryAnswer> answers;
    if (status == XDMR_OK) {
        answers = devsim::discover(net, address->bytes, timeoutMs);
        // Without a rule of the network's, the first answering device's rule may shape the callback.
        for (const devsim::DiscoveryAnswer& answer : answers) {
            if (!rule && answer.fired) {
                rule = answer.rule;
            }
        }
        const uint64_t start = platform::NowMs();
        uint64_t due = start + (answers.empty() ? timeoutMs : answers.back().delayMs);
        if (rule && rule->lateCallbackMs()) {
            due = start + timeoutMs + *rule->lateCallbackMs();
        }
        const uint16_t delivered = rule && rule->callbackStatusOverride() ? *rule->callbackStatusOverride()
                                                                           : uint16_t{XDMR_OK};
        auto callback = reinterpret_cast<XDMR_RESULT_CALLBACK>(target->callback);
        if (!(rule && rule->dropsCallback())) {
            status = QueueResult(callback, target->context, delivered, due, answers);
            if (status == XDMR_OK && rule && rule->duplicatesCallback()) {
                // The first delivery is queued already, so the discovery stands whatever this one gives.
                QueueResult(callback, target->context, delivered, due, answers);
            }
        }
    }
    logged.status = status;
    logged.count = static_cast<uint32_t>(answers.size());
    xdmr::logCall(std::move(logged));
    return status;
}
