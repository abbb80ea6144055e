// The wrapper's single-request device operations: each checks that the wrapper is started, clears the
// answer, prepares the reply target, runs one synchronous client request and copies the client's answer
// into a record of its own with the data in an exact-size block of the wrapper's allocator. The client's
// answer memory is given back on every path.
#include "WrapXdmr/XdmrWrapOps.h"

#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrapAnswer.h"
#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapCall.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapHooks.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/bytes.h"

#include <cstring>

namespace {

// Passed with __LINE__ to the size check in xdmrWrapListAttributes, so the log line names the
// place that asked.
constexpr char kSourceFile[] = "XdmrWrapOps.cpp";
// Upper bound on the client's data length in xdmrWrapListAttributes; a plug-in packet size below
// 512 lowers the limit further.
constexpr uint32_t kListCheckSize = 512;
constexpr size_t kMaxBlock = 0xFFFF;  // answer lengths are 16-bit
// Size of one result in the DeleteFiles and ReplaceFiles data, used to test the client's count
// against its length.
constexpr size_t kResultBytes = 4;

// The opening of every operation with a request and an answer: the started object (6 without one, before
// any argument is read), 11 for a missing control pair, request or answer, and the answer cleared.
template <class Answer>
XdmrStatus Open(XdmrWrapClass*& object, const uint32_t* control, const void* request, Answer* answer) {
    object = xdmrWrapStarted();
    if (!object) {
        return kXdmrNotStarted;
    }
    // The clearing below writes through answer, so it has to stay after this test.
    if (!control || !request || !answer) {
        return kXdmrBadArgument;
    }
    *answer = Answer{};
    return kXdmrSuccess;
}

// A copy of the client's data in a new zero-filled block of exactly its length: 1 (no block for no
// data), 5 for data whose length does not fit 16 bits, 0x8009 when no block can be had.
XdmrStatus CopyData(const void* data, size_t length, uint8_t*& block) {
    // Set before any return, so a caller finds null rather than an old pointer whenever no block
    // was made. xdmrWrapSet2 and xdmrWrapEcho rely on this when the copy fails.
    block = nullptr;
    // Null data counts as empty even with a non-zero length, and that is a success. Callers must
    // therefore test the block, not the status, to learn whether there is data.
    if (!data || length == 0) {
        return kXdmrSuccess;
    }
    // Tested before any narrowing: 65535 bytes pass, 65536 give 5. Without the test a length of
    // 65536 would become 0 in the 16-bit length field of an answer.
    if (length > kMaxBlock) {
        return kXdmrBufferOverSize;
    }
    block = static_cast<uint8_t*>(XDMR_ALLOC(static_cast<uint32_t>(length)));
    if (!block) {
        return kXdmrOutOfMemory;
    }
    std::memcpy(block, data, length);
    return kXdmrSuccess;
}

// Fills the read and block pointers and the length of an answer from a copy of the data.
template <class Answer>
XdmrStatus HandOver(Answer& answer, const void* data, size_t length) {
    uint8_t* block = nullptr;
    const XdmrStatus status = CopyData(data, length, block);
    if (status != kXdmrSuccess) {
        // Callers fill in fields such as object, attribute or the counts before they come here.
        // Resetting the whole record takes those back too, so a failure leaves no half-filled
        // answer.
        answer = Answer{};
        return status;
    }
    // Both pointers name the same allocation, so it is freed once, through block.
    answer.read = block;
    answer.block = block;
    // Taken from the block and not from the argument alone: null data with a length of 12 gives a
    // null block and length 0, so pointer and length agree.
    answer.length = block ? static_cast<uint16_t>(length) : 0;
    return kXdmrSuccess;
}

// Shared body of the forwarders. The caller's request and answer go to the client as they are:
// nothing is cleared, converted or copied here, so both must already have the layout the client
// function expects.
XdmrStatus Forward(XDMR_SYNC_FUNCTION function, uint64_t binding, const uint32_t* control, const void* request,
                   void* answer, XdmrStatus missingRequest = kXdmrNotStarted) {
    XdmrWrapClass* object = xdmrWrapStarted();
    if (!object) {
        return kXdmrNotStarted;
    }
    if (binding == 0 || !control || !answer) {
        return kXdmrNotStarted;
    }
    // Tested last, so missingRequest is returned only when the binding, control pair and answer
    // are all present. With a zero binding and no request, xdmrWrapExecuteFile2 gives 6, not 11.
    if (!request) {
        return missingRequest;
    }
    return xdmrWrapCallClient(*object, function, binding, control, request, answer);
}

// Common body of both public size checks; version only selects whose registered hooks supply the
// packet size.
XdmrStatus CheckBufferSize(int version, const XdmrWrapSession* session, uint32_t length, uint32_t checkSize,
                           const char* file, int line) {
    if (!session) {
        return kXdmrBadArgument;
    }
    const XdmrPluginHooks hooks = xdmrWrapPluginHooks(version);
    // The query is asked on each check with the session's binding, so the limit can differ between
    // sessions. A query that answers 0 makes the limit 0, and then any non-empty length is
    // refused.
    const uint32_t packetSize = hooks.packetSize ? hooks.packetSize(session->binding) : kXdmrDefaultPluginPacketSize;
    // The smaller of the two, with a checkSize of 0 meaning no bound of its own. For a packet size
    // of 2048, a checkSize of 512 gives 512, while 4096 or 0 gives 2048. The limit itself is
    // allowed: against 512, a length of 512 passes and 513 does not.
    const uint32_t limit = checkSize != 0 && checkSize < packetSize ? checkSize : packetSize;
    if (length > limit) {
        XDMR_LOG(0, kXdmrLogBufferSize,
                 "********** Buffer Over Size:%d <CheckSize:%d PacketSize:%d> ********** %s(%d)",
                 static_cast<int>(length), static_cast<int>(checkSize), static_cast<int>(limit), file, line);
        return kXdmrBufferOverSize;
    }
    return kXdmrSuccess;
}

// Set and Set2 share this: the value converted as a text attribute parameter, the client request made
// by `send` with the converted record and its length, and the answer copied.
template <class Send>
XdmrStatus SetAttribute(uint16_t attribute, const uint8_t* value, uint16_t length, XdmrWrapAttributeAnswer& answer,
                        Send send) {
    XDMR_TEXT* record = nullptr;
    // Only the first entry is used here: it is the length of the converted record and goes to the
    // client with it.
    uint16_t lengthPair[2] = {0, 0};
    XdmrStatus status = GlueToXdmrAttribute(&record, lengthPair, attribute, value, length);
    if (status == kXdmrSuccess) {
        XDMR_ATTRIBUTE_ANSWER client{};
        {
            // Set up before the call, while data is still null, so that it covers what the call
            // puts there, also when the call fails. Being declared after client, it is destroyed
            // first, while client still exists.
            XdmrClientMemory memory(client.data);
            // The record is lent to send for this call only; it is freed below, so send must not
            // keep the pointer.
            status = send(record, lengthPair[0], client);
            if (status == kXdmrSuccess) {
                answer.object = client.object;
                answer.attribute = client.attribute;
                // The copy has to be made inside this scope, because the client's data is given
                // back at its end.
                status = HandOver(answer, client.data, client.length);
            }
        }
    }
    // Tests the record and not the status, so a record left by a failed conversion or a failed
    // request is freed as well.
    if (record) {
        GlueToXdmrAttributeFree(record, attribute);
    }
    return status;
}

// The transport kind a reservation asks for, by the bound protocol address type; 0 for a type that
// has none.
uint8_t ReserveKind(uint16_t type) {
    switch (type) {
    case XDMR_ADDR_IP:
        // The bound type and the reserved kind are different numbers here and for IPX, so the type
        // cannot simply be passed on.
        return XDMR_ADDR_IP_RESERVED;
    case XDMR_ADDR_IPX:
        return XDMR_ADDR_IPX_RESERVED;
    case XDMR_ADDR_PORT:
    case XDMR_ADDR_USB:
    case XDMR_ADDR_IEEE1394_JOB:
    case XDMR_ADDR_IEEE1394:
        // For these types the bound type is itself the kind, and their values (6, 15, 16 and 17)
        // fit the 8-bit field.
        return static_cast<uint8_t>(type);
    default:
        // Usable as the mark for no kind because none of the kinds returned above is 0;
        // xdmrWrapReserve tests for it.
        return 0;
    }
}

// DeleteFiles and ReplaceFiles: the results handed on when the data holds every result counted.
template <class Answer, class ClientAnswer>
XdmrStatus HandOverResults(Answer& answer, const ClientAnswer& client) {
    // A length without a results pointer counts as nothing held, so a non-zero count is then
    // refused.
    const size_t held = client.results ? client.length : 0;
    // Three results need 12 bytes: a length of 12 or more passes, 11 is refused. A count of 0
    // passes even without data, and bytes beyond the counted results are accepted and copied
    // along.
    if (static_cast<size_t>(client.resultCount) * kResultBytes > held) {
        // Also takes back the box that xdmrWrapReplaceFiles has already stored.
        answer = Answer{};
        return kXdmrBadArgument;
    }
    answer.resultCount = client.resultCount;
    answer.failed = client.failed;
    // Without data the counts alone are the answer, with null pointers and length 0. If the copy
    // fails, HandOver clears the counts again.
    return client.length ? HandOver(answer, client.results, client.length) : kXdmrSuccess;
}

}  // namespace

