// LPR jobs against the recording server: the bytes of the preamble and the data, the answers that end
// an open, the refusal, a reset while sending, flow control, and the texts' host and user rules.
#include "JobFixture.h"

#include "FailureWalk.h"
#include "KRVSRVC/SessionTable.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using After = RecordingLpd::After;

// The plain case against which the others vary: every exchange is acknowledged with a 0 byte, and
// the record must be the preamble followed directly by the data.
TEST_F(JobTest, LprJobArrivesByteForByte) {
    RecordingLpd lpd;
    PrinterAddress* address = LprAddress(lpd.Port());
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, address, nullptr, nullptr), KRV_OK);
    // The low 16 bits differ from handle to handle; the rest marks it as a job handle.
    EXPECT_EQ(job & ~static_cast<uintptr_t>(0xFFFF), kJobHandleBase);
    const std::string data = "%!PS\nshowpage\n";
    ASSERT_TRUE(SendAll(job, data));
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    // Received waits for the end of the connection, so the job has to be closed first; with the
    // job still open it would sit out its 20 s.
    EXPECT_EQ(lpd.Received(), ExpectedPreamble() + data);
    // Getting 8 here means that the open used up number 7 and no other.
    EXPECT_EQ(lprTakeJobNumber(), 8u);
}

// Runs one open per case against a server that acknowledges everything except exchange `at`. Only
// the first byte of an answer decides: a nonzero one refuses, whatever follows it, and a 0 accepts
// even with eleven more bytes behind it. An answer that does not come, through a close, a reset or
// silence, fails the open just as a refusal does.
TEST_F(JobTest, AnswersThatEndTheOpen) {
    struct Case {
        const char* what;
        size_t at;
        RecordingLpd::Answer answer;
        intptr_t result;
    };
    // The twelve-byte answer is built with its length because it starts with a NUL, where a plain
    // literal would end and leave an empty reply.
    const Case cases[] = {
        {"refused receive-job", 0, {"\x01", After::kGoOn}, KRV_ERR_OPEN_FAILED},
        {"refused control-file subcommand", 1, {"\x01", After::kGoOn}, KRV_ERR_OPEN_FAILED},
        {"refused control file", 2, {"\x02", After::kGoOn}, KRV_ERR_OPEN_FAILED},
        {"refused data-file subcommand", 3, {"\x01no room\n", After::kGoOn}, KRV_ERR_OPEN_FAILED},
        {"twelve bytes starting with 0", 1, {std::string("\0ok and more", 12), After::kGoOn}, KRV_OK},
        {"a close instead of an answer", 2, {"", After::kClose}, KRV_ERR_OPEN_FAILED},
        {"a reset instead of an answer", 0, {"", After::kReset}, KRV_ERR_OPEN_FAILED},
        {"silence", 1, {"", After::kSilent}, KRV_ERR_OPEN_FAILED},
    };
    // Bounds the silence case, which has nothing else to end its wait.
    SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "300");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number is part of the control and data file names, so every case has to start from 7
        // again to match the expected preamble.
        lprSetNextJobNumberForTest(7);
        RecordingLpd lpd(RecordingLpd::AnswerAt(c.at, c.answer));
        KRV_HANDLE job = 0;
        uint32_t detail = 0;
        EXPECT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, &detail), c.result);
        // Stays 0 in every case: these printers were reached, and only a refused connection fills
        // in the detail (see NothingListeningIsARefusal).
        EXPECT_EQ(detail, 0u);
        EXPECT_EQ(job != 0, c.result == KRV_OK);
        if (job != 0) {
            EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
        }
        EXPECT_EQ(lprTakeJobNumber(), 8u) << "the job number is used up either way";
        // The server saw the preamble up to the exchange it answered.
        const std::string expected = ExpectedPreamble();
        const std::string received = lpd.Received();
        // The open may end after any exchange, so the record is compared with as much of the
        // preamble as it has bytes. A record longer than the preamble fails too, since substr
        // stops at the preamble's end.
        EXPECT_EQ(received, expected.substr(0, received.size()));
    }
}

