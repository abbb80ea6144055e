// The wrapper's composite operations: the batched and multi-step attribute lists, Get2, the event
// subscriptions (a reply target with the event callback and the plug-in's session record), list
// elements, and the collection of log records from the client's callback thread. Every answer block is
// sized by a dry run of the very writing that fills it.
#include "WrapXdmr/XdmrWrapComposite.h"

#include <cstring>

#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapCall.h"
#include "WrapXdmr/XdmrWrapCompositeWriters.h"
#include "WrapXdmr/XdmrWrapEvent.h"
#include "WrapXdmr/XdmrWrapHooks.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "WrapXdmr/XdmrWrapLists.h"
#include "platform/bytes.h"
#include "platform/thread.h"

#include <algorithm>
#include <atomic>
#include <new>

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

namespace {

constexpr char kSourceFile[] = "XdmrWrapComposite.cpp";
constexpr uint32_t kHandleBytes = 4;
constexpr uint16_t kListingFirst = 1;
constexpr uint16_t kListingContinue = 3;
constexpr uint16_t kListingClose = 4;

// The answer fields every block-carrying answer has, cleared together.
template <class Answer>
void DropBlock(Answer& answer) {
    xdmrFree(answer.block);
    answer = Answer{};
}

// Ends a device listing that is left open: the same request with the continuation and state 4.
template <class Request, class ClientAnswer>
void CloseListing(XdmrWrapClass& object, XDMR_SYNC_FUNCTION function, uint64_t binding, const uint32_t* control,
                  Request request, uint16_t continuation) {
    request.continuation = continuation;
    request.state = kListingClose;
    ClientAnswer closed{};
    xdmrWrapCallClient(object, function, binding, control, &request, &closed);
    XDMR_FreeMemory(closed.values);
}

// The opening of the operations over a session record: 6 before the start, 11 for a missing session,
// control pair, request or answer; the answer cleared.
template <class Request, class Answer>
XdmrStatus OpenSession(XdmrWrapClass*& object, const XdmrWrapSession* session, const uint32_t* control,
                       const Request* request, Answer* answer) {
    object = xdmrWrapStarted();
    if (!object) {
        return kXdmrNotStarted;
    }
    if (!session || !control || !request || !answer) {
        return kXdmrBadArgument;
    }
    *answer = Answer{};
    return kXdmrSuccess;
}

}  // namespace

XdmrStatus xdmrWrapListHandleAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                        XdmrWrapListHandleAttributesRequest* request, XdmrWrapObjectsAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = OpenSession(object, session, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    if (request->handleCount == 0) {
        return kXdmrNotStarted;
    }
    if (!request->handles) {
        return kXdmrBadArgument;
    }
    const uint16_t fit = gGetPacketHandleCount(xdmrGetPacketSize(session->bindAddressRecord), request->attributeCount,
                                               request->ids);
    const uint16_t batch = std::min(request->handleCount, fit);
    // No ids, or not one handle per packet: the same request would only be repeated.
    if (batch == 0) {
        return kXdmrBadArgument;
    }
    // Each batch goes out in a request of its own, so the caller's request stays as it was.
    XdmrStatus status = kXdmrSuccess;
    for (uint32_t at = 0; at < request->handleCount; at += batch) {
        XdmrWrapListHandleAttributesRequest part = *request;
        part.handleCount = static_cast<uint16_t>(std::min<uint32_t>(batch, request->handleCount - at));
        part.handles = request->handles + at;
        XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER client{};
        XdmrClientMemory memory(client.objects);
        status = xdmrWrapCallClient(*object, XDMR_ListHandleAttributes, session->binding, control, &part, &client);
        if (status != kXdmrSuccess) {
            continue;
        }
        status = xdmrWrapCheckBufferSize(session, answer->length + client.dataLength, 0, kSourceFile, __LINE__);
        if (status != kXdmrSuccess) {
            continue;
        }
        const XdmrStatus written = xdmrWrapAppendObjects(&answer->block, &answer->length,
                                                         XdmrObjectForm::kHandleAttributes, client.objects,
                                                         client.objectCount);
        if (written != kXdmrSuccess) {
            DropBlock(*answer);
            return written;
        }
        answer->read = answer->block;
        answer->objectCount = static_cast<uint16_t>(answer->objectCount + client.objectCount);
        answer->attributesPerObject = client.attributesPerObject;
    }
    if (status != kXdmrSuccess && status != kXdmrMore) {
        DropBlock(*answer);
    }
    return status;
}

