// One simulated device: its protocol version, the addresses it answers at, whether discovery finds it,
// its fault rules, and the answers it gives. Built by a DeviceBuilder and owned by the Network.
#pragma once

#include <array>
#include <atomic>
#include <initializer_list>
#include <utility>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devsim/faults.h"
#include "devsim/logs.h"
#include "devsim/objects.h"

namespace devsim {

struct EventItem;

// The port on which a device answers protocol requests over IP and IPX.
inline constexpr uint16_t kProtocolPort = 47545;
// The Echo text that asks a device whether it speaks the version-2 operations, and its answer.
inline constexpr std::string_view kVersion2Question = "Support XDMR v2 Operations?";
inline constexpr std::string_view kVersion2Answer = "yes";

struct IpxAddress {
    uint32_t network = 0;
    std::array<uint8_t, 6> node{};
};

// What a device is made of; the builder's setters fill it.
struct DeviceSpec {
    int version = 1;
    std::string model;
    std::optional<std::array<uint8_t, 4>> ipv4;
    std::optional<IpxAddress> ipx;
    std::vector<std::string> ports;  // local port names, compared without regard to case
    std::optional<uint64_t> otherId; // address type 11
    bool discoverable = true;
    uint32_t answerDelayMs = 20;
    bool notProtocol = false;        // answers Echo as a device that does not speak the protocol
    ObjectsSpec objects;             // objects, attributes, methods, users and file boxes
    std::vector<ListExSpec> listExs;             // attributes ListEx lists
    std::vector<ElementListSpec> elementLists;   // element lists GetListElement pages
    std::vector<LogSpec> logs;                   // the job and service-call logs
    unsigned recordsPerBatch = kDefaultRecordsPerBatch;
};

class DeviceBuilder {
public:
    DeviceBuilder& version(int v) { spec_.version = v; return *this; }
    DeviceBuilder& model(std::string_view name) { spec_.model = name; return *this; }
    // A dotted IPv4 address ("192.0.2.11"); a malformed text leaves the device without one.
    DeviceBuilder& ip(std::string_view dotted);
    DeviceBuilder& ipx(uint32_t network, std::array<uint8_t, 6> node) { spec_.ipx = IpxAddress{network, node}; return *this; }
    DeviceBuilder& port(std::string_view name) { spec_.ports.emplace_back(name); return *this; }
    DeviceBuilder& other(uint64_t id) { spec_.otherId = id; return *this; }
    DeviceBuilder& discoverable(bool on, uint32_t answerDelayMs = 20) {
        spec_.discoverable = on;
        spec_.answerDelayMs = answerDelayMs;
        return *this;
    }
    DeviceBuilder& notProtocol() { spec_.notProtocol = true; return *this; }
    // The event kinds a class supports (its attribute 80, u16 n x {u16 kind, u8 1}): the kinds it emits
    // on its own state changes.
    DeviceBuilder& events(uint32_t cls, std::initializer_list<uint16_t> kinds);
    // Drops every address given so far (for devices made from a profile at other addresses).
    DeviceBuilder& noAddresses();

    // Objects and what they hold. An attribute or method of an object not declared belongs to the class
    // object of that number (handle = class).
    DeviceBuilder& object(uint32_t handle, uint32_t cls, uint32_t container = 0) {
        spec_.objects.objects.push_back({handle, cls, container});
        return *this;
    }
    DeviceBuilder& attr(uint32_t object, uint16_t id, Value v, bool settable = false) {
        spec_.objects.attributes.push_back({object, id, std::move(v), settable});
        return *this;
    }
    DeviceBuilder& method(uint32_t object, uint16_t method, Method m) {
        spec_.objects.methods.push_back({object, method, std::move(m)});
        return *this;
    }
    DeviceBuilder& user(uint32_t id, uint32_t password, bool card = false) {
        spec_.objects.users.push_back({id, password, card});
        return *this;
    }
    // A file box (class 1002 in container 4033) with its number (10617), a settable name (10601) and
    // an optional password.
    DeviceBuilder& fileBox(uint32_t handle, uint16_t number, std::string_view name, std::optional<uint32_t> password) {
        spec_.objects.boxes.push_back({handle, number, std::string(name), password});
        return *this;
    }

    // An attribute that ListEx lists by value type, and an element list for GetListElement. Naming an
    // element list of the same object and attribute again replaces it, as a profile's list is overridden.
    DeviceBuilder& listEx(uint32_t object, uint16_t id, uint16_t valueType, std::vector<Value> items) {
        spec_.listExs.push_back({object, id, valueType, std::move(items)});
        return *this;
    }
    DeviceBuilder& elements(uint32_t object, uint16_t id, std::vector<Value> elements) {
        std::erase_if(spec_.elementLists,
                      [&](const ElementListSpec& list) { return list.object == object && list.id == id; });
        spec_.elementLists.push_back({object, id, std::move(elements)});
        return *this;
    }