TEST_F(JobTest, PeerCloseEndsTheWaitAtOnce) {
    // Twice the 30 s allowed below, so an open that sits out its bound cannot pass, while a slow
    // machine still has ample room.
    SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "60000");
    RecordingLpd lpd(RecordingLpd::AnswerAt(0, {"", After::kClose}));
    KRV_HANDLE job = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_ERR_OPEN_FAILED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
        << "the close, not the bound, ended the wait";
}

TEST_F(JobTest, NothingListeningIsARefusal) {
    platform::Socket listener = platform::kNoSocket;
    uint16_t port = 0;
    ASSERT_TRUE(platform::TcpListenLoopback(&listener, &port));
    // Listening first and closing again yields a port number that the system has just handed out
    // and on which nothing listens any more.
    platform::TcpClose(listener);
    KRV_HANDLE job = 0;
    uint32_t detail = 0;
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(port), nullptr, &detail), KRV_ERR_JOB_REFUSED);
    EXPECT_EQ(detail, KRV_DETAIL_JOB_REFUSED);
    EXPECT_EQ(job, 0u);
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(port), nullptr, nullptr), KRV_ERR_JOB_REFUSED) << "detail optional";
}

// The last exchange is acknowledged and then the connection is reset, so the open succeeds and the
// failure can only show in a send.
TEST_F(JobTest, ResetAfterThePreambleFailsTheSend) {
    RecordingLpd lpd(RecordingLpd::AnswerAt(3, {std::string(1, '\0'), After::kReset}));
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    const std::string data(4096, 'x');
    intptr_t result = KRV_OK;
    // The first sends may still be taken before the reset has arrived, so it goes on until one
    // fails. 500 rounds with a pause of 2 ms give the reset at least a second.
    for (int i = 0; i < 500 && result == KRV_OK; ++i) {
        // The length goes in as the bytes offered and comes back as the bytes taken, so it has to
        // be set anew for each call.
        uint32_t length = static_cast<uint32_t>(data.size());
        result = KRV_JobSend(job, data.data(), &length);
        if (result != KRV_OK) {
            EXPECT_EQ(length, 0u);
        }
        platform::SleepMs(2);
    }
    EXPECT_EQ(result, KRV_ERR_COMMUNICATION);
    // A failed send does not end the job: its handle is still valid and has to be closed.
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
}

// A send may take less than it was offered, and the caller learns from the length how much to
// offer again. Of 100000 bytes 65535 are taken and the other 34465 are left to the caller.
TEST_F(JobTest, SendTakesAtMostOnePacket) {
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so a
        // piece that is shifted or missing shows in the comparison.
        data[i] = static_cast<char>(i * 7);
    }
    uint32_t length = 100000;
    EXPECT_EQ(KRV_JobSend(job, data.data(), &length), KRV_OK);
    EXPECT_EQ(length, 65535u);
    // An empty send is a success that takes nothing, not a bad argument.
    uint32_t none = 0;
    EXPECT_EQ(KRV_JobSend(job, data.data(), &none), KRV_OK);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(KRV_JobSend(job, nullptr, &length), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_JobSend(job, data.data(), nullptr), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    // Neither the empty send nor the two rejected ones may have added a byte.
    EXPECT_EQ(lpd.Received(), ExpectedPreamble() + data.substr(0, 65535));
}