XdmrStatus xdmrWrapListJobAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                     XdmrWrapListJobAttributesRequest* request,
                                     XdmrWrapListJobAttributesAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = OpenSession(object, session, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    XDMR_LOG(0, kXdmrLogTrace, "--- xdmrWrapListJobAttributes START ---");
    XDMR_LOG(0, kXdmrLogTrace, "Step1. ListJobs");
    XdmrWrapListJobsAnswer jobs{};
    XdmrStatus status = xdmrWrapListJobs(session, control, &request->jobs, &jobs);
    if (status == kXdmrSuccess && jobs.announced != jobs.count) {
        status = kXdmrMore;
        XDMR_LOG(0, kXdmrLogXdmrResult, "xdmrWrapListJobAttributes(%s)", xdmrFormatU16First(status));
    }
    if (status != kXdmrSuccess) {
        xdmrFree(jobs.block);
        return status;
    }
    answer->continuation = jobs.continuation;
    answer->selector = jobs.selector;
    answer->kind = jobs.kind;
    answer->cls = jobs.cls;
    answer->count = jobs.count;
    if (jobs.count == 0) {
        xdmrFree(jobs.block);
        return status;
    }
    XDMR_LOG(0, kXdmrLogTrace, "Step2. xdmrWrapListHandleAttributes");
    // The job list's block holds the client's u32 handles as they came, in a block of the allocator's
    // alignment.
    XdmrWrapListHandleAttributesRequest handles{};
    handles.handleCount = jobs.count;
    handles.handles = reinterpret_cast<const uint32_t*>(jobs.block);
    handles.attributeCount = request->attributeCount;
    handles.ids = request->ids;
    XdmrWrapObjectsAnswer objects{};
    status = xdmrWrapListHandleAttributes(session, control, &handles, &objects);
    xdmrFree(jobs.block);
    if (status == kXdmrSuccess && objects.length > 0) {
        status = xdmrWrapCheckBufferSize(session, objects.length, 0, kSourceFile, __LINE__);
    }
    if (status != kXdmrSuccess) {
        xdmrFree(objects.block);
        *answer = XdmrWrapListJobAttributesAnswer{};
        return status;
    }
    answer->count = objects.objectCount;
    answer->attributesPerObject = objects.attributesPerObject;
    answer->read = objects.block;
    answer->block = objects.block;
    answer->length = objects.length;
    return status;
}

namespace {

// A growing array of u32 handles in a block of the wrapper's allocator.
struct HandleList {
    uint8_t* block = nullptr;
    uint32_t count = 0;

