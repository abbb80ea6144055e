// Inside the protocol client: the frame of a synchronous request that answers in one record, shared by
// the request files.
#pragma once

#include <cstring>
#include <optional>

#include "siblings/krvxdm6/xdmr_client.h"

namespace xdmr {

// What a request body receives: the frame's call, the fired fault (if any) and the log line to fill.
struct Context {
    const xdmr::SyncCall& call;
    const std::optional<devsim::FaultRule>& fault;
    devsim::LoggedCall& logged;
};

// The frame of every synchronous request: the checks of beginSync, the version-2 check, the request's
// decoding into the log line and the fault site, the fault's timing and status, then the body, and the
// log line. On every status but 1 and `more` (the status that carries data) the answer's attached memory
// goes back through `release` and the answer is cleared.
template <class Answer, class Decode, class Body, class Release>
XDMR_STATUS SyncAnswer(devsim::Op op, bool version2Only, uint16_t more, Release release, uint32_t mode,
                       const XDMR_REPLY_TARGET* target, uint64_t binding, const uint32_t* control, const void* request,
                       void* answer, Decode decode, Body body) {
    xdmr::SyncCall call;
    XDMR_STATUS status = xdmr::beginSync(mode, target, binding, control, request, answer, sizeof(Answer), call);
    devsim::LoggedCall logged;
    logged.op = op;
    logged.binding = binding;
    logged.device = call.device ? call.device->index() : -1;
    devsim::FaultSite site{0, 0, 0, binding};
    if (status == XDMR_OK) {
        status = decode(logged, site);
    }
    if (status == XDMR_OK && version2Only && call.device->version() < 2) {
        status = XDMR_NOT_SUPPORTED;
    }
    std::optional<devsim::FaultRule> fault;
    if (status == XDMR_OK) {
        fault = devsim::Network::instance().fire(call.device, op, site);
        if (fault) {
            devsim::applyTiming(*fault);
            if (fault->statusOverride()) {
                status = *fault->statusOverride();
            }
        }
        if (status == XDMR_OK) {
            status = body(Context{call, fault, logged}, *static_cast<Answer*>(answer));
            if (status == XDMR_OK && fault && fault->reportedStatus()) {
                status = *fault->reportedStatus();
            }
        }
    }
    if (answer && status != XDMR_OK && status != more) {
        release(*static_cast<Answer*>(answer));
        std::memset(answer, 0, sizeof(Answer));
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}

// The same for answers that carry no client memory on failure: 4 is the status that keeps the answer.
template <class Answer, class Decode, class Body>
XDMR_STATUS Sync(devsim::Op op, bool version2Only, uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding,
                 const uint32_t* control, const void* request, void* answer, Decode decode, Body body) {
    return SyncAnswer<Answer>(
        op, version2Only, XDMR_MORE, [](Answer&) {}, mode, target, binding, control, request, answer, decode, body);
}

template <class Request>
const Request& As(const void* request) {
    return *static_cast<const Request*>(request);
}

}  // namespace xdmr