TEST_F(JobTest, FlowControlHoldsTheSenderBackAndLosesNothing) {
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    // Paused only after the open. The server reads on through the preamble in any case; from here
    // the data piles up in the buffers between the two ends.
    lpd.PauseReading(true);
    // Sent until the transport holds a packet and asks the sender to hold back: then sends take 0 bytes.
    std::string sent;
    ASSERT_TRUE(SendUntilHeldBack(job, &sent)) << "the peer's buffers never filled";
    // Has to come before the tail is sent: while the server does not read, the hold is not lifted
    // and SendAll could not finish.
    lpd.PauseReading(false);
    const std::string tail = "after the hold";
    ASSERT_TRUE(SendAll(job, tail));
    sent += tail;
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    const std::string received = lpd.Received();
    // The size is checked first, so that lost or doubled bytes are reported as two numbers.
    ASSERT_EQ(received.size(), ExpectedPreamble().size() + sent.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long strings on a failure.
    EXPECT_TRUE(received.substr(ExpectedPreamble().size()) == sent) << "bytes lost, doubled or reordered";
}

TEST_F(JobTest, FlowControlDuringThePreambleSendsAgain) {
    // The first text is held and its resume comes late: the next text is taken with 0 bytes at first
    // and sent again once the sender may go on.
    AuTransHoldSendsForTest(1, 150);
    // The hold is set up before the open, since the preamble's texts are sent within KRV_JobOpen.
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    // An exact match also shows that the text that was sent again did not arrive twice.
    EXPECT_EQ(lpd.Received(), ExpectedPreamble());
}

TEST_F(JobTest, ResumeThatOvertakesItsHoldLetsTheSenderGoOn) {
    // The held packet is written and its resume has run before the sender hears of the hold: the next
    // send is taken at once rather than held back for good.
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    // Set after the open, so that it is the job's first packet that is held and not a text of the
    // preamble.
    AuTransHoldSendsForTest(1, 0);
    AuTransResumeBeforeReturnForTest(true);
    const std::string held = "held packet ";
    uint32_t length = static_cast<uint32_t>(held.size());
    EXPECT_EQ(KRV_JobSend(job, held.data(), &length), KRV_OK);
    EXPECT_EQ(length, held.size()) << "a held packet counts as taken";
    // Switched off before the next send, which has to go the ordinary way.
    AuTransResumeBeforeReturnForTest(false);
    const std::string next = "and the next";
    length = static_cast<uint32_t>(next.size());
    EXPECT_EQ(KRV_JobSend(job, next.data(), &length), KRV_OK);
    EXPECT_EQ(length, next.size()) << "the sender still holds back after the resume";
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    EXPECT_EQ(lpd.Received(), ExpectedPreamble() + held + next);
}

TEST_F(JobTest, PacketsTheSocketTakesCostNoAllocation) {
    // The data goes to the socket from the caller's buffer, and the outcome comes back in the call: no
    // packet block and no callback record is made per packet.
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    // Eight full packets, 524280 bytes in all, so that each send below can be taken whole.
    std::string data(8 * 65535, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 13);
    }
    // Read after the open, whose own allocations do not matter here. The count also catches a
    // block that is made and freed again within a send, which the number of live blocks would not
    // show.
    const uint64_t allocations = platform::HeapAllocationCount();
    const int64_t blocks = platform::HeapLiveBlocks();
    for (size_t done = 0; done < data.size(); done += 65535) {
        uint32_t length = 65535;
        ASSERT_EQ(KRV_JobSend(job, data.data() + done, &length), KRV_OK);
        // Each packet has to be taken whole: the loop advances by a fixed 65535 and does not offer
        // a remainder again.
        ASSERT_EQ(length, 65535u);
    }
    EXPECT_EQ(platform::HeapAllocationCount(), allocations);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    EXPECT_TRUE(lpd.Received() == ExpectedPreamble() + data) << "bytes lost, doubled or reordered";
}

TEST_F(JobTest, FlowControlThatNeverEndsFailsThePreamble) {
    SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "300");
    // The resume comes after 1000 ms, the open gives up after 300 ms, so the hold outlasts any
    // wait of the preamble.
    AuTransHoldSendsForTest(1, 1000);
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_ERR_OPEN_FAILED);
}

