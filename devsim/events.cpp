// Subscriptions and events: the registry (its own lock, never held while a callback runs), the item
// builders and wire sizes, and the sending of an event to the live subscriptions of its class.
#include "devsim/events.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "devsim/device.h"
#include "devsim/objects.h"
#include "devsim/releasable_instance.h"
#include "platform/timeclock.h"

namespace devsim {

namespace {

// Keeps the subscriptions of the simulated devices in one process-wide registry and turns state
// changes into events for them. controlEvents picks the event for an operation, the ev builders
// lay out its payload, Device::notify checks that the class lists the kind, and Device::emit
// matches it against the registry and passes one delivery per match to the installed queue hook.
// No timer ends a lease: calls that use the registry drop the expired entries under its mutex. The
// hook runs after that mutex is released.
struct Subscription {
    Device* device = nullptr;
    uint64_t binding = 0;
    uint32_t cls = 0;
    std::vector<uint16_t> kinds;
    uint64_t leaseEndMs = 0;  // 0: no end
    SubscriptionTarget target;
};

// Ids come from lastId and are not reused, so the id of a removed subscription cannot come to name
// a newer one. The first id is 1, which leaves 0 free to mean none.
struct Registry {
    std::mutex mutex;
    std::map<uint64_t, Subscription> byId;
    uint64_t lastId = 0;
};

// Freed only at unload, like the network: the callback thread may ask until the client stops.
constinit ReleasableInstance<Registry> gRegistry;

Registry& TheRegistry() { return gRegistry.get(); }

std::atomic<EventQueueHook> gQueueHook{nullptr};

// The attribute in which a class lists the event kinds it supports.
constexpr uint16_t kSupportedEvents = 80;

// The end is exclusive: a lease of 500 ms taken at 1000 is live at 1499 and gone at 1500.
bool Live(const Subscription& s, uint64_t now) { return s.leaseEndMs == 0 || now < s.leaseEndMs; }

// Drops the subscriptions whose lease ran out; under the registry's lock.
void Prune(Registry& registry) {
    const uint64_t now = platform::NowMs();
    std::erase_if(registry.byId, [now](const auto& entry) { return !Live(entry.second, now); });
}

Value Options(const std::vector<std::pair<uint8_t, uint32_t>>& options) {
    std::vector<Value> entries;
    for (const auto& [code, value] : options) {
        entries.push_back(V::rec({V::u8(code), V::u32(value)}));
    }
    return V::list8(std::move(entries));
}

Value Words(const std::vector<uint32_t>& words) {
    std::vector<Value> entries;
    for (uint32_t word : words) {
        entries.push_back(V::u32(word));
    }
    return V::list8(std::move(entries));
}

Value FourZeroWords() { return V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}); }

}  // namespace

size_t EventItemWireSize(const EventItem& item) {
    const std::optional<std::vector<uint8_t>> wire = WireImage(item.value);
    return wire ? wire->size() : 0;
}

uint8_t EventItemLength(const EventItem& item) {
    // Signed 64-bit, so a negative delta larger than the size does not wrap: size 3 with delta -5
    // gives 0, and size 300 with delta 0 gives 255.
    const int64_t length = static_cast<int64_t>(EventItemWireSize(item)) + item.lengthDelta;
    return static_cast<uint8_t>(std::clamp<int64_t>(length, 0, 0xFF));
}

