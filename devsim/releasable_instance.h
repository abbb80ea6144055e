// A process-wide object made on first use that can be freed again, for the simulated network and the
// protocol client stand-in: the library frees them when it is unloaded, so a host that loads and unloads
// it keeps none of them.
#pragma once

#include <atomic>

namespace devsim {

// Holds no destructor of its own (constant-initialised), so it is usable at every point of a load and
// an unload. A use after release makes the object anew.
template <class T>
class ReleasableInstance {
public:
    constexpr ReleasableInstance() = default;

    T& get() {
        T* object = object_.load(std::memory_order_acquire);
        if (object) {
            return *object;
        }
        T* fresh = new T;
        if (object_.compare_exchange_strong(object, fresh, std::memory_order_acq_rel)) {
            return *fresh;
        }
        delete fresh;  // another thread's came first
        return *object;
    }
    // Frees the object; the caller makes sure that nothing uses it any more.
    void release() { delete object_.exchange(nullptr, std::memory_order_acq_rel); }

private:
    std::atomic<T*> object_{nullptr};
};

}  // namespace devsim
