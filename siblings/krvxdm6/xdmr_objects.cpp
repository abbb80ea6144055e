// The protocol client's requests over several objects, Get2 and ListHandleAttributes, each answered as
// an object array with its attributes' value trees in one arena; and SetListElement, which no device
// carries out.
#include "siblings/krvxdm6/xdmr_sync.h"

#include <span>
#include <vector>

#include "devsim/listing.h"
#include "platform/bytes.h"

namespace {

using devsim::Op;
using xdmr::As;
using xdmr::Context;

// One free is enough for the whole answer: PutObjects puts the object array and its value trees in
// a single arena and hangs it on objects.
template <class Answer>
void ReleaseObjects(Answer& answer) {
    XDMR_FreeMemory(answer.objects);
}

// Lays the answered objects into one arena and fills the answer's count, objects and data length (the
// wire size, unless a fault misstates it or drops the data): 1, or 0x8009 with nothing attached.
template <class Answer>
XDMR_STATUS PutObjects(const Context& context, const std::vector<devsim::ObjectValues>& objects, Answer& out) {
    const std::optional<devsim::FaultRule>& fault = context.fault;
    // With no objects, or under a no-data fault, nothing is allocated, but the count and length
    // below are still written. Two objects under such a fault give a count of 2 with no array
    // behind it.
    if (!objects.empty() && !(fault && fault->givesNoData())) {
        // The size must come from the same vector that WriteObjectTree then lays out, or the block
        // would not fit the tree.
        void* block = xdmr::arenaAlloc(devsim::ObjectTreeBytes(objects));
        if (!block) {
            // Leaving before the count and length are set keeps the answer from announcing objects
            // that it does not carry.
            return XDMR_NO_MEMORY;
        }
        out.objects = devsim::WriteObjectTree(block, objects);
    }
    out.objectCount = static_cast<uint16_t>(xdmr::stated(fault, devsim::Field::Count, objects.size()));
    // This is the size on the wire, not that of the arena, so it cannot be used to bound the block
    // behind objects.
    out.dataLength = static_cast<uint32_t>(xdmr::stated(fault, devsim::Field::DataLength, devsim::ObjectsWireSize(objects)));
    return XDMR_OK;
}

// The ids and handles of a request, checked: a count with a null pointer is a bad argument.
template <class T>
bool Listed(const T* items, uint16_t count, std::vector<T>& out) {
    // A count of 0 is accepted with any pointer, null included, and leaves the output list empty.
    if (count > 0 && !items) {
        return false;
    }
    out.assign(items, items + count);
    return true;
}

}  // namespace

extern "C" {

XDMR_STATUS XDMR_Get2(XDMR_SYNC_ARGS) {
    // Both lists live outside the two lambdas because the first fills them from the request and
    // the second reads them when it asks the device.
    std::vector<uint32_t> objects;
    std::vector<uint16_t> ids;
    // XDMR_PARTIAL is named here because the second lambda can return it with objects attached,
    // just as it does XDMR_OK.
    return xdmr::SyncAnswer<XDMR_GET2_ANSWER>(
        Op::Get2, true, XDMR_PARTIAL, ReleaseObjects<XDMR_GET2_ANSWER>, mode, target, binding, control, request,
        answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_GET2_REQUEST& in = As<XDMR_GET2_REQUEST>(request);
            // The lists are checked before anything is logged, so a refused request leaves its
            // size limit and its lists out of the log entry.
            if (!Listed(in.objects, in.objectCount, objects) || !Listed(in.ids, in.attributeCount, ids)) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.maxSize = in.maxSize;
            logged.handles = objects;
            logged.attributes = ids;
            // A fault site has room for one object and one attribute, so the first of each stands
            // for the request: objects 7 and 9 with id 3 give the site 7 and 3. An empty list
            // gives 0.
            site.object = objects.empty() ? 0 : objects.front();
            site.attribute = ids.empty() ? 0 : ids.front();
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_GET2_ANSWER& out) {
            const bool ignoreMax = context.fault && context.fault->ignoresMaxSize();
            const devsim::ObjectsAnswer found = devsim::Get2Of(context.call.device->state(), objects, ids,
                                                               As<XDMR_GET2_REQUEST>(request).maxSize, ignoreMax);
            // Any status but these two ends the call before PutObjects, with the answer record
            // untouched.
            if (found.status != XDMR_OK && found.status != XDMR_PARTIAL) {
                return XDMR_STATUS{found.status};
            }
            const XDMR_STATUS status = PutObjects(context, found.objects, out);
            // PutObjects knows nothing of a partial result, so the device's own status is put back
            // on success; an allocation failure takes precedence over it.
            return status == XDMR_OK ? XDMR_STATUS{found.status} : status;
        });
}

XDMR_STATUS XDMR_ListHandleAttributes(XDMR_SYNC_ARGS) {
    std::vector<uint32_t> handles;
    std::vector<uint16_t> ids;
    return xdmr::SyncAnswer<XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER>(
        Op::ListHandleAttributes, false, XDMR_MORE, ReleaseObjects<XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER>, mode, target,
        binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST& in = As<XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST>(request);
            if (!Listed(in.handles, in.handleCount, handles) || !Listed(in.ids, in.attributeCount, ids)) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.handles = handles;
            logged.attributes = ids;
            // Only the object narrows the fault site here; the requested ids go into the log but
            // not into the site.
            site.object = handles.empty() ? 0 : handles.front();
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER& out) {
            // The request has no size limit of its own: the limit comes from the address of the
            // binding, whose first two bytes, read little-endian, select the packet size.
            const size_t packet = devsim::PacketSizeOf(platform::LoadU16LE(context.call.address.bytes, 0));
            const devsim::ObjectsAnswer found =
                devsim::HandleAttributesOf(context.call.device->state(), handles, ids, packet);
            if (found.status != XDMR_OK && found.status != XDMR_MORE) {
                return XDMR_STATUS{found.status};
            }
            // This is the number of ids asked for, not the number of values found, and it is 0
            // when no ids were given.
            out.attributesPerObject = static_cast<uint16_t>(ids.size());
            const XDMR_STATUS status = PutObjects(context, found.objects, out);
            return status == XDMR_OK ? XDMR_STATUS{found.status} : status;
        });
}

XDMR_STATUS XDMR_SetListElement(XDMR_SYNC_ARGS) {
    return xdmr::Sync<XDMR_SET_LIST_ELEMENT_ANSWER>(
        Op::SetListElement, false, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_SET_LIST_ELEMENT_REQUEST& in = As<XDMR_SET_LIST_ELEMENT_REQUEST>(request);
            logged.object = site.object = in.object;
            logged.cls = in.kind;
            logged.state = in.operation;
            // A length with a null pointer is not refused here: the bytes are just left out of the
            // log, and the call goes on to its unsupported status.
            if (in.byteCount > 0 && in.bytes) {
                logged.bytes.assign(in.bytes, in.bytes + in.byteCount);
            }
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context&, XDMR_SET_LIST_ELEMENT_ANSWER&) { return XDMR_STATUS{XDMR_NOT_SUPPORTED}; });
}

}  // extern "C"