// Bad arguments and handles that do not name an open job are all answered with the same error, and
// a failed open leaves the caller's handle at 0.
TEST_F(JobTest, ArgumentsAndHandles) {
    RecordingLpd lpd;
    PrinterAddress* address = LprAddress(lpd.Port());
    KRV_HANDLE job = 0;
    EXPECT_EQ(KRV_JobOpen(nullptr, address, nullptr, nullptr), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_JobOpen(&job, nullptr, nullptr, nullptr), KRV_ERR_BAD_ARGUMENT);
    // The copy has the same contents but is not the registered object, so an open must go by the
    // pointer and not by what it points to.
    PrinterAddress unregistered = *address;
    EXPECT_EQ(KRV_JobOpen(&job, &unregistered, nullptr, nullptr), KRV_ERR_BAD_ARGUMENT);
    // This one is registered, but of a kind that no job can be opened to.
    PrinterAddress* ipx = addressRegistryAddCopy(addressMakeIpx(1, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(KRV_JobOpen(&job, ipx, nullptr, nullptr), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(job, 0u);
    uint32_t length = 1;
    EXPECT_EQ(KRV_JobSend(0, "x", &length), KRV_ERR_BAD_ARGUMENT);
    // Lies in the range of job handles, but no open has returned it.
    EXPECT_EQ(KRV_JobSend(kJobHandleBase + 77, "x", &length), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_JobClose(0, 0), KRV_ERR_BAD_ARGUMENT);
    // A handle from the range of another kind is refused by the job calls as well.
    EXPECT_EQ(KRV_JobClose(kAdminHandleBase + 1, 0), KRV_ERR_BAD_ARGUMENT);

    ASSERT_EQ(KRV_JobOpen(&job, address, nullptr, nullptr), KRV_OK);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_ERR_BAD_ARGUMENT) << "a closed handle is gone";
    EXPECT_EQ(KRV_JobSend(job, "x", &length), KRV_ERR_BAD_ARGUMENT);
}

TEST_F(JobTest, TerminateClosesOpenJobs) {
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    ASSERT_TRUE(SendAll(job, "data"));
    KRV_Terminate();
    // The terminate has to deliver what was sent before it and end the connection; otherwise
    // Received would wait in vain.
    EXPECT_EQ(lpd.Received(), ExpectedPreamble() + "data");
    uint32_t length = 1;
    // After the terminate the missing initialization is reported, and only after a new
    // KRV_Initialize is the handle itself judged. It does not come back to life with the library.
    EXPECT_EQ(KRV_JobSend(job, "x", &length), KRV_ERR_NOT_INITIALIZED);
    ASSERT_EQ(KRV_Initialize(), KRV_OK);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_ERR_BAD_ARGUMENT);
}

TEST_F(JobTest, PrinterThatSendsWithoutEndCostsNoMemory) {
    // The flood starts with the last acknowledgement, so the open is not disturbed and the printer
    // writes back throughout the job.
    RecordingLpd lpd(RecordingLpd::AnswerAt(3, {std::string(1, '\0'), After::kGoOn, true}));
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    void* connection = nullptr;
    // Fetched while the job is open, as the counter of dropped bytes is read from the connection
    // below.
    ASSERT_TRUE(sessionLookup(job, &connection, nullptr, nullptr, nullptr, nullptr));
    // The job goes on while the printer writes back far more than any queue of the host may hold.
    constexpr size_t kFlood = 32u << 20;
    // Taken once the job is open, so that only what the flood adds is measured. The highest value
    // is kept in the loop, since a queue that fills and drains again would not show at the end.
    const int64_t base = platform::HeapLiveBlocks();
    int64_t most = base;
    std::string sent;
    const auto start = std::chrono::steady_clock::now();
    // The time limit ends the loop if the host stops reading; the check after it then reports
    // that.
    for (int i = 0; lpd.BytesFlooded() < kFlood && std::chrono::steady_clock::now() - start < std::chrono::seconds(60);
         ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        ASSERT_TRUE(SendAll(job, line));
        sent += line;
        most = std::max(most, platform::HeapLiveBlocks());
        platform::SleepMs(1);
    }
    EXPECT_GE(lpd.BytesFlooded(), kFlood) << "the host stopped reading";
    EXPECT_LE(most - base, 16) << "received bytes were kept";
    // Half the flood is enough, because bytes that the server counts as written may still be on
    // their way in the socket buffers. It is read before the close, after which the connection can
    // no longer be relied on.
    EXPECT_GE(jobConnReceivedDropped(static_cast<JobConnection*>(connection)), kFlood / 2);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    EXPECT_EQ(lpd.Received(), ExpectedPreamble() + sent);
}

TEST_F(JobTest, PrinterThatStopsReadingEndsTheCloseAtTheBound) {
    // The printer stops reading after the preamble and writes back without end: the transport holds the
    // last packet, and a close waits for it until the bound (30 s by default), then aborts. Meanwhile the
    // message thread is busy with the close, and what arrives costs no memory.
    // The last KRV_Terminate closes all open jobs within one bound.
    struct Case {
        const char* what;
        size_t jobs;
        bool terminate;
    };
    // With two jobs, waiting for one after the other would take about 60 s; the single bound
    // allows 30 s for both.
    for (const Case c : {Case{"KRV_JobClose", 1, false}, Case{"the last KRV_Terminate, two jobs", 2, true}}) {
        SCOPED_TRACE(c.what);
        // Held by pointer because a RecordingLpd can be neither copied nor moved. They die at the
        // end of each case, which also ends their wait in kStopReading.
        std::vector<std::unique_ptr<RecordingLpd>> lpds;
        std::vector<KRV_HANDLE> jobs;
        for (size_t i = 0; i < c.jobs; ++i) {
            lpds.push_back(std::make_unique<RecordingLpd>(
                RecordingLpd::AnswerAt(3, {std::string(1, '\0'), After::kStopReading, true})));
            KRV_HANDLE job = 0;
            ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpds.back()->Port()), nullptr, nullptr), KRV_OK);
            jobs.push_back(job);
            std::string sent;
            // Without a held packet the close would have nothing to wait for, so every job is
            // filled up first.
            ASSERT_TRUE(SendUntilHeldBack(job, &sent)) << "the peer's buffers never filled";
        }
        intptr_t closed = KRV_OK;
        // The first function makes the call that has to last until the bound; the second samples
        // the heap for at least 300 ms.
        ExpectReturnsAtTheBound(
            30000,
            [&] {
                if (c.terminate) {
                    KRV_Terminate();
                } else {
                    closed = KRV_JobClose(jobs[0], 0);
                }
            },
            [&] {
                const int64_t base = platform::HeapLiveBlocks();
                int64_t most = base;
                for (int i = 0; i < 300; ++i) {
                    most = std::max(most, platform::HeapLiveBlocks());
                    platform::SleepMs(1);
                }
                EXPECT_LE(most - base, 16) << "received bytes queued for the busy message thread";
            });
        // KRV_Terminate returns nothing to check here, so closed keeps its initial KRV_OK; a
        // KRV_JobClose that had to abort reports a failure.
        EXPECT_EQ(closed, c.terminate ? KRV_OK : KRV_ERR_OPEN_FAILED);
        if (c.terminate) {
            // The library has to be up again before the old handles are tried, as in
            // TerminateClosesOpenJobs.
            ASSERT_EQ(KRV_Initialize(), KRV_OK);
        }
        for (const KRV_HANDLE job : jobs) {
            EXPECT_EQ(KRV_JobClose(job, 0), KRV_ERR_BAD_ARGUMENT) << "the job is gone";
        }
    }
}

