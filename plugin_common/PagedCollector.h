// The paged collector: repeats one list request of the wrapper until the device has delivered the whole
// listing, and appends every answer to a sink (a growing handle, or a caller buffer of fixed capacity).
// A policy per plug-in says which statuses carry data, which mean more, and what a failed growth answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "WrapXdmr/XdmrWrapOps.h"
#include "plist/MemHandle.h"

namespace plugin {

// The request block's state byte: the first request, a continuation, and the end of the listing (the
// device closes it and answers without data).
inline constexpr uint8_t kListingFirst = 1;
inline constexpr uint8_t kListingContinue = 3;
inline constexpr uint8_t kListingEnd = 4;

// Offsets and totals are 32-bit; a listing that would pass this many bytes ends with -108 after a
// state-4 request, so a device that never ends a listing cannot exhaust memory.
inline constexpr uint32_t kListingMaxBytes = 16u * 1024u * 1024u;

// The collector's own results: a missing argument, and memory or capacity exhausted.
inline constexpr int32_t kListingBadArgument = -50;
inline constexpr int32_t kListingNoRoom = -108;

struct PagingPolicy {
    uint16_t pageSize;         // the maximum answer size every request asks for
    uint16_t dataStatuses[3];  // statuses whose answers carry data (0 ends the list)
    uint16_t moreStatuses[3];  // statuses after which the listing goes on (0 ends the list)
    int32_t growthFailure;     // what a sink that cannot grow answers; 0: the resize error itself

    constexpr bool CarriesData(uint16_t status) const { return Holds(dataStatuses, status); }
    constexpr bool MeansMore(uint16_t status) const { return Holds(moreStatuses, status); }

private:
    static constexpr bool Holds(const uint16_t (&list)[3], uint16_t status) {
        for (const uint16_t listed : list) {
            if (listed != 0 && listed == status) {
                return true;
            }
        }
        return false;
    }
};

// Version 1: 512 bytes a page; 1 and 4 carry data, 4 means more; the resize error is returned.
inline constexpr PagingPolicy kPagingVersion1{512, {kXdmrSuccess, kXdmrMore, 0}, {kXdmrMore, 0, 0}, 0};

// What one request asks: the continuation value (0 in the first request), the page size and the state.
struct PageRequest {
    uint16_t continuation;
    uint16_t maxSize;
    uint8_t state;
};

// What one answer holds. block is the wrapper's, freed by the collector with xdmrWrapFree; bytes and
// length are the data to append (length 0 for none), count the entries they hold.
struct PageAnswer {
    uint16_t continuation = 0;
    uint32_t count = 0;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    uint8_t* block = nullptr;
};

// Where the answers go. Append adds the bytes at the offset reached, or answers why it cannot (the
// collector then ends the listing at the device).
class PageSink {
public:
    virtual ~PageSink() = default;
    // 0 when the bytes were added; else the error, with nothing added.
    virtual int32_t Append(const uint8_t* bytes, uint32_t length) = 0;
    // The bytes appended so far.
    virtual uint32_t Offset() const = 0;
};

// A growing handle: its block grows to hold what was appended (it never shrinks), the data from offset
// 0. A block that cannot grow answers the policy's growth failure (or the resize error); a total past
// kListingMaxBytes answers -108.
class HandleSink final : public PageSink {
public:
    HandleSink(Handle handle, const PagingPolicy& policy) : handle_(handle), policy_(policy) {}
    int32_t Append(const uint8_t* bytes, uint32_t length) override;
    uint32_t Offset() const override { return offset_; }

private:
    Handle handle_;
    const PagingPolicy& policy_;
    uint32_t offset_ = 0;
};

// A caller buffer of fixed capacity: an answer that does not fit in what is left answers -108.
class BufferSink final : public PageSink {
public:
    BufferSink(uint8_t* buffer, uint32_t capacity) : buffer_(buffer), capacity_(capacity) {}
    int32_t Append(const uint8_t* bytes, uint32_t length) override;
    uint32_t Offset() const override { return offset_; }

private:
    uint8_t* buffer_;
    uint32_t capacity_;
    uint32_t offset_ = 0;
};

// What a listing gave: 0 or the first error (a status that carries no data, as the wrapper gave it, or
// the sink's error), and the bytes and entries appended (kept also after an error).
struct ListingResult {
    int32_t status = 0;
    uint32_t bytes = 0;
    uint32_t entries = 0;
};

// One page: runs the request and fills the answer; returns the wrapper's status.
using PageRun = XdmrStatus (*)(void* context, const PageRequest& request, PageAnswer* answer);

// Collects a listing: the first request with continuation 0 and state 1; while the status means more
// and the continuation value is not 0, the next request continues with state 3. A sink that refuses an
// answer ends the listing: the next request, if the device has more, carries state 4, and its answer
// ends the loop. A status that carries no data ends it as the error. Every answer block is freed.
ListingResult CollectPages(const PagingPolicy& policy, PageSink& sink, PageRun run, void* context);

// The same with any callable `XdmrStatus(const PageRequest&, PageAnswer*)`.
template <class Run>
ListingResult CollectPages(const PagingPolicy& policy, PageSink& sink, Run&& run) {
    using Callable = std::remove_reference_t<Run>;
    return CollectPages(
        policy, sink,
        [](void* context, const PageRequest& request, PageAnswer* answer) -> XdmrStatus {
            return (*static_cast<Callable*>(context))(request, answer);
        },
        static_cast<void*>(&run));
}

}  // namespace plugin
