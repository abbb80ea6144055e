// Job connections across threads: jobs opened, sent on and closed at once from several host threads
// while the transport's callbacks run, aborts against a held packet, and an open that arrives late.
#include "JobFixture.h"

#include "TempFolder.h"

#include <set>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Sets the job API against activity on other threads: parallel opens, a close or abort straight
// after a large send, an open its caller has given up, and an abort while a pipe's reader takes
// nothing. JobThreads adds no state to JobTest, whose SetUp and TearDown start and end the library
// around each case.
class JobThreads : public JobTest {};

// The job number in the control-file subcommand of a recorded preamble.
std::string JobNumberOf(const std::string& received) {
    // For " cfA007PC01" this skips the four characters of " cfA" and returns "007"; without a
    // match the result is empty.
    const size_t at = received.find(" cfA");
    return at == std::string::npos ? std::string() : received.substr(at + 4, 3);
}

TEST_F(JobThreads, JobsOpenedAtOnceGetTheirOwnNumbers) {
    RecordingLpd lpd;
    PrinterAddress* address = LprAddress(lpd.Port());
    constexpr int kJobs = 4;
    std::vector<std::thread> hosts;
    // Each thread writes its own element, so no lock is needed; -1 means no result yet, -2 a
    // failed send.
    std::vector<intptr_t> results(kJobs, -1);
    for (int i = 0; i < kJobs; ++i) {
        hosts.emplace_back([&, i] {
            KRV_HANDLE job = 0;
            results[i] = KRV_JobOpen(&job, address, nullptr, nullptr);
            if (results[i] == KRV_OK) {
                const std::string data(70000, static_cast<char>('0' + i));
                if (!SendAll(job, data)) {
                    results[i] = -2;
                }
                KRV_JobClose(job, 0);
            }
        });
    }
    for (std::thread& host : hosts) {
        host.join();
    }
    std::set<std::string> numbers;
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_EQ(results[i], KRV_OK) << "job " << i;
        // Records come in accept order, so i is not the opening thread's index. The size check
        // still holds: all jobs send 70000 bytes, and a three-digit number leaves the preamble's
        // length unchanged.
        const std::string received = lpd.Received(static_cast<size_t>(i));
        numbers.insert(JobNumberOf(received));
        EXPECT_EQ(received.size(), ExpectedPreamble().size() + 70000);
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kJobs)) << "two jobs shared a number";
}

TEST_F(JobThreads, CloseAndAbortWhileTheTransportCallsBack) {
    RecordingLpd lpd;
    PrinterAddress* address = LprAddress(lpd.Port());
    for (uint8_t abort : {0, 1}) {
        KRV_HANDLE job = 0;
        ASSERT_EQ(KRV_JobOpen(&job, address, nullptr, nullptr), KRV_OK);
        const std::string data(300000, 'z');
        std::thread sender([&] { SendAll(job, data); });
        sender.join();
        EXPECT_EQ(KRV_JobClose(job, abort), KRV_OK);
    }
}

TEST_F(JobThreads, LateOpenAgainstTheStop) {
    // The caller stops waiting at 20 while the open is held until 100. Nothing here waits for it,
    // so TearDown's KRV_Terminate may find it still pending.
    jobConnSetOpenWaitForTest(20, 100);
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_ERR_OPEN_FAILED);
    jobConnSetOpenWaitForTest(30000, 0);
}

#if !defined(_WIN32)
TEST_F(JobThreads, AbortAgainstAHeldPacket) {
    TempFolder folder;
    const std::string path = folder.File("USB001");
    mkfifo(path.c_str(), 0600);
    // A non-blocking read end opens without a writer, and its presence lets a writer open the
    // FIFO.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, PortAddress(KRV_ADDR_LOCAL_PORT, "USB001", folder.Path().string()), nullptr, nullptr),
              KRV_OK);
    // Three packets make 196605 bytes, more than the 65536 a Linux pipe holds by default, and
    // nothing is read from it.
    const std::string packet(65535, 'p');
    for (int i = 0; i < 3; ++i) {
        uint32_t length = static_cast<uint32_t>(packet.size());
        EXPECT_EQ(KRV_JobSend(job, packet.data(), &length), KRV_OK);
    }
    EXPECT_EQ(KRV_JobClose(job, 1), KRV_OK);
    close(reader);
}
#endif

}  // namespace
