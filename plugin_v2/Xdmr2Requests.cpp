// The version-2 request layer over the wrapper's Echo, Get2 and GetListElement.
#include "plugin_v2/Xdmr2Requests.h"

#include <algorithm>
#include <cstring>

#include "WrapXdmr/XdmrWrapComposite.h"
#include "WrapXdmr/XdmrWrapLists.h"
#include "platform/bytes.h"
#include "plugin_common/Fold.h"
#include "plugin_common/PagedCollector.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

// The answer size every Get2 and GetListElement asks for.
constexpr uint16_t kPageSize = 492;
constexpr XdmrStatus kStatusNoConnection = 20;

constexpr XdmrStatus kStatusTooLargeFirst = 34;
constexpr int32_t kStopFallbacks = 16004;
constexpr uint32_t kElementHeaderBytes = 4;  // {u16 id, u16 element count}
constexpr uint32_t kMaxElementResult = 0xFFFF;

// Out of memory, ours or the client's: a smaller request would not read the attribute either, and a
// fallback that then answered "not read" would hide the failure from the caller.
bool OutOfMemory(int32_t status) {
    return status == kXdmr2RequestNoMemory || status == plugin::WidenStatus(kXdmrOutOfMemory);
}

// GetListElement: 1 and 29 carry data, 29 means more; a handle that cannot grow answers 27.
constexpr plugin::PagingPolicy kPagingGetListElement{
    kPageSize, {kXdmrSuccess, kXdmrMoreRecords, 0}, {kXdmrMoreRecords, 0, 0}, kXdmr2RequestNoRoom};
// ListObjects2: 1, 4 and 29 carry data, 4 and 29 mean more; a handle that cannot grow answers 27.
constexpr plugin::PagingPolicy kPagingListObjects2{kPageSize,
                                                   {kXdmrSuccess, kXdmrMore, kXdmrMoreRecords},
                                                   {kXdmrMore, kXdmrMoreRecords, 0},
                                                   kXdmr2RequestNoRoom};
constexpr uint32_t kHandleBytes = 4;
constexpr uint32_t kMaxListedObjects = 0xFFFF;  // the answers' u16 count carries the listing on

const XdmrWrapSession* Wrap(const Xdmr2Session* session) {
    // The session begins with the wrapper's session head (asserted with the record).
    return reinterpret_cast<const XdmrWrapSession*>(session);
}

// Grows the handle's block to at least size bytes, keeping its lock state; the resize error.
int32_t GrowTo(Handle handle, uint32_t size) {
    uint32_t held = 0;
    int32_t status = HandleGetSizeChecked(handle, &held);
    if (status != kMemNoError || held >= size) {
        return status;
    }
    const uint8_t state = HandleGetState(handle);
    HandleUnlock(handle);
    status = HandleSetSize(handle, size);
    HandleSetState(handle, state);
    return status;
}

// A batch the device could not answer as it was sent.
bool Narrows(XdmrStatus status) {
    return status == kXdmrPartialRead || status == kStatusTooLargeFirst || status == kXdmrBufferOverSize ||
           status == kXdmrBadArgument;
}
// A single object the device could not answer that is left out.
bool SkipsSingle(XdmrStatus status) {
    return status == kXdmrPartialRead || status == kXdmrBadArgument || status == kXdmrSuccess;
}

// Re-packs the Get2 answer of one object at the block's start in place to {u16 id, value} entries: 0,
// the entries in *entries and the bytes in *length; 9 for an answer its own lengths do not hold. An
// empty answer (the object skipped) is 0 entries.
int32_t Repack(uint8_t* block, uint32_t size, uint32_t* entries, uint32_t* length) {
    *entries = 0;
    *length = 0;
    if (size == 0) {
        return 0;
    }
    platform::ByteReader reader(block, size);
    reader.U32();
    const uint16_t count = reader.U16();
    uint32_t written = 0;
    for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
        const uint16_t id = reader.U16();
        const uint16_t valueLength = reader.U16();
        const uint8_t* value = reader.Take(valueLength);
        if (!value) {
            break;
        }
        // The write position stays at least 6 bytes behind the read position: memmove within the block.
        platform::StoreU16LE(block, written, id);
        std::memmove(block + written + 2, value, valueLength);
        written += 2u + valueLength;
    }
    if (reader.Failed()) {
        return static_cast<int32_t>(plugin::kShortAnswer);
    }
    *entries = count;
    *length = written;
    return 0;
}

