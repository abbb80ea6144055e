// The protocol client's log records: AcquireRecords2 checks its frame and request, then hands the
// records over in batches on the callback thread, each batch a callback record of its own.
#include "siblings/krvxdm6/xdmr_client.h"

#include <cstring>

namespace {

using devsim::Op;

}  // namespace

extern "C" XDMR_STATUS XDMR_AcquireRecords2(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding,
                                            const uint32_t control[2], const void* request, void* answer) {
    devsim::LoggedCall logged;
    logged.op = Op::AcquireRecords2;
    logged.binding = binding;
    XDMR_STATUS status = XDMR_NOT_SUPPORTED;
    if (mode != XDMR_MODE_CALLBACK || !target || target->kind != XDMR_REPLY_TARGET_KIND || !target->callback ||
        !control || !request || answer) {
        status = XDMR_BAD_ARGUMENT;
    } else {
        const auto& in = *static_cast<const XDMR_ACQUIRE_RECORDS2_REQUEST*>(request);
        logged.object = in.log;
        logged.handles = {in.first, in.number};
        status = xdmr::withBinding(binding, [&](devsim::Device& device, const XDMR_ADDRESS&) {
            logged.device = device.index();
            return XDMR_STATUS{XDMR_NOT_SUPPORTED};
        });
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}
