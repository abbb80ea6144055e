// The version-1 event subscriptions: the id lists by class and the device's event masks, the builders
// over the shared descriptor, and the class-by-class subscription and unsubscription.
#include "plugin_v1/Xdmr1Events.h"

#include <span>

#include "WrapXdmr/XdmrWrapComposite.h"
#include "plugin_common/EventSubscription.h"
#include "plugin_common/Fold.h"
#include "plugin_common/OwnBlock.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1EventSink.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr int32_t kBadParameter = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr int32_t kNoSubscription = 8;
constexpr uint8_t kSubscribeOperation = 3;
constexpr uint16_t kListKindIds = 2;

// The bits of the event masks (Xdmr1Capabilities.cpp) of the ids chosen here.
constexpr uint32_t kJob57 = 1;
constexpr uint32_t kJob58 = 2;
constexpr uint32_t kJob24 = 4;
constexpr uint32_t kJob69 = 8;
constexpr uint32_t kJob17 = 16;
constexpr uint32_t kJob18 = 32;
constexpr uint32_t kComponent73 = 1;
constexpr uint32_t kPrinter2 = 1;
constexpr uint32_t kPrinter3 = 2;
constexpr uint32_t kPrinter16 = 4;
constexpr uint32_t kPrinter11 = 8;
constexpr uint32_t kPrinter218 = 16;

using Mask = bool (*)(Xdmr1Session*, uint32_t);

// One id a class may carry: the kind it serves, the id, the device's mask and bit of it, and for the
// printer class the mask and bit of the newer id that makes it unneeded.
struct IdRow {
    uint16_t kind;
    uint16_t id;
    Mask has;
    uint32_t bit;
    Mask newerHas;
    uint32_t newerBit;
    bool firstOfKind;  // only the first supported row of its kind in the class is taken
};

constexpr IdRow kJobRows[] = {
    {kXdmr1EventsJobState, 57, xdmr1HasJobEvent, kJob57, nullptr, 0, false},
    {kXdmr1EventsJobState, 24, xdmr1HasJobEvent, kJob24, nullptr, 0, false},
    {kXdmr1EventsJobProgress, 18, xdmr1HasJobEvent, kJob18, nullptr, 0, true},
    {kXdmr1EventsJobProgress, 17, xdmr1HasJobEvent, kJob17, nullptr, 0, true},
    {kXdmr1EventsJobProgress, 69, xdmr1HasJobEvent, kJob69, nullptr, 0, true},
    {kXdmr1EventsJobFurther, 58, xdmr1HasJobEvent, kJob58, nullptr, 0, false},
};
constexpr IdRow kComponentRows[] = {
    {kXdmr1EventsComponentState, 73, xdmr1HasComponentEvent, kComponent73, nullptr, 0, false},
};
constexpr IdRow kPrinterRows[] = {
    {kXdmr1EventsJobState, 2, xdmr1HasPrinterEvent, kPrinter2, xdmr1HasJobEvent, kJob57, false},
    {kXdmr1EventsComponentState, 3, xdmr1HasPrinterEvent, kPrinter3, xdmr1HasComponentEvent, kComponent73, false},
    {kXdmr1EventsJobProgress, 16, xdmr1HasPrinterEvent, kPrinter16, xdmr1HasJobEvent, kJob69, false},
    {kXdmr1EventsJobFurther, 11, xdmr1HasPrinterEvent, kPrinter11, xdmr1HasJobEvent, kJob58, false},
    {kXdmr1EventsJobNotice, 218, xdmr1HasPrinterEvent, kPrinter218, nullptr, 0, false},
};

std::span<const IdRow> RowsOf(uint32_t objectClass) {
    switch (objectClass) {
        case kXdmr1EventClassJobs: return kJobRows;
        case kXdmr1EventClassDevice: return kComponentRows;
        case kXdmr1EventClassPrinter: return kPrinterRows;
        default: return {};
    }
}