    // A log object (500001 job log, 500002 service-call log) holding up to capacity records, empty: its
    // attributes 11510 (records held) and 11512 (write pointer) start at 0. Naming a log again replaces it.
    DeviceBuilder& log(uint32_t logObject, uint32_t capacity);
    // How many records one AcquireRecords2 batch carries (at least 1).
    DeviceBuilder& recordsPerBatch(unsigned n) {
        spec_.recordsPerBatch = n == 0 ? 1 : n;
        return *this;
    }

    const DeviceSpec& spec() const { return spec_; }

private:
    DeviceSpec spec_;
};

// The four bytes of a dotted IPv4 address; nothing for a malformed text.
std::optional<std::array<uint8_t, 4>> parseIpv4(std::string_view dotted);

class Device {
public:
    Device(int index, DeviceSpec spec)
        : index_(index), spec_(std::move(spec)), state_(spec_.objects), logs_(spec_.logs) {
        state_.setJobVersion(spec_.version);
    }

    int index() const { return index_; }
    int version() const { return spec_.version; }
    const DeviceSpec& spec() const { return spec_; }

    // Adds a fault rule for this device's requests.
    FaultRule& on(Op op) { return faults_.add(op); }
    FaultSet& faults() { return faults_; }

    bool reachable() const { return reachable_; }
    void setReachable(bool on) { reachable_ = on; }

    // True when the 32-byte protocol address names this device.
    bool answersAt(const uint8_t* address) const;

    // The device's answer to an Echo with these bytes.
    std::vector<uint8_t> echo(const uint8_t* data, size_t length) const;

    // Events (devsim/events.h). emit sends the event {cls, items} to every live subscription of the class
    // on any binding of this device whose kinds hold the first item's kind (an event without items goes to
    // every subscription of the class), malformed items included; notify does the same only when the class
    // lists that kind as supported, as the device's own state changes do.
    void emit(uint32_t cls, std::vector<EventItem> items);
    void notify(uint32_t cls, std::vector<EventItem> items);
    // True when the class lists the kind as supported in its attribute 80.
    bool supportsEvent(uint32_t cls, uint16_t kind) const;
    // Live subscriptions on this device (expired leases not counted).
    size_t subscriptions() const;
    // Events dropped because the client could not build their records.
    uint64_t droppedEvents() const;
    // Objects, jobs, passwords and the log channel.
    DeviceState& state() { return state_; }
    const DeviceState& state() const { return state_; }
    std::optional<Value> attribute(uint32_t object, uint16_t id) const { return state_.attribute(object, id); }
    uint32_t addJob(const JobSpec& job) { return state_.addJob(job); }
    uint32_t addStoredJob(uint32_t box, const JobSpec& job) { return state_.addStoredJob(box, job); }
    // A job's state and reason, and its impressions printed and to print (no event is sent).
    void setJobState(uint32_t job, uint8_t state, uint8_t reason = 0) { state_.setJobState(job, state, reason); }
    void progress(uint32_t job, uint32_t done, uint32_t total) { state_.progress(job, done, total); }
    size_t reservations() const { return state_.reservations(); }
    // Opens the log channel for a transport kind on a binding made at bindingAddress: the address of
    // the channel is of type 1 (kind 1) or 4 (kind 4) at the channel port, or the binding's own local
    // address (kinds 6, 15, 16, 17). 1, 16001 while the channel is held, 11 for another kind or a kind
    // the device has no address for.
    uint16_t reserve(uint8_t kind, const uint8_t* bindingAddress, uint8_t* channelAddress, uint32_t& reservation);

    // The logs. appendLogRecord adds a record to a log and answers its number, the new write pointer (0
    // when the device has no such log); the log's attributes 11510 and 11512 follow, and event 94 {log,
    // write pointer, 0} goes to the subscribers of class 2012 when that class lists it.
    uint32_t appendLogRecord(uint32_t log, std::vector<IdAttribute> attributes);
    Logs& logs() { return logs_; }
    const Logs& logs() const { return logs_; }

    // The paged listings open on this device's bindings.
    Listings& listings() { return listings_; }
    size_t openListings() const { return listings_.open(); }
    // The ListEx list and the element list of an object's attribute; null when the device has none.
    const ListExSpec* listEx(uint32_t object, uint16_t id) const;
    const ElementListSpec* elementList(uint32_t object, uint16_t id) const;

private:
    int index_;
    DeviceSpec spec_;
    FaultSet faults_;
    bool reachable_ = true;
    std::atomic<uint32_t> lastEventId_{0};
    mutable std::atomic<uint64_t> droppedEvents_{0};
    friend void countDroppedEvent(const Device* device);
    DeviceState state_;
    Logs logs_;
    Listings listings_;
};

}  // namespace devsim