// The handle's block as one work buffer of the caller's size.
uint32_t SizeOf(Handle handle) {
    uint32_t size = 0;
    return HandleGetSizeChecked(handle, &size) == kMemNoError ? size : 0;
}

// The sink of a list-element read: the growing handle, every refusal answering 27, and an answer that
// adds nothing while more follows refused too, so that a device that never advances ends the listing.
class ElementSink final : public plugin::PageSink {
public:
    explicit ElementSink(Handle handle, const plugin::PagingPolicy& policy = kPagingGetListElement)
        : inner_(handle, policy) {}
    int32_t Append(const uint8_t* bytes, uint32_t length) override {
        if (length == 0 && stalled_) {
            return kXdmr2RequestNoRoom;
        }
        return inner_.Append(bytes, length) != 0 ? kXdmr2RequestNoRoom : 0;
    }
    uint32_t Offset() const override { return inner_.Offset(); }
    void SetStalled(bool stalled) { stalled_ = stalled; }

private:
    plugin::HandleSink inner_;
    bool stalled_ = false;
};

}  // namespace

int32_t xdmr2Echo(Xdmr2Session* session, uint8_t* buffer, uint32_t* length, uint8_t* headerByte) {
    if (!session) {
        return kXdmr2RequestBadArgument;
    }
    const bool withData = buffer && length && *length != 0;
    XdmrWrapEchoRequest request{};
    if (withData) {
        request.data = buffer;
        request.length = *length;
    }
    XdmrWrapEchoAnswer answer{};
    const XdmrStatus status = xdmrWrapEcho(session->binding, session->requestControl, &request, &answer);
    if (status != kXdmrSuccess) {
        xdmrWrapFree(answer.data);
        return static_cast<int32_t>(plugin::WidenStatus(status));
    }
    if (withData) {
        std::memset(buffer, 0, *length);
        const uint32_t copied = answer.data ? std::min<uint32_t>(answer.length, *length) : 0;
        if (copied) {
            std::memcpy(buffer, answer.data, copied);
        }
        *length = copied;
    } else if (headerByte) {
        *headerByte = answer.first;
    }
    xdmrWrapFree(answer.data);
    return 0;
}

int32_t xdmr2Get2Paged(Xdmr2Session* session, uint16_t objectCount, const uint32_t* objects,
                       uint16_t attributeCount, const uint16_t* ids, Handle handle, uint32_t* size,
                       uint32_t* answered) {
    if (!session || !handle || !size || (objectCount != 0 && !objects)) {
        return kXdmr2RequestBadArgument;
    }
    uint16_t batch = objectCount;
    uint16_t remaining = objectCount;
    uint32_t position = 0;
    uint32_t total = 0;
    uint32_t done = 0;
    while (remaining > 0) {
        const uint16_t sent = std::min(batch, remaining);
        XdmrWrapGet2Request request{};
        request.maxSize = kPageSize;
        request.objectCount = sent;
        request.objects = objects + position;
        request.attributeCount = attributeCount;
        request.ids = ids;
        XdmrWrapCountedAnswer answer{};
        const XdmrStatus status = xdmrWrapGet2(Wrap(session), session->requestControl, &request, &answer);
        if (status == kXdmrSuccess && answer.count > 0) {
            const uint32_t length = answer.read ? answer.length : 0;
            if (GrowTo(handle, total + length) != kMemNoError) {
                xdmrWrapFree(answer.block);
                return kXdmr2RequestNoRoom;
            }
            if (length) {
                std::memcpy(*handle + total, answer.read, length);
            }
            xdmrWrapFree(answer.block);
            const uint16_t covered = std::min<uint16_t>(answer.count, sent);
            total += length;
            position += covered;
            remaining = static_cast<uint16_t>(remaining - covered);
            done += covered;
            continue;
        }
        xdmrWrapFree(answer.block);
        // A status 1 that covers no object counts as a batch the device could not answer, so the same
        // request is never sent again unchanged.
        if (status != kXdmrSuccess && !Narrows(status)) {
            return static_cast<int32_t>(plugin::WidenStatus(status));
        }
        if (sent > 1) {
            batch = static_cast<uint16_t>(sent / 2);
            continue;
        }
        if (!SkipsSingle(status)) {
            return static_cast<int32_t>(plugin::WidenStatus(status));
        }
        ++position;
        --remaining;
    }
    *size = total;
    if (answered) {
        *answered = done;
    }
    return 0;
}

