// The paged collector over a scripted device: the requests it sends, what it keeps, and how a full sink,
// a handle that cannot grow, the 16 MiB bound and a device that never ends a listing end it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LeakCheck.h"
#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plugin_common/PagedCollector.h"

namespace {

using plugin::PageAnswer;
using plugin::PageRequest;

struct Page {
    uint16_t status;
    uint16_t continuation;
    std::string bytes;
    uint32_t count;
};

struct Sent {
    uint16_t continuation;
    uint8_t state;
    bool operator==(const Sent&) const = default;
};

// A device that answers the pages in order (the last one again once they run out) and notes every request.
class ScriptedDevice {
public:
    explicit ScriptedDevice(std::vector<Page> pages) : pages_(std::move(pages)) {}
    XdmrStatus operator()(const PageRequest& request, PageAnswer* answer) {
        EXPECT_EQ(request.maxSize, maxSize);
        sent.push_back({request.continuation, request.state});
        if (request.state == plugin::kListingEnd && endAnswersOne) {
            return kXdmrSuccess;  // the device closes the listing and answers without data
        }
        const Page& page = pages_[std::min(next_++, pages_.size() - 1)];
        answer->continuation = page.continuation;
        answer->count = page.count;
        answer->bytes = reinterpret_cast<const uint8_t*>(page.bytes.data());
        answer->length = static_cast<uint32_t>(page.bytes.size());
        return page.status;
    }

