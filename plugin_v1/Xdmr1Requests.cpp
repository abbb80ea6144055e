// The version-1 lists and attribute reads over the wrapper's list operations: one page function per
// operation fills its request block and hands its answer to the shared collector.
#include "plugin_v1/Xdmr1Requests.h"

#include <cstring>

#include "WrapXdmr/XdmrWrapComposite.h"
#include "WrapXdmr/XdmrWrapLists.h"
#include "WrapXdmr/XdmrWrapOps.h"
#include "platform/bytes.h"
#include "plugin_common/Fold.h"
#include "plugin_common/PagedCollector.h"
#include "plugin_v1/Xdmr1NumberedDecoders.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1Text.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

constexpr uint16_t kListExSelector = 4;  // ListEx asks for the attribute named by the pointer
constexpr uint32_t kReheadBytes = 4;     // {u16 first id, u16 entry count}
constexpr uint32_t kMaxHeaderCount = 0xFFFF;
constexpr uint32_t kMethodAnswerMax = 512;  // the largest method answer a version-1 device gives
constexpr uint16_t kListJobAttributesSize = 512;  // the size a job-attribute list asks for

const XdmrWrapSession* Wrap(const Xdmr1Session* session) {
    // The session begins with the wrapper's session head (asserted with the record).
    return reinterpret_cast<const XdmrWrapSession*>(session);
}

// Every growing-handle list: the guard, the collector over the handle, the outs.
template <class Run>
int32_t IntoHandle(const Xdmr1Session* session, Handle handle, uint32_t* size, uint32_t* count, Run&& run) {
    if (count) {
        *count = 0;
    }
    if (!session || !handle || !size) {
        return kXdmr1RequestBadArgument;
    }
    const uint8_t state = HandleGetState(handle);
    HandleLock(handle);
    plugin::HandleSink sink(handle, plugin::kPagingVersion1);
    const plugin::ListingResult result = plugin::CollectPages(plugin::kPagingVersion1, sink, run);
    HandleSetState(handle, state);
    if (count) {
        *count = result.entries;
    }
    if (result.status == 0) {
        *size = result.bytes;
    }
    return result.status;
}

// Every caller-buffer list.
template <class Run>
int32_t IntoBuffer(const Xdmr1Session* session, uint8_t* buffer, uint32_t* capacity, uint32_t* count, Run&& run) {
    if (count) {
        *count = 0;
    }
    if (!session || !buffer || !capacity) {
        return kXdmr1RequestBadArgument;
    }
    plugin::BufferSink sink(buffer, *capacity);
    const plugin::ListingResult result = plugin::CollectPages(plugin::kPagingVersion1, sink, run);
    if (count) {
        *count = result.entries;
    }
    if (result.status == 0) {
        *capacity = result.bytes;
    }
    return result.status;
}

// The attribute id list as sent: a count of 0 or a null list goes as count 0 with no list.
struct IdList {
    uint16_t count;
    const uint16_t* ids;
};
IdList SentIds(uint16_t idCount, const uint16_t* ids) {
    return idCount == 0 || !ids ? IdList{0, nullptr} : IdList{idCount, ids};
}

}  // namespace

int32_t xdmr1ListAttributePaged(Xdmr1Session* session, uint32_t object, uint16_t attribute, Handle handle,
                                uint32_t* size, uint32_t* count) {
    return IntoHandle(session, handle, size, count, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
        XdmrWrapListRequest request{};
        request.continuation = page.continuation;
        request.maxSize = page.maxSize;
        request.state = page.state;
        request.object = object;
        request.attribute = attribute;
        XdmrWrapListAnswer answer{};
        const XdmrStatus status = xdmrWrapList(Wrap(session), session->requestControl, &request, &answer);
        *out = {answer.continuation, answer.count, answer.read, answer.length, answer.block};
        return status;
    });
}

int32_t xdmr1ListEx(Xdmr1Session* session, uint32_t object, uint16_t attribute, Handle handle, uint32_t* size,
                    uint32_t* count, uint16_t* valueType) {
    return IntoHandle(session, handle, size, count, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
        XdmrWrapListExRequest request{};
        request.continuation = page.continuation;
        request.maxSize = page.maxSize;
        request.state = page.state;
        request.object = object;
        request.selector = kListExSelector;
        request.attribute = &attribute;
        XdmrWrapListExAnswer answer{};
        const XdmrStatus status = xdmrWrapListEx(Wrap(session), session->requestControl, &request, &answer);
        if (valueType && plugin::kPagingVersion1.CarriesData(status)) {
            *valueType = answer.valueType;
        }
        *out = {answer.continuation, answer.itemCount, answer.read, answer.length, answer.block};
        return status;
    });
}