    ~HandleList() { xdmrFree(block); }
    uint32_t at(uint32_t i) const { return platform::LoadU32LE(block, i * kHandleBytes); }
    // Appends count handles of a list answer's block: false when the block cannot grow.
    bool Append(const uint8_t* handles, uint16_t more) {
        if (more == 0) {
            return true;
        }
        auto* grown = static_cast<uint8_t*>(XDMR_ALLOC((count + more) * kHandleBytes));
        if (!grown) {
            return false;
        }
        if (count > 0) {
            std::memcpy(grown, block, count * kHandleBytes);
        }
        std::memcpy(grown + count * kHandleBytes, handles, more * kHandleBytes);
        xdmrFree(block);
        block = grown;
        count += more;
        return true;
    }
};

// Step 1 of ListObjectAttributes: every object of the class, paged to the end of the listing. The last
// page's status; a listing left open by a failure here is closed.
XdmrStatus ListAllObjects(XdmrWrapClass& object, const XdmrWrapSession& session, const uint32_t* control,
                          uint16_t cls, HandleList& handles) {
    XdmrWrapListObjectsRequest list{0, 0, kListingFirst, cls};
    for (;;) {
        XdmrWrapListObjectsAnswer page{};
        const XdmrStatus status = xdmrWrapListObjects(&session, control, &list, &page);
        const bool kept = status != kXdmrSuccess && status != kXdmrMore ? true : handles.Append(page.read, page.count);
        xdmrFree(page.block);
        if (!kept) {
            if (status == kXdmrMore && page.continuation != 0) {
                XdmrWrapListObjectsRequest close = list;
                close.continuation = page.continuation;
                close.state = kListingClose;
                XdmrWrapListObjectsAnswer closed{};
                xdmrWrapListObjects(&session, control, &close, &closed);
                xdmrFree(closed.block);
            }
            return kXdmrOutOfMemory;
        }
        if (status != kXdmrMore || page.continuation == 0) {
            return status;
        }
        list.continuation = page.continuation;
        list.state = kListingContinue;
    }
}

// Step 3 of ListObjectAttributes for one object: its attributes, each written as a tagged value. 1 when
// they were appended; the client's or the size check's status when the object is skipped; 0x8009 when
// the block cannot grow; 9 or 5 from the writing.
XdmrStatus AppendObjectAttributes(XdmrWrapClass& object, const XdmrWrapSession& session, const uint32_t* control,
                                  const XdmrWrapListObjectAttributesRequest& request, uint32_t handle,
                                  XdmrWrapListObjectAttributesAnswer& answer) {
    XDMR_LIST_ATTRIBUTES_REQUEST list{};
    list.maxSize = xdmrGetPacketSize(session.bindAddressRecord);
    list.state = kListingFirst;
    list.object = handle;
    list.idCount = request.attributesPerObject;
    list.ids = request.ids;
    XDMR_LIST_ATTRIBUTES_ANSWER client{};
    XdmrClientMemory memory(client.values);
    XdmrStatus status = xdmrWrapCallClient(object, XDMR_ListAttributes, session.binding, control, &list, &client);
    if (status == kXdmrMore && client.continuation != 0) {
        // One object's attributes that do not fit a packet are not taken: its listing is ended.
        CloseListing<XDMR_LIST_ATTRIBUTES_REQUEST, XDMR_LIST_ATTRIBUTES_ANSWER>(object, XDMR_ListAttributes,
                                                                              session.binding, control, list,
                                                                              client.continuation);
    }
    if (status != kXdmrSuccess) {
        return status;
    }
    if (client.attributeCount > 0 && !client.values) {
        return kXdmrBadArgument;
    }
    status = xdmrWrapCheckBufferSize(&session, answer.length + kHandleBytes * client.attributeCount + client.dataLength,
                                     0, kSourceFile, __LINE__);
    if (status != kXdmrSuccess) {
        return status;
    }
    if (answer.count + client.attributeCount > 0xFFFF) {
        return kXdmrBufferOverSize;
    }
    status = xdmrWrapAppendObjectValues(&answer.block, &answer.length, handle, client.values, client.attributeCount);
    if (status == kXdmrSuccess) {
        answer.count = static_cast<uint16_t>(answer.count + client.attributeCount);
    }
    return status;
}

}  // namespace

