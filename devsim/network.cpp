// The simulated network: devices by address, the counters the client keeps here, the allocation fault,
// and the network a host gets from the setting KRV_DEVSIM when no test built one.
#include "devsim/network.h"

#include "devsim/events.h"
#include "devsim/profiles.h"
#include "devsim/releasable_instance.h"
#include "devsim/setting.h"

namespace devsim {

// Keeps the simulated devices in one list under mutex_ and finds them by index or by protocol
// address. A test fills the list through reset and add, which set builtByTest_; otherwise
// configureForStart fills it when the client starts. The client's counters, the allocation fault
// and the flush hook are atomics outside the mutex, and counters() joins them with the
// reservations it sums over the devices. The mutex is not recursive, so a method that locks it
// must not be called by a thread that already holds it.
void PrintTo(const Counters& counters, std::ostream* out) {
    *out << "{arenas " << counters.arenas << ", records " << counters.records << ", bindings " << counters.bindings
         << ", queued callbacks " << counters.queuedCallbacks << ", subscriptions " << counters.subscriptions
         << ", reservations " << counters.reservations << "}";
}

namespace {
constinit ReleasableInstance<Network> gNetwork;
}  // namespace

// Freed only at unload, by the client once it is stopped: its callback thread may use it until then.
Network& Network::instance() { return gNetwork.get(); }

void Network::releaseAtUnload() { gNetwork.release(); }

void Network::clearDevices() {
    std::lock_guard<std::mutex> hold(mutex_);
    devices_.clear();
    faults_.clear();
}

bool Network::reset() {
    const Counters held = counters();
    if (held.arenas != 0 || held.records != 0 || held.bindings != 0 || held.queuedCallbacks != 0) {
        return false;
    }
    clearDevices();
    log_.clear();
    failAllocAt_.store(0);
    builtByTest_.store(true);
    return true;
}

Device& Network::add(const DeviceBuilder& builder) {
    std::lock_guard<std::mutex> hold(mutex_);
    builtByTest_.store(true);
    // The size before the push is the new device's position, so the first device gets 0 and
    // device(0) finds it. The list holds pointers, so growing it does not move the devices
    // themselves.
    const int index = static_cast<int>(devices_.size());
    devices_.push_back(std::make_unique<Device>(index, builder.spec()));
    return *devices_.back();
}

Device* Network::device(int index) {
    std::lock_guard<std::mutex> hold(mutex_);
    return index >= 0 && static_cast<size_t>(index) < devices_.size() ? devices_[index].get() : nullptr;
}

size_t Network::deviceCount() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return devices_.size();
}

FaultRule& Network::on(Op op) {
    std::lock_guard<std::mutex> hold(mutex_);
    return faults_.add(op);
}

std::optional<FaultRule> Network::fire(Device* device, Op op, const FaultSite& site) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (device) {
        if (std::optional<FaultRule> rule = device->faults().fire(op, site)) {
            return rule;
        }
    }
    return faults_.fire(op, site);
}

bool Network::reachable(const Device& device) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return device.reachable();
}

void Network::failAlloc(unsigned nth) { failAllocAt_.store(nth); }

bool Network::nextAllocFails() {
    unsigned at = failAllocAt_.load();
    while (at != 0) {
        // A failed exchange reloads the current value into at and the loop tries again, so two
        // threads never count the same step. After failAlloc(3) three calls see 3, 2 and 1; the
        // third returns true and leaves 0, which stops the counting instead of wrapping around.
        if (failAllocAt_.compare_exchange_weak(at, at - 1)) {
            return at == 1;
        }
    }
    return false;
}

void Network::unreachable(Device& device, bool on) {
    std::lock_guard<std::mutex> hold(mutex_);
    device.setReachable(!on);
}

void Network::flushCallbacks() {
    if (FlushHook hook = flushHook_.load()) {
        hook();
    }
}

Counters Network::counters() const {
    // The atomics are read one after another and before the lock, so the result is no single
    // snapshot while other threads are still working.
    Counters counters{arenas.load(), records.load(), bindings.load(), queuedCallbacks.load(),
                      static_cast<int64_t>(subscriptions::count()), 0};
    std::lock_guard<std::mutex> hold(mutex_);
    for (const std::unique_ptr<Device>& device : devices_) {
        counters.reservations += static_cast<int64_t>(device->reservations());
    }
    return counters;
}

Device* Network::resolve(const uint8_t* address) {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const std::unique_ptr<Device>& device : devices_) {
        if (device->answersAt(address)) {
            return device.get();
        }
    }
    return nullptr;
}

void Network::configureForStart(const char* setting) {
    if (builtByTest_.load() || bindings.load() != 0) {
        return;
    }
    // Built aside and swapped in: a failed allocation (std::bad_alloc) leaves the network as it was.
    const std::vector<DeviceBuilder> builders = setting ? devicesFromSetting(setting) : builtInNetwork();
    std::vector<std::unique_ptr<Device>> devices;
    devices.reserve(builders.size());
    for (const DeviceBuilder& builder : builders) {
        devices.push_back(std::make_unique<Device>(static_cast<int>(devices.size()), builder.spec()));
    }
    std::lock_guard<std::mutex> hold(mutex_);
    devices_.swap(devices);
    faults_.clear();
}

}  // namespace devsim