void xdmrWrapFree(void* block) {
    if (block) {
        xdmrFree(block);
    }
}

XdmrStatus xdmrWrapCheckBufferSize(const XdmrWrapSession* session, uint32_t length, uint32_t checkSize,
                                   const char* file, int line) {
    return CheckBufferSize(kXdmrPluginV1, session, length, checkSize, file, line);
}

XdmrStatus xdmrWrapCheckBufferSizeV2(const XdmrWrapSession* session, uint32_t length, uint32_t checkSize,
                                     const char* file, int line) {
    return CheckBufferSize(kXdmrPluginV2, session, length, checkSize, file, line);
}

// Defines one public forwarder for each use. A new one needs a line here and a matching
// declaration in the header; the last argument is the status for a missing request.
#define XDMR_WRAP_FORWARD(name, function, missingRequest)                                          \
    XdmrStatus name(uint64_t binding, const uint32_t* control, const void* request, void* answer) { \
        return Forward(function, binding, control, request, answer, missingRequest);              \
    }
XDMR_WRAP_FORWARD(xdmrWrapCancelJob, XDMR_CancelJob, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapChangeFileBoxPassword, XDMR_ChangeFileBoxPassword, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapCheckFileBoxPassword, XDMR_CheckFileBoxPassword, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapCheckUserPassword, XDMR_CheckUserPassword, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapDelete, XDMR_Delete, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapDisable, XDMR_Disable, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapEnable, XDMR_Enable, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapInterruptJob, XDMR_InterruptJob, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapPauseJob, XDMR_PauseJob, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapResumeJob, XDMR_ResumeJob, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapPromoteJob, XDMR_PromoteJob, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapReset, XDMR_Reset, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapUnreserve, XDMR_Unreserve, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapExecuteFile2, XDMR_ExecuteFile2, kXdmrBadArgument)
XDMR_WRAP_FORWARD(xdmrWrapAddUser, XDMR_AddUser, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapContinue, XDMR_Continue, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapCopyFile, XDMR_CopyFile, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapCreateFile, XDMR_CreateFile, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapDeleteFile, XDMR_DeleteFile, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapDeleteUser, XDMR_DeleteUser, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapGetFromFileBox, XDMR_GetFromFileBox, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapMoveFile, XDMR_MoveFile, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapResumeJobWithPassword, XDMR_ResumeJobWithPassword, kXdmrNotStarted)
XDMR_WRAP_FORWARD(xdmrWrapSetToFileBox, XDMR_SetToFileBox, kXdmrNotStarted)
#undef XDMR_WRAP_FORWARD

