// The wrapper's paged lists: each writes the binding's packet size into the request, runs one
// synchronous client request, checks the answer's counts against its data and the size check, and
// hands the entries over in an exact-size block of the wrapper's allocator: handles and list bytes as
// they came, ListEx items and list elements in Glue. The client's answer memory is given back on every
// path.
#include "WrapXdmr/XdmrWrapLists.h"

#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapCall.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapHooks.h"
#include "WrapXdmr/XdmrWrapListWriters.h"
#include "WrapXdmr/XdmrWrapUtil.h"

#include <cstring>

namespace {

constexpr char kSourceFile[] = "XdmrWrapLists.cpp";
constexpr uint32_t kListCheckSize = 512;
constexpr size_t kMaxBlock = 0xFFFF;  // answer lengths are 16-bit

// The size check a list takes: the version-1 or version-2 packet-size query.
using SizeCheck = XdmrStatus (*)(const XdmrWrapSession*, uint32_t, uint32_t, const char*, int);

// One synchronous client request on the session's binding, with a reply target prepared for it. The
// client's answer memory at `data` is given back when the call returns, whatever happened after.
template <class ClientAnswer, class Handle>
class ClientCall {
public:
    ClientCall(Handle handle) : handle_(handle) {}
    ~ClientCall() { XDMR_FreeMemory(handle_(answer)); }
    ClientCall(const ClientCall&) = delete;
    ClientCall& operator=(const ClientCall&) = delete;

    XdmrStatus Run(XdmrWrapClass& object, XDMR_SYNC_FUNCTION function, const XdmrWrapSession& session,
                   const uint32_t* control, const void* request) {
        return xdmrWrapCallClient(object, function, session.binding, control, request, &answer);
    }

