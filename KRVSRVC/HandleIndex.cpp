// The registries' index of handles: a hash map from each handle to its neighbours in registration order.
#include "KRVSRVC/HandleIndex.h"

#include <new>

// Keeps a doubly linked list inside a hash map, so Add joins a handle at the newest end and Remove
// splices its neighbours together without a walk. Add inserts into the map before touching the
// ends, so a duplicate or a failed allocation changes nothing.
bool HandleIndex::Add(const void* handle) {
    if (!handle) {
        return false;
    }
    try {
        if (!links_.emplace(handle, Links{newest_, nullptr}).second) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (newest_) {
        links_.find(newest_)->second.newer = handle;
    } else {
        oldest_ = handle;
    }
    newest_ = handle;
    return true;
}

bool HandleIndex::Remove(const void* handle) {
    if (!handle) {
        return false;
    }
    const auto it = links_.find(handle);
    if (it == links_.end()) {
        return false;
    }
    const Links links = it->second;
    links_.erase(it);
    if (links.older) {
        links_.find(links.older)->second.newer = links.newer;
    } else {
        oldest_ = links.newer;
    }
    if (links.newer) {
        links_.find(links.newer)->second.older = links.older;
    } else {
        newest_ = links.older;
    }
    // Erasing leaves the bucket array allocated; swapping with a fresh map releases it.
    if (links_.empty()) {
        Map().swap(links_);
    }
    return true;
}