int32_t xdmr1ListObjects(Xdmr1Session* session, uint16_t objectClass, Handle handle, uint32_t* size,
                         uint32_t* count) {
    return IntoHandle(session, handle, size, count, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
        XdmrWrapListObjectsRequest request{};
        request.continuation = page.continuation;
        request.maxSize = page.maxSize;
        request.state = page.state;
        request.cls = objectClass;
        XdmrWrapListObjectsAnswer answer{};
        const XdmrStatus status = xdmrWrapListObjects(Wrap(session), session->requestControl, &request, &answer);
        *out = {answer.continuation, answer.count, answer.read, answer.length, answer.block};
        return status;
    });
}

int32_t xdmr1ListJobs(Xdmr1Session* session, uint16_t firstSelector, uint8_t jobKind, uint32_t objectClass,
                      Handle handle, uint32_t* size, uint32_t* count) {
    return IntoHandle(session, handle, size, count, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
        XdmrWrapListJobsRequest request{};
        request.continuation = page.continuation;
        request.maxSize = page.maxSize;
        request.state = page.state;
        request.firstSelector = firstSelector;
        request.jobKind = jobKind;
        request.cls = objectClass;
        XdmrWrapListJobsAnswer answer{};
        const XdmrStatus status = xdmrWrapListJobs(Wrap(session), session->requestControl, &request, &answer);
        // Job handles are taken only from an answer with data and a non-zero count.
        const bool jobs = answer.read && answer.count != 0;
        *out = {answer.continuation, jobs ? answer.count : 0u, answer.read, jobs ? answer.length : 0u, answer.block};
        return status;
    });
}

int32_t xdmr1ListFiles(Xdmr1Session* session, uint32_t fileClass, uint32_t secondSelector, uint16_t thirdSelector,
                       Handle handle, uint32_t* size, uint32_t* count) {
    return IntoHandle(session, handle, size, count, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
        XdmrWrapListFilesRequest request{};
        request.continuation = page.continuation;
        request.maxSize = page.maxSize;
        request.state = page.state;
        request.container = fileClass;
        request.password = secondSelector;
        request.cls = thirdSelector;
        XdmrWrapListAnswer answer{};
        const XdmrStatus status = xdmrWrapListFiles(Wrap(session), session->requestControl, &request, &answer);
        *out = {answer.continuation, answer.count, answer.read, answer.length, answer.block};
        return status;
    });
}

int32_t xdmr1ListAttributes(Xdmr1Session* session, uint32_t object, uint16_t idCount, const uint16_t* ids,
                            uint8_t* buffer, uint32_t* capacity, uint32_t* count) {
    const IdList sent = SentIds(idCount, ids);
    return IntoBuffer(session, buffer, capacity, count, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
        XdmrWrapListAttributesRequest request{};
        request.continuation = page.continuation;
        request.maxSize = page.maxSize;
        request.state = page.state;
        request.object = object;
        request.idCount = sent.count;
        request.ids = sent.ids;
        XdmrWrapListAttributesAnswer answer{};
        const XdmrStatus status = xdmrWrapListAttributes(Wrap(session), session->requestControl, &request, &answer);
        *out = {answer.continuation, answer.attributeCount, answer.read, answer.length, answer.block};
        return status;
    });
}

int32_t xdmr1ListObjectAttributes(Xdmr1Session* session, uint16_t objectClass, uint16_t idCount, const uint16_t* ids,
                                  uint8_t* buffer, uint32_t* capacity, uint32_t* count) {
    const IdList sent = SentIds(idCount, ids);
    return IntoBuffer(session, buffer, capacity, count, [&](const plugin::PageRequest& page, plugin::PageAnswer* out) {
        XdmrWrapListObjectAttributesRequest request{};
        request.cls = objectClass;
        request.packetSize = page.maxSize;
        request.continuation = page.continuation;
        request.state = page.state;
        request.attributesPerObject = sent.count;
        request.ids = sent.ids;
        XdmrWrapListObjectAttributesAnswer answer{};
        const XdmrStatus status =
            xdmrWrapListObjectAttributes(Wrap(session), session->requestControl, &request, &answer);
        *out = {answer.continuation, answer.count, answer.read, answer.length, answer.block};
        return status;
    });
}

