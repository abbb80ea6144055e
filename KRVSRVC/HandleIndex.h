// The handles of one registry in the order they were registered, indexed by value: adding, finding and
// removing a handle take constant time, and a walk from the oldest or the newest visits them in order.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>

#include "platform/heap.h"

class HandleIndex {
public:
    HandleIndex() = default;
    HandleIndex(const HandleIndex&) = delete;
    HandleIndex& operator=(const HandleIndex&) = delete;

    // Registers handle as the newest; false (nothing changed) when it is null, already registered, or
    // the index cannot grow.
    bool Add(const void* handle);
    bool Contains(const void* handle) const { return handle && links_.find(handle) != links_.end(); }
    // Unregisters handle; false when it is not registered. An index that becomes empty gives back all
    // of its storage.
    bool Remove(const void* handle);
    const void* Oldest() const { return oldest_; }
    const void* Newest() const { return newest_; }
    bool Empty() const { return links_.empty(); }
    size_t Size() const { return links_.size(); }

private:
    struct Links {
        const void* older;
        const void* newer;
    };
    using Map = std::unordered_map<const void*, Links, std::hash<const void*>, std::equal_to<const void*>,
                                   platform::SeamAllocator<std::pair<const void* const, Links>>>;

    Map links_;
    const void* oldest_ = nullptr;
    const void* newest_ = nullptr;
};