uint32_t EventDataLength(const std::vector<EventItem>& items) {
    uint64_t total = 0;
    for (const EventItem& item : items) {
        // Uses the true wire size and ignores lengthDelta, so a misstated item length does not
        // move the total. Items of 10 and 5 bytes give 13 + 8 = 21.
        total += 3 + EventItemWireSize(item);
    }
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

namespace ev {

EventItem raw(uint16_t kind, Value value) { return EventItem{kind, std::move(value), 0}; }

EventItem jobNotice218(uint32_t job, uint8_t reason, std::string_view bytes) {
    return raw(218, V::rec({V::u32(job), V::u8(reason), V::bytes(bytes)}));
}

EventItem jobList24(uint32_t job, uint8_t change, uint16_t cls) {
    return raw(24, V::rec({V::u16(cls), V::u32(job), V::u8(change), V::bytes("")}));
}

EventItem jobState57(uint32_t job, uint8_t status, uint8_t reason, std::vector<std::pair<uint8_t, uint32_t>> options,
                     std::string_view client, std::string_view tail) {
    return raw(57, V::rec({V::u16(501), V::u32(job), V::u16(0), V::u32(0), V::u8(status), V::u8(reason),
                           FourZeroWords(), Options(options), V::u32(0), V::bytes(client), V::bytes(tail)}));
}

EventItem componentState56(uint32_t component, uint8_t state, uint8_t reason,
                           std::vector<std::pair<uint8_t, uint32_t>> options) {
    return raw(56, V::rec({V::u16(101), V::u32(component), V::u8(state), V::u8(reason), V::u32(0), V::u32(0),
                           V::u32(0), V::u32(0), Options(options), V::bytes("")}));
}

EventItem componentState73(uint32_t statusCode, uint32_t detailCode, uint32_t online, std::vector<uint32_t> codes) {
    return raw(73, V::rec({V::u16(101), V::u32(101), V::u8(0), V::u32(statusCode), V::u8(0), V::u32(detailCode),
                           V::u32(online), Words(codes), V::bytes("")}));
}

EventItem progress18(uint32_t job, uint32_t document, uint32_t binder, uint32_t done, uint32_t total) {
    return raw(18, V::rec({V::u16(501), V::u32(job), V::u32(document), V::u32(binder), V::u32(0), V::u32(0),
                           V::u32(done), V::u32(total), V::u32(0), V::u16(0), V::u16(0), V::u16(0), V::bytes("")}));
}

EventItem printerState153(uint8_t state, std::vector<uint32_t> codes, uint8_t status,
                          std::vector<std::pair<uint16_t, Value>> attributes) {
    return raw(153, V::rec({V::u16(601), V::u32(601), V::u8(state), V::u8(0), Words(codes), V::u32(0), V::u8(status),
                            V::attrs(std::move(attributes))}));
}

Value group280(std::string_view clientNumber) {
    // The leading fields take 4 + 2 + 2 + 8 = 16 bytes, so offset 32 in the tail is byte 48 of the
    // group. Replacing as many zeros as there are characters keeps the tail at 48 bytes; a number
    // of 20 characters loses its last 4.
    std::string tail(48, '\0');
    tail.replace(32, std::min<size_t>(clientNumber.size(), 16), clientNumber.substr(0, 16));
    return V::rec({V::u32(0), V::u16(0), V::u16(0), V::u64(0), V::fixedBytes(tail)});
}

EventItem jobState155(uint32_t job, uint8_t state, uint8_t reason, std::vector<uint32_t> codes,
                      std::string_view clientNumber, std::vector<std::pair<uint16_t, Value>> attributes) {
    return raw(155, V::rec({V::u16(501), V::u32(job), V::u16(0), V::u32(0), V::u8(state), V::u8(reason), Words(codes),
                            V::u32(0), group280(clientNumber), V::attrs(std::move(attributes))}));
}

EventItem log94(uint32_t log, uint32_t writePointer) {
    return raw(94, V::rec({V::u32(log), V::u32(writePointer), V::u16(0)}));
}

}  // namespace ev

void setEventQueueHook(EventQueueHook hook) { gQueueHook.store(hook); }

namespace subscriptions {

uint64_t add(Device& device, uint64_t binding, uint32_t cls, std::vector<uint16_t> kinds, uint32_t leaseMs,
             SubscriptionTarget target) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    // Pruning first means a lapsed subscription is not found below: subscribing again after the
    // lease ran out gives a new id, while renewing in time keeps the old one.
    Prune(registry);
    Subscription subscription{&device, binding, cls, std::move(kinds),
                              leaseMs == 0 ? 0 : platform::NowMs() + leaseMs, target};
    for (auto& [id, existing] : registry.byId) {
        if (existing.binding == binding && existing.cls == cls) {
            // Device, kinds, lease and target are replaced together, and the id survives. This
            // keeps at most one subscription per binding and class, which remove relies on when it
            // stops at the first match.
            existing = std::move(subscription);
            return id;
        }
    }
    const uint64_t id = ++registry.lastId;
    registry.byId.emplace(id, std::move(subscription));
    return id;
}

uint64_t remove(uint64_t binding, uint32_t cls) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    Prune(registry);
    for (auto it = registry.byId.begin(); it != registry.byId.end(); ++it) {
        if (it->second.binding == binding && it->second.cls == cls) {
            const uint64_t id = it->first;
            registry.byId.erase(it);
            return id;
        }
    }
    return 0;
}

void removeBinding(uint64_t binding) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    std::erase_if(registry.byId, [binding](const auto& entry) { return binding == 0 || entry.second.binding == binding; });
}

std::optional<SubscriptionTarget> live(uint64_t subscription) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    const auto found = registry.byId.find(subscription);
    // Checks the lease itself instead of pruning, so an entry past its end is refused even while
    // it still sits in the map. The target is returned by value and can be used after the lock is
    // gone.
    if (found == registry.byId.end() || !Live(found->second, platform::NowMs())) {
        return std::nullopt;
    }
    return found->second.target;
}

size_t count() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    Prune(registry);
    return registry.byId.size();
}

void releaseAtUnload() { gRegistry.release(); }

}  // namespace subscriptions

