// The start count under threads: matched start and stop pairs on several threads at once leave the
// count at 0 and the library stopped.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KRVSRVC/Frame.h"
#include "TempFolder.h"
#include "devsim/network.h"
#include "krvsrvc/krvsrvc.h"
#include "platform/module.h"
#include "siblings/krvsys6/krvsys6.h"

namespace {

TEST(FrameThreads, MatchedStartsAndStopsOnEightThreadsLeaveTheLibraryStopped) {
    constexpr int kThreads = 8;
    constexpr int kPairsPerThread = 100000 / kThreads;
    ASSERT_FALSE(krvIsInitialized());
    // Every start reads the log switch beside the host executable: here beside a host of this test's
    // own, so that the test programs sharing the build folder never find that file held open.
    TempFolder folder;
    struct HostBeside {
        explicit HostBeside(const std::string& path) { platform::SetHostExecutablePathForTest(path.c_str()); }
        ~HostBeside() { platform::SetHostExecutablePathForTest(nullptr); }
    } host(folder.File("host.exe"));
    // An empty simulated network, which the starts keep: the count is what is under test, not the
    // devices each start would build.
    struct NoDevices {
        NoDevices() { EXPECT_TRUE(devsim::Network::instance().reset()); }
        ~NoDevices() { devsim::Network::instance().useSetting(); }
    } noDevices;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kPairsPerThread; ++i) {
                if (KRV_Initialize() != KRV_OK) {
                    ADD_FAILURE() << "a start failed";
                    return;
                }
                KRV_Terminate();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(krvIsInitialized()) << "the count drifted";
    EXPECT_EQ(KRV_IOMListGetCount(), 0xFFFFFFFFu);
    EXPECT_EQ(SysStartCount(), 0) << "the port library is stopped";
    // One more pair still starts and stops the whole library.
    ASSERT_EQ(KRV_Initialize(), KRV_OK);
    EXPECT_EQ(SysStartCount(), 1);
    KRV_Terminate();
    EXPECT_EQ(SysStartCount(), 0);
}

}  // namespace
