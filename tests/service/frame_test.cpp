// The export frame: the initialisation count gating the module-list exports, and start-up failures.
#include <gtest/gtest.h>

#include <vector>

#include "KRVSRVC/SessionTable.h"
#include "LeakCheck.h"
#include "krvsrvc/krvsrvc.h"
#include "siblings/krvsys6/krvsys6.h"

namespace {

struct Answers {
    KRV_STATUS create;
    KRV_STATUS name;
    uint32_t count;
};

Answers Ask() { return {KRV_IOMListCreate(), KRV_IOMListGetName(), KRV_IOMListGetCount()}; }

void ExpectRefusing() {
    const Answers a = Ask();
    EXPECT_EQ(a.create, -1);
    EXPECT_EQ(a.name, -1);
    EXPECT_EQ(a.count, 0xFFFFFFFFu);
    EXPECT_EQ(KRV_GetVersion(), 0x310u);
}

void ExpectWorking() {
    const Answers a = Ask();
    EXPECT_EQ(a.create, 10551);
    EXPECT_EQ(a.name, 10551);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(KRV_GetVersion(), 0x310u);
}

TEST(FrameTest, InitialisationCountGatesTheModuleList) {
    SCOPED_TRACE("before KRV_Initialize");
    ExpectRefusing();
    KRV_Terminate();  // without a preceding initialise: changes nothing
    ExpectRefusing();

    ASSERT_EQ(KRV_Initialize(), 0);
    ExpectWorking();
    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_Terminate();
    ExpectWorking();  // two initialises and one terminate leave the library working
    KRV_Terminate();
    ExpectRefusing();
    KRV_IOMListDispose();
    EXPECT_EQ(SysStartCount(), 0) << "the port library is stopped by the last terminate";
}

TEST(FrameTest, PortLibraryFailureLeavesTheLibraryStopped) {
    SysSetFailInitialize(true);
    EXPECT_EQ(KRV_Initialize(), -1);
    SysSetFailInitialize(false);
    ExpectRefusing();
    EXPECT_EQ(SysStartCount(), 0);

    ASSERT_EQ(KRV_Initialize(), 0) << "a later initialise starts normally";
    ExpectWorking();
    KRV_Terminate();
    ExpectRefusing();
}

class FrameSweepTest : public LeakCheckedTest {};

// The last KRV_Terminate sweeps the session table: administration records of both plug-in versions and of
// a version no plug-in serves, and job records, are all closed and removed; an earlier one leaves them.
TEST_F(FrameSweepTest, LastTerminateRemovesEverySessionAndJob) {
    int contexts[5];
    struct Added {
        uintptr_t handle;
        bool admin;
        uint32_t version;
    };
    std::vector<Added> added;
    ASSERT_EQ(KRV_Initialize(), 0);
    ASSERT_EQ(KRV_Initialize(), 0);
    for (uint32_t version : {1u, 2u, 7u}) {
        uintptr_t handle = 0;
        ASSERT_TRUE(sessionAddAdmin(&contexts[version % 5], version, &handle));
        added.push_back({handle, true, version});
    }
    for (int i = 0; i < 2; ++i) {
        uintptr_t handle = 0;
        ASSERT_TRUE(sessionAddJob(&contexts[3 + i], 0, &handle));
        added.push_back({handle, false, 0});
    }
    KRV_Terminate();
    for (const Added& record : added) {
        uint32_t version = 99;
        EXPECT_TRUE(sessionLookup(record.handle, nullptr, nullptr, nullptr, nullptr, &version))
            << "only the last terminate closes";
        EXPECT_EQ(version, record.version);
    }
    KRV_Terminate();
    for (const Added& record : added) {
        EXPECT_FALSE(sessionLookup(record.handle, nullptr, nullptr, nullptr, nullptr, nullptr))
            << std::hex << record.handle << (record.admin ? " (session)" : " (job)") << " left in the table";
    }
}

}  // namespace
