// The session table: numbering, wrap-around, a full table, and lookups of the wrong kind.
#include <gtest/gtest.h>

#include <vector>

#include "KRVSRVC/SessionTable.h"
#include "LeakCheck.h"

namespace {

// The table's counters are process-wide, so one test walks the whole numbering story in order.
class SessionTableTest : public LeakCheckedTest {};

int gContext;

TEST_F(SessionTableTest, NumbersHandlesWrapsAndSkipsNumbersInUse) {
    uintptr_t first = 0;
    ASSERT_TRUE(sessionAddAdmin(&gContext, 1, &first));
    EXPECT_EQ(first, 0x10000001u);
    uintptr_t job = 0;
    ASSERT_TRUE(sessionAddJob(&gContext, 0, &job));
    EXPECT_EQ(job, 0x20000001u);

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

    // Fill every other administration number: 0x10000002..0x1000FFFF, then 0x10000000.
    std::vector<uintptr_t> handles{first};
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        uintptr_t h = 0;
        ASSERT_TRUE(sessionAddAdmin(&gContext, 2, &h)) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(handles[1], 0x10000002u);
    EXPECT_EQ(handles[0xFFFE], 0x1000FFFFu);
    EXPECT_EQ(handles.back(), 0x10000000u) << "the counter wraps from 0xFFFF to 0";

    // Full: no further administration handle, while jobs still get theirs.
    uintptr_t none = 99;
    EXPECT_FALSE(sessionAddAdmin(&gContext, 1, &none));
    EXPECT_EQ(none, 0u);
    uintptr_t job2 = 0;
    EXPECT_TRUE(sessionAddJob(&gContext, 0, &job2));
    EXPECT_EQ(job2, 0x20000002u);

    // A removed number comes back only when the counter reaches it.
    sessionRemove(0x10000005u);
    sessionRemove(0x10000003u);
    uintptr_t again = 0;
    ASSERT_TRUE(sessionAddAdmin(&gContext, 1, &again));
    EXPECT_EQ(again, 0x10000003u);
    ASSERT_TRUE(sessionAddAdmin(&gContext, 1, &again));
    EXPECT_EQ(again, 0x10000005u);

    for (uintptr_t h : handles) {
        sessionRemove(h);
    }
    sessionRemove(0x10000005u);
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

}  // namespace
