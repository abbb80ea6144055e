// The version-1 request layer over the simulated network: paged lists of every kind, the caller
// buffer's capacity, the attribute read's fall-back to a paged list, a device that never ends a listing,
// a handle that cannot grow, and the capability masks loaded once per session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "FailureWalk.h"
#include "platform/bytes.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

constexpr uint32_t kClassDevice = 101;
constexpr uint16_t kAttrStateList = 1003;

// A flagged code list of n entries: codes 1000, 1001 ... flagged 0, with 219 flagged 1 at the end.
devsim::Value LongFlaggedList(size_t n) {
    // Writing i + 1 < n keeps the unsigned count from wrapping at n = 0. For n = 200 the loop
    // makes codes 1000 to 1198 and the line after it adds the 200th entry.
    std::vector<devsim::Value> entries;
    for (size_t i = 0; i + 1 < n; ++i) {
        entries.push_back(V::rec({V::u16(1000 + i), V::u8(0)}));
    }
    // 219 stands last so that a reader that stops after the first page misses it.
    entries.push_back(V::rec({V::u16(219), V::u8(1)}));
    return V::list16(std::move(entries));
}

class Xdmr1RequestLayerTest : public DevsimFixture {
protected:
    void SetUp() override {
        // The base class sets up the simulated network first; the wrapper is started on top of it.
        DevsimFixture::SetUp();
        startWrapper();
    }
    void TearDown() override {
        // The session is closed while the network still stands. This also runs after a test that
        // opened nothing or closed its session itself, so closing has to accept such a session
        // pointer.
        xdmr1CloseSession(&session_, 1);
        DevsimFixture::TearDown();
    }
    // Opens a session on the device at 192.0.2.11 and clears the log of the open's requests.
    // An administration session (kind 2), whose open reads the model and the state, or a bind-only one
    // (kind 3), which reads nothing before the test does.
    void open(uint16_t kind = 2) {
        const PrinterAddress ip = ipAddress("192.0.2.11");
        // ASSERT_EQ needs a function that returns void, which is why the session goes into a
        // member instead of being returned.
        ASSERT_EQ(xdmr1OpenSession(&ip, 2, kind, &session_, nullptr), 0);
        // With the log emptied here, the request counts in the tests cover just what the test
        // itself sends.
        log().clear();
    }
    std::vector<devsim::LoggedCall> calls(Op op) const {
        // The log's order is kept, so front() and back() of the result are the first and the last
        // request of that kind.
        return log().filter([op](const devsim::LoggedCall& call) { return call.op == op; });
    }

    Xdmr1Session* session_ = nullptr;
};