    ClientAnswer answer{};

private:
    Handle handle_;
};

// The statuses whose answers carry data: 1 and the list's "more" statuses.
bool Carries(XdmrStatus status, XdmrStatus more, XdmrStatus more2) {
    return status == kXdmrSuccess || status == more || status == more2;
}

// A copy of the entries in a new zero-filled block of exactly their length, after the count check and
// the size check: 11 for a count the data does not hold, 5 (logged) over the check, 0x8009 without a block.
XdmrStatus CopyEntries(const XdmrWrapSession& session, SizeCheck check, XdmrListEntries entries, const void* data,
                       uint32_t length, uint16_t count, uint8_t*& block, uint16_t& copied) {
    block = nullptr;
    copied = 0;
    const XdmrStatus counted = xdmrWrapCheckListEntries(entries, data, length, count);
    if (counted != kXdmrSuccess) {
        return counted;
    }
    const uint32_t held = data ? length : 0;
    if (held == 0) {
        return kXdmrSuccess;
    }
    const XdmrStatus checked = check(&session, held, kListCheckSize, kSourceFile, __LINE__);
    if (checked != kXdmrSuccess) {
        return checked;
    }
    if (held > kMaxBlock) {
        return kXdmrBufferOverSize;
    }
    block = static_cast<uint8_t*>(XDMR_ALLOC(held));
    if (!block) {
        return kXdmrOutOfMemory;
    }
    std::memcpy(block, data, held);
    copied = static_cast<uint16_t>(held);
    return kXdmrSuccess;
}

// The frame of a list: the start and argument checks, the cleared answer, the packet size in the
// request, the client call, and the answer's data pointer given back to the client afterwards. body(client
// answer, status) fills the answer and returns the result; a failed body leaves the answer cleared.
template <class ClientAnswer, class Request, class Answer, class Data, class Body>
XdmrStatus RunList(XDMR_SYNC_FUNCTION function, const XdmrWrapSession* session, const uint32_t* control,
                   Request* request, Answer* answer, Data data, Body body) {
    XdmrWrapClass* object = xdmrWrapObject();
    if (!object) {
        return kXdmrNotStarted;
    }
    if (!session || !control || !request || !answer) {
        return kXdmrBadArgument;
    }
    *answer = Answer{};
    request->maxSize = xdmrGetPacketSize(session->bindAddressRecord);
    ClientCall<ClientAnswer, Data> call(data);
    const XdmrStatus status = call.Run(*object, function, *session, control, request);
    const XdmrStatus result = body(call.answer, status);
    if (result != status) {
        *answer = Answer{};
    }
    return result;
}

// A list of handles or bytes: on a status that carries data, the header copied and the entries handed over.
template <class ClientAnswer, class Request, class Answer, class Data, class Header>
XdmrStatus EntryList(XDMR_SYNC_FUNCTION function, SizeCheck check, XdmrListEntries entries, XdmrStatus more,
                     XdmrStatus more2, const XdmrWrapSession* session, const uint32_t* control, Request* request,
                     Answer* answer, Data data, Header header) {
    return RunList<ClientAnswer>(function, session, control, request, answer, data,
                                 [&](const ClientAnswer& client, XdmrStatus status) {
                                     if (!Carries(status, more, more2)) {
                                         return status;
                                     }
                                     uint8_t* block = nullptr;
                                     uint16_t length = 0;
                                     const XdmrStatus copied = CopyEntries(*session, check, entries, data(client),
                                                                           client.length, client.count, block, length);
                                     if (copied != kXdmrSuccess) {
                                         return copied;
                                     }
                                     header(*answer, client);
                                     answer->read = block;
                                     answer->block = block;
                                     answer->length = length;
                                     return status;
                                 });
}

void CopyListHeader(XdmrWrapListAnswer& answer, const XDMR_LIST_ANSWER& client) {
    answer.continuation = client.continuation;
    answer.state = client.state;
    answer.object = client.object;
    answer.attribute = client.attribute;
    answer.word10 = client.zero;
    answer.word12 = client.total;
    answer.count = client.count;
}

void CopyJobsHeader(XdmrWrapListJobsAnswer& answer, const XDMR_LIST_JOBS_ANSWER& client) {
    answer.continuation = client.continuation;
    answer.state = client.state;
    answer.selector = client.selector;
    answer.kind = client.kind;
    answer.cls = client.cls;
    answer.total = client.total;
    answer.announced = client.announced;
    answer.count = client.count;
}

const void* ListData(const XDMR_LIST_ANSWER& client) { return client.data; }
const void* JobsData(const XDMR_LIST_JOBS_ANSWER& client) { return client.handles; }

}  // namespace

XdmrStatus xdmrWrapList(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapListRequest* request,
                        XdmrWrapListAnswer* answer) {
    return EntryList<XDMR_LIST_ANSWER>(XDMR_List, xdmrWrapCheckBufferSize, XdmrListEntries::kBytes, kXdmrMore, kXdmrMore,
                                       session, control, request, answer, ListData, CopyListHeader);
}

XdmrStatus xdmrWrapListFiles(const XdmrWrapSession* session, const uint32_t* control,
                             XdmrWrapListFilesRequest* request, XdmrWrapListAnswer* answer) {
    return EntryList<XDMR_LIST_ANSWER>(XDMR_ListFiles, xdmrWrapCheckBufferSize, XdmrListEntries::kHandles, kXdmrMore,
                                       kXdmrMore, session, control, request, answer, ListData, CopyListHeader);
}

XdmrStatus xdmrWrapListJobs(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapListJobsRequest* request,
                            XdmrWrapListJobsAnswer* answer) {
    return EntryList<XDMR_LIST_JOBS_ANSWER>(XDMR_ListJobs, xdmrWrapCheckBufferSize, XdmrListEntries::kHandles, kXdmrMore,
                                            kXdmrMore, session, control, request, answer, JobsData, CopyJobsHeader);
}

