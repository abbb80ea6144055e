// The protocol client's event subscriptions: subscribing and unsubscribing a class on a binding, and the
// delivery of each event the device sends: queued on the callback thread, its record (one block: the
// event, its items and their value trees) built only when it is delivered, so an allocation fault drops it.
#include "siblings/krvxdm6/xdmr_client.h"

#include <cstring>
#include <memory>
#include <vector>

#include "devsim/events.h"
#include "platform/bytes.h"
#include "platform/timeclock.h"

namespace {

using devsim::Network;
using devsim::Op;

// Alignment a value node needs; AlignUp rounds to it so that the tree in an event record starts
// where an XDMR_VALUE may lie.
constexpr size_t kNodeAlign = alignof(XDMR_VALUE);

// The division drops what the bump added beyond a multiple: with an alignment of 8, 61 becomes 68
// / 8 * 8 = 64, and 64 stays 64.
size_t AlignUp(size_t n) { return (n + kNodeAlign - 1) / kNodeAlign * kNodeAlign; }

void LogEvent(Op of, uint64_t binding, const devsim::Device* device, uint16_t status, uint32_t count) {
    devsim::LoggedCall call;
    call.op = Op::Callback;
    call.callbackOf = of;
    call.binding = binding;
    call.device = device ? device->index() : -1;
    call.status = status;
    call.count = count;
    xdmr::logCall(std::move(call));
}

// Builds the event record and calls the subscription's callback; runs on the callback thread.
void Deliver(const devsim::EventDelivery& delivery) {
    devsim::Device* device = delivery.device;
    // The rule is looked up before the subscription is checked, so it also fires for an event
    // whose subscription turns out to be gone.
    std::optional<devsim::FaultRule> fault =
        Network::instance().fire(device, Op::Callback, {delivery.cls, 0, 0, delivery.binding});
    if (fault) {
        devsim::applyTiming(*fault);
        if (fault->dropsCallback()) {
            return;
        }
    }
    // Checked after the fault's hold, so an Unsubscribe that waited for it is seen.
    const std::optional<devsim::SubscriptionTarget> target = devsim::subscriptions::live(delivery.subscription);
    // Cancelled while queued or held: nothing is allocated, logged or counted as dropped.
    if (!target) {
        return;
    }
    const std::vector<devsim::EventItem>& items = delivery.items;
    // itemCount is a uint8_t, so the record carries at most 255 items; of 300 items the first 255
    // are delivered.
    const size_t count = std::min<size_t>(items.size(), 0xFF);
    std::vector<devsim::IdValue> values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        values.push_back({0, &items[i].value});
    }
    // Offsets within the one block: the event at 0, the item array directly behind it, then the
    // value nodes at the next aligned offset. The three parts point into one another, so the full
    // size has to be known before allocating.
    const size_t itemsAt = sizeof(XDMR_EVENT);
    const size_t treeAt = AlignUp(itemsAt + count * sizeof(XDMR_EVENT_ITEM));
    const size_t treeBytes = devsim::ClientTreeBytes(values);
    auto* record = static_cast<uint8_t*>(xdmr::recordAlloc(treeAt + treeBytes));
    if (!record) {
        devsim::countDroppedEvent(device);
        LogEvent(Op::SubscribeEvent, delivery.binding, device, XDMR_NO_MEMORY, 0);
        return;
    }
    auto* event = reinterpret_cast<XDMR_EVENT*>(record);
    auto* eventItems = reinterpret_cast<XDMR_EVENT_ITEM*>(record + itemsAt);
    const XDMR_VALUE* nodes = count > 0 ? devsim::WriteClientTree(record + treeAt, values) : nullptr;
    // At most one of the two is non-zero, since the rule names one field. They change the lengths
    // the record states, not the memory behind them.
    int32_t itemLie = 0;
    int32_t dataLie = 0;
    if (fault && fault->lieField() == devsim::Field::ItemLength) {
        itemLie = fault->lieDelta();
    } else if (fault && fault->lieField() == devsim::Field::EventDataLength) {
        dataLie = fault->lieDelta();
    }
    for (size_t i = 0; i < count; ++i) {
        devsim::EventItem lied = items[i];
        lied.lengthDelta += itemLie;
        eventItems[i].kind = items[i].kind;
        eventItems[i].length = devsim::EventItemLength(lied);
        // Relies on WriteClientTree placing the top-level nodes first and in the order of values,
        // so that node i belongs to item i.
        eventItems[i].value = &nodes[i];
    }
    event->eventId = delivery.eventId;
    event->itemCount = static_cast<uint8_t>(count);
    event->items = count > 0 ? eventItems : nullptr;
    event->cls = delivery.cls;
    event->subscription = static_cast<uint32_t>(delivery.subscription);
    // Computed in 64 signed bits so a negative lie cannot wrap to a huge length: 10 with a delta
    // of -16 gives -6, which is stated as 0.
    const int64_t dataLength = static_cast<int64_t>(devsim::EventDataLength(items)) + dataLie;
    event->dataLength = static_cast<uint32_t>(dataLength < 0 ? 0 : dataLength);
    LogEvent(target->version == 2 ? Op::SubscribeEvent2 : Op::SubscribeEvent, delivery.binding, device, XDMR_OK,
             static_cast<uint32_t>(count));
    auto callback = reinterpret_cast<XDMR_EVENT_CALLBACK>(target->callback);
    callback(delivery.subscription, target->context, event);
}

