// The paged collector's loop and its two sinks.
#include "plugin_common/PagedCollector.h"

#include <cstring>

namespace plugin {

int32_t HandleSink::Append(const uint8_t* bytes, uint32_t length) {
    if (length == 0) {
        return 0;
    }
    if (length > kListingMaxBytes - offset_) {
        return kListingNoRoom;
    }
    const uint32_t end = offset_ + length;
    uint32_t size = 0;
    int32_t status = HandleGetSizeChecked(handle_, &size);
    if (status == kMemNoError && size < end) {
        HandleUnlock(handle_);
        status = HandleSetSize(handle_, end);
        HandleLock(handle_);
    }
    if (status != kMemNoError) {
        return policy_.growthFailure != 0 ? policy_.growthFailure : status;
    }
    std::memcpy(*handle_ + offset_, bytes, length);
    offset_ = end;
    return 0;
}

int32_t BufferSink::Append(const uint8_t* bytes, uint32_t length) {
    if (length == 0) {
        return 0;
    }
    if (length > capacity_ - offset_) {
        return kListingNoRoom;
    }
    std::memcpy(buffer_ + offset_, bytes, length);
    offset_ += length;
    return 0;
}

ListingResult CollectPages(const PagingPolicy& policy, PageSink& sink, PageRun run, void* context) {
    ListingResult result;
    PageRequest request{0, policy.pageSize, kListingFirst};
    bool again = false;
    do {
        PageAnswer answer;
        const XdmrStatus status = run(context, request, &answer);
        again = false;
        if (!policy.CarriesData(status)) {
            if (result.status == 0) {
                result.status = static_cast<int16_t>(status);
            }
        } else if (request.state != kListingEnd) {
            const uint32_t length = answer.bytes ? answer.length : 0;
            const int32_t appended = sink.Append(answer.bytes, length);
            if (appended != 0) {
                // Nothing more is taken: the next request, if the device has more, ends the listing.
                result.status = appended;
                request.state = kListingEnd;
            } else {
                result.entries += answer.count;
                request.state = kListingContinue;
            }
            request.continuation = answer.continuation;
            again = policy.MeansMore(status) && answer.continuation != 0;
        }
        xdmrWrapFree(answer.block);
    } while (again);
    result.bytes = sink.Offset();
    return result;
}

}  // namespace plugin
