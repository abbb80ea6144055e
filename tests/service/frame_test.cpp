// The export frame: the initialisation count gating the module-list exports, and start-up failures.
#include <gtest/gtest.h>

#include "krvsrvc/krvsrvc.h"
#include "siblings/krvsys6/krvsys6.h"

namespace {

struct Answers {
    KRV_STATUS create;
    KRV_STATUS name;
    uint32_t count;
};

// Braced initialisers run from left to right, so the exports are called in the order create, name,
// count.
Answers Ask() { return {KRV_IOMListCreate(), KRV_IOMListGetName(), KRV_IOMListGetCount()}; }

// While stopped, the status exports answer -1 and the unsigned count has all bits set. The version
// is not gated and answers the same in both states.
void ExpectRefusing() {
    const Answers a = Ask();
    EXPECT_EQ(a.create, -1);
    EXPECT_EQ(a.name, -1);
    EXPECT_EQ(a.count, 0xFFFFFFFFu);
    EXPECT_EQ(KRV_GetVersion(), 0x310u);
}

// The 10551 answers and the count of 0 differ from the refusals, so they show that the calls got
// past the gate.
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
    // The count goes 1, 2, 1, 0 from the first initialise to the last terminate, and the gate
    // closes at 0.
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
    // The switch stays set until changed, so it is turned off before the later initialise.
    SysSetFailInitialize(false);
    ExpectRefusing();
    // A failed start must not be counted, or the single terminate below would leave the library
    // working.
    EXPECT_EQ(SysStartCount(), 0);

    ASSERT_EQ(KRV_Initialize(), 0) << "a later initialise starts normally";
    ExpectWorking();
    KRV_Terminate();
    ExpectRefusing();
}

}  // namespace