int32_t xdmr2GetListElementPaged(Xdmr2Session* session, uint32_t object, uint16_t attribute, Handle handle,
                                 uint32_t* size, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !handle || !size) {
        return kXdmr2RequestBadArgument;
    }
    const uint8_t state = HandleGetState(handle);
    HandleLock(handle);
    ElementSink sink(handle);
    uint16_t previousCount = 0;
    const plugin::ListingResult result =
        plugin::CollectPages(kPagingGetListElement, sink, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
            XdmrWrapGetListElementRequest request{};
            request.continuation = page.continuation;
            request.maxSize = page.maxSize;
            request.state = page.state;
            request.object = object;
            request.attribute = attribute;
            request.previousCount = previousCount;
            XdmrWrapListAnswer answer{};
            const XdmrStatus status =
                xdmrWrapGetListElement(Wrap(session), session->requestControl, &request, &answer);
            const uint32_t length = answer.read ? answer.length : 0;
            sink.SetStalled(status == kXdmrMoreRecords && answer.continuation != 0 && length == 0);
            previousCount = answer.count;
            *out = {answer.continuation, answer.count, answer.read, length, answer.block};
            return status;
        });
    HandleSetState(handle, state);
    if (count) {
        *count = result.entries;
    }
    if (result.status == 0) {
        *size = result.bytes;
    }
    return result.status;
}

int32_t xdmr2GetAllAttributes(Xdmr2Session* session, uint32_t object, uint16_t attributeCount, const uint16_t* ids,
                              Handle handle, uint32_t* size, uint32_t* count) {
    if (!session || attributeCount == 0 || !ids || !handle || !size) {
        return kXdmr2RequestBadArgument;
    }
    uint32_t length = 0;
    const int32_t status = xdmr2Get2Paged(session, 1, &object, attributeCount, ids, handle, &length, nullptr);
    if (status != 0) {
        return status;
    }
    uint32_t entries = 0;
    uint32_t packed = 0;
    const int32_t repacked = Repack(*handle, length, &entries, &packed);
    if (repacked != 0) {
        return repacked;
    }
    *size = packed;
    if (count) {
        *count = entries;
    }
    return 0;
}

int32_t xdmr2GetAttributesSingly(Xdmr2Session* session, uint32_t object, uint16_t attributeCount,
                                 const uint16_t* ids, Handle handle, uint32_t* size, uint32_t* count) {
    if (!session || attributeCount == 0 || !ids || !handle || !size) {
        return kXdmr2RequestBadArgument;
    }
    Handle work = HandleNewClear(std::max<uint32_t>(SizeOf(handle), 1));
    if (!work) {
        return kXdmr2RequestNoMemory;
    }
    int32_t status = 0;
    uint32_t total = 0;
    uint32_t entries = 0;
    for (uint16_t i = 0; i < attributeCount && status == 0; ++i) {
        uint32_t length = 0;
        status = xdmr2GetAllAttributes(session, object, 1, &ids[i], work, &length, nullptr);
        uint32_t held = 0;
        if (status == 0) {
            // The re-packed answer holds the entry or nothing (the device skipped the attribute).
            held = length != 0 ? 1 : 0;
            if (GrowTo(handle, total + length) != kMemNoError) {
                status = kXdmr2RequestNoRoom;
            } else if (length) {
                std::memcpy(*handle + total, *work, length);
            }
        }
        if (status == 0) {
            total += length;
            entries += held;
        }
    }
    HandleDispose(work);
    if (status == 0) {
        *size = total;
        if (count) {
            *count = entries;
        }
    }
    return status;
}