int32_t xdmr1GetAttributes(Xdmr1Session* session, uint32_t object, uint16_t idCount, const uint16_t* ids,
                           Handle handle, uint32_t* size, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    uint32_t capacity = 0;
    if (!session || !handle || !size || HandleGetSizeChecked(handle, &capacity) != kMemNoError) {
        return kXdmr1RequestBadArgument;
    }
    int32_t status = xdmr1ListAttributes(session, object, idCount, ids, *handle, &capacity, count);
    if (status != kXdmrBufferOverSize || idCount == 0 || !ids) {
        if (status == 0) {
            *size = capacity;
        }
        return status;
    }
    // One attribute larger than a packet: that attribute alone, page by page, re-headed as its answer.
    uint32_t length = 0;
    uint32_t entries = 0;
    status = xdmr1ListAttributePaged(session, object, ids[0], handle, &length, &entries);
    if (count) {
        *count = entries;
    }
    if (status != 0) {
        return status;
    }
    if (entries > kMaxHeaderCount || length > plugin::kListingMaxBytes) {
        return kXdmr1RequestNoRoom;
    }
    uint32_t held = 0;
    HandleGetSizeChecked(handle, &held);
    if (held < length + kReheadBytes) {
        const int32_t grown = HandleSetSize(handle, length + kReheadBytes);
        if (grown != kMemNoError) {
            return grown;
        }
    }
    uint8_t* block = *handle;
    std::memmove(block + kReheadBytes, block, length);
    platform::StoreU16LE(block, 0, ids[0]);
    platform::StoreU16LE(block, 2, static_cast<uint16_t>(entries));
    *size = length + kReheadBytes;
    return 0;
}

int32_t xdmr1ListJobAttributes(Xdmr1Session* session, uint16_t firstSelector, uint8_t jobKind, uint32_t objectClass,
                               uint16_t idCount, const uint16_t* ids, uint8_t* buffer, uint32_t* size,
                               uint16_t* objects, uint16_t* attributesPerObject) {
    if (!session || !buffer || !size || !objects || !attributesPerObject) {
        return kXdmr1RequestBadArgument;
    }
    const IdList sent = SentIds(idCount, ids);
    XdmrWrapListJobAttributesRequest request{};
    request.jobs.continuation = 0;
    request.jobs.maxSize = kListJobAttributesSize;
    request.jobs.state = 0;
    request.jobs.firstSelector = firstSelector;
    request.jobs.jobKind = jobKind;
    request.jobs.cls = objectClass;
    request.attributeCount = sent.count;
    request.ids = sent.ids;
    XdmrWrapListJobAttributesAnswer answer{};
    const XdmrStatus status = xdmrWrapListJobAttributes(Wrap(session), session->requestControl, &request, &answer);
    int32_t result = static_cast<int32_t>(plugin::WidenStatus(status));
    if (status == kXdmrSuccess) {
        *objects = answer.count;
        *attributesPerObject = answer.attributesPerObject;
        // An answer that fits exactly is copied; a longer one is refused rather than reported unread.
        result = answer.length <= *size ? 0 : kXdmr1RequestNoRoom;
        if (result == 0 && answer.length != 0) {
            std::memcpy(buffer, answer.read, answer.length);
        }
        if (result == 0) {
            *size = answer.length;
        }
    }
    xdmrWrapFree(answer.block);
    return result;
}

int32_t xdmr1ListHandleAttributes(Xdmr1Session* session, const uint32_t* handles, uint16_t handleCount,
                                  uint16_t idCount, const uint16_t* ids, Handle handle, uint32_t* size,
                                  uint16_t* objects, uint16_t* attributesPerObject) {
    if (!session || !handles || !handle || !size || !objects || !attributesPerObject) {
        return kXdmr1RequestBadArgument;
    }
    XdmrWrapListHandleAttributesRequest request{};
    request.handleCount = handleCount;
    request.handles = handles;
    request.attributeCount = idCount;
    request.ids = ids;
    XdmrWrapObjectsAnswer answer{};
    const XdmrStatus status = xdmrWrapListHandleAttributes(Wrap(session), session->requestControl, &request, &answer);
    int32_t result = static_cast<int32_t>(plugin::WidenStatus(status));
    if (status == kXdmrSuccess || status == kXdmrMore) {
        *objects = answer.objectCount;
        *attributesPerObject = answer.attributesPerObject;
        uint32_t held = 0;
        HandleGetSizeChecked(handle, &held);
        // The handle grows for a longer answer, so every byte reported is a byte copied.
        const int32_t grown = held < answer.length ? HandleSetSize(handle, answer.length) : kMemNoError;
        if (grown != kMemNoError) {
            result = grown;
        } else {
            if (answer.length != 0) {
                std::memcpy(*handle, answer.read, answer.length);
            }
            *size = answer.length;
            result = status == kXdmrSuccess ? 0 : static_cast<int32_t>(kXdmrMore);
        }
    }
    xdmrWrapFree(answer.block);
    return result;
}

