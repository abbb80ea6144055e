// Subscriptions and events of the simulated devices: the registry of subscriptions (binding, class,
// kinds, lease on the clock, callback, context, version), the event items as width-annotated values with
// their builders, and the hand-over of each event to the client, which queues it on its callback thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "devsim/request_log.h"
#include "devsim/value.h"

namespace devsim {

class Device;

// One event item: its kind and its payload as a width-annotated value. The length byte the client hands
// out is the payload's wire size; lengthDelta misstates it (for malformed events).
struct EventItem {
    uint16_t kind = 0;
    Value value;
    int lengthDelta = 0;
};

// The length byte and the wire size of an item: the payload's wire size (0 for a value without a wire
// form), the length byte with its delta applied, cut to 0..255.
size_t EventItemWireSize(const EventItem& item);
uint8_t EventItemLength(const EventItem& item);
// The event's data length: the sum over the items of 3 + the wire size.
uint32_t EventDataLength(const std::vector<EventItem>& items);

// Item builders in the payload layouts of the event kinds; the fields not named are 0.
namespace ev {
EventItem raw(uint16_t kind, Value value);
// 218: job, reason, bytes.
EventItem jobNotice218(uint32_t job, uint8_t reason, std::string_view bytes = {});
// 24: class, job, change (14 added, 8 removed).
EventItem jobList24(uint32_t job, uint8_t change, uint16_t cls = 501);
// 57: the job's state with its reason-option entries {u8, u32}, its client number and the trailing
// attribute bytes.
EventItem jobState57(uint32_t job, uint8_t status, uint8_t reason,
                     std::vector<std::pair<uint8_t, uint32_t>> options = {}, std::string_view client = {},
                     std::string_view tail = {});
// 56: a component's state and reason with its reason-option entries.
EventItem componentState56(uint32_t component, uint8_t state, uint8_t reason,
                           std::vector<std::pair<uint8_t, uint32_t>> options);
// 73: status code, detail code, online word and further detail codes.
EventItem componentState73(uint32_t statusCode, uint32_t detailCode, uint32_t online, std::vector<uint32_t> codes = {});
// 18: job, document and binder, completed impressions and impressions.
EventItem progress18(uint32_t job, uint32_t document, uint32_t binder, uint32_t done, uint32_t total);
// 153: the printer's state, detail codes, status byte and an attribute list.
EventItem printerState153(uint8_t state, std::vector<uint32_t> codes, uint8_t status,
                          std::vector<std::pair<uint16_t, Value>> attributes = {});
// 155: a job's state and reason, detail codes, the 64-byte client job identifier (the client's job number
// in its bytes 48 to 63) and an attribute list.
EventItem jobState155(uint32_t job, uint8_t state, uint8_t reason, std::vector<uint32_t> codes,
                      std::string_view clientNumber, std::vector<std::pair<uint16_t, Value>> attributes = {});
// 94: a log's new write pointer.
EventItem log94(uint32_t log, uint32_t writePointer);
// The 64-byte group {u32, u16, u16, u64, 48 bytes} with a text in the last 16 bytes.
Value group280(std::string_view clientNumber);
}  // namespace ev

// What the client is handed for one subscription when an event is sent.
struct EventDelivery {
    Device* device = nullptr;
    uint64_t binding = 0;
    uint64_t subscription = 0;
    uint32_t cls = 0;
    uint32_t eventId = 0;
    std::vector<EventItem> items;
};
// The client installs how it queues a delivery on its callback thread (false: not queued).
using EventQueueHook = bool (*)(EventDelivery&& delivery);
void setEventQueueHook(EventQueueHook hook);

// A subscription as the client calls it back.
struct SubscriptionTarget {
    void* callback = nullptr;
    void* context = nullptr;
    int version = 1;
};

// The registry, for the client.
namespace subscriptions {
// Subscribes (or replaces) the binding's subscription of the class; returns its id.
uint64_t add(Device& device, uint64_t binding, uint32_t cls, std::vector<uint16_t> kinds, uint32_t leaseMs,
             SubscriptionTarget target);
// Removes the binding's subscription of the class; its id, or 0 when there was none.
uint64_t remove(uint64_t binding, uint32_t cls);
// Removes every subscription of the binding (0: of every binding).
void removeBinding(uint64_t binding);
// The target of a subscription that is still live (not removed, lease not run out).
std::optional<SubscriptionTarget> live(uint64_t subscription);
// The live subscriptions of every device.
size_t count();
// Frees the subscriptions and their registry: for the client's release at unload, when nothing uses
// them any more.
void releaseAtUnload();
}  // namespace subscriptions

}  // namespace devsim

namespace devsim {
// Counts an event of the device that the client dropped (its record could not be allocated).
void countDroppedEvent(const Device* device);
// The events that accompany a control operation that succeeded on the object, for the classes that list
// them as supported: the job's new state after PauseJob, ResumeJob, PromoteJob and InterruptJob (57 for
// version 1, 155 for version 2), the cancelled state and the job's removal (24) after CancelJob, and the
// printer's state after Disable and Enable (73 or 3 for version 1, 153 for version 2).
void controlEvents(Device& device, Op op, uint32_t object);
}  // namespace devsim
