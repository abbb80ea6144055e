// The version-2 control requests over the wrapper's forwarders and its file and Set2 operations.
#include "plugin_v2/Xdmr2ControlRequests.h"

#include <cstring>

#include "WrapXdmr/XdmrWrapOps.h"
#include "platform/bytes.h"
#include "plugin_common/ControlKeys.h"
#include "plugin_common/Fold.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassPrinter = 601;
constexpr uint16_t kMethodTestPrint = 103;
constexpr uint16_t kMethodHeadCleaning = 104;
constexpr uint16_t kAttrCopies = 2007;
constexpr uint16_t kCopiesBytes = 2;
constexpr uint16_t kExecuteFileTag = 16;
constexpr uint8_t kSet2WithExtra = 1;
constexpr uint8_t kExtraBytes = 4;
constexpr uint32_t kMaxSentFiles = 0xFFFF;

int32_t Result(XdmrStatus status) {
    return status == kXdmrSuccess ? 0 : static_cast<int32_t>(plugin::WidenStatus(status));
}

using Forwarder = XdmrStatus (*)(uint64_t, const uint32_t*, const void*, void*);

int32_t Control(Xdmr2Session* session, Forwarder forward, uint32_t object, uint32_t second) {
    if (!session) {
        return kXdmr2RequestBadArgument;
    }
    const XDMR_CONTROL_REQUEST request{object, second};
    XDMR_CONTROL_ANSWER answer{};
    return Result(forward(session->binding, session->requestControl, &request, &answer));
}

// The results of a file operation copied over the ids when the caller's count holds them.
void CopyResults(const uint8_t* results, uint16_t resultCount, uint16_t length, uint32_t* count, uint32_t* ids) {
    if (!results || *count < resultCount || uint32_t{resultCount} * 4u > length) {
        return;
    }
    for (uint16_t i = 0; i < resultCount; ++i) {
        ids[i] = platform::LoadU32LE(results, static_cast<size_t>(i) * 4);
    }
    *count = resultCount;
}

}  // namespace

int32_t xdmr2CancelJob(Xdmr2Session* session, uint32_t job) { return Control(session, xdmrWrapCancelJob, job, 0); }
int32_t xdmr2DeleteJob(Xdmr2Session* session, uint32_t job) { return Control(session, xdmrWrapDelete, job, 0); }
int32_t xdmr2PauseJob(Xdmr2Session* session, uint32_t job) { return Control(session, xdmrWrapPauseJob, job, 0); }
int32_t xdmr2ResumeJob(Xdmr2Session* session, uint32_t job) { return Control(session, xdmrWrapResumeJob, job, 0); }
int32_t xdmr2PromoteJob(Xdmr2Session* session, uint32_t job) { return Control(session, xdmrWrapPromoteJob, job, 0); }

int32_t xdmr2DisablePrinter(Xdmr2Session* session) { return Control(session, xdmrWrapDisable, kClassDevice, 0); }
int32_t xdmr2EnablePrinter(Xdmr2Session* session) { return Control(session, xdmrWrapEnable, kClassDevice, 0); }
int32_t xdmr2ResetDevice(Xdmr2Session* session, uint8_t kind) {
    return Control(session, xdmrWrapReset, kClassPrinter, kind);
}

int32_t xdmr2PrintStoredJob(Xdmr2Session* session, uint32_t storedJob, uint16_t copies) {
    if (!session) {
        return kXdmr2RequestBadArgument;
    }
    // The blocks are fixed in size and live for the request only.
    uint8_t copyBytes[kCopiesBytes];
    platform::StoreU16LE(copyBytes, 0, copies);
    const XDMR_PARAM_ENTRY entry{kAttrCopies, kCopiesBytes, copyBytes};
    const XDMR_PARAM_LIST list{storedJob, 1, &entry};
    const XDMR_EXECUTE_FILE2_REQUEST request{storedJob, 1, 1, &list, &list, kExecuteFileTag};
    XDMR_EXECUTE_FILE2_ANSWER answer{};
    return Result(xdmrWrapExecuteFile2(session->binding, session->requestControl, &request, &answer));
}

int32_t xdmr2CheckUserPassword(Xdmr2Session* session, uint32_t user, uint32_t password, uint8_t* known,
                               uint8_t* accepted) {
    if (known) {
        *known = 0;
    }
    if (accepted) {
        *accepted = 0;
    }
    if (!session || !known || !accepted) {
        return kXdmr2RequestBadArgument;
    }
    XDMR_PASSWORD_REQUEST request{user, password};
    XDMR_PASSWORD_ANSWER answer{};
    const XdmrStatus status = xdmrWrapCheckUserPassword(session->binding, session->requestControl, &request, &answer);
    plugin::WipeSecret(&request, sizeof request);
    if (status == kXdmrSuccess) {
        *known = answer.known;
        *accepted = answer.accepted;
    }
    return Result(status);
}