TEST_F(JobTest, ConnectNeverAnsweredEndsTheOpenAtItsBound) {
    RecordingLpd lpd{RecordingLpd::NeverAccepting{}};
    // Whether a full queue leaves a connect unanswered is up to the system; where it does not, the
    // case cannot be set up.
    if (!lpd.QueueFull()) {
        GTEST_SKIP() << "the system answered every connect to a full accept queue";
    }
    jobConnSetOpenWaitForTest(300, 0);
    KRV_HANDLE job = 0;
    uint32_t detail = 0;
    const auto start = std::chrono::steady_clock::now();
    // A connect without an answer is a failed open without a detail, unlike a refused one, which
    // gives KRV_ERR_JOB_REFUSED and fills the detail in.
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, &detail), KRV_ERR_OPEN_FAILED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the connect outlived the open";
    EXPECT_EQ(job, 0u);
    EXPECT_EQ(detail, 0u);
}

TEST_F(JobTest, LateOpenLeavesNothingBehind) {
    // The message thread takes the open only after the poster stopped waiting for it.
    jobConnSetOpenWaitForTest(50, 300);
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_ERR_OPEN_FAILED);
    EXPECT_EQ(job, 0u);
    // Puts the long wait back and removes the delay, so that later opens are not cut short.
    jobConnSetOpenWaitForTest(30000, 0);
    // The late open may or may not have got as far as a connect. Without a connection there is no
    // record, and Received would wait 20 s for one.
    if (lpd.Connections() > 0) {
        EXPECT_EQ(lpd.Received(), "") << "the late path was closed without a byte";
    }
}