uint16_t Build(Xdmr1Session* session, uint32_t objectClass, uint8_t* buffer, size_t size, uint16_t kinds,
               uint32_t leaseMs, uint16_t* count, uint16_t* servedKinds) {
    if (count) {
        *count = 0;
    }
    if (servedKinds) {
        *servedKinds = 0;
    }
    if (!session) {
        return 0;
    }
    const Xdmr1EventIds ids = xdmr1EventIdsOf(session, objectClass, kinds);
    const uint16_t bytes = plugin::WriteSubscriptionDescriptor(buffer, size, session->bindRecord,
                                                               std::span<const uint16_t>(ids.ids, ids.count), leaseMs);
    if (bytes != 0) {
        if (count) {
            *count = ids.count;
        }
        if (servedKinds) {
            *servedKinds = ids.kinds;
        }
    }
    return bytes;
}

using Builder = uint16_t (*)(Xdmr1Session*, uint8_t*, size_t, uint16_t, uint32_t, uint16_t*, uint16_t*);
struct ClassBuilder {
    uint32_t objectClass;
    Builder build;
};
constexpr ClassBuilder kSubscribeOrder[] = {
    {kXdmr1EventClassJobs, xdmr1BuildJobEventList},
    {kXdmr1EventClassDevice, xdmr1BuildComponentEventList},
    {kXdmr1EventClassPrinter, xdmr1BuildPrinterEventList},
};
constexpr ClassBuilder kUnsubscribeOrder[] = {
    {kXdmr1EventClassPrinter, xdmr1BuildPrinterEventList},
    {kXdmr1EventClassJobs, xdmr1BuildJobEventList},
    {kXdmr1EventClassDevice, xdmr1BuildComponentEventList},
};

// The parameter block of a session's subscriptions, one packet in size, freed at scope end.
class ParameterBlock : public plugin::OwnBlock {
public:
    explicit ParameterBlock(Xdmr1Session* session) : OwnBlock(xdmr1GetSubscriptionPacketSize(session->binding)) {}
};

// The checks both directions begin with: 0 to go on.
int32_t Opening(Xdmr1Session* session) {
    if (!session) {
        return kBadParameter;
    }
    return plugin::CanReceiveEvents(session->bindRecord) ? 0 : kXdmr1EventsNotReceivable;
}

XdmrSubscribeRequest Request(uint32_t objectClass, uint16_t listKind, const uint8_t* params, uint32_t length) {
    XdmrSubscribeRequest request{};
    request.operation = kSubscribeOperation;
    request.objectClass = objectClass;
    request.listKind = listKind;
    // The request's length is 16 bits; the builders never write more than a packet.
    const bool some = params && length != 0 && length <= 0xFFFF;
    request.parameters = some ? params : nullptr;
    request.parameterLength = some ? static_cast<uint16_t>(length) : 0;
    return request;
}

}  // namespace

Xdmr1EventIds xdmr1EventIdsOf(Xdmr1Session* session, uint32_t objectClass, uint16_t kinds) {
    Xdmr1EventIds out;
    if (!session) {
        return out;
    }
    uint16_t kindsTaken = 0;  // kinds whose first-of-kind row was taken
    for (const IdRow& row : RowsOf(objectClass)) {
        if ((kinds & row.kind) == 0 || (row.firstOfKind && (kindsTaken & row.kind) != 0)) {
            continue;
        }
        if (!row.has(session, row.bit) || (row.newerHas && row.newerHas(session, row.newerBit))) {
            continue;
        }
        if (out.count < kXdmr1EventIdsMax) {
            out.ids[out.count++] = row.id;
            out.kinds |= row.kind;
            kindsTaken |= row.firstOfKind ? row.kind : 0;
        }
    }
    return out;
}

uint16_t xdmr1BuildJobEventList(Xdmr1Session* session, uint8_t* buffer, size_t size, uint16_t kinds, uint32_t leaseMs,
                                uint16_t* count, uint16_t* servedKinds) {
    return Build(session, kXdmr1EventClassJobs, buffer, size, kinds, leaseMs, count, servedKinds);
}