// Queues one delivery on the callback thread; the event is cancelled with the binding or subscription.
bool QueueDelivery(devsim::EventDelivery&& delivery) {
    // Binding and subscription are read from the shared copy below because delivery has been moved
    // from. The closure shares ownership, which keeps the event alive until the queue lets go of
    // it.
    auto shared = std::make_shared<devsim::EventDelivery>(std::move(delivery));
    xdmr::QueuedCallback queued;
    queued.binding = shared->binding;
    queued.subscription = shared->subscription;
    queued.dueMs = platform::NowMs();
    queued.of = Op::SubscribeEvent;
    queued.run = [shared] { Deliver(*shared); };
    return xdmr::queueCallback(std::move(queued)) == XDMR_OK;
}

bool TargetOk(const XDMR_REPLY_TARGET* target) {
    return target && target->kind == XDMR_REPLY_TARGET_KIND && target->callback;
}

// The common part of both subscriptions: the checks, then the registry, under the client's lock.
XDMR_STATUS Subscribe(Op op, uint64_t binding, const uint32_t* control, uint32_t delivery, uint32_t cls,
                      std::vector<uint16_t> kinds, uint32_t lease, bool remove, const XDMR_REPLY_TARGET* target,
                      devsim::LoggedCall& logged) {
    // Set before the registry gains the subscription, so an event raised right after add finds its
    // queue function. Later calls install the same function again.
    devsim::setEventQueueHook(QueueDelivery);
    uint64_t removed = 0;
    const XDMR_STATUS status = xdmr::withBinding(binding, [&](devsim::Device& device, const XDMR_ADDRESS&) {
        logged.device = device.index();
        // The order of these checks decides the status when several fail: a bad argument wins over
        // an unreachable device, and that over an unsupported version.
        if (!control || delivery != XDMR_DELIVERY_CALLBACK || !TargetOk(target)) {
            return XDMR_STATUS{XDMR_BAD_ARGUMENT};
        }
        if (!device.reachable()) {
            return XDMR_STATUS{XDMR_NO_RESPONSE};
        }
        if (op == Op::SubscribeEvent2 && device.version() < 2) {
            return XDMR_STATUS{XDMR_NOT_SUPPORTED};
        }
        // Removing a class that has no subscription still answers XDMR_OK here, unlike
        // Unsubscribe; removed then stays 0 and nothing is drained.
        if (remove) {
            removed = devsim::subscriptions::remove(binding, cls);
            return XDMR_STATUS{XDMR_OK};
        }
        devsim::subscriptions::add(device, binding, cls, kinds, lease,
                                   {target->callback, target->context, op == Op::SubscribeEvent2 ? 2 : 1});
        return XDMR_STATUS{XDMR_OK};
    });
    // Runs after withBinding has returned, so the client's lock is not held while deliveries of
    // the removed subscription are drained.
    if (removed != 0) {
        xdmr::drainSubscription(binding, removed);
    }
    return status;
}

// Shared by both unsubscribe calls, which differ in the op they log. It asks neither for
// reachability nor for a device version, and a class without a subscription gives
// XDMR_NO_SUCH_OBJECT.
XDMR_STATUS Unsubscribe(Op op, uint64_t binding, const uint32_t* control, uint32_t cls) {
    devsim::LoggedCall logged;
    logged.op = op;
    logged.binding = binding;
    logged.cls = cls;
    uint64_t removed = 0;
    XDMR_STATUS status = xdmr::withBinding(binding, [&](devsim::Device& device, const XDMR_ADDRESS&) {
        logged.device = device.index();
        if (!control) {
            return XDMR_STATUS{XDMR_BAD_ARGUMENT};
        }
        removed = devsim::subscriptions::remove(binding, cls);
        return removed != 0 ? XDMR_STATUS{XDMR_OK} : XDMR_STATUS{XDMR_NO_SUCH_OBJECT};
    });
    if (removed != 0) {
        xdmr::drainSubscription(binding, removed);
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}

// A bounded reader over a descriptor block.
struct Reader {
    const uint8_t* bytes;
    size_t length;
    size_t at = 0;
    // Sticky: after the first read past the end, later reads return 0 without moving, so a caller
    // can parse a run of fields and test once.
    bool ok = true;
    // Reads a little-endian number of up to 4 bytes: 34 12 gives 0x34 | 0x12 << 8 = 0x1234. The
    // test subtracts because at stays within length, whereas at + width could overflow.
    uint32_t take(size_t width) {
        if (!ok || width > length - at) {
            ok = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        }
        at += width;
        return value;
    }
    void skip(size_t n) {
        if (!ok || n > length - at) {
            ok = false;
            return;
        }
        at += n;
    }
};

}  // namespace