// The host does not see the internal statuses: a bad argument and a lack of memory keep their own
// codes, and the other three failures all become KRV_ERR_COMMUNICATION.
TEST(JobStatusMap, SendStatusesReachTheHostAsFailures) {
    struct Case {
        int32_t status;
        intptr_t api;
    };
    const Case cases[] = {
        {kJobOk, KRV_OK},
        {kJobBadArgument, KRV_ERR_BAD_ARGUMENT},
        {kJobNoMemory, KRV_ERR_NO_MEMORY},
        {kJobSendFailed, KRV_ERR_COMMUNICATION},
        {kJobNotOpened, KRV_ERR_COMMUNICATION},
        {kJobGeneralFailure, KRV_ERR_COMMUNICATION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jobConnMapSendStatus(c.status), c.api) << std::hex << c.status;
    }
}

// Repeats the open with failing allocations until it gets through. The server handles one
// connection at a time, so a failed run that left its connection open would keep the later runs
// from being answered.
TEST_F(JobTest, OpenSurvivesEveryAllocationFailure) {
    SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "300");
    RecordingLpd lpd;
    // Made before the walk, so that the failures hit the open and not the making of the address.
    PrinterAddress* address = LprAddress(lpd.Port());
    WalkAllocationFailures(
        [&] {
            KRV_HANDLE job = 0;
            const intptr_t result = KRV_JobOpen(&job, address, nullptr, nullptr);
            EXPECT_TRUE(result == KRV_OK || result == KRV_ERR_NO_MEMORY || result == KRV_ERR_OPEN_FAILED) << result;
            if (result != KRV_OK) {
                return false;
            }
            // The close is not what is walked here, so it runs with allocations working again.
            platform::HeapFailOff();
            EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
            return true;
        },
        FailedRuns::kMaySucceed);
}

TEST_F(JobTest, SendSurvivesEveryAllocationFailure) {
    // All runs share this one job, so a failed send must leave it usable for the next.
    RecordingLpd lpd;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, LprAddress(lpd.Port()), nullptr, nullptr), KRV_OK);
    std::string delivered;
    WalkAllocationFailures(
        [&] {
            uint32_t length = 5;
            const intptr_t result = KRV_JobSend(job, "abcde", &length);
            EXPECT_TRUE(result == KRV_OK || result == KRV_ERR_NO_MEMORY || result == KRV_ERR_COMMUNICATION) << result;
            // KRV_OK alone does not finish the walk: a send that is held back returns it with 0
            // bytes taken.
            return result == KRV_OK && length == 5;
        },
        FailedRuns::kMaySucceed);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
    const std::string received = lpd.Received();
    // Only the preamble is compared, as the number of runs, and with it the amount of data after
    // the preamble, is not fixed.
    EXPECT_EQ(received.substr(0, ExpectedPreamble().size()), ExpectedPreamble());
}

// The names that go in and the texts that must come out of them. The user is a std::string, so
// that long names can be built at run time.
struct NameCase {
    const char* what;
    const char* host;
    std::string user;
    const char* hostText;
    std::string userText;
};

TEST(LprTexts, BuiltFromTheNamesByteForByte) {
    platform::SetNamesForTest("PC01", "user1");
    LprCommands commands{};
    lprBuildCommands(7, commands);
    platform::SetNamesForTest(nullptr, nullptr);
    EXPECT_EQ(std::string(commands.receiveJob.data(), commands.receiveJobLength), "\x02lp\n");
    // Job number 7 is written with three digits, as 007. The lines have 6, 7, 8, 12 and 12 bytes,
    // together the 45 that the subcommand below announces.
    EXPECT_EQ(std::string(commands.controlFile.data(), commands.controlFileLength),
              "HPC01\nPuser1\nNDUDEDU\nldfA007PC01\nUdfA007PC01\n");
    // The NUL is not part of the length, but it is sent after the file: the recording server reads
    // 45 + 1 bytes.
    EXPECT_EQ(commands.controlFile[commands.controlFileLength], '\0');
    // The literal is split because the escape would otherwise take the digits that follow as part
    // of its hex number.
    EXPECT_EQ(std::string(commands.controlFileCommand.data(), commands.controlFileCommandLength), "\x02" "45 cfA007PC01\n");
    EXPECT_EQ(std::string(commands.dataFileCommand.data(), commands.dataFileCommandLength),
              "\x03" "140735340871679 dfA007PC01\n");
}

