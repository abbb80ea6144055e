// The simulated device network behind the protocol client: its devices, network-wide faults, the request
// log, the allocation fault and the counters of what the client has handed out. One process-wide
// instance; one mutex guards the device state, and no callback, delay or hold runs under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "devsim/device.h"
#include "devsim/faults.h"
#include "devsim/releasable_instance.h"
#include "devsim/request_log.h"

namespace devsim {

// What the client holds: live answer arenas, callback records not given back, live bindings and
// callbacks queued or running; and what the devices hold for it: live subscriptions and reserved log
// channels. Every test ends with all of them at 0.
struct Counters {
    int64_t arenas = 0;
    int64_t records = 0;
    int64_t bindings = 0;
    int64_t queuedCallbacks = 0;
    int64_t subscriptions = 0;
    int64_t reservations = 0;
    bool operator==(const Counters&) const = default;
};

void PrintTo(const Counters& counters, std::ostream* out);

class Network {
public:
    static Network& instance();
    // Frees the network (its devices, faults and log): for the client's release at unload, when nothing
    // uses it any more. A later instance() makes a new one.
    static void releaseAtUnload();

    // No devices, faults or log lines, and no allocation fault; the network counts as built by a test
    // from now on, so the client's start does not replace it. Requires the client's counters at 0 (no
    // binding, memory or callback may point at a device that goes away; what the devices hold goes with
    // them); false, and nothing changed, otherwise.
    bool reset();
    // Adds a device; the reference stays valid until the next reset.
    Device& add(const DeviceBuilder& builder);
    // The device at index; null when there is none.
    Device* device(int index);
    size_t deviceCount() const;

    RequestLog& log() { return log_; }
    // Faults of calls that reach no device (Initialize, a Bind no device answers, ...).
    FaultRule& on(Op op);
    FaultSet& faults() { return faults_; }

    // The first rule that fires on this call among the device's rules (when there is a device), then the
    // network's; applied by the op outside every lock.
    std::optional<FaultRule> fire(Device* device, Op op, const FaultSite& site);
    // The device's reachability, read under the network's lock.
    bool reachable(const Device& device) const;

    // The n-th client arena allocation from now fails (0: none).
    void failAlloc(unsigned nth);
    // True when the allocation about to be made must fail; counts it.
    bool nextAllocFails();

    // From now on every request to the device answers 20 (binding still succeeds).
    void unreachable(Device& device, bool on);

    // Waits until no callback that is due is queued or running.
    void flushCallbacks();
    Counters counters() const;

    // The device a 32-byte protocol address names; null when none answers there.
    Device* resolve(const uint8_t* address);

    // Called by the client's start: unless a test built the network, it is made afresh from the text of
    // the setting KRV_DEVSIM (null: the built-in network). Does nothing while anything is bound.
    void configureForStart(const char* setting);
    bool builtByTest() const { return builtByTest_.load(); }
    // Hands the network back to the setting: the next start builds it from KRV_DEVSIM again.
    void useSetting() { builtByTest_.store(false); }

    // For the client: its counters, and the hook that flushes its callback thread.
    std::atomic<int64_t> arenas{0};
    std::atomic<int64_t> records{0};
    std::atomic<int64_t> bindings{0};
    std::atomic<int64_t> queuedCallbacks{0};
    using FlushHook = void (*)();
    void setFlushHook(FlushHook hook) { flushHook_.store(hook); }

    std::mutex& mutex() { return mutex_; }
    // The device at index, for a caller that holds mutex(); null when there is none.
    Device* deviceLocked(size_t index) { return index < devices_.size() ? devices_[index].get() : nullptr; }

private:
    friend class ReleasableInstance<Network>;
    Network() = default;
    void clearDevices();

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Device>> devices_;
    FaultSet faults_;
    RequestLog log_;
    std::atomic<bool> builtByTest_{false};
    std::atomic<unsigned> failAllocAt_{0};
    std::atomic<FlushHook> flushHook_{nullptr};
};

}  // namespace devsim
