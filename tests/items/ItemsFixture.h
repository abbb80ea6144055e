// Shared helpers of the item tests: a leak-checked fixture whose suites first make every constant string
// the item code uses (they live for the process), a ticket holder, and text descriptions of value
// elements and whole tickets to compare against.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LeakCheck.h"
#include "ObjRef.h"
#include "TreeDescribe.h"
#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"

// A ticket of type "com.apple.print.JobTicket", disposed of at the end of the scope.
struct TicketHolder {
    TicketHolder();
    ~TicketHolder();
    TicketHolder(const TicketHolder&) = delete;
    TicketHolder& operator=(const TicketHolder&) = delete;
    ObjHeader* ticket = nullptr;
};

// A handle disposed of at the end of the scope.
struct HandleHolder {
    ~HandleHolder() { HandleDispose(handle); }
    Handle handle = nullptr;
};

// A new string of the text (the test owns it).
ObjHeader* NewString(const char* text);
// The u32 values of a handle from a list reader.
std::vector<uint32_t> ValuesOf(Handle handle, uint32_t count);

// The value element of the key's first item (DescribeTree); "<none>" when the ticket has no such entry.
std::string DescribeValue(ObjHeader* ticket, const char* key);
// The whole tree of the ticket, described from its root.
std::string DescribeTicket(ObjHeader* ticket);

// The fixture of the item tests: a fresh ticket for each test, disposed of before the leak check.
class ItemsTest : public LeakCheckedTest {
protected:
    // Runs every operation of the item code once, so that the constant strings it makes exist before any
    // test counts objects and blocks.
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    ObjHeader* ticket = nullptr;
};

// Walks an injected allocation failure through a write: for n = 1, 2, ... a fresh ticket is made by
// prepare(ticket) (a ticket of TicketHolder), then the n-th allocation of write(ticket) is made to fail.
// A run must either succeed (status 0) or answer -108 and leave the ticket exactly as prepared; the walk
// ends with the first run that made fewer than n allocations, which must succeed. Leaks are checked for
// every run. Returns the number of allocations the write makes.
template <class Prepare, class Write>
uint64_t WalkWriteFailures(Prepare&& prepare, Write&& write) {
    constexpr uint64_t kLimit = 100000;
    for (uint64_t n = 1; n < kLimit; ++n) {
        const int64_t objects = ObjLiveCount();
        const int64_t handles = HandleLiveCount();
        const int64_t blocks = platform::HeapLiveBlocks();
        bool done = false;
        {
            TicketHolder holder;
            prepare(holder.ticket);
            const std::string before = DescribeTicket(holder.ticket);
            const uint64_t start = platform::HeapAllocationCount();
            int32_t status = 0;
            {
                platform::HeapFailureScope failNth(n);
                status = write(holder.ticket);
            }
            const uint64_t made = platform::HeapAllocationCount() - start;
            if (made < n) {
                EXPECT_EQ(status, 0) << "the run without a failure did not succeed";
                done = true;
            } else if (status != 0) {
                EXPECT_EQ(status, -108) << "allocation " << n << " failed";
                EXPECT_EQ(DescribeTicket(holder.ticket), before) << "allocation " << n << " changed the ticket";
            }
        }
        EXPECT_EQ(ObjLiveCount(), objects) << "objects left behind when allocation " << n << " failed";
        EXPECT_EQ(HandleLiveCount(), handles) << "handles left behind when allocation " << n << " failed";
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "blocks left behind when allocation " << n << " failed";
        if (done) {
            return n - 1;
        }
    }
    ADD_FAILURE() << "the write never ran out of allocations to fail";
    return kLimit;
}