int32_t xdmr2GetAttributesByElement(Xdmr2Session* session, uint32_t object, uint16_t attributeCount,
                                    const uint16_t* ids, Handle handle, uint32_t* size, uint32_t* count) {
    if (!session || attributeCount == 0 || !ids || !handle || !size) {
        return kXdmr2RequestBadArgument;
    }
    Handle work = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!work) {
        return kXdmr2RequestNoMemory;
    }
    int32_t status = 0;
    uint32_t total = 0;
    for (uint16_t i = 0; i < attributeCount && status == 0; ++i) {
        uint32_t length = 0;
        uint32_t elements = 0;
        status = xdmr2GetListElementPaged(session, object, ids[i], work, &length, &elements);
        if (status != 0) {
            break;
        }
        // Offsets of the result are 16-bit: a result past 65535 bytes is refused, never wrapped.
        if (elements > kMaxElementResult || length > kMaxElementResult - kElementHeaderBytes - total) {
            status = kXdmr2RequestNoRoom;
            break;
        }
        const uint32_t end = total + kElementHeaderBytes + length;
        if (GrowTo(handle, end) != kMemNoError) {
            status = kXdmr2RequestNoRoom;
            break;
        }
        platform::StoreU16LE(*handle, total, ids[i]);
        platform::StoreU16LE(*handle, total + 2, static_cast<uint16_t>(elements));
        if (length) {
            std::memcpy(*handle + total + kElementHeaderBytes, *work, length);
        }
        total = end;
    }
    HandleDispose(work);
    if (status == 0) {
        *size = total;
        if (count) {
            *count = attributeCount;
        }
    }
    return status;
}

int32_t xdmr2GetAttributesByElementChecked(Xdmr2Session* session, uint32_t object, uint16_t attributeCount,
                                           const uint16_t* ids, Handle handle, uint32_t* size, uint32_t* count) {
    if (!session || attributeCount == 0 || !ids || !handle || !size || !count) {
        return kXdmr2RequestBadArgument;
    }
    return xdmr2GetAttributesByElement(session, object, attributeCount, ids, handle, size, count);
}

int32_t xdmr2GetAttributes(Xdmr2Session* session, uint32_t object, uint16_t attributeCount, const uint16_t* ids,
                           Handle handle, uint32_t* size, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || attributeCount == 0 || !ids || !handle || !size) {
        return kXdmr2RequestBadArgument;
    }
    int32_t status = xdmr2GetAllAttributes(session, object, attributeCount, ids, handle, size, count);
    if (status == kStatusNoConnection || OutOfMemory(status)) {
        return status;
    }
    if (status != 0 && attributeCount > 1) {
        status = xdmr2GetAttributesSingly(session, object, attributeCount, ids, handle, size, count);
    }
    if (status == 0 || status == kStatusNoConnection || status == kStopFallbacks || OutOfMemory(status)) {
        return status;
    }
    return xdmr2GetAttributesByElement(session, object, attributeCount, ids, handle, size, count);
}

namespace {

constexpr uint8_t kListExSelector = 4;
constexpr uint32_t kListExMaxBytes = 0xFFFF;

// ListEx: 512 bytes a page; 1 and 4 carry data, 4 means more; the resize error ends the listing.
constexpr plugin::PagingPolicy kPagingListEx{512, {kXdmrSuccess, kXdmrMore, 0}, {kXdmrMore, 0, 0}, 0};

// The sink of a ListEx: the growing handle, refusing what passes the 16-bit total with 27.
class ListExSink final : public plugin::PageSink {
public:
    explicit ListExSink(Handle handle) : inner_(handle, kPagingListEx) {}
    int32_t Append(const uint8_t* bytes, uint32_t length) override {
        if (length > kListExMaxBytes - inner_.Offset()) {
            return kXdmr2RequestNoRoom;
        }
        return inner_.Append(bytes, length);
    }
    uint32_t Offset() const override { return inner_.Offset(); }

private:
    plugin::HandleSink inner_;
};

}  // namespace

