// The shared open: record, binding and the two Echo probes; and the release of a binding and its record.
#include "plugin_common/OpenProbe.h"

#include <cstring>

#include "WrapXdmr/XdmrWrap.h"
#include "platform/bytes.h"
#include "plist/MemHandle.h"
#include "plugin_common/Fold.h"

namespace plugin {
namespace {

constexpr XdmrStatus kBindTransportInactive = 2;
constexpr char kVersion2Question[] = "Support XDMR v2 Operations?";
constexpr size_t kQuestionLength = sizeof(kVersion2Question) - 1;  // sent without its terminating zero
static_assert(kQuestionLength == 27);
constexpr char kVersion2Yes[] = "yes";
// The text buffer the second answer is compared in: the answer cut to the question's length, and
// always a terminating zero after it.
constexpr size_t kAnswerBufferSize = 255;

// The empty Echo: 0 and the first byte of the answer, or the failed Echo's status.
intptr_t EmptyEcho(uint64_t binding, const uint32_t control[2], uint8_t* first) {
    XdmrWrapEchoRequest request{};
    XdmrWrapEchoAnswer answer{};
    const XdmrStatus status = xdmrWrapEcho(binding, control, &request, &answer);
    xdmrWrapFree(answer.data);
    if (status != kXdmrSuccess) {
        return WidenStatus(status);
    }
    *first = answer.first;
    return 0;
}

// The question of version-2 operations: 0 and whether the answer reads "yes", or the failed Echo's status.
intptr_t AskVersion2(uint64_t binding, const uint32_t control[2], bool* yes) {
    XdmrWrapEchoRequest request{};
    request.data = reinterpret_cast<const uint8_t*>(kVersion2Question);
    request.length = kQuestionLength;
    XdmrWrapEchoAnswer answer{};
    const XdmrStatus status = xdmrWrapEcho(binding, control, &request, &answer);
    if (status != kXdmrSuccess) {
        xdmrWrapFree(answer.data);
        return WidenStatus(status);
    }
    char text[kAnswerBufferSize] = {};
    if (answer.data) {
        std::memcpy(text, answer.data, answer.length < kQuestionLength ? answer.length : kQuestionLength);
    }
    xdmrWrapFree(answer.data);
    *yes = std::strcmp(text, kVersion2Yes) == 0;
    return 0;
}

}  // namespace

uint16_t BoundAddressType(const SessionHead& head) {
    if (!head.bindRecord) {
        return 0;
    }
    return platform::LoadU16LE(head.bindRecord->protocolAddress.bytes, 0);
}

intptr_t OpenAndProbe(SessionHead* head, const OpenArguments& arguments, const uint32_t control[2],
                      ProbeAnswer* probe) {
    auto* record = reinterpret_cast<BindAddressRecord*>(MemNewPtrClear(sizeof(BindAddressRecord)));
    if (!record) {
        return kOutOfMemory;
    }
    record->printerAddress = arguments.printerAddress;
    record->bindArgument = arguments.bindArgument;
    record->pluginContext = arguments.pluginContext;
    record->openKind = arguments.openKind;
    head->bindRecord = record;

    uint64_t binding = 0;
    const XdmrStatus bound =
        xdmrWrapBind(arguments.printerAddress, &record->protocolAddress, &record->boundAddress, &binding);
    if (bound != kXdmrSuccess) {
        ReleaseHead(head);  // nothing was bound: the record alone goes
        return bound == kBindTransportInactive ? kBindRefused : WidenStatus(bound);
    }
    head->binding = binding;
    if (arguments.openKind == kOpenBindOnly) {
        return 0;
    }

    ProbeAnswer answer;
    intptr_t result = EmptyEcho(binding, control, &answer.echoByte);
    if (result == 0 && answer.echoByte != kEchoProtocolByte) {
        result = kEchoNotProtocol;
    }
    if (result == 0) {
        result = AskVersion2(binding, control, &answer.answeredYes);
    }
    if (probe) {
        *probe = answer;
    }
    if (result != 0) {
        ReleaseHead(head);
    }
    return result;
}

intptr_t ReleaseHead(SessionHead* head) {
    if (!head) {
        return 0;
    }
    intptr_t result = 0;
    if (head->binding != 0) {
        const XdmrStatus unbound = xdmrWrapUnbind(head->binding);
        if (unbound != kXdmrSuccess) {
            result = WidenStatus(unbound);
        }
    }
    MemDisposePtr(head->bindRecord);
    head->bindRecord = nullptr;
    head->binding = 0;
    return result;
}

}  // namespace plugin