TEST_F(Xdmr1RequestLayerTest, EveryPagedListCollectsAllItsPages) {
    devsim::DeviceBuilder builder = devsim::profileV1();
    // 300 handles of four bytes make the 1200 bytes expected below. They rise by one from 0x70000,
    // so a lost, doubled or swapped page shows in the content check.
    for (uint32_t i = 0; i < 300; ++i) {
        builder.object(0x70000 + i, 7777);
    }
    // 140 boxes after the profile's own two.
    for (uint16_t i = 0; i < 140; ++i) {
        // The numbers start at 3 because the profile's two boxes come before them: 140 + 2 = 142
        // entries, at four bytes 568.
        builder.fileBox(0x50000 + i, static_cast<uint16_t>(i + 3), "box", std::nullopt);
    }
    std::vector<devsim::Value> items;
    for (uint16_t i = 0; i < 400; ++i) {
        items.push_back(V::u16(i));
    }
    builder.listEx(kClassDevice, 4321, 4, items);
    // An entry is a 16-bit code and a flag byte, three bytes, so 200 entries come to 600.
    builder.attr(kClassDevice, kAttrStateList, LongFlaggedList(200));
    devsim::Device& device = net().add(builder);
    for (int i = 0; i < 150; ++i) {
        device.addJob({});
    }
    // The device is complete before the session opens, so nothing the open reads can be out of
    // date.
    open();

    struct Case {
        const char* what;
        Op op;
        // A plain function pointer, which works because the lambdas below capture nothing;
        // kClassDevice and kAttrStateList are compile-time constants.
        int32_t (*list)(Xdmr1Session*, Handle, uint32_t*, uint32_t*);
        // 0 means the exact size is not fixed by the row, and the loop then asks just for a size
        // above 0.
        uint32_t bytes;
        uint32_t entries;
    };
    const Case cases[] = {
        {"List of a 200-entry attribute", Op::List,
         [](Xdmr1Session* s, Handle h, uint32_t* size, uint32_t* count) {
             return xdmr1ListAttributePaged(s, kClassDevice, kAttrStateList, h, size, count);
         },
         600, 200},
        {"ListEx of 400 items", Op::ListEx,
         [](Xdmr1Session* s, Handle h, uint32_t* size, uint32_t* count) {
             uint16_t type = 0;
             const int32_t status = xdmr1ListEx(s, kClassDevice, 4321, h, size, count, &type);
             EXPECT_EQ(type, 4);
             return status;
         },
         0, 400},
        {"ListObjects of 300 objects", Op::ListObjects,
         [](Xdmr1Session* s, Handle h, uint32_t* size, uint32_t* count) {
             return xdmr1ListObjects(s, 7777, h, size, count);
         },
         1200, 300},
        {"ListJobs of 150 print jobs", Op::ListJobs,
         [](Xdmr1Session* s, Handle h, uint32_t* size, uint32_t* count) {
             return xdmr1ListJobs(s, 1, 22, 501, h, size, count);
         },
         600, 150},
        {"ListFiles of 142 file boxes", Op::ListFiles,
         [](Xdmr1Session* s, Handle h, uint32_t* size, uint32_t* count) {
             return xdmr1ListFiles(s, 4033, 0, 1002, h, size, count);
         },
         568, 142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log().clear();
        // 16 bytes are fewer than any result here, so the list functions have to grow the handle
        // as pages come in.
        Handle handle = HandleNewClear(16);
        ASSERT_NE(handle, nullptr);
        uint32_t size = 0;
        // No row expects 99, so the count must have been written by the call.
        uint32_t count = 99;
        EXPECT_EQ(c.list(session_, handle, &size, &count), 0);
        if (c.bytes != 0) {
            EXPECT_EQ(size, c.bytes);
        } else {
            EXPECT_GT(size, 0u);
        }
        EXPECT_EQ(count, c.entries);
        // The size reports the bytes of data; the handle's block may be larger, and a caller must
        // go by the size.
        EXPECT_LE(size, static_cast<uint32_t>(HandleGetSize(handle)));
        const std::vector<devsim::LoggedCall> pages = calls(c.op);
        ASSERT_GE(pages.size(), 2u) << "more than one page";
        // The paging protocol as the device sees it: the first request has state 1 and no
        // continuation value, and the later ones have state 3 and hand back a nonzero value.
        EXPECT_EQ(pages.front().state, 1);
        EXPECT_EQ(pages.front().continuation, 0);
        for (size_t i = 1; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].state, 3);
            EXPECT_NE(pages[i].continuation, 0);
        }
        if (c.op == Op::ListObjects) {
            for (uint32_t i = 0; i < 300; ++i) {
                ASSERT_EQ(platform::LoadU32LE(*handle, 4 * i), 0x70000 + i) << "handle " << i;
            }
        }
        // Reading to the last page must also close the listing at the device; one left open would
        // still be counted here.
        EXPECT_EQ(device.openListings(), 0u);
        HandleDispose(handle);
    }
}