// A host of more than 15 characters is replaced as a whole, not cut, while a user is cut at 31
// bytes. Both names are checked in one control file per case.
TEST(LprTexts, HostAndUserRules) {
    std::string sjis60;
    for (int i = 0; i < 30; ++i) {
        sjis60 += "\x83\x76";
    }
    std::string sjisCut;
    // 15 characters of two bytes are 30 bytes; a 16th would end at 32, beyond the 31 allowed, and
    // a character is not split. The single-byte user below does reach 31.
    for (int i = 0; i < 15; ++i) {
        sjisCut += "\x83\x76";
    }
    // A line feed would end a line of the control file early, so it becomes an underscore even
    // after a lead byte, and the lead byte with it: \xE0\n gives two. Before a space only the lead
    // byte is replaced, and the space stays. Pairs whose second byte is within 40 to 7E or 80 to
    // FC pass unchanged.
    const NameCase cases[] = {
        {"16-character host", "ABCDEFGHIJKLMNOP", "user1", "DudEDU", "user1"},
        {"15-character host", "ABCDEFGHIJKLMNO", "user1", "ABCDEFGHIJKLMNO", "user1"},
        {"host with a space and a slash", "PC 0/1", "user1", "PC_0_1", "user1"},
        {"user with a line feed", "PC01", "us\ner\r1", "PC01", "us_er_1"},
        {"lead bytes before control bytes", "PC01", "op\x81\x01x\x81\ty\x81\rz", "PC01", "op__x__y__z"},
        {"lead byte before a line feed and a DEL", "PC01", "a\xE0\nb\x9F\x7F" "c", "PC01", "a__b__c"},
        {"lead byte before a space", "PC01", "a\xFC b", "PC01", "a_ b"},
        {"lead byte at the end", "PC01", "user\x81", "PC01", "user_"},
        {"trail bytes at the range ends", "PC01", "\x81\x40\x9F\x7E\xE0\x80\xFC\xFC", "PC01",
         "\x81\x40\x9F\x7E\xE0\x80\xFC\xFC"},
        {"60-byte Shift-JIS user", "PC01", sjis60, "PC01", sjisCut},
        {"long single-byte user", "PC01", std::string(60, 'u'), "PC01", std::string(31, 'u')},
        {"no names", nullptr, "", "DudEDU", "DudEDU"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A null host stands for the case without names and is passed on as two empty strings,
        // since two null pointers are what ends the substitution below.
        platform::SetNamesForTest(c.host ? c.host : "", c.host ? c.user.c_str() : "");
        LprCommands commands{};
        lprBuildCommands(999, commands);
        platform::SetNamesForTest(nullptr, nullptr);
        const std::string control(commands.controlFile.data(), commands.controlFileLength);
        std::string expected = "H";
        // The host text appears three times, in the H line and in both file names, so a replaced
        // host has to be replaced in all of them.
        for (const std::string& part : {std::string(c.hostText), std::string("\nP"), c.userText,
                                        std::string("\nNDUDEDU\nldfA999"), std::string(c.hostText),
                                        std::string("\nUdfA999"), std::string(c.hostText), std::string("\n")}) {
            expected.append(part);
        }
        EXPECT_EQ(control, expected);
        EXPECT_EQ(commands.controlFile[commands.controlFileLength], '\0') << "the control file is terminated";
    }
}

// The number has three digits in the file names, so 999 is followed by 0.
TEST(LprTexts, JobNumbersWrapAndAreNeverShared) {
    lprSetNextJobNumberForTest(999);
    EXPECT_EQ(lprTakeJobNumber(), 999u);
    EXPECT_EQ(lprTakeJobNumber(), 0u);
    EXPECT_EQ(lprTakeJobNumber(), 1u);
    // Leaves the counter at a plain value, since it outlives this test.
    lprSetNextJobNumberForTest(1);
}

}  // namespace