uint16_t xdmr1BuildComponentEventList(Xdmr1Session* session, uint8_t* buffer, size_t size, uint16_t kinds,
                                      uint32_t leaseMs, uint16_t* count, uint16_t* servedKinds) {
    return Build(session, kXdmr1EventClassDevice, buffer, size, kinds, leaseMs, count, servedKinds);
}

uint16_t xdmr1BuildPrinterEventList(Xdmr1Session* session, uint8_t* buffer, size_t size, uint16_t kinds,
                                    uint32_t leaseMs, uint16_t* count, uint16_t* servedKinds) {
    return Build(session, kXdmr1EventClassPrinter, buffer, size, kinds, leaseMs, count, servedKinds);
}

int32_t xdmr1SubscribeEvents(Xdmr1Session* session, uint16_t kinds, uint32_t leaseMs, uint16_t* subscribedKinds) {
    if (subscribedKinds) {
        *subscribedKinds = 0;
    }
    const int32_t opening = Opening(session);
    if (opening != 0) {
        return opening;
    }
    const ParameterBlock block(session);
    if (!block.bytes()) {
        return kOutOfMemory;
    }
    int32_t status = 0;
    uint16_t subscribed = 0;
    for (const ClassBuilder& step : kSubscribeOrder) {
        uint16_t count = 0;
        uint16_t served = 0;
        const uint16_t bytes = step.build(session, block.bytes(), block.size(), kinds, leaseMs, &count, &served);
        if (bytes == 0 || count == 0) {
            continue;
        }
        status = xdmr1SubscribeClass(session, step.objectClass, kListKindIds, block.bytes(), bytes, nullptr);
        if (status == 0) {
            subscribed |= served;
        }
    }
    if (subscribedKinds) {
        *subscribedKinds = subscribed;
    }
    return status;
}

int32_t xdmr1UnsubscribeEvents(Xdmr1Session* session) {
    const int32_t opening = Opening(session);
    if (opening != 0) {
        return opening;
    }
    const ParameterBlock block(session);
    if (!block.bytes()) {
        return kOutOfMemory;
    }
    int32_t status = 0;
    for (const ClassBuilder& step : kUnsubscribeOrder) {
        uint16_t count = 0;
        const uint16_t bytes = step.build(session, block.bytes(), block.size(), 0, 0, &count, nullptr);
        if (bytes == 0) {
            continue;
        }
        status = xdmr1UnsubscribeClass(session, step.objectClass, kListKindIds, block.bytes(), bytes);
        if (status == kNoSubscription && step.objectClass != kXdmr1EventClassPrinter) {
            status = 0;
        }
    }
    return status;
}

int32_t xdmr1SubscribeClass(Xdmr1Session* session, uint32_t objectClass, uint16_t listKind, const uint8_t* params,
                            uint32_t length, uint16_t* answer) {
    if (!session) {
        return kBadParameter;
    }
    const XdmrSubscribeRequest request = Request(objectClass, listKind, params, length);
    uint16_t word = 0;
    const XdmrStatus status =
        xdmrWrapSubscribeEvent(session->binding, session->requestControl, &request, &word, nullptr, session);
    if (status != kXdmrSuccess) {
        return plugin::WidenStatus(status);
    }
    if (answer) {
        *answer = word;
    }
    return 0;
}

int32_t xdmr1UnsubscribeClass(Xdmr1Session* session, uint32_t objectClass, uint16_t listKind, const uint8_t* params,
                              uint32_t length) {
    if (!session) {
        return kBadParameter;
    }
    const XdmrSubscribeRequest request = Request(objectClass, listKind, params, length);
    const XdmrStatus status = xdmrWrapUnsubscribeEvent(session->binding, session->requestControl, &request);
    return status == kXdmrSuccess ? 0 : plugin::WidenStatus(status);
}