XdmrStatus xdmrWrapListObjects(const XdmrWrapSession* session, const uint32_t* control,
                               XdmrWrapListObjectsRequest* request, XdmrWrapListObjectsAnswer* answer) {
    return EntryList<XDMR_LIST_OBJECTS_ANSWER>(
        XDMR_ListObjects, xdmrWrapCheckBufferSize, XdmrListEntries::kHandles, kXdmrMore, kXdmrMore, session, control, request,
        answer, [](const XDMR_LIST_OBJECTS_ANSWER& client) -> const void* { return client.handles; },
        [](XdmrWrapListObjectsAnswer& out, const XDMR_LIST_OBJECTS_ANSWER& client) {
            out.continuation = client.continuation;
            out.state = client.state;
            out.cls = client.cls;
            out.total = client.total;
            out.word8 = client.zero;
            out.count = client.count;
        });
}

XdmrStatus xdmrWrapListObjects2(const XdmrWrapSession* session, const uint32_t* control,
                                XdmrWrapListObjects2Request* request, XdmrWrapListJobsAnswer* answer) {
    return EntryList<XDMR_LIST_JOBS_ANSWER>(XDMR_ListObjects2, xdmrWrapCheckBufferSizeV2, XdmrListEntries::kHandles,
                                            kXdmrMore, kXdmrMoreRecords, session, control, request, answer, JobsData,
                                            CopyJobsHeader);
}

XdmrStatus xdmrWrapListEx(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapListExRequest* request,
                          XdmrWrapListExAnswer* answer) {
    return RunList<XDMR_LIST_EX_ANSWER>(
        XDMR_ListEx, session, control, request, answer,
        [](const XDMR_LIST_EX_ANSWER& client) -> const void* { return client.items; },
        [&](const XDMR_LIST_EX_ANSWER& client, XdmrStatus status) {
            if (!Carries(status, kXdmrMore, kXdmrMore)) {
                return status;
            }
            uint8_t* block = nullptr;
            uint16_t length = 0;
            const XdmrStatus written = xdmrWrapWriteListValues(XdmrListValues::kItems, client.valueType, client.items,
                                                               client.itemCount, &block, &length);
            if (written != kXdmrSuccess) {
                return written;
            }
            answer->continuation = client.continuation;
            answer->state = client.state;
            answer->object = client.object;
            answer->attribute = client.attribute;
            answer->word16 = client.zero;
            answer->valueType = client.valueType;
            answer->total = client.total;
            answer->word28 = client.zero2;
            answer->itemCount = client.itemCount;
            answer->read = block;
            answer->block = block;
            answer->length = length;
            return status;
        });
}

XdmrStatus xdmrWrapGetListElement(const XdmrWrapSession* session, const uint32_t* control,
                                  XdmrWrapGetListElementRequest* request, XdmrWrapListAnswer* answer) {
    return RunList<XDMR_GET_LIST_ELEMENT_ANSWER>(
        XDMR_GetListElement, session, control, request, answer,
        [](const XDMR_GET_LIST_ELEMENT_ANSWER& client) -> const void* { return client.elements; },
        [&](const XDMR_GET_LIST_ELEMENT_ANSWER& client, XdmrStatus status) {
            if (!Carries(status, kXdmrMoreRecords, kXdmrMoreRecords)) {
                return status;
            }
            if (client.elements && client.elementCount > 0) {
                const XdmrStatus checked =
                    xdmrWrapCheckBufferSizeV2(session, client.dataLength, kListCheckSize, kSourceFile, __LINE__);
                if (checked != kXdmrSuccess) {
                    return checked;
                }
            }
            uint8_t* block = nullptr;
            uint16_t length = 0;
            const XdmrStatus written = xdmrWrapWriteListValues(XdmrListValues::kElements, client.attribute,
                                                               client.elements, client.elementCount, &block, &length);
            if (written != kXdmrSuccess) {
                return written;
            }
            answer->continuation = client.continuation;
            answer->state = client.state;
            answer->object = client.object;
            answer->attribute = client.attribute;
            answer->word10 = client.total;
            answer->word12 = client.zero;
            answer->count = client.elementCount;
            answer->read = block;
            answer->block = block;
            answer->length = length;
            return status;
        });
}