int32_t xdmr1ExecuteMethod(Xdmr1Session* session, uint32_t object, uint16_t method, const uint8_t* params,
                           const uint16_t* paramLength, uint8_t* answer, uint32_t* answerSize) {
    if (!session) {
        return kXdmr1RequestBadArgument;
    }
    XdmrWrapMethodRequest request{};
    request.object = object;
    request.method = method;
    request.params = paramLength ? params : nullptr;
    request.length = paramLength ? *paramLength : 0;
    XdmrWrapMethodAnswer reply{};
    const XdmrStatus status = xdmrWrapExecuteMethod(session->binding, session->requestControl, &request, &reply);
    int32_t result = static_cast<int32_t>(plugin::WidenStatus(status));
    if (status == kXdmrSuccess) {
        const bool fits = answer && answerSize && *answerSize >= reply.length && reply.length <= kMethodAnswerMax;
        if (fits) {
            if (reply.length != 0) {
                std::memcpy(answer, reply.read, reply.length);
            }
            *answerSize = reply.length;
        }
        result = fits ? 0 : kXdmr1RequestNoRoom;
    }
    xdmrWrapFree(reply.block);
    return result;
}

int32_t xdmr1QueryNumberedItem(Xdmr1Session* session, uint32_t item, uint32_t row, uint32_t* a, uint32_t* b,
                               uint8_t* data, uint32_t* dataSize) {
    if (!session || !a || !b) {
        return kXdmr1RequestBadArgument;
    }
    uint8_t params[kXdmr1NumberedParamBytes];
    xdmr1BuildNumberedQuery(item, row, params);
    XdmrWrapMethodRequest request{};
    request.object = kXdmr1ClassPrinter;
    request.method = kXdmr1MethodNumberedItem;
    request.params = params;
    request.length = sizeof(params);
    XdmrWrapMethodAnswer reply{};
    const XdmrStatus status = xdmrWrapExecuteMethod(session->binding, session->requestControl, &request, &reply);
    int32_t result = static_cast<int32_t>(plugin::WidenStatus(status));
    if (status == kXdmrSuccess) {
        result = xdmr1DecodeNumberedItem({reply.read, reply.length}, a, b, data, dataSize);
    }
    xdmrWrapFree(reply.block);
    return result;
}

namespace {

constexpr uint32_t kNamedSettingObject = 0x01910000;
constexpr uint16_t kNamedSettingMethod = 0x2010;
constexpr size_t kNamedSettingTextMax = 255;

}  // namespace

int32_t xdmr1QueryNamedSetting(Xdmr1Session* session, uint8_t operation, const uint8_t* pascalName,
                               uint8_t* valueKind, uint16_t* value, uint8_t* pascalText) {
    if (!session || !pascalName || !valueKind || !value || !pascalText) {
        return kXdmr1RequestBadArgument;
    }
    *valueKind = 0;
    *value = 0;
    pascalText[0] = 0;
    uint8_t params[2 + 1 + kNamedSettingTextMax] = {operation, 0};
    xdmr1PStrCopyMax(pascalName, params + 2, kNamedSettingTextMax);
    const uint16_t length = static_cast<uint16_t>(params[2] + 3);
    uint8_t reply[kMethodAnswerMax] = {};
    uint32_t replySize = sizeof reply;
    const int32_t result = xdmr1ExecuteMethod(session, kNamedSettingObject, kNamedSettingMethod, params, &length,
                                              reply, &replySize);
    if (result != 0) {
        return result;
    }
    return xdmr1DecodeNamedSetting(reply, replySize, valueKind, value, pascalText);
}
