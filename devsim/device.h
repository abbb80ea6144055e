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
    // The event kinds each class lists as supported (its attribute 80): the kinds it emits by itself.
    std::vector<std::pair<uint32_t, std::vector<uint16_t>>> eventKinds;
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
    // The event kinds a class supports and emits on its own state changes.
    DeviceBuilder& events(uint32_t cls, std::initializer_list<uint16_t> kinds) {
        spec_.eventKinds.emplace_back(cls, std::vector<uint16_t>(kinds));
        return *this;
    }
    // Drops every address given so far (for devices made from a profile at other addresses).
    DeviceBuilder& noAddresses();

    const DeviceSpec& spec() const { return spec_; }

private:
    DeviceSpec spec_;
};

// The four bytes of a dotted IPv4 address; nothing for a malformed text.
std::optional<std::array<uint8_t, 4>> parseIpv4(std::string_view dotted);

class Device {
public:
    Device(int index, DeviceSpec spec) : index_(index), spec_(std::move(spec)) {}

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
    // True when the class lists the kind as supported.
    bool supportsEvent(uint32_t cls, uint16_t kind) const;
    // Live subscriptions on this device (expired leases not counted).
    size_t subscriptions() const;
    // Events dropped because the client could not build their records.
    uint64_t droppedEvents() const;

private:
    int index_;
    DeviceSpec spec_;
    FaultSet faults_;
    bool reachable_ = true;
    std::atomic<uint32_t> lastEventId_{0};
    mutable std::atomic<uint64_t> droppedEvents_{0};
    friend void countDroppedEvent(const Device* device);
};

}  // namespace devsim
