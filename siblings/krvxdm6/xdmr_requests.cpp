// The protocol client's requests: each checks its frame, reads its request record, asks the device
// behind the binding and builds the answer in client memory (an arena the caller frees with
// XDMR_FreeMemory).
#include "siblings/krvxdm6/xdmr_client.h"

#include <cstring>
#include <vector>

namespace {

using devsim::Network;
using devsim::Op;

}  // namespace

extern "C" XDMR_STATUS XDMR_Echo(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding,
                                 const uint32_t control[2], const void* request, void* answer) {
    xdmr::SyncCall call;
    XDMR_STATUS status =
        xdmr::beginSync(mode, target, binding, control, request, answer, sizeof(XDMR_ECHO_ANSWER), call);
    devsim::LoggedCall logged;
    logged.op = Op::Echo;
    logged.binding = binding;
    logged.device = call.device ? call.device->index() : -1;
    const auto* echo = static_cast<const XDMR_ECHO_REQUEST*>(request);
    if (status == XDMR_OK && echo->length > 0 && !echo->data) {
        status = XDMR_BAD_ARGUMENT;
    }
    if (status == XDMR_OK) {
        logged.bytes.assign(echo->data, echo->data + echo->length);
        std::vector<uint8_t> reply = call.device->echo(echo->data, echo->length);
        if (std::optional<devsim::FaultRule> fault = Network::instance().fire(call.device, Op::Echo, {0, 0, 0, binding})) {
            devsim::applyTiming(*fault);
            if (fault->statusOverride()) {
                status = *fault->statusOverride();
            } else if (fault->answerBytes()) {
                reply = *fault->answerBytes();
            }
        }
        if (status == XDMR_OK && !reply.empty()) {
            auto* bytes = static_cast<uint8_t*>(xdmr::arenaAlloc(reply.size()));
            if (!bytes) {
                status = XDMR_NO_MEMORY;
            } else {
                std::memcpy(bytes, reply.data(), reply.size());
                auto* out = static_cast<XDMR_ECHO_ANSWER*>(answer);
                out->data = bytes;
                out->length = static_cast<uint32_t>(reply.size());
            }
        }
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}
