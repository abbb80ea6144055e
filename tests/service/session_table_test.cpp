// The session table: numbering, wrap-around, a full table, and lookups of the wrong kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KRVSRVC/SessionTable.h"
#include "FailureWalk.h"
#include "LeakCheck.h"

namespace {

// The table's counters are process-wide, so one test walks the whole numbering story in order, from
// wherever earlier tests left the counters.
class SessionTableTest : public LeakCheckedTest {};

int gContext;

// The handle n numbers after start, in the cycle of 65536 numbers of its kind.
uintptr_t After(uintptr_t start, uint32_t n) {
    const uintptr_t base = start & ~uintptr_t{0xFFFF};
    return base + (((start & 0xFFFF) + n) & 0xFFFF);
}

TEST_F(SessionTableTest, NumbersHandlesWrapsAndSkipsNumbersInUse) {
    uintptr_t first = 0;
    ASSERT_TRUE(sessionAddAdmin(&gContext, 1, &first));
    uintptr_t job = 0;
    ASSERT_TRUE(sessionAddJob(&gContext, 0, &job));
    EXPECT_EQ(first & ~uintptr_t{0xFFFF}, 0x10000000u);
    EXPECT_EQ(job & ~uintptr_t{0xFFFF}, 0x20000000u);

    // Lookups: every out pointer may be null; the wrong base, 0 and unknown numbers are never found.
    void* context = nullptr;
    uint32_t version = 7;
    EXPECT_TRUE(sessionLookup(first, &context, nullptr, nullptr, nullptr, &version));
    EXPECT_EQ(context, &gContext);
    EXPECT_EQ(version, 1u);
    EXPECT_TRUE(sessionLookup(job, nullptr, nullptr, nullptr, nullptr, &version));
    EXPECT_EQ(version, 0u);
    EXPECT_FALSE(sessionLookup(0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(sessionLookup(0x20000000u + (first & 0xFFFF) + 5, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(sessionLookup(first & 0xFFFF, nullptr, nullptr, nullptr, nullptr, nullptr));

    // Callback and exclusive handle are stored in the record.
    auto callback = +[](void*, KRV_TICKET) -> KRV_STATUS { return 0; };
    int data;
    sessionSetCallback(first, callback, &data);
    sessionSetExclusiveHandle(first, 0x55);
    KRV_AdminEventCallBack gotCallback = nullptr;
    void* gotData = nullptr;
    uintptr_t exclusive = 0;
    EXPECT_TRUE(sessionLookup(first, nullptr, &gotCallback, &gotData, &exclusive, nullptr));
    EXPECT_EQ(gotCallback, callback);
    EXPECT_EQ(gotData, &data);
    EXPECT_EQ(exclusive, 0x55u);

    // Fill every other administration number, in rising order and round the wrap from 0xFFFF to 0.
    std::vector<uintptr_t> handles{first};
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        uintptr_t h = 0;
        ASSERT_TRUE(sessionAddAdmin(&gContext, 2, &h)) << i;
        handles.push_back(h);
    }
    for (uint32_t i = 1; i < handles.size(); ++i) {
        ASSERT_EQ(handles[i], After(first, i)) << i;
    }
    EXPECT_NE(std::find(handles.begin(), handles.end(), 0x10000000u), handles.end()) << "0 is a number too";

    // Full: no further administration handle, while jobs still get theirs.
    uintptr_t none = 99;
    EXPECT_FALSE(sessionAddAdmin(&gContext, 1, &none));
    EXPECT_EQ(none, 0u);
    uintptr_t job2 = 0;
    EXPECT_TRUE(sessionAddJob(&gContext, 0, &job2));
    EXPECT_EQ(job2, After(job, 1));

    // A removed number comes back only when the counter reaches it.
    sessionRemove(After(first, 4));
    sessionRemove(After(first, 2));
    uintptr_t again = 0;
    ASSERT_TRUE(sessionAddAdmin(&gContext, 1, &again));
    EXPECT_EQ(again, After(first, 2));
    ASSERT_TRUE(sessionAddAdmin(&gContext, 1, &again));
    EXPECT_EQ(again, After(first, 4));

    for (uintptr_t h : handles) {
        sessionRemove(h);
    }
    sessionRemove(job);
    sessionRemove(job2);
    sessionRemove(job2);  // absent: ignored
    EXPECT_FALSE(sessionLookup(first, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(SessionTableTest, RefusesMissingArguments) {
    uintptr_t h = 1;
    EXPECT_FALSE(sessionAddAdmin(nullptr, 1, &h));
    EXPECT_FALSE(sessionAddAdmin(&gContext, 1, nullptr));
    EXPECT_FALSE(sessionAddJob(nullptr, 0, &h));
}

// Every allocation of an add (the record and the record map's storage) can fail: the add reports it,
// hands out no handle and leaves nothing behind.
TEST_F(SessionTableTest, AddThatRunsOutOfMemoryLeavesNothing) {
    for (const bool admin : {true, false}) {
        SCOPED_TRACE(admin ? "session" : "job");
        const uint64_t allocations = WalkAllocationFailures([admin] {
            uintptr_t handle = 7;
            const bool added = admin ? sessionAddAdmin(&gContext, 1, &handle) : sessionAddJob(&gContext, 0, &handle);
            if (!added) {
                EXPECT_EQ(handle, 0u);
                return false;
            }
            EXPECT_TRUE(sessionLookup(handle, nullptr, nullptr, nullptr, nullptr, nullptr));
            sessionRemove(handle);
            return true;
        });
        EXPECT_GE(allocations, 3u) << "the record, the map's node and its buckets";
    }
}

}  // namespace