XdmrStatus xdmrWrapListObjectAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                        XdmrWrapListObjectAttributesRequest* request,
                                        XdmrWrapListObjectAttributesAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = OpenSession(object, session, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    // The values are taken in whole objects: without attributes per object there is no whole object.
    if (request->attributesPerObject == 0 || !request->ids) {
        return kXdmrBadArgument;
    }
    XDMR_LOG(0, kXdmrLogTrace, "--- ListObjects START ---");
    XDMR_LOG(0, kXdmrLogTrace, "Step1. XdmrListObjects");
    HandleList handles;
    XdmrStatus status = ListAllObjects(*object, *session, control, request->cls, handles);
    if (handles.count == 0) {
        return status;
    }

    XDMR_LOG(0, kXdmrLogTrace, "Step2. ListObjectAttributes");
    request->packetSize = xdmrGetPacketSize(session->bindAddressRecord);
    XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER client{};
    XdmrClientMemory memory(client.values);
    status = xdmrWrapCallClient(*object, XDMR_ListObjectAttributes, session->binding, control, request, &client);
    if (status != kXdmrSuccess && status != kXdmrMore) {
        return status;
    }
    const bool more = status == kXdmrMore;
    auto closeStep2 = [&] {
        if (more && client.continuation != 0) {
            CloseListing<XdmrWrapListObjectAttributesRequest, XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER>(
                *object, XDMR_ListObjectAttributes, session->binding, control, *request, client.continuation);
        }
    };
    if (client.valueCount > 0 && !client.values) {
        closeStep2();
        return kXdmrBadArgument;
    }
    // An answer without values ends the operation with 1 and nothing collected.
    if (client.valueCount == 0) {
        closeStep2();
        return kXdmrSuccess;
    }
    const uint16_t taken = static_cast<uint16_t>(client.valueCount - client.valueCount % request->attributesPerObject);
    answer->continuation = client.continuation;
    answer->state = client.state;
    status = xdmrWrapAppendTaggedValues(&answer->block, &answer->length, client.values, taken);
    if (status != kXdmrSuccess) {
        closeStep2();
        DropBlock(*answer);
        return status;
    }
    answer->count = taken;
    if (!more) {
        answer->read = answer->block;
        XDMR_LOG(0, kXdmrLogTrace, "--- XdmrListObjectAttributes END ---");
        return kXdmrSuccess;
    }

    XDMR_LOG(0, kXdmrLogTrace, "Step3. ListAttributes");
    // The objects after the one of the last value written; all of them when none was written.
    uint32_t next = 0;
    if (taken > 0) {
        const uint32_t last = client.values[taken - 1].object;
        for (uint32_t i = 0; i < handles.count; ++i) {
            if (handles.at(i) == last) {
                next = i + 1;
            }
        }
    }
    // A handle whose request or size check fails is skipped; a block that cannot grow or a value that
    // cannot be converted ends the walk.
    status = kXdmrSuccess;
    for (uint32_t i = next; i < handles.count && status == kXdmrSuccess; ++i) {
        const XdmrStatus appended = AppendObjectAttributes(*object, *session, control, *request, handles.at(i), *answer);
        if (appended == kXdmrOutOfMemory || appended == kXdmrNotConvertible) {
            status = appended;
        }
    }
    // Every object is now collected: the device's listing of step 2 is ended, and the result says so.
    closeStep2();
    if (status != kXdmrSuccess) {
        DropBlock(*answer);
        return status;
    }
    answer->continuation = 0;
    answer->state = kListingClose;
    answer->read = answer->block;
    XDMR_LOG(0, kXdmrLogTrace, "--- XdmrListObjectAttributes END ---");
    return kXdmrSuccess;
}

