// A 100 MB print job through the job exports to a loopback LPD receiver, beside a plain socket send of
// the same bytes to the same kind of receiver in the same run. The ratio of the two rates is printed at
// the end from the medians of the repetitions (goal: at least 90%).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "krvsrvc/krvsrvc.h"
#include "platform/tcp.h"

#include <cstdlib>

namespace {

constexpr size_t kJobBytes = 100u * 1024u * 1024u;

// Receives connections one after another; with `lpr` set it acknowledges the four preamble exchanges
// first. Each connection's data bytes (after the preamble) are counted, and the count of the last
// finished connection is handed to Wait.
class SinkReceiver {
public:
    explicit SinkReceiver(bool lpr) : lpr_(lpr) {
        platform::TcpListenLoopback(&listener_, &port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SinkReceiver() {
        stopping_ = true;
        thread_.join();
        platform::TcpClose(listener_);
    }
    uint16_t Port() const { return port_; }
    // Waits until a connection has ended; its data bytes.
    size_t Wait() {
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [&] { return finished_; });
        finished_ = false;
        return bytes_;
    }

private:
    void Serve() {
        std::vector<uint8_t> buffer(1 << 20);
        while (!stopping_) {
            const platform::Socket s = platform::TcpAccept(listener_, 50);
            if (s == platform::kNoSocket) {
                continue;
            }
            size_t preamble = lpr_ ? SkipPreamble(s) : 0;
            size_t count = 0;
            for (;;) {
                const long n = platform::TcpReceive(s, buffer.data(), buffer.size());
                if (n <= 0) {
                    break;
                }
                count += static_cast<size_t>(n);
            }
            platform::TcpClose(s);
            (void)preamble;
            std::lock_guard<std::mutex> hold(lock_);
            bytes_ = count;
            finished_ = true;
            done_.notify_all();
        }
    }
    // Reads the receive-job line, the control-file line, the control file with its NUL and the data-file
    // line, acknowledging each with a 0 byte.
    size_t SkipPreamble(platform::Socket s) {
        std::string seen;
        const uint8_t ack = 0;
        for (int exchange = 0; exchange < 4; ++exchange) {
            uint8_t byte = 0;
            if (exchange == 2) {
                const size_t announced = std::strtoul(seen.c_str() + seen.rfind('\x02') + 1, nullptr, 10);
                for (size_t i = 0; i < announced + 1; ++i) {
                    platform::TcpReceive(s, &byte, 1);
                    seen.push_back(static_cast<char>(byte));
                }
            } else {
                do {
                    if (platform::TcpReceive(s, &byte, 1) != 1) {
                        return seen.size();
                    }
                    seen.push_back(static_cast<char>(byte));
                } while (byte != '\n');
            }
            platform::TcpSendAll(s, &ack, 1);
        }
        return seen.size();
    }

    bool lpr_;
    platform::Socket listener_ = platform::kNoSocket;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    size_t bytes_ = 0;
    std::thread thread_;
};

const std::vector<uint8_t>& JobBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kJobBytes);
        for (size_t i = 0; i < b.size(); ++i) {
            b[i] = static_cast<uint8_t>(i * 131u);
        }
        return b;
    }();
    return bytes;
}

// The rate of each repetition, bytes per second, and the median the library reports over them; the
// ratio printed at the end is that of the medians.
struct Rates {
    std::vector<double> runs;
    double reportedMedian = 0;
};
Rates gExportsRates;
Rates gPlainRates;

// The median of the runs seen, or the one reported where only the aggregates are.
double Median(const Rates& seen) {
    std::vector<double> rates = seen.runs;
    if (rates.empty()) {
        return seen.reportedMedian;
    }
    std::sort(rates.begin(), rates.end());
    const size_t middle = rates.size() / 2;
    return rates.size() % 2 ? rates[middle] : (rates[middle - 1] + rates[middle]) / 2;
}

void BM_JobThroughExports(benchmark::State& state) {
    const std::vector<uint8_t>& data = JobBytes();
    KRV_Initialize();
    SinkReceiver receiver(true);
    setenv("KRV_LPD_PORT", std::to_string(receiver.Port()).c_str(), 1);
    PrinterAddress* address = addressRegistryAddCopy(addressMakeIp({127, 0, 0, 1}));
    for (auto _ : state) {
        KRV_HANDLE job = 0;
        if (KRV_JobOpen(&job, address, nullptr, nullptr) != KRV_OK) {
            state.SkipWithError("KRV_JobOpen failed");
            break;
        }
        size_t sent = 0;
        while (sent < data.size()) {
            uint32_t length = static_cast<uint32_t>(std::min<size_t>(data.size() - sent, 0xFFFFFFFFu));
            if (KRV_JobSend(job, data.data() + sent, &length) != KRV_OK) {
                break;
            }
            sent += length;
        }
        KRV_JobClose(job, 0);
        if (receiver.Wait() != data.size()) {
            state.SkipWithError("the receiver did not get the whole job");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    KRV_Terminate();
}

void BM_PlainSocketSend(benchmark::State& state) {
    const std::vector<uint8_t>& data = JobBytes();
    SinkReceiver receiver(false);
    for (auto _ : state) {
        platform::Socket s = platform::kNoSocket;
        if (platform::TcpConnect({127, 0, 0, 1}, receiver.Port(), 5000, &s) != platform::TcpConnectResult::kConnected) {
            state.SkipWithError("connect failed");
            break;
        }
        size_t sent = 0;
        while (sent < data.size()) {
            const long n = platform::TcpSendSome(s, data.data() + sent, data.size() - sent);
            if (n < 0) {
                break;
            }
            if (n == 0) {
                platform::TcpWaitWritable(s, 100);
            }
            sent += static_cast<size_t>(n);
        }
        platform::TcpClose(s);
        if (receiver.Wait() != data.size()) {
            state.SkipWithError("the receiver did not get the whole job");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// Keeps each repetition's rate for the ratio printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto found = run.counters.find("bytes_per_second");
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (found == run.counters.end() || run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) {
                continue;
            }
            Rates* rates = nullptr;
            if (run.benchmark_name().find("JobThroughExports") != std::string::npos) {
                rates = &gExportsRates;
            } else if (run.benchmark_name().find("PlainSocketSend") != std::string::npos) {
                rates = &gPlainRates;
            }
            if (rates && median) {
                rates->reportedMedian = found->second.value;
            } else if (rates) {
                rates->runs.push_back(found->second.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_PlainSocketSend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobThroughExports)->Unit(benchmark::kMillisecond)->UseRealTime();

// Five repetitions of each benchmark by default, run in a random interleaved order so that a change in
// the machine's load during the run falls on both; arguments given on the command line come later and
// take precedence.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, interleaving});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double exportsRate = Median(gExportsRates);
    const double plainRate = Median(gPlainRates);
    if (plainRate > 0 && exportsRate > 0) {
        std::printf("job through the exports: %.0f MB/s, plain socket send: %.0f MB/s (medians of the repetitions), "
                    "ratio %.1f%% (goal 90%%)\n",
                    exportsRate / 1e6, plainRate / 1e6, 100.0 * exportsRate / plainRate);
    }
    benchmark::Shutdown();
    return 0;
}