TEST_F(Xdmr1RequestLayerTest, AnAttributeLargerThanAPacketComesByPagesReHeaded) {
    // 200 entries of three bytes are 600 bytes of data, more than one answer carries, which forces
    // the fall-back.
    devsim::Device& device = net().add(devsim::profileV1().attr(kClassDevice, kAttrStateList, LongFlaggedList(200)));
    open(3);  // bind only: the state attributes are not listed before the mask below asks for them
    // 512 bytes are less than the 604 that come back, so the handle has to grow here too.
    Handle handle = HandleNewClear(512);
    ASSERT_NE(handle, nullptr);
    const uint16_t ids[] = {kAttrStateList};
    uint32_t size = 0;
    uint32_t count = 0;
    ASSERT_EQ(xdmr1GetAttributes(session_, kClassDevice, 1, ids, handle, &size, &count), 0);
    EXPECT_EQ(size, 604u) << "the header and the data";
    EXPECT_EQ(count, 200u);
    // Taken after the call, because growing a handle may move its block; a pointer read earlier
    // could point at the old place.
    const uint8_t* block = *handle;
    EXPECT_EQ(platform::LoadU16LE(block, 0), kAttrStateList);
    EXPECT_EQ(platform::LoadU16LE(block, 2), 200);
    EXPECT_EQ(platform::LoadU16LE(block, 4), 1000) << "the first entry follows the header";
    // Entry 199 starts at 4 + 3 * 199 = 601 and its flag lies at 603, the last of the 604 bytes.
    // That holds only if the pages were joined without a gap or a repeated header.
    EXPECT_EQ(platform::LoadU16LE(block, 4 + 3 * 199), 219);
    EXPECT_EQ(block[4 + 3 * 199 + 2], 1);
    // The order of the fall-back: a single ListAttributes, refused with status 5, and then List
    // requests for the pages.
    EXPECT_EQ(calls(Op::ListAttributes).size(), 1u);
    EXPECT_EQ(calls(Op::ListAttributes)[0].status, 5);
    EXPECT_GE(calls(Op::List).size(), 2u);
    EXPECT_EQ(device.openListings(), 0u);
    HandleDispose(handle);

    // The mask reads the same way and finds 219 at the end of the long list, once.
    log().clear();
    // The first question loads the mask and the other two are answered from it, hence the single
    // ListAttributes below. Asking for no bits gives true.
    EXPECT_TRUE(xdmr1HasStateAttribute(session_, kXdmr1StateAttribute219));
    EXPECT_FALSE(xdmr1HasStateAttribute(session_, kXdmr1StateAttribute1082));
    EXPECT_TRUE(xdmr1HasStateAttribute(session_, 0));
    EXPECT_EQ(calls(Op::ListAttributes).size(), 1u) << "read once";
    EXPECT_GE(calls(Op::List).size(), 2u);
}

TEST_F(Xdmr1RequestLayerTest, ADeviceThatAlwaysSaysMoreEndsTheListingAfterOneAnswer) {
    devsim::Device& device = net().add(devsim::profileV1().attr(kClassDevice, kAttrStateList, LongFlaggedList(200)));
    open();
    // Set after the open, so the open's own requests meet a normal device.
    device.on(Op::List).always().alwaysMore();
    Handle handle = HandleNewClear(0);
    ASSERT_NE(handle, nullptr);
    uint32_t size = 0;
    // The result is 0 and the first page's data is kept, although the same 200 entries take at
    // least two pages from a device that ends its listing. The null count shows that this output
    // is optional.
    EXPECT_EQ(xdmr1ListAttributePaged(session_, kClassDevice, kAttrStateList, handle, &size, nullptr), 0);
    // This is the bound that matters: a device that keeps announcing more must not hold the caller
    // in a loop.
    EXPECT_EQ(calls(Op::List).size(), 1u);
    EXPECT_GT(size, 0u);
    HandleDispose(handle);
}