int32_t xdmr2CheckFileBoxPassword(Xdmr2Session* session, uint32_t box, uint32_t password, uint8_t* accepted) {
    if (accepted) {
        *accepted = 0;
    }
    if (!session || !accepted) {
        return kXdmr2RequestBadArgument;
    }
    XDMR_PASSWORD_REQUEST request{box, password};
    XDMR_PASSWORD_ANSWER answer{};
    const XdmrStatus status =
        xdmrWrapCheckFileBoxPassword(session->binding, session->requestControl, &request, &answer);
    plugin::WipeSecret(&request, sizeof request);
    if (status == kXdmrSuccess) {
        *accepted = answer.known;
    }
    return Result(status);
}

int32_t xdmr2ChangeFileBoxPassword(Xdmr2Session* session, uint32_t box, uint32_t current, uint32_t next,
                                   uint32_t confirm, uint8_t flags) {
    if (!session) {
        return kXdmr2RequestBadArgument;
    }
    XDMR_CHANGE_PASSWORD_REQUEST request{};
    request.box = box;
    request.current = current;
    request.next = next;
    request.confirm = confirm;
    request.flags = flags;
    XDMR_CONTROL_ANSWER answer{};
    const XdmrStatus status =
        xdmrWrapChangeFileBoxPassword(session->binding, session->requestControl, &request, &answer);
    plugin::WipeSecret(&request, sizeof request);
    return Result(status);
}

int32_t xdmr2DeleteFiles(Xdmr2Session* session, uint32_t* count, uint32_t* ids, uint32_t password) {
    if (!session || !count || (*count != 0 && !ids)) {
        return kXdmr2RequestBadArgument;
    }
    XdmrWrapDeleteFilesRequest request{};
    request.count = static_cast<uint16_t>(*count & kMaxSentFiles);
    request.password = password;
    request.ids = ids;
    XdmrWrapDeleteFilesAnswer answer{};
    const XdmrStatus status = xdmrWrapDeleteFiles(session->binding, session->requestControl, &request, &answer);
    plugin::WipeSecret(&request.password, sizeof request.password);
    if (status == kXdmrSuccess) {
        CopyResults(answer.read, answer.resultCount, answer.length, count, ids);
    }
    xdmrWrapFree(answer.block);
    return Result(status);
}

int32_t xdmr2ReplaceFiles(Xdmr2Session* session, uint32_t* count, uint32_t* ids, uint32_t box, uint32_t password1,
                          uint32_t password2) {
    if (!session || !count || (*count != 0 && !ids)) {
        return kXdmr2RequestBadArgument;
    }
    XdmrWrapReplaceFilesRequest request{};
    request.count = static_cast<uint16_t>(*count & kMaxSentFiles);
    request.box = box;
    request.password1 = password1;
    request.password2 = password2;
    request.ids = ids;
    XdmrWrapReplaceFilesAnswer answer{};
    const XdmrStatus status = xdmrWrapReplaceFiles(session->binding, session->requestControl, &request, &answer);
    plugin::WipeSecret(&request.password1, sizeof request.password1);
    plugin::WipeSecret(&request.password2, sizeof request.password2);
    if (status == kXdmrSuccess) {
        CopyResults(answer.read, answer.resultCount, answer.length, count, ids);
    }
    xdmrWrapFree(answer.block);
    return Result(status);
}

int32_t xdmr2ExecuteTestPrint(Xdmr2Session* session, uint8_t kind) {
    const uint16_t length = 1;
    return xdmr2ExecuteMethod(session, kClassPrinter, kMethodTestPrint, &kind, &length, nullptr, nullptr);
}

int32_t xdmr2ExecuteHeadCleaning(Xdmr2Session* session, uint8_t kind, uint8_t length, const uint8_t* codes) {
    if (!session || (length != 0 && !codes)) {
        return kXdmr2RequestBadArgument;
    }
    uint8_t params[2 + 255];
    params[0] = kind;
    params[1] = length;
    if (length) {
        std::memcpy(params + 2, codes, length);
    }
    const uint16_t paramLength = static_cast<uint16_t>(2u + length);
    return xdmr2ExecuteMethod(session, kClassPrinter, kMethodHeadCleaning, params, &paramLength, nullptr, nullptr);
}

int32_t xdmr2Set2(Xdmr2Session* session, uint32_t object, uint16_t attribute, const uint8_t* value, uint32_t length,
                  uint32_t extra) {
    if (!session || !value || length == 0 || length > 0xFFFF) {
        return kXdmr2RequestBadArgument;
    }
    uint8_t extraBytes[kExtraBytes] = {};
    XdmrWrapSet2Request request{};
    if (extra != 0) {
        platform::StoreU32LE(extraBytes, 0, extra);
        request.flags = kSet2WithExtra;
        request.extraLength = kExtraBytes;
        request.extra = extraBytes;
    }
    request.object = object;
    request.attribute = attribute;
    request.value = value;
    request.length = static_cast<uint16_t>(length);
    XdmrWrapAttributeAnswer answer{};
    const XdmrStatus status = xdmrWrapSet2(session->binding, session->requestControl, &request, &answer);
    plugin::WipeSecret(extraBytes, sizeof extraBytes);
    xdmrWrapFree(answer.block);
    return Result(status);
}