    std::vector<Sent> sent;
    uint16_t maxSize = 512;
    bool endAnswersOne = true;

private:
    std::vector<Page> pages_;
    size_t next_ = 0;
};

std::string HandleText(Handle handle, uint32_t length) { return std::string(reinterpret_cast<char*>(*handle), length); }

class PagedCollectorTest : public LeakCheckedTest {};

TEST_F(PagedCollectorTest, ListingsIntoAGrowingHandle) {
    struct Case {
        const char* what;
        std::vector<Page> pages;
        int32_t status;
        std::string kept;
        uint32_t entries;
        std::vector<Sent> sent;
    };
    const Case cases[] = {
        {"one answer", {{1, 0, "abc", 3}}, 0, "abc", 3, {{0, 1}}},
        {"pages by their continuation values",
         {{4, 7, "ab", 2}, {4, 9, "cd", 1}, {1, 0, "e", 1}},
         0,
         "abcde",
         4,
         {{0, 1}, {7, 3}, {9, 3}}},
        {"4 with continuation 0 ends after one answer", {{4, 0, "ab", 2}}, 0, "ab", 2, {{0, 1}}},
        {"an error part-way keeps what came", {{4, 5, "ab", 2}, {11, 0, "", 0}}, 11, "ab", 2, {{0, 1}, {5, 3}}},
        {"the first status is the error", {{20, 0, "", 0}}, 20, "", 0, {{0, 1}}},
        {"the client's out-of-memory widened with its sign", {{0x8009, 0, "", 0}}, -32759, "", 0, {{0, 1}}},
        {"an answer without bytes adds nothing", {{4, 3, "", 0}, {1, 0, "z", 1}}, 0, "z", 1, {{0, 1}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle handle = HandleNewClear(0);
        ASSERT_NE(handle, nullptr);
        ScriptedDevice device(c.pages);
        plugin::HandleSink sink(handle, plugin::kPagingVersion1);
        const plugin::ListingResult result = plugin::CollectPages(plugin::kPagingVersion1, sink, device);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bytes, c.kept.size());
        EXPECT_EQ(result.entries, c.entries);
        EXPECT_EQ(HandleText(handle, result.bytes), c.kept);
        EXPECT_EQ(device.sent, c.sent);
        HandleDispose(handle);
    }
}

TEST_F(PagedCollectorTest, AHandleKeepsItsSizeWhenLargeEnoughAndNeverShrinks) {
    Handle handle = HandleNewClear(512);
    ASSERT_NE(handle, nullptr);
    ScriptedDevice device({{1, 0, "abc", 1}});
    plugin::HandleSink sink(handle, plugin::kPagingVersion1);
    EXPECT_EQ(plugin::CollectPages(plugin::kPagingVersion1, sink, device).status, 0);
    EXPECT_EQ(HandleGetSize(handle), 512);
    EXPECT_EQ(HandleText(handle, 3), "abc");
    HandleDispose(handle);
}

TEST_F(PagedCollectorTest, AHandleThatCannotGrowEndsTheListingAtTheDevice) {
    struct Case {
        const char* what;
        plugin::PagingPolicy policy;
        int32_t status;
    };
    const plugin::PagingPolicy otherCode{492, {1, 29, 0}, {29, 0, 0}, 27};
    const Case cases[] = {
        {"the resize error", plugin::kPagingVersion1, -108},
        {"the policy's own code", otherCode, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle handle = HandleNewClear(2);
        ASSERT_NE(handle, nullptr);
        const uint16_t more = c.policy.moreStatuses[0];
        ScriptedDevice device({{more, 6, "ab", 1}, {more, 8, "cdef", 1}, {1, 0, "g", 1}});
        device.maxSize = c.policy.pageSize;
        plugin::HandleSink sink(handle, c.policy);
        plugin::ListingResult result;
        {
            // The first answer fits the block; the second needs the block to grow, which fails.
            platform::HeapFailureScope failFirst(1);
            result = plugin::CollectPages(c.policy, sink, device);
        }
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.entries, 1u);
        EXPECT_EQ(HandleText(handle, 2), "ab");
        EXPECT_EQ(device.sent, (std::vector<Sent>{{0, 1}, {6, 3}, {8, 4}})) << "the next request ends the listing";
        HandleDispose(handle);
    }
}

TEST_F(PagedCollectorTest, ACallerBufferTakesWhatFitsAndEndsTheListingAtTheFirstAnswerThatDoesNot) {
    struct Case {
        const char* what;
        uint32_t capacity;
        std::vector<Page> pages;
        int32_t status;
        std::string kept;
        std::vector<Sent> sent;
    };
    const Case cases[] = {
        {"capacity smaller than the first answer", 2, {{4, 3, "abc", 1}, {1, 0, "d", 1}}, -108, "", {{0, 1}, {3, 4}}},
        {"the second answer does not fit", 4, {{4, 3, "abc", 1}, {1, 0, "de", 1}}, -108, "abc", {{0, 1}, {3, 3}}},
        {"the last answer does not fit: no further request", 2, {{1, 0, "abc", 1}}, -108, "", {{0, 1}}},
        {"exactly full", 4, {{4, 3, "abc", 1}, {1, 0, "d", 1}}, 0, "abcd", {{0, 1}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> buffer(c.capacity, '.');
        ScriptedDevice device(c.pages);
        plugin::BufferSink sink(buffer.data(), c.capacity);
        const plugin::ListingResult result = plugin::CollectPages(plugin::kPagingVersion1, sink, device);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + result.bytes), c.kept);
        EXPECT_EQ(std::string(buffer.begin() + result.bytes, buffer.end()),
                  std::string(c.capacity - c.kept.size(), '.'))
            << "nothing written past what was kept";
        EXPECT_EQ(device.sent, c.sent);
    }
}

TEST_F(PagedCollectorTest, AnAnswerToTheEndingRequestEndsTheLoopWhateverItSays) {
    std::vector<uint8_t> buffer(1);
    ScriptedDevice device({{4, 3, "abc", 1}});
    device.endAnswersOne = false;  // the device answers the ending request with more and a continuation
    plugin::BufferSink sink(buffer.data(), 1);
    EXPECT_EQ(plugin::CollectPages(plugin::kPagingVersion1, sink, device).status, -108);
    EXPECT_EQ(device.sent, (std::vector<Sent>{{0, 1}, {3, 4}}));
}

TEST_F(PagedCollectorTest, ADeviceThatNeverEndsAListingStopsAt16MiB) {
    const std::string mebibyte(1u << 20, 'x');
    Handle handle = HandleNewClear(0);
    ASSERT_NE(handle, nullptr);
    ScriptedDevice device({{4, 1, mebibyte, 1}});
    plugin::HandleSink sink(handle, plugin::kPagingVersion1);
    const plugin::ListingResult result = plugin::CollectPages(plugin::kPagingVersion1, sink, device);
    EXPECT_EQ(result.status, -108);
    EXPECT_EQ(result.bytes, plugin::kListingMaxBytes) << "sixteen whole answers kept";
    EXPECT_EQ(result.entries, 16u);
    ASSERT_EQ(device.sent.size(), 18u) << "sixteen kept, one refused, one ending the listing";
    EXPECT_EQ(device.sent.back(), (Sent{1, 4}));
    HandleDispose(handle);
}

}  // namespace