int32_t xdmr2ListEx(Xdmr2Session* session, uint32_t object, uint16_t attribute, uint16_t* valueType, Handle handle,
                    uint32_t* size, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !handle || !size) {
        return kXdmr2RequestBadArgument;
    }
    const uint8_t state = HandleGetState(handle);
    HandleLock(handle);
    ListExSink sink(handle);
    const plugin::ListingResult result =
        plugin::CollectPages(kPagingListEx, sink, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
            XdmrWrapListExRequest request{};
            request.continuation = page.continuation;
            request.maxSize = page.maxSize;
            request.state = page.state;
            request.object = object;
            request.selector = kListExSelector;
            request.attribute = &attribute;
            XdmrWrapListExAnswer answer{};
            const XdmrStatus status = xdmrWrapListEx(Wrap(session), session->requestControl, &request, &answer);
            if (valueType && kPagingListEx.CarriesData(status) && page.state != plugin::kListingEnd) {
                *valueType = answer.valueType;
            }
            *out = {answer.continuation, answer.itemCount, answer.read, answer.read ? answer.length : 0u,
                    answer.block};
            return status;
        });
    HandleSetState(handle, state);
    if (count) {
        *count = result.entries;
    }
    if (result.status == 0) {
        *size = result.bytes;
    }
    return result.status;
}

int32_t xdmr2ExecuteMethod(Xdmr2Session* session, uint32_t object, uint16_t method, const uint8_t* params,
                           const uint16_t* paramLength, uint8_t* answer, uint32_t* answerSize) {
    if (!session) {
        return kXdmr2RequestBadArgument;
    }
    const bool withParams = paramLength && *paramLength != 0 && params;
    XdmrWrapMethodRequest request{};
    request.object = object;
    request.method = method;
    request.params = withParams ? params : nullptr;
    request.length = withParams ? *paramLength : 0;
    XdmrWrapMethodAnswer reply{};
    const XdmrStatus status = xdmrWrapExecuteMethod(session->binding, session->requestControl, &request, &reply);
    int32_t result = static_cast<int32_t>(plugin::WidenStatus(status));
    if (status == kXdmrSuccess || status == kXdmrMore) {
        result = 0;
        if (answer && answerSize) {
            const uint32_t length = reply.read ? reply.length : 0;
            if (*answerSize >= length) {
                if (length != 0) {
                    std::memcpy(answer, reply.read, length);
                }
                *answerSize = length;
            } else {
                result = kXdmr2RequestNoMemory;
            }
        }
    }
    xdmrWrapFree(reply.block);
    return result;
}

int32_t xdmr2ListObjects2Paged(Xdmr2Session* session, uint16_t objectClass, uint8_t listKind, uint32_t container,
                               uint32_t start, Handle handle, uint32_t* size, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !handle || !size) {
        return kXdmr2RequestBadArgument;
    }
    const uint8_t state = HandleGetState(handle);
    HandleLock(handle);
    ElementSink sink(handle, kPagingListObjects2);
    uint16_t previousCount = 0;
    uint32_t listed = 0;
    const plugin::ListingResult result =
        plugin::CollectPages(kPagingListObjects2, sink, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
            XdmrWrapListObjects2Request request{};
            request.continuation = page.continuation;
            request.maxSize = page.maxSize;
            request.state = page.state;
            request.cls = objectClass;
            request.listKind = listKind;
            request.container = container;
            request.start = start;
            request.previousCount = previousCount;
            XdmrWrapListJobsAnswer answer{};
            const XdmrStatus status =
                xdmrWrapListObjects2(Wrap(session), session->requestControl, &request, &answer);
            // The wrapper has checked that the data holds count handles; only those are taken.
            const uint32_t length =
                answer.read ? std::min<uint32_t>(answer.length, uint32_t{answer.count} * kHandleBytes) : 0;
            const bool more = (status == kXdmrMore || status == kXdmrMoreRecords) && answer.continuation != 0;
            // A page that adds nothing while more follows, or more handles than the count carries, is
            // refused: the listing is closed at the device.
            const bool overflow = listed + answer.count > kMaxListedObjects;
            sink.SetStalled((more && length == 0) || overflow);
            listed += answer.count;
            previousCount = answer.count;
            *out = {answer.continuation, answer.count, answer.read, overflow ? 0 : length, answer.block};
            return status;
        });
    HandleSetState(handle, state);
    if (count) {
        *count = result.entries;
    }
    if (result.status == 0) {
        *size = result.bytes;
    }
    return result.status;
}
