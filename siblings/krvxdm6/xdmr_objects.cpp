// The protocol client's requests over several objects: Get2, ListHandleAttributes and
// ListObjectAttributes, and SetListElement, which no device carries out.
#include "siblings/krvxdm6/xdmr_sync.h"

#include <vector>

namespace {

using devsim::Op;
using xdmr::As;
using xdmr::Context;

template <class Answer>
void ReleaseObjects(Answer& answer) {
    XDMR_FreeMemory(answer.objects);
}

}  // namespace

extern "C" {

XDMR_STATUS XDMR_Get2(XDMR_SYNC_ARGS) {
    return xdmr::SyncAnswer<XDMR_GET2_ANSWER>(
        Op::Get2, true, XDMR_PARTIAL, ReleaseObjects<XDMR_GET2_ANSWER>, mode, target, binding, control, request,
        answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite&) {
            const XDMR_GET2_REQUEST& in = As<XDMR_GET2_REQUEST>(request);
            if ((in.objectCount > 0 && !in.objects) || (in.attributeCount > 0 && !in.ids)) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.maxSize = in.maxSize;
            logged.handles.assign(in.objects, in.objects + in.objectCount);
            logged.attributes.assign(in.ids, in.ids + in.attributeCount);
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context&, XDMR_GET2_ANSWER&) { return XDMR_STATUS{XDMR_NOT_SUPPORTED}; });
}

XDMR_STATUS XDMR_ListHandleAttributes(XDMR_SYNC_ARGS) {
    return xdmr::SyncAnswer<XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER>(
        Op::ListHandleAttributes, false, XDMR_MORE, ReleaseObjects<XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER>, mode, target,
        binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite&) {
            const XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST& in = As<XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST>(request);
            if ((in.handleCount > 0 && !in.handles) || (in.attributeCount > 0 && !in.ids)) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.handles.assign(in.handles, in.handles + in.handleCount);
            logged.attributes.assign(in.ids, in.ids + in.attributeCount);
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context&, XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER&) { return XDMR_STATUS{XDMR_NOT_SUPPORTED}; });
}

XDMR_STATUS XDMR_ListObjectAttributes(XDMR_SYNC_ARGS) {
    return xdmr::SyncAnswer<XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER>(
        Op::ListObjectAttributes, false, XDMR_MORE,
        [](XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER& out) { XDMR_FreeMemory(out.values); }, mode, target, binding, control,
        request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite&) {
            const XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST& in = As<XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST>(request);
            if (in.attributesPerObject > 0 && !in.ids) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.cls = in.cls;
            logged.maxSize = in.packetSize;
            logged.continuation = in.continuation;
            logged.state = static_cast<uint8_t>(in.state);
            logged.attributes.assign(in.ids, in.ids + in.attributesPerObject);
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context&, XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER&) { return XDMR_STATUS{XDMR_NOT_SUPPORTED}; });
}

XDMR_STATUS XDMR_SetListElement(XDMR_SYNC_ARGS) {
    return xdmr::Sync<XDMR_SET_LIST_ELEMENT_ANSWER>(
        Op::SetListElement, false, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_SET_LIST_ELEMENT_REQUEST& in = As<XDMR_SET_LIST_ELEMENT_REQUEST>(request);
            logged.object = site.object = in.object;
            logged.cls = in.kind;
            logged.state = in.operation;
            if (in.byteCount > 0 && in.bytes) {
                logged.bytes.assign(in.bytes, in.bytes + in.byteCount);
            }
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context&, XDMR_SET_LIST_ELEMENT_ANSWER&) { return XDMR_STATUS{XDMR_NOT_SUPPORTED}; });
}

}  // extern "C"
