// An LPR job against a real LPD (LPRng's lpd, which tools/lprng-peer.sh starts in namespaces of its own
// and names in KRV_LPRNG_PORT). A relay between the job and that lpd passes each exchange of the
// preamble on and records the answer lpd gives to it.
#include "JobFixture.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)

namespace {

constexpr uint32_t kAnswerWaitMs = 10000;

// Sends all of data on a non-blocking socket; false on a failure.
bool SendToPeer(platform::Socket socket, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const long n = platform::TcpSendSome(socket, reinterpret_cast<const uint8_t*>(data.data()) + done,
                                             data.size() - done);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            platform::TcpWaitWritable(socket, 100);
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads lpd's answer to one exchange: a single 0 byte, or a refusal that runs to its line feed (or to
// the end of the connection). Empty when nothing came within the wait.
std::string ReadAnswer(platform::Socket socket) {
    std::string answer;
    while (platform::TcpWaitReadable(socket, kAnswerWaitMs)) {
        uint8_t chunk[256];
        const long n = platform::TcpReceiveSome(socket, chunk, sizeof chunk);
        if (n == platform::kTcpWouldBlock) {
            continue;
        }
        if (n < 0) {
            break;
        }
        answer.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(n));
        if (answer[0] == '\0' || answer.back() == '\n') {
            break;
        }
    }
    return answer;
}

// Passes the four exchanges of one job's preamble from the job to lpd and lpd's answers back, until an
// answer refuses; records what the job sent and every answer.
class AnswerRelay {
public:
    explicit AnswerRelay(uint16_t lpdPort) : lpdPort_(lpdPort) {
        platform::TcpListenLoopback(&listener_, &port_);
        thread_ = std::thread([this] { Relay(); });
    }
    ~AnswerRelay() {
        if (thread_.joinable()) {
            thread_.join();
        }
        platform::TcpClose(listener_);
    }
    uint16_t Port() const { return port_; }
    // Waits for the relay to end (the job closed its side).
    void Wait() { thread_.join(); }

    std::string sent;
    std::vector<std::string> answers;
    bool lpdReached = false;

private:
    void Relay() {
        const platform::Socket job = platform::TcpAccept(listener_, 20000);
        if (job == platform::kNoSocket) {
            return;
        }
        platform::Socket lpd = platform::kNoSocket;
        lpdReached =
            platform::TcpConnect({127, 0, 0, 1}, lpdPort_, 5000, &lpd) == platform::TcpConnectResult::kConnected;
        for (int exchange = 0; lpdReached && exchange < 4; ++exchange) {
            const std::string text = ReadExchange(job, exchange);
            sent += text;
            if (text.empty() || !SendToPeer(lpd, text)) {
                break;
            }
            const std::string answer = ReadAnswer(lpd);
            answers.push_back(answer);
            if (answer.empty() ||
                !platform::TcpSendAll(job, reinterpret_cast<const uint8_t*>(answer.data()), answer.size()) ||
                answer[0] != '\0') {
                break;
            }
        }
        // The job ends its side after a refusal: whatever else it sends is read to that end.
        uint8_t byte = 0;
        while (platform::TcpReceive(job, &byte, 1) > 0) {
            sent.push_back(static_cast<char>(byte));
        }
        platform::TcpClose(lpd);
        platform::TcpClose(job);
    }

    // One exchange from the job: a command line, or (the third) the control file its command announced,
    // with its NUL.
    std::string ReadExchange(platform::Socket job, int exchange) {
        std::string text;
        uint8_t byte = 0;
        if (exchange == 2) {
            const size_t command = sent.rfind('\x02');
            const size_t announced = command == std::string::npos ? 0 : std::strtoul(sent.c_str() + command + 1, nullptr, 10);
            while (text.size() < announced + 1 && platform::TcpReceive(job, &byte, 1) == 1) {
                text.push_back(static_cast<char>(byte));
            }
            return text;
        }
        while (platform::TcpReceive(job, &byte, 1) == 1) {
            text.push_back(static_cast<char>(byte));
            if (byte == '\n') {
                break;
            }
        }
        return text;
    }

    uint16_t lpdPort_;
    platform::Socket listener_ = platform::kNoSocket;
    uint16_t port_ = 0;
    std::thread thread_;
};

// lpd acknowledges the receive-job command, the control-file subcommand and the control file, then
// refuses the data-file subcommand for the length it announces, more than any spool has room for; the
// open then fails. The length stays as the job announces it.
TEST_F(JobTest, RealLpdRefusesTheAnnouncedDataLength) {
    const char* lpdPort = std::getenv("KRV_LPRNG_PORT");
    if (!lpdPort || !*lpdPort) {
        GTEST_SKIP() << "no real lpd here: tools/lprng-peer.sh starts one and runs this test against it";
    }
    AnswerRelay relay(static_cast<uint16_t>(std::strtoul(lpdPort, nullptr, 10)));
    KRV_HANDLE job = 0;
    uint32_t detail = 0;
    EXPECT_EQ(KRV_JobOpen(&job, LprAddress(relay.Port()), nullptr, &detail), KRV_ERR_OPEN_FAILED);
    EXPECT_EQ(job, 0u);
    relay.Wait();
    ASSERT_TRUE(relay.lpdReached) << "lpd did not take the connection on port " << lpdPort;
    const std::vector<std::string> expected = {std::string(1, '\0'), std::string(1, '\0'), std::string(1, '\0'),
                                               "\x02lp: insufficient file space\n"};
    EXPECT_EQ(relay.answers, expected);
    EXPECT_EQ(relay.sent, ExpectedPreamble());
}

}  // namespace

#endif