TEST_F(Xdmr1RequestLayerTest, ACallerBufferSmallerThanTheFirstAnswerGivesMinus108AndKeepsItsCapacity) {
    devsim::Device& device = net().add(devsim::profileV1());
    open();
    const uint16_t ids[] = {1056};
    uint8_t buffer[8] = {};
    // In and out: the room on entry, the bytes used after a success. On -108 it stays at 8.
    uint32_t capacity = sizeof buffer;
    // A start value other than 0 shows that the failing call clears the count itself.
    uint32_t count = 7;
    EXPECT_EQ(xdmr1ListAttributes(session_, kClassDevice, 1, ids, buffer, &capacity, &count), -108);
    EXPECT_EQ(capacity, sizeof buffer);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), std::vector<uint8_t>(8, 0)) << "nothing copied";
    EXPECT_EQ(calls(Op::ListAttributes).size(), 1u) << "the answer was the last: nothing to end";
    EXPECT_EQ(device.openListings(), 0u);

    uint8_t large[64] = {};
    // Set again for the new buffer, since the call reads its room from this variable.
    capacity = sizeof large;
    ASSERT_EQ(xdmr1ListAttributes(session_, kClassDevice, 1, ids, large, &capacity, &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(platform::LoadU16LE(large, 0), 1056);
    // The capacity has come down from 64 to the bytes written.
    EXPECT_LT(capacity, sizeof large);
}

TEST_F(Xdmr1RequestLayerTest, ObjectAttributesOfAClassComeIntoTheCallerBuffer) {
    devsim::Device& device = net().add(devsim::profileV1());
    // The id of the first job is kept because the answer must begin with it: one value per job, so
    // two jobs give a count of 2.
    const uint32_t first = device.addJob({"a", 2});
    device.addJob({"b", 3});
    open();
    const uint16_t ids[] = {2007};
    uint8_t buffer[512] = {};
    uint32_t capacity = sizeof buffer;
    uint32_t count = 0;
    ASSERT_EQ(xdmr1ListObjectAttributes(session_, 201, 1, ids, buffer, &capacity, &count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_GT(capacity, 0u);
    EXPECT_LT(capacity, sizeof buffer);
    EXPECT_EQ(platform::LoadU32LE(buffer, 0), first) << "the first value's object";

    // Four bytes would hold the object id and nothing of its value, so the call must refuse
    // instead of cutting the entry.
    uint8_t small[4] = {};
    capacity = sizeof small;
    EXPECT_EQ(xdmr1ListObjectAttributes(session_, 201, 1, ids, small, &capacity, &count), -108);
    EXPECT_EQ(capacity, sizeof small);
}

TEST_F(Xdmr1RequestLayerTest, AHandleThatCannotGrowEndsTheListingAndLeavesNothingOpen) {
    // 400 entries are 1200 bytes, twice the list of the other tests, so there are more pages at
    // which growing can fail.
    devsim::Device& device = net().add(devsim::profileV1().attr(kClassDevice, kAttrStateList, LongFlaggedList(400)));
    open();
    bool handleFailed = false;
    // The walk runs this function again and again with allocations made to fail; the returned bool
    // tells it whether the run got through. The checks inside therefore have to hold for a failure
    // at any point.
    WalkAllocationFailures(
        [&] {
            // Starting from 0 bytes means that even the first page needs the handle to grow.
            Handle handle = HandleNewClear(0);
            // The failure hit the creation of the handle itself: there is nothing to dispose of
            // and nothing was sent.
            if (!handle) {
                return false;
            }
            log().clear();
            // Compared with a count taken before the call, not with 0, because an earlier run may
            // have left a listing that stays until the unbinding.
            const size_t openBefore = device.openListings();
            uint32_t size = 0;
            const int32_t status =
                xdmr1ListAttributePaged(session_, kClassDevice, kAttrStateList, handle, &size, nullptr);
            HandleDispose(handle);
            // Turned off before calls() builds its vector; otherwise a failure still pending could
            // strike the test's own allocations.
            platform::HeapFailOff();
            const std::vector<devsim::LoggedCall> pages = calls(Op::List);
            if (status == -108) {
                // The handle could not grow: the next request ended the listing at the device.
                handleFailed = true;
                // Three endings are accepted: no List was sent, the last one had state 4, or the
                // last one was answered with status 1. The empty() test comes first because back()
                // needs an element.
                EXPECT_TRUE(pages.empty() || pages.back().state == 4 || pages.back().status == 1);
                EXPECT_EQ(device.openListings(), openBefore);
            }
            if (status == 0) {
                EXPECT_EQ(device.openListings(), openBefore);
            }
            // A failure inside the wrapper (its answer cleared, so no continuation value is known) leaves
            // the listing to the unbinding.
            return status == 0;
        },
        FailedRuns::kMaySucceed);
    // Without this the walk could pass with no run ever reaching the -108 branch above.
    EXPECT_TRUE(handleFailed) << "some run failed to grow the handle";
}

TEST_F(Xdmr1RequestLayerTest, MissingArgumentsGiveMinus50) {
    net().add(devsim::profileV1());
    open();
    Handle handle = HandleNewClear(4);
    uint32_t size = 0;
    uint8_t buffer[4];
    uint32_t capacity = 4;
    const uint16_t ids[] = {1056};
    // The rows leave out the session, the handle, the size, the buffer, the capacity and again a
    // handle. The null counts are not what fails, as that output may be left out.
    EXPECT_EQ(xdmr1ListAttributePaged(nullptr, 101, 1003, handle, &size, nullptr), -50);
    EXPECT_EQ(xdmr1ListObjects(session_, 101, nullptr, &size, nullptr), -50);
    EXPECT_EQ(xdmr1ListJobs(session_, 1, 22, 501, handle, nullptr, nullptr), -50);
    EXPECT_EQ(xdmr1ListAttributes(session_, 101, 1, ids, nullptr, &capacity, nullptr), -50);
    EXPECT_EQ(xdmr1ListObjectAttributes(session_, 201, 1, ids, buffer, nullptr, nullptr), -50);
    EXPECT_EQ(xdmr1GetAttributes(session_, 101, 1, ids, nullptr, &size, nullptr), -50);
    // The arguments are checked before any request goes out; the log was cleared by open().
    EXPECT_TRUE(log().entries().empty()) << "nothing sent";
    HandleDispose(handle);
}

TEST_F(Xdmr1RequestLayerTest, MasksLoadOnceFromTheProfileAndAFailedReadIsNotRepeated) {
    devsim::Device& device = net().add(devsim::profileV1());
    open();
    // Makes the read of attribute 212 fail with status 6, so the job-operation mask stays empty
    // and its row expects false.
    device.on(Op::ListAttributes).attr(212).status(6);
    struct Case {
        const char* what;
        bool (*has)(Xdmr1Session*, uint32_t);
        uint32_t bits;
        bool expected;
        // The attribute whose list fills the mask. Three event masks share 80, yet each keeps its
        // own loaded state.
        uint16_t attribute;
    };
    // Rows of the same mask follow each other, such as the two for 63: the first may cause the
    // read and the second must be answered without one.
    const Case cases[] = {
        {"job attribute 2007", xdmr1HasJobAttribute, 4, true, 63},
        {"job attribute 12 not listed", xdmr1HasJobAttribute, 8, false, 63},
        {"no store options", xdmr1HasStoreOption, 64 | 128 | 0x100, false, 172},
        {"document attribute 2027", xdmr1HasDocumentAttribute, 0x100, true, 64},
        {"document attribute 2276 not listed", xdmr1HasDocumentAttribute, 0x200, false, 64},
        {"a failed 212 read: no job operation", xdmr1HasJobOperation, 1, false, 212},
        {"store-job cancel", xdmr1HasStoreJobOperation, 1, true, 214},
        {"tray attribute 2150", xdmr1HasTrayBinAttribute, 2, true, 111},
        {"tray attribute 2085 not listed", xdmr1HasTrayBinAttribute, 1, false, 111},
        {"state attribute 219", xdmr1HasStateAttribute, 1, true, 1003},
        {"printer event 16", xdmr1HasPrinterEvent, 4, true, 80},
        {"job event 18", xdmr1HasJobEvent, 32, true, 80},
        {"component event 73", xdmr1HasComponentEvent, 1, true, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log().clear();
        EXPECT_EQ(c.has(session_, c.bits), c.expected);
        const std::vector<devsim::LoggedCall> reads = calls(Op::ListAttributes);
        // Empty when the mask was loaded before this row, by an earlier row or by the open; then
        // there is no read to check.
        if (!reads.empty()) {
            // The job-operation masks run their listing probe first; the mask's own list comes last, once.
            EXPECT_EQ(reads.back().attributes, std::vector<uint16_t>{c.attribute});
            EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                                    [&](const devsim::LoggedCall& read) {
                                        return read.attributes == std::vector<uint16_t>{c.attribute};
                                    }),
                      1);
        }
        // Holds for the mask whose read failed as well: no bits asked for means none can be
        // absent.
        EXPECT_TRUE(c.has(session_, 0)) << "bits 0 once loaded";
    }
    // The second pass repeats all the questions, and the log must stay empty through them and the
    // two predicates after it.
    log().clear();
    for (const Case& c : cases) {
        c.has(session_, c.bits);
    }
    // False because the failed read of 212 left no operation codes to find.
    EXPECT_FALSE(xdmr1CanPauseResumeJob(session_));
    EXPECT_FALSE(xdmr1CanSetJobAttributes(session_));
    EXPECT_TRUE(log().entries().empty()) << "every mask was loaded once, the failed one too";
    // Ten bits for the ten masks in the table. The bit of the failed mask is set too, which is
    // what keeps it from being read again.
    EXPECT_EQ(session_->capabilityLoaded.load(), 0x3FFu);
    // Without a session even the empty question gives false, unlike the bits 0 checks in the loop.
    EXPECT_FALSE(xdmr1HasJobAttribute(nullptr, 0));
}

TEST_F(Xdmr1RequestLayerTest, MonitorPredicatesFollowTheOperationMasks) {
    struct Case {
        const char* what;
        devsim::Value operations;
        devsim::Value storeOperations;
        bool interrupt, promote, pauseResume, setAttributes;
        size_t reads;  // 212 and the job-listing probe's 1001 once; 214 and the stored-job probe's 209 once
                       // when 212 lists code 3
    };
    // Pause and resume need both 32 and 33, so 32 alone gives false. Setting attributes needs code
    // 3 in both lists: the profile has it in 212 but not in 214. A code counts with flag 1 alone,
    // so flags 0 and 2 give nothing.
    const Case cases[] = {
        {"the profile's", V::flagged({{11, 1}, {32, 1}, {33, 1}, {34, 1}, {35, 1}, {3, 1}}), V::flagged({{11, 1}}),
         true, true, true, false, 4},
        {"pause without resume, set attributes in both", V::flagged({{32, 1}, {3, 1}}), V::flagged({{3, 1}}), false,
         false, false, true, 4},
        {"unflagged codes", V::flagged({{35, 0}, {34, 2}}), V::flagged({}), false, false, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device and a new session for each row, since the masks are kept for as long as the
        // session lives.
        net().add(devsim::profileV1().attr(501, 212, c.operations).attr(501, 214, c.storeOperations));
        open();
        EXPECT_EQ(xdmr1CanInterruptJob(session_), c.interrupt);
        EXPECT_EQ(xdmr1CanPromoteJob(session_), c.promote);
        EXPECT_EQ(xdmr1CanPauseResumeJob(session_), c.pauseResume);
        EXPECT_EQ(xdmr1CanSetJobAttributes(session_), c.setAttributes);
        // Two reads without code 3 in 212, four with it: the stored-job side is asked only when
        // 212 allows it.
        EXPECT_EQ(log().count(Op::ListAttributes), c.reads);
        xdmr1CloseSession(&session_, 1);
        // The device goes before the next row adds another one; the session was closed first
        // because it is bound to it.
        ASSERT_TRUE(net().reset());
    }
    EXPECT_FALSE(xdmr1CanInterruptJob(nullptr));
}

TEST_F(Xdmr1RequestLayerTest, SupportedEventsAreTheFlaggedCodesOfAttribute80) {
    // Code 3 is listed with flag 0 and has to be left out, so four entries give three codes.
    net().add(devsim::profileV1().attr(601, 80, V::flagged({{2, 1}, {3, 0}, {16, 1}, {218, 1}})));
    open();
    uint16_t codes[4] = {};
    uint16_t count = 9;
    ASSERT_EQ(xdmr1ListSupportedEvents(session_, 601, &count, codes, 4), 0);
    EXPECT_EQ(std::vector<uint16_t>(codes, codes + count), (std::vector<uint16_t>{2, 16, 218}));
    // Three codes do not fit into a room of two. The call reports no partial list: the count goes
    // back to 0.
    EXPECT_EQ(xdmr1ListSupportedEvents(session_, 601, &count, codes, 2), -108) << "more codes than room";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(xdmr1ListSupportedEvents(session_, 7777, &count, codes, 4), 8) << "an unknown object";
    EXPECT_EQ(xdmr1ListSupportedEvents(session_, 601, nullptr, codes, 4), -50);
    EXPECT_EQ(xdmr1ListSupportedEvents(nullptr, 601, &count, codes, 4), -50);
}

}  // namespace