void Device::emit(uint32_t cls, std::vector<EventItem> items) {
    Registry& registry = TheRegistry();
    std::vector<EventDelivery> deliveries;
    {
        std::lock_guard<std::mutex> hold(registry.mutex);
        Prune(registry);
        // Counted under the lock and before matching, so the number advances even when nobody is
        // subscribed. Deliveries of one event share the id.
        const uint32_t eventId = ++lastEventId_;
        for (const auto& [id, s] : registry.byId) {
            // The first item's kind decides for the whole event, and further items go along
            // unchecked. An empty item list matches whatever kinds were subscribed.
            const bool wanted = items.empty() || std::find(s.kinds.begin(), s.kinds.end(), items.front().kind) !=
                                                     s.kinds.end();
            if (s.device == this && s.cls == cls && wanted) {
                deliveries.push_back(EventDelivery{this, s.binding, id, cls, eventId, items});
            }
        }
    }
    // Called outside the lock, since a hook that calls back into the registry, for instance
    // through live, would otherwise lock the same non-recursive mutex twice. A subscription may
    // therefore be removed between matching and queueing. Without a hook, the deliveries count as
    // dropped.
    const EventQueueHook hook = gQueueHook.load();
    for (EventDelivery& delivery : deliveries) {
        if (!hook || !hook(std::move(delivery))) {
            countDroppedEvent(this);
        }
    }
}

// The filtered way in: unlike emit, it sends nothing for an empty list or for a first kind that
// the device does not list for the class.
void Device::notify(uint32_t cls, std::vector<EventItem> items) {
    if (!items.empty() && supportsEvent(cls, items.front().kind)) {
        emit(cls, std::move(items));
    }
}

DeviceBuilder& DeviceBuilder::events(uint32_t cls, std::initializer_list<uint16_t> kinds) {
    std::vector<Value> entries;
    for (uint16_t kind : kinds) {
        // supportsEvent reads this list back and compares just the first field of a record, so the
        // u8 does not switch a kind on or off.
        entries.push_back(V::rec({V::u16(kind), V::u8(1)}));
    }
    return attr(cls, kSupportedEvents, V::list16(std::move(entries)));
}

bool Device::supportsEvent(uint32_t cls, uint16_t kind) const {
    const std::optional<Value> supported = attribute(cls, kSupportedEvents);
    if (!supported || supported->kind != Value::Kind::kList16) {
        return false;
    }
    return std::any_of(supported->items.begin(), supported->items.end(), [kind](const Value& entry) {
        return entry.kind == Value::Kind::kRecord && !entry.items.empty() && entry.items[0].number == kind;
    });
}

namespace {

// A job's state as the device reports it by version: 57 (version 1) or 155 to the job service.
void JobStateEvent(Device& device, uint32_t job, uint8_t state) {
    device.notify(kClassJobService, {device.version() >= 2 ? ev::jobState155(job, state, 0, {}, "")
                                                           : ev::jobState57(job, state, 0)});
}

// The printer going online or offline: 73 to the device class, or 3 to the printer when the device class
// does not list 73 (version 1); 153 to the printer (version 2), whose status byte 3 means offline.
void PrinterStateEvent(Device& device, bool online) {
    constexpr uint8_t kIdle = 3;
    constexpr uint8_t kStopped = 5;
    constexpr uint32_t kOfflineDetail = 0x03200001;
    if (device.version() >= 2) {
        device.notify(kClassPrinter, {ev::printerState153(online ? kIdle : kStopped, {}, online ? 1 : 3)});
    } else if (device.supportsEvent(kClassDevice, 73)) {
        device.notify(kClassDevice, {ev::componentState73(0, online ? 0 : kOfflineDetail, online ? 1 : 0)});
    } else {
        device.notify(kClassPrinter, {ev::raw(3, V::rec({V::u32(kClassPrinter), V::u8(online ? kIdle : kStopped),
                                                         V::bytes("")}))});
    }
}

}  // namespace

void controlEvents(Device& device, Op op, uint32_t object) {
    switch (op) {
        case Op::PauseJob:
        case Op::ResumeJob:
        case Op::PromoteJob:
        case Op::InterruptJob:
            // Reads the state at the time of the call, so this has to run after the operation has
            // changed it. A job without a state produces no event.
            if (const std::optional<uint8_t> state = device.state().jobState(object)) {
                JobStateEvent(device, object, *state);
            }
            return;
        case Op::CancelJob:
            // The state is a constant instead of a lookup, so the event does not depend on the job
            // still having one. The state event goes first, then the removal.
            JobStateEvent(device, object, kJobCancelled);
            device.notify(kClassJobService, {ev::jobList24(object, 8)});
            return;
        case Op::Disable:
        case Op::Enable:
            PrinterStateEvent(device, op == Op::Enable);
            return;
        default:
            return;
    }
}

size_t Device::subscriptions() const {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    // Pruning is possible in this const method because the registry belongs to the process, not to
    // the device; it drops expired entries of other devices too.
    Prune(registry);
    return static_cast<size_t>(
        std::count_if(registry.byId.begin(), registry.byId.end(), [this](const auto& e) { return e.second.device == this; }));
}

uint64_t Device::droppedEvents() const { return droppedEvents_.load(); }

void countDroppedEvent(const Device* device) { device->droppedEvents_.fetch_add(1); }

}  // namespace devsim
