// The version-2 event subscriptions: the code lists by class and the device's event masks, the
// descriptors over the shared writer, and the SetListElement requests class by class.
#include "plugin_v2/Xdmr2Events.h"

#include <span>

#include "WrapXdmr/XdmrWrapComposite.h"
#include "plugin_common/EventSubscription.h"
#include "plugin_common/Fold.h"
#include "plugin_common/OwnBlock.h"
#include "plugin_v2/Xdmr2Capabilities.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

// The functions here return 32-bit statuses, so -50 keeps its sign instead of becoming 65486 as in
// the item readers.
constexpr int32_t kBadParameter = -50;
constexpr int32_t kOutOfMemory = -108;

// The bits of the event masks (Xdmr2Capabilities.cpp) of the codes chosen here.
constexpr uint32_t kJob155 = kXdmr2JobEventState;
// These are mask bits, not event codes: code 58 is tested with bit 2, code 24 with 4 and code 18
// with 8.
constexpr uint32_t kJob58 = 2;
constexpr uint32_t kJob24 = 4;
constexpr uint32_t kJob18 = 8;
constexpr uint32_t kJob154 = kXdmr2JobEventStateOld;
constexpr uint32_t kPrinter153 = 1;

using Mask = bool (*)(Xdmr2Session*, uint32_t);

// One code a class may carry: the kind it serves, the code, and the device's mask and bit of it (no mask:
// no support test).
struct CodeRow {
    uint32_t objectClass;
    uint16_t kind;
    uint16_t code;
    Mask has;
    uint32_t bit;
};
// The row order is the order of the codes in a descriptor. Job-state and job-progress kinds
// together give 155, 24, 154 and 18 on a device that has all four. The log row has no mask, so
// code 94 is chosen whenever its kind is requested.
constexpr CodeRow kCodeRows[] = {
    {kXdmr2EventClassJobs, kXdmr2EventsJobState, 155, xdmr2HasJobEvent, kJob155},
    {kXdmr2EventClassJobs, kXdmr2EventsJobState, 24, xdmr2HasJobEvent, kJob24},
    {kXdmr2EventClassJobs, kXdmr2EventsJobState, 154, xdmr2HasJobEvent, kJob154},
    {kXdmr2EventClassJobs, kXdmr2EventsJobProgress, 18, xdmr2HasJobEvent, kJob18},
    {kXdmr2EventClassJobs, kXdmr2EventsJobNotice, 58, xdmr2HasJobEvent, kJob58},
    {kXdmr2EventClassPrinter, kXdmr2EventsComponentState, 153, xdmr2HasPrinterEvent, kPrinter153},
    {kXdmr2EventClassLogs, kXdmr2EventsLogPointers, 94, nullptr, 0},
};

// Pairs a class with the bit reported to the caller once the device has accepted its request.
struct ClassStep {
    uint32_t objectClass;
    uint32_t accepted;
};
constexpr ClassStep kSubscribeOrder[] = {
    {kXdmr2EventClassJobs, kXdmr2AcceptedJobs},
    {kXdmr2EventClassPrinter, kXdmr2AcceptedPrinter},
    {kXdmr2EventClassLogs, kXdmr2AcceptedLogs},
};

// The descriptor buffer of a session's subscriptions, one packet in size, freed at scope end.
class DescriptorBuffer : public plugin::OwnBlock {
public:
    // The size is 0 for a session without a binding. Callers must test bytes() before use, as the
    // block may not have been obtained.
    explicit DescriptorBuffer(Xdmr2Session* session) : OwnBlock(xdmr2GetDescriptorBufferSize(session->binding)) {}
};

// The checks both directions begin with: 0 to go on.
int32_t Opening(Xdmr2Session* session) {
    // The null test protects the read of the bind record below.
    if (!session) {
        return kBadParameter;
    }
    return xdmr2CanReceiveEvents(session->bindRecord) ? 0 : kXdmr2EventsNotReceivable;
}

// The class's descriptor for the codes into the buffer: its bytes, 0 when none can be written.
uint16_t Describe(Xdmr2Session* session, const DescriptorBuffer& buffer, const Xdmr2EventCodes& codes,
                  uint32_t leaseMs) {
    // Only the first count entries are passed on; a count of 0 gives the empty list that
    // unsubscribing uses.
    return plugin::WriteSubscriptionDescriptor(buffer.bytes(), buffer.size(), session->bindRecord,
                                               std::span<const uint16_t>(codes.codes, codes.count), leaseMs);
}

}  // namespace