extern "C" {

XDMR_STATUS XDMR_SubscribeEvent(uint64_t binding, const uint32_t control[2], uint32_t delivery, uint32_t cls,
                                const XDMR_EVENT_IDS* ids, uint32_t lease, const XDMR_REPLY_TARGET* target) {
    devsim::LoggedCall logged;
    logged.op = Op::SubscribeEvent;
    logged.binding = binding;
    logged.cls = cls;
    logged.lease = lease;
    XDMR_STATUS status = XDMR_OK;
    std::vector<uint16_t> kinds;
    if (!ids || (ids->count > 0 && !ids->ids)) {
        status = xdmr::withBinding(binding, [](devsim::Device&, const XDMR_ADDRESS&) {
            return XDMR_STATUS{XDMR_BAD_ARGUMENT};
        });
    } else {
        kinds.assign(ids->ids, ids->ids + ids->count);
        logged.eventIds = kinds;
        status = Subscribe(Op::SubscribeEvent, binding, control, delivery, cls, kinds, lease, false, target, logged);
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}

XDMR_STATUS XDMR_SubscribeEvent2(uint64_t binding, const uint32_t control[2], uint32_t delivery, uint32_t cls,
                                 const XDMR_BLOCK* descriptor, const XDMR_REPLY_TARGET* target) {
    devsim::LoggedCall logged;
    logged.op = Op::SubscribeEvent2;
    logged.binding = binding;
    logged.cls = cls;
    XDMR_STATUS status = XDMR_OK;
    std::vector<uint16_t> kinds;
    uint32_t lease = 0;
    bool parsed = descriptor && descriptor->bytes;
    if (parsed) {
        // Layout: u16 count, that many u16 event ids, u32 mode, u16 address length with that many
        // bytes, u32 lease. Two ids and an empty address make 2 + 4 + 4 + 2 + 4 = 16 bytes.
        Reader reader{descriptor->bytes, descriptor->length};
        const uint32_t count = reader.take(2);
        // Testing ok ends the loop at the first id past the end, so a count of 65535 in a short
        // block does not add that many zeros.
        for (uint32_t i = 0; i < count && reader.ok; ++i) {
            kinds.push_back(static_cast<uint16_t>(reader.take(2)));
        }
        const uint32_t mode = reader.take(4);
        reader.skip(reader.take(2));  // the notify address: logged by length, otherwise unused
        lease = reader.take(4);
        // The block has to be used up exactly: trailing bytes are refused just as a short block
        // is.
        parsed = reader.ok && reader.at == descriptor->length && mode == XDMR_DESCRIPTOR_MODE;
        logged.bytes.assign(descriptor->bytes, descriptor->bytes + std::min<size_t>(descriptor->length, 64));
    }
    logged.eventIds = kinds;
    logged.lease = lease;
    if (!parsed) {
        status = xdmr::withBinding(binding, [](devsim::Device&, const XDMR_ADDRESS&) {
            return XDMR_STATUS{XDMR_BAD_ARGUMENT};
        });
    } else {
        // No event ids means remove the class's subscription, whereas an empty list in
        // XDMR_SubscribeEvent still subscribes. Subscribe demands a valid control, delivery and
        // target for a removal too.
        status = Subscribe(Op::SubscribeEvent2, binding, control, delivery, cls, kinds, lease, kinds.empty(), target,
                           logged);
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}

XDMR_STATUS XDMR_UnsubscribeEvent(uint64_t binding, const uint32_t control[2], uint32_t cls) {
    return Unsubscribe(Op::UnsubscribeEvent, binding, control, cls);
}

XDMR_STATUS XDMR_UnsubscribeEvent2(uint64_t binding, const uint32_t control[2], uint32_t cls) {
    return Unsubscribe(Op::UnsubscribeEvent2, binding, control, cls);
}

}  // extern "C"