XdmrStatus xdmrWrapGet2(const XdmrWrapSession* session, const uint32_t* control, const XdmrWrapGet2Request* request,
                        XdmrWrapCountedAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = OpenSession(object, session, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    XDMR_GET2_ANSWER client{};
    XdmrClientMemory memory(client.objects);
    const XdmrStatus status = xdmrWrapCallClient(*object, XDMR_Get2, session->binding, control, request, &client);
    if (status == kXdmrPartialRead && (!client.objects || client.objectCount == 0)) {
        return status;
    }
    if (status != kXdmrSuccess && status != kXdmrPartialRead) {
        return status;
    }
    const XdmrStatus written =
        xdmrWrapAppendObjects(&answer->block, &answer->length, XdmrObjectForm::kGet2, client.objects, client.objectCount);
    if (written != kXdmrSuccess) {
        DropBlock(*answer);
        return written;
    }
    answer->count = client.objectCount;
    answer->read = answer->block;
    return kXdmrSuccess;
}

XdmrStatus xdmrWrapSetListElement(uint64_t binding, const uint32_t* control, const XdmrWrapSetListElementRequest* request,
                                  uint32_t* answer, XDMR_EVENT_CALLBACK callback, void* context) {
    XdmrWrapClass* object = xdmrWrapStarted();
    if (!object) {
        return kXdmrNotStarted;
    }
    if (binding == 0 || !control || !request || !answer) {
        return kXdmrBadArgument;
    }
    answer[0] = 0;
    answer[1] = 0;
    if (request->kind == kXdmrEventSubscriptionList) {
        XdmrSubscribeRequest subscription{};
        subscription.objectClass = request->object;
        subscription.parameters = request->value;
        subscription.parameterLength = request->valueLength;
        switch (request->operation) {
            case 1:
            case 2:
                return xdmrWrapSubscribeEvent2(binding, control, &subscription, nullptr, callback, context);
            case 3:
            case 4:
                return xdmrWrapUnsubscribeEvent2(binding, control, &subscription);
            default:
                return kXdmrNotStarted;
        }
    }
    if (request->byteCount > 0 && !request->bytes) {
        return kXdmrBadArgument;
    }
    // The element kind is the attribute id of the value; a kind beyond 16 bits names no attribute.
    if (request->kind > 0xFFFF) {
        return kXdmrNotConvertible;
    }
    const auto attribute = static_cast<uint16_t>(request->kind);
    uint8_t* bytes = nullptr;
    if (request->byteCount > 0) {
        bytes = static_cast<uint8_t*>(XDMR_ALLOC(request->byteCount));
        if (!bytes) {
            return kXdmrOutOfMemory;
        }
        std::memcpy(bytes, request->bytes, request->byteCount);
    }
    XDMR_TEXT* value = nullptr;
    uint16_t lengthPair[2] = {0, 0};
    XdmrStatus status = GlueToXdmrAttribute(&value, lengthPair, attribute, request->value, request->valueLength);
    if (status == kXdmrSuccess) {
        const XDMR_SET_LIST_ELEMENT_REQUEST set{request->operation, request->flags, request->byteCount, bytes,
                                                request->object, request->kind, value, lengthPair[0]};
        XDMR_SET_LIST_ELEMENT_ANSWER client{};
        status = xdmrWrapCallClient(*object, XDMR_SetListElement, binding, control, &set, &client);
    }
    if (value) {
        GlueToXdmrAttributeFree(value, attribute);
    }
    xdmrFree(bytes);
    return status;
}

namespace {

// A collection whose wait ended with no record and no last batch: the device did not answer.
constexpr XdmrStatus kXdmrNoResponse = XDMR_NO_RESPONSE;
constexpr uint32_t kRecordWaitLocalMs = 20000;
constexpr uint32_t kRecordWaitMs = 10000;
constexpr uint32_t kRecordWaitMaxMs = 1800000;

// The wait of one record collection, shared by the calling thread and the client's callback thread.
// The callback thread writes the status and the answer; the calling thread reads them only after the
// unbind has drained the binding, so no callback runs by then.
struct RecordsWait {
    platform::Event event{false};
    XdmrStatus status = kXdmrSuccess;
    uint16_t requested = 0;
    XdmrWrapCountedAnswer* answer = nullptr;
    // Set by the callback that ended the collection; a batch after it is given back untouched.
    std::atomic<bool> finished{false};
    // Set by the calling thread once its wait is over: later batches are given back untouched.
    std::atomic<bool> closed{false};
};

// The wait for a collection of count records over an address of this type.
uint32_t RecordsWaitMs(uint16_t addressType, uint16_t count) {
    const bool local = addressType == XDMR_ADDR_PORT || addressType == XDMR_ADDR_USB ||
                       addressType == XDMR_ADDR_IEEE1394_JOB || addressType == XDMR_ADDR_IEEE1394;
    const uint64_t wait = static_cast<uint64_t>(count) * (local ? kRecordWaitLocalMs : kRecordWaitMs);
    return static_cast<uint32_t>(std::min<uint64_t>(wait, kRecordWaitMaxMs));
}

void FinishRecords(RecordsWait& wait, XdmrStatus status) {
    wait.status = wait.answer->count > 0 ? kXdmrSuccess : status;
    wait.finished.store(true);
    wait.event.Set();
}

// The records callback, on the client's callback thread: 1 and 29 append their records (29 waits for
// the next batch); any other status ends the collection. Whenever the answer holds a record the stored
// status is 1. The client's record is always given back.
void RecordsArrived(uint64_t, uint16_t, void* context, uint16_t status, void* record) {
    auto* wait = static_cast<RecordsWait*>(context);
    if (!wait || wait->finished.load() || wait->closed.load()) {
        XDMR_ReleaseParam(record);
        return;
    }
    XdmrStatus ended = 0;
    if (status == kXdmrSuccess || status == kXdmrMoreRecords) {
        const auto* records = static_cast<const XDMR_RECORDS*>(record);
        XdmrWrapCountedAnswer& answer = *wait->answer;
        XdmrStatus appended = kXdmrSuccess;
        if (records && records->count > 0) {
            appended = xdmrWrapAppendRecords(&answer.block, &answer.length, records->records, records->count);
        }
        if (appended == kXdmrSuccess && records) {
            answer.count = static_cast<uint16_t>(answer.count + records->count);
            answer.read = answer.block;
        }
        if (appended != kXdmrSuccess) {
            ended = appended;
        } else if (status == kXdmrSuccess) {
            ended = kXdmrSuccess;
        } else if (answer.count > 0) {
            wait->status = kXdmrSuccess;
        }
    } else {
        ended = status;
    }
    XDMR_ReleaseParam(record);
    if (ended != 0) {
        FinishRecords(*wait, ended);
    }
}

}  // namespace

XdmrStatus xdmrWrapAcquireRecords2(const XdmrProtocolAddress* address, uint64_t binding, const uint32_t* control,
                                   const XdmrWrapAcquireRecords2Request* request, XdmrWrapCountedAnswer* answer) {
    XdmrWrapClass* object = xdmrWrapStarted();
    if (!object || !address || binding == 0 || !control || !request || !answer) {
        return kXdmrNotStarted;
    }
    *answer = XdmrWrapCountedAnswer{};
    void* block = XDMR_ALLOC(sizeof(RecordsWait));
    if (!block) {
        return kXdmrOutOfMemory;
    }
    auto* wait = new (block) RecordsWait;
    auto release = [&] {
        wait->~RecordsWait();
        xdmrFree(block);
    };
    if (!wait->event.Valid()) {
        release();
        return kXdmrNotStarted;
    }
    // The requested count is the low word of the request's record number.
    wait->requested = static_cast<uint16_t>(request->number);
    wait->answer = answer;
    const uint32_t waitMs = RecordsWaitMs(platform::LoadU16LE(address->bytes, XDMR_ADDRESS_TYPE_OFFSET), wait->requested);

    XdmrReplyTarget target{};
    XdmrStatus status = object->PrepareReplyTarget(binding, control, &target);
    if (status == kXdmrSuccess) {
        target.callback = reinterpret_cast<void*>(&RecordsArrived);
        target.context = wait;
        status = XDMR_AcquireRecords2(XDMR_MODE_CALLBACK, &target, binding, control, request, nullptr);
    }
    if (status != kXdmrSuccess) {
        release();
        return status;
    }
    wait->event.Wait(waitMs);
    wait->closed.store(true);
    // The unbind drains the binding: once it returns no batch runs or starts, so the wait and the
    // answer are ours again. A binding the wrapper does not list is drained at the client.
    if (object->Unbind(binding) != kXdmrSuccess) {
        XDMR_Unbind(binding);
    }
    if (wait->finished.load()) {
        status = wait->status;
    } else {
        status = answer->count > 0 ? kXdmrSuccess : kXdmrNoResponse;
    }
    release();
    if (status != kXdmrSuccess) {
        DropBlock(*answer);
    }
    return status;
}