XdmrStatus xdmrWrapEcho(uint64_t binding, const uint32_t* control, const XdmrWrapEchoRequest* request,
                        XdmrWrapEchoAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = Open(object, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    XDMR_ECHO_ANSWER client{};
    // Holds the client's data until return, which covers the early returns below and the read of
    // its first byte at the end.
    XdmrClientMemory memory(client.data);
    const XdmrStatus status = xdmrWrapCallClient(*object, XDMR_Echo, binding, control, request, &client);
    // A success without data also leaves here, with the answer still cleared, so byte 0 is 0 and
    // the status is the client's own.
    if (status != kXdmrSuccess || !client.data || client.length == 0) {
        return status;
    }
    if (client.length > kMaxBlock) {
        return kXdmrBufferOverSize;
    }
    // One byte is the device's plain answer (its protocol level); only longer answers are copied.
    if (client.length > 1) {
        const XdmrStatus copied = CopyData(client.data, client.length, answer->data);
        if (copied != kXdmrSuccess) {
            return copied;
        }
        // Set for copied answers only. A one-byte answer gives first with null data and length 0;
        // a 20-byte answer gives its first byte in first and all 20 bytes in data.
        answer->length = static_cast<uint16_t>(client.length);
    }
    // The length is at least 1 here, because empty answers returned above. Writing it last keeps
    // the answer cleared when the copy fails.
    answer->first = client.data[0];
    return kXdmrSuccess;
}

XdmrStatus xdmrWrapGet(uint64_t binding, const uint32_t* control, const XdmrWrapGetRequest* request,
                       XdmrWrapAttributeAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = Open(object, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    XDMR_ATTRIBUTE_ANSWER client{};
    XdmrClientMemory memory(client.data);
    const XdmrStatus status = xdmrWrapCallClient(*object, XDMR_Get, binding, control, request, &client);
    if (status != kXdmrSuccess) {
        return status;
    }
    // Stored before HandOver, which clears them again if the data cannot be copied.
    answer->object = client.object;
    answer->attribute = client.attribute;
    return HandOver(*answer, client.data, client.length);
}

XdmrStatus xdmrWrapSet(uint64_t binding, const uint32_t* control, const XdmrWrapSetRequest* request,
                       XdmrWrapAttributeAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = Open(object, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    // The lambda holds references to this function's locals, which is sound because SetAttribute
    // runs it before returning and does not store it. The request's reserved field is not read.
    return SetAttribute(request->attribute, request->value, request->length, *answer,
                        [&](const XDMR_TEXT* value, uint16_t length, XDMR_ATTRIBUTE_ANSWER& client) {
                            const XDMR_SET_REQUEST set{request->object, request->attribute, value, length};
                            return xdmrWrapCallClient(*object, XDMR_Set, binding, control, &set, &client);
                        });
}

XdmrStatus xdmrWrapSet2(uint64_t binding, const uint32_t* control, const XdmrWrapSet2Request* request,
                        XdmrWrapAttributeAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = Open(object, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    // CopyData takes null data as empty and succeeds, so without this test a count of 3 with no
    // bytes would reach the client as length 3 and a null pointer.
    if (request->extraLength > 0 && !request->extra) {
        return kXdmrBadArgument;
    }
    uint8_t* extra = nullptr;
    XdmrStatus status = CopyData(request->extra, request->extraLength, extra);
    // No block exists when the copy fails, so returning here leaves nothing to free.
    if (status != kXdmrSuccess) {
        return status;
    }
    // The lambda sends the copied extra bytes, not the caller's pointer, so the copy must outlive
    // this call.
    status = SetAttribute(request->attribute, request->value, request->length, *answer,
                          [&](const XDMR_TEXT* value, uint16_t length, XDMR_ATTRIBUTE_ANSWER& client) {
                              const XDMR_SET2_REQUEST set{request->flags, request->extraLength, extra,
                                                          request->object, request->attribute, value, length};
                              return xdmrWrapCallClient(*object, XDMR_Set2, binding, control, &set, &client);
                          });
    // Reached whether or not SetAttribute succeeded; extra is null when the request had no extra
    // bytes. A return added between the copy and this line would have to free it too.
    xdmrWrapFree(extra);
    return status;
}

XdmrStatus xdmrWrapExecuteMethod(uint64_t binding, const uint32_t* control, const XdmrWrapMethodRequest* request,
                                 XdmrWrapMethodAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = Open(object, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    void* params = nullptr;
    uint16_t lengthPair[2] = {0, 0};
    // Remembered because it decides the freeing after the call as well. When it is false, the
    // method is sent with null parameters and length 0.
    const bool converted = request->params && request->length > 0;
    if (converted) {
        const XdmrStatus status = GlueToXdmrMethod(&params, lengthPair, request->method, request->params, request->length);
        if (status != kXdmrSuccess) {
            // A failed conversion releases params here too, since the function returns before the
            // common release below.
            GlueToXdmrMethodFree(params, request->method);
            return status;
        }
    }
    XDMR_METHOD_ANSWER client{};
    XdmrClientMemory memory(client.result);
    const XDMR_METHOD_REQUEST call{request->object, request->method, params, lengthPair[0]};
    XdmrStatus status = xdmrWrapCallClient(*object, XDMR_ExecuteMethod, binding, control, &call, &client);
    // Released straight after the call and before the status is looked at, so none of the later
    // returns has to do it.
    if (converted) {
        GlueToXdmrMethodFree(params, request->method);
    }
    if (status != kXdmrSuccess) {
        return status;
    }
    answer->object = client.object;
    answer->method = client.method;
    answer->resultCode = client.resultCode;
    uint8_t* block = nullptr;
    // Copied into a local block instead of through HandOver, because the reordering still has to
    // write into it before the answer receives it.
    status = CopyData(client.result, client.length, block);
    if (status != kXdmrSuccess) {
        *answer = XdmrWrapMethodAnswer{};
        return status;
    }
    // The reordered copy replaces the plain one; a result whose counts do not fit stays as it came.
    if (block && XdmrToGlueMethodResult(request->method, client.result, client.length, block) != kXdmrSuccess) {
        // A reorder that fails may already have changed part of the block, so the client's bytes
        // are copied over it again. They are still there because memory holds them until return.
        std::memcpy(block, client.result, client.length);
    }
    answer->read = block;
    answer->block = block;
    answer->length = block ? static_cast<uint16_t>(client.length) : 0;
    return kXdmrSuccess;
}

XdmrStatus xdmrWrapExecuteFile() {
    XDMR_LOG(0, kXdmrLogXdmrApiOperation, "xdmrWrapExecuteFile");
    return kXdmrNotSupported;
}

XdmrStatus xdmrWrapListAttributes(const XdmrWrapSession* session, const uint32_t* control,
                                  XdmrWrapListAttributesRequest* request, XdmrWrapListAttributesAnswer* answer) {
    XdmrWrapClass* object = xdmrWrapStarted();
    if (!object) {
        return kXdmrNotStarted;
    }
    if (!session || !control || !request || !answer) {
        return kXdmrBadArgument;
    }
    *answer = XdmrWrapListAttributesAnswer{};
    // Written into the caller's own request, which is why that parameter is not const; a value the
    // caller put there is lost.
    request->maxSize = xdmrGetPacketSize(session->bindAddressRecord);
    XDMR_LIST_ATTRIBUTES_ANSWER client{};
    XdmrClientMemory memory(client.values);
    XdmrStatus status = xdmrWrapCallClient(*object, XDMR_ListAttributes, session->binding, control, request, &client);
    // Status 4 also carries attributes, so both it and 1 go on to the conversion.
    if (status != kXdmrSuccess && status != kXdmrMore) {
        return status;
    }
    // Kept apart because status is reused by the size check and the writing below.
    const XdmrStatus answered = status;
    // An answer without attributes skips the size check and goes on with whatever length it
    // states.
    if (client.values && client.attributeCount > 0) {
        status = xdmrWrapCheckBufferSize(session, client.dataLength, kListCheckSize, kSourceFile, __LINE__);
        if (status != kXdmrSuccess) {
            return status;
        }
    }
    // The block is sized by a dry run of the writing itself, not by the client's length, so the
    // writing stays inside it whatever that length says.
    uint8_t* block = nullptr;
    uint16_t length = 0;
    uint16_t written = 0;
    status = xdmrWrapWriteAttributes(client.values, client.attributeCount, &block, &length, &written);
    if (status != kXdmrSuccess) {
        return status;
    }
    answer->continuation = client.continuation;
    answer->state = client.state;
    answer->object = client.object;
    // The number written, not the client's count: if the client gives five attributes and one
    // cannot be converted, this is 4. A reader walking the block by the client's count would run
    // past its end.
    answer->attributeCount = written;
    answer->read = block;
    answer->block = block;
    answer->length = length;
    // At this point status is 1 in any case; returning it would hide a client status of 4 and the
    // caller would not know that more attributes remain.
    return answered;
}

XdmrStatus xdmrWrapReserve(const XdmrWrapSession* session, const uint32_t* control, XdmrWrapReserveRequest* request,
                           XdmrWrapReserveAnswer* answer) {
    XdmrWrapClass* object = xdmrWrapStarted();
    // Open does not fit here: a missing session, bound-address record or request gives 6, and only
    // a missing control pair or answer gives 11.
    if (!object || !session || !session->bindAddressRecord || !request) {
        return kXdmrNotStarted;
    }
    if (!control || !answer) {
        return kXdmrBadArgument;
    }
    *answer = XdmrWrapReserveAnswer{};
    const uint8_t kind = ReserveKind(platform::LoadU16LE(session->bindAddressRecord, kBindRecordAddressTypeOffset));
    // Refused before the caller's request is changed or anything is sent, though the answer has
    // been cleared by then.
    if (kind == 0) {
        return kXdmrBadArgument;
    }
    request->transportKind = kind;
    // The answer type is the client's own, so the client writes straight into the caller's record
    // and there is no data block to copy or give back.
    return xdmrWrapCallClient(*object, XDMR_Reserve, session->binding, control, request, answer);
}

XdmrStatus xdmrWrapDeleteFiles(uint64_t binding, const uint32_t* control, const XdmrWrapDeleteFilesRequest* request,
                               XdmrWrapDeleteFilesAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = Open(object, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    XDMR_DELETE_FILES_ANSWER client{};
    XdmrClientMemory memory(client.results);
    const XdmrStatus status = xdmrWrapCallClient(*object, XDMR_DeleteFiles, binding, control, request, &client);
    // The return value is computed before memory is destroyed, so HandOverResults still reads live
    // client data.
    return status != kXdmrSuccess ? status : HandOverResults(*answer, client);
}

XdmrStatus xdmrWrapReplaceFiles(uint64_t binding, const uint32_t* control, const XdmrWrapReplaceFilesRequest* request,
                                XdmrWrapReplaceFilesAnswer* answer) {
    XdmrWrapClass* object = nullptr;
    if (const XdmrStatus opened = Open(object, control, request, answer); opened != kXdmrSuccess) {
        return opened;
    }
    XDMR_REPLACE_FILES_ANSWER client{};
    XdmrClientMemory memory(client.results);
    const XdmrStatus status = xdmrWrapCallClient(*object, XDMR_ReplaceFiles, binding, control, request, &client);
    if (status != kXdmrSuccess) {
        return status;
    }
    // Must come before HandOverResults: a refused count or a failed copy clears the whole answer,
    // and a box stored afterwards would survive in a failed one.
    answer->box = client.box;
    return HandOverResults(*answer, client);
}

XdmrStatus xdmrWrapAcquireRecords() { return kXdmrNotStarted; }