Xdmr2EventCodes xdmr2EventCodesOf(Xdmr2Session* session, uint32_t objectClass, uint16_t kinds) {
    Xdmr2EventCodes out;
    if (!session) {
        return out;
    }
    for (const CodeRow& row : kCodeRows) {
        // A row needs its class to match exactly but only one shared bit in the kinds, so a single
        // call can collect codes of several kinds.
        if (row.objectClass != objectClass || (kinds & row.kind) == 0) {
            continue;
        }
        // The null test comes first, because a row without a mask has no function to call.
        if (row.has && !row.has(session, row.bit)) {
            continue;
        }
        // Keeps the writes inside the fixed array; codes beyond its capacity are dropped.
        if (out.count < kXdmr2EventCodesMax) {
            out.codes[out.count++] = row.code;
        }
    }
    return out;
}

int32_t xdmr2SetListElement(Xdmr2Session* session, uint8_t operation, uint32_t objectClass, uint16_t listKind,
                            const uint8_t* descriptor, uint32_t length) {
    // The upper limit protects the 16-bit cast below: a length of 0x10001 would otherwise be sent
    // as 1.
    if (!session || !descriptor || length == 0 || length > 0xFFFF) {
        return kBadParameter;
    }
    XdmrWrapSetListElementRequest request{};
    request.operation = operation;
    request.object = objectClass;
    request.kind = listKind;
    request.value = descriptor;
    request.valueLength = static_cast<uint16_t>(length);
    // Handed over to receive the answer; its contents are not used, only the status counts.
    uint32_t answer[2] = {};
    const XdmrStatus status =
        xdmrWrapSetListElement(session->binding, session->requestControl, &request, answer, nullptr, session);
    return status == kXdmrSuccess ? 0 : plugin::WidenStatus(status);
}

int32_t xdmr2SubscribeEvents(Xdmr2Session* session, uint16_t kinds, uint32_t leaseMs, uint32_t* accepted) {
    // Cleared before the first possible return, so every failure path reports no accepted class.
    if (accepted) {
        *accepted = 0;
    }
    const int32_t opening = Opening(session);
    if (opening != 0) {
        return opening;
    }
    // One buffer serves all classes; each pass through the loop overwrites the descriptor of the
    // one before.
    const DescriptorBuffer buffer(session);
    if (!buffer.bytes()) {
        return kOutOfMemory;
    }
    int32_t status = 0;
    uint32_t made = 0;
    for (const ClassStep& step : kSubscribeOrder) {
        const Xdmr2EventCodes codes = xdmr2EventCodesOf(session, step.objectClass, kinds);
        // A class without a chosen code is skipped, so no empty code list is ever sent with the
        // add operation.
        const uint16_t bytes = codes.count != 0 ? Describe(session, buffer, codes, leaseMs) : 0;
        if (bytes == 0) {
            continue;
        }
        status = xdmr2SetListElement(session, kXdmr2ListAdd, step.objectClass, kXdmr2EventListKind, buffer.bytes(),
                                     bytes);
        // The bits are gathered per class because status holds only the latest request's result. A
        // refused class does not stop the later ones, so the accepted bits are what tells which
        // subscriptions exist.
        if (status == 0) {
            made |= step.accepted;
        }
    }
    if (accepted) {
        *accepted = made;
    }
    return status;
}

int32_t xdmr2UnsubscribeEvents(Xdmr2Session* session, bool withLogs) {
    const int32_t opening = Opening(session);
    if (opening != 0) {
        return opening;
    }
    const DescriptorBuffer buffer(session);
    if (!buffer.bytes()) {
        return kOutOfMemory;
    }
    int32_t status = 0;
    // Printer goes first here, unlike when subscribing. All classes are tried whatever was
    // accepted earlier, except the logs, which need withLogs.
    for (const uint32_t objectClass : {kXdmr2EventClassPrinter, kXdmr2EventClassJobs, kXdmr2EventClassLogs}) {
        if (objectClass == kXdmr2EventClassLogs && !withLogs) {
            continue;
        }
        // The removal descriptor carries no codes and a lease of 0, so the device's masks are not
        // consulted.
        const uint16_t bytes = Describe(session, buffer, Xdmr2EventCodes{}, 0);
        if (bytes != 0) {
            // A failure does not end the loop; the value returned is that of the last request
            // sent, or 0 when none was.
            status = xdmr2SetListElement(session, kXdmr2ListRemove, objectClass, kXdmr2EventListKind, buffer.bytes(),
                                         bytes);
        }
    }
    return status;
}
