// The wrapper's composite operations: the event subscriptions, which hand the client a reply target with
// the event callback and the plug-in's session record, and their unsubscriptions.
#include "WrapXdmr/XdmrWrapComposite.h"

#include <cstring>

#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapEvent.h"
#include "WrapXdmr/XdmrWrapHooks.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/bytes.h"

namespace {

constexpr size_t kCountBytes = 2;
constexpr size_t kLeaseBytes = 4;

// The checks both subscriptions share, then the reply target: 1, or the status to return.
XdmrStatus Prepare(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request,
                   XDMR_EVENT_CALLBACK callback, void* context, XdmrReplyTarget& target, uint16_t& count) {
    XdmrWrapClass* object = xdmrWrapObject();
    if (!object) {
        return kXdmrNotStarted;
    }
    if (binding == 0 || !control || !request || !request->parameters) {
        return kXdmrBadArgument;
    }
    const size_t length = request->parameterLength;
    if (length < kCountBytes) {
        return kXdmrBadArgument;
    }
    count = platform::LoadU16LE(request->parameters, 0);
    if (length < kCountBytes + 2u * count + kLeaseBytes) {
        return kXdmrBadArgument;
    }
    const XdmrStatus prepared = object->PrepareReplyTarget(binding, control, &target);
    if (prepared != kXdmrSuccess) {
        return prepared;
    }
    target.callback = reinterpret_cast<void*>(callback);
    target.context = context;
    return kXdmrSuccess;
}

XdmrStatus Unsubscribe(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request,
                       XDMR_STATUS (*unsubscribe)(uint64_t, const uint32_t*, uint32_t)) {
    if (!xdmrWrapObject()) {
        return kXdmrNotStarted;
    }
    if (binding == 0 || !control || !request) {
        return kXdmrBadArgument;
    }
    unsubscribe(binding, control, request->objectClass);
    return kXdmrSuccess;
}

}  // namespace

namespace {

// Both subscriptions: version 1 hands the client the ids (in a block of their own, freed after the call)
// and the lease, version 2 the whole parameter block; each with its version's callback as the default.
XdmrStatus Subscribe(int version, uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request,
                     XDMR_EVENT_CALLBACK callback, void* context) {
    const XDMR_EVENT_CALLBACK fallback = version == kXdmrPluginV1 ? xdmrWrapEventCallbackV1 : xdmrWrapEventCallbackV2;
    XdmrReplyTarget target{};
    uint16_t count = 0;
    const XdmrStatus prepared = Prepare(binding, control, request, callback ? callback : fallback, context, target, count);
    if (prepared != kXdmrSuccess) {
        return prepared;
    }
    if (version != kXdmrPluginV1) {
        const XDMR_BLOCK block{request->parameters, request->parameterLength};
        return XDMR_SubscribeEvent2(binding, control, XDMR_DELIVERY_CALLBACK, request->objectClass, &block, &target);
    }
    uint16_t* ids = nullptr;
    if (count > 0) {
        ids = static_cast<uint16_t*>(XDMR_ALLOC(static_cast<uint32_t>(count * sizeof(uint16_t))));
        if (!ids) {
            return kXdmrOutOfMemory;
        }
        for (uint16_t i = 0; i < count; ++i) {
            ids[i] = platform::LoadU16LE(request->parameters, kCountBytes + 2u * i);
        }
    }
    const XDMR_EVENT_IDS list{count, ids};
    const uint32_t lease = platform::LoadU32LE(request->parameters, request->parameterLength - kLeaseBytes);
    const XdmrStatus status = XDMR_SubscribeEvent(binding, control, XDMR_DELIVERY_CALLBACK, request->objectClass,
                                                  &list, lease, &target);
    xdmrFree(ids);
    return status;
}

}  // namespace

XdmrStatus xdmrWrapSubscribeEvent(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request,
                                  void* answer, XDMR_EVENT_CALLBACK callback, void* context) {
    return Subscribe(kXdmrPluginV1, binding, control, request, callback, context);
}

XdmrStatus xdmrWrapSubscribeEvent2(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request,
                                   void* answer, XDMR_EVENT_CALLBACK callback, void* context) {
    return Subscribe(kXdmrPluginV2, binding, control, request, callback, context);
}

XdmrStatus xdmrWrapUnsubscribeEvent(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request) {
    return Unsubscribe(binding, control, request, XDMR_UnsubscribeEvent);
}

XdmrStatus xdmrWrapUnsubscribeEvent2(uint64_t binding, const uint32_t* control, const XdmrSubscribeRequest* request) {
    return Unsubscribe(binding, control, request, XDMR_UnsubscribeEvent2);
}
