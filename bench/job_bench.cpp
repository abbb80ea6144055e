// A 100 MB print job through the job exports to a loopback LPD receiver, beside a plain blocking socket
// send of the same bytes in 64 KB chunks (the most one KRV_JobSend takes) to the same receiver thread in
// the same run. Each reports its rate and the processor time its side spends per MB (every thread of the
// process but the receiver's). A third benchmark sends a job and a plain send in pairs; the medians of
// the pairs' ratios are printed at the end as SUMMARY lines for tools/bench.sh (the ratios of the two
// benchmarks' medians where the pairs did not run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include <ctime>

#if defined(__linux__)
#include <fcntl.h>
#include <pthread.h>
#endif

namespace {

constexpr size_t kJobBytes = 100u * 1024u * 1024u;
constexpr size_t kPlainChunk = 64u * 1024u;

// Processor time in seconds: of a clock, and of the whole process (0 where the clocks are not read).
#if defined(__linux__)
double ClockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
double ProcessCpuSeconds() { return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }
#else
double ProcessCpuSeconds() { return 0; }
#endif

// Receives connections one after another; with `lpr` set it acknowledges the four preamble exchanges
// first. Each connection's data bytes (after the preamble) are counted, and the count of the last
// finished connection is handed to Wait.
class SinkReceiver {
public:
    SinkReceiver() {
        platform::TcpListenLoopback(&listener_, &port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SinkReceiver() {
        stopping_ = true;
        thread_.join();
        platform::TcpClose(listener_);
    }
    uint16_t Port() const { return port_; }
    // Whether the next connections begin with the LPR preamble.
    void ExpectPreamble(bool lpr) { lpr_ = lpr; }
    // Processor time of the receiving thread so far, seconds: the sender's time is the process's less this.
    double CpuSeconds() {
#if defined(__linux__)
        clockid_t clock{};
        if (pthread_getcpuclockid(thread_.native_handle(), &clock) == 0) {
            return ClockSeconds(clock);
        }
#endif
        return 0;
    }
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
            size_t count = lpr_ ? SkipPreamble(s, buffer) : 0;
            for (;;) {
                const long n = platform::TcpReceive(s, buffer.data(), buffer.size());
                if (n <= 0) {
                    break;
                }
                count += static_cast<size_t>(n);
            }
            platform::TcpClose(s);
            std::lock_guard<std::mutex> hold(lock_);
            bytes_ = count;
            finished_ = true;
            done_.notify_all();
        }
    }
    // Reads the receive-job line, the control-file line, the control file with its NUL and the data-file
    // line, acknowledging each with a 0 byte. Each is taken in the receives it comes in, as a daemon
    // that reads what its socket holds does (a receive per byte would put the peer's own system calls
    // into the job's time); bytes received past the last one are data, and their count is the answer.
    size_t SkipPreamble(platform::Socket s, std::vector<uint8_t>& buffer) {
        std::string pending;  // received and not yet taken
        std::string taken;    // the last exchange's text
        const uint8_t ack = 0;
        for (int exchange = 0; exchange < 4; ++exchange) {
            size_t end = 0;
            while (end == 0) {
                if (exchange == 2) {
                    // The control file and its NUL, as long as the control-file line announced.
                    const size_t announced = std::strtoul(taken.c_str() + taken.rfind('\x02') + 1, nullptr, 10);
                    end = pending.size() > announced ? announced + 1 : 0;
                } else {
                    const size_t newline = pending.find('\n');
                    end = newline == std::string::npos ? 0 : newline + 1;
                }
                if (end == 0) {
                    const long n = platform::TcpReceive(s, buffer.data(), buffer.size());
                    if (n <= 0) {
                        return 0;
                    }
                    pending.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
                }
            }
            taken = pending.substr(0, end);
            pending.erase(0, end);
            platform::TcpSendAll(s, &ack, 1);
        }
        return pending.size();
    }

    std::atomic<bool> lpr_{false};
    platform::Socket listener_ = platform::kNoSocket;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    size_t bytes_ = 0;
    std::thread thread_;
};

// One receiver for both benchmarks, so that both send to the same thread wherever the system has put it:
// a receiver made afresh for each run lands on a core of its own choosing, and the rate of a loopback
// send changes by half with the cores the two ends share.
SinkReceiver& Receiver() {
    static SinkReceiver receiver;
    return receiver;
}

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

// Processor time of the sending side (every thread but the receiver's) since the mark was made.
class SenderCpu {
public:
    explicit SenderCpu(SinkReceiver& receiver) : receiver_(receiver), start_(Now()) {}
    double Seconds() { return Now() - start_; }

private:
    double Now() { return ProcessCpuSeconds() - receiver_.CpuSeconds(); }
    SinkReceiver& receiver_;
    double start_;
};

// Reports the sender's processor time per MB sent as the counter cpu_ms_per_MB.
void ReportCpu(benchmark::State& state, double seconds) {
    const double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(kJobBytes) / 1e6;
    if (megabytes > 0) {
        state.counters["cpu_ms_per_MB"] = 1000.0 * seconds / megabytes;
    }
}

// A value of each repetition (a rate in bytes per second, or processor time per MB) and the median the
// library reports over them; the ratios printed at the end are those of the medians.
struct Rates {
    std::vector<double> runs;
    double reportedMedian = 0;
};
Rates gExportsRates;
Rates gPlainRates;
Rates gExportsCpu;
Rates gPlainCpu;

double MedianOf(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median of the runs seen, or the one reported where only the aggregates are.
double Median(const Rates& seen) { return seen.runs.empty() ? seen.reportedMedian : MedianOf(seen.runs); }

// One job through the exports, from its open until the receiver holds every byte; null, or what failed.
const char* SendJob(PrinterAddress* address, SinkReceiver& receiver) {
    const std::vector<uint8_t>& data = JobBytes();
    receiver.ExpectPreamble(true);
    KRV_HANDLE job = 0;
    if (KRV_JobOpen(&job, address, nullptr, nullptr) != KRV_OK) {
        return "KRV_JobOpen failed";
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
    return receiver.Wait() == data.size() ? nullptr : "the receiver did not get the whole job";
}

// The same bytes by a plain blocking send in 64 KB chunks, from the connect until the receiver holds them.
const char* SendPlain(SinkReceiver& receiver) {
    const std::vector<uint8_t>& data = JobBytes();
    receiver.ExpectPreamble(false);
    platform::Socket s = platform::kNoSocket;
    if (platform::TcpConnect({127, 0, 0, 1}, receiver.Port(), 5000, &s) != platform::TcpConnectResult::kConnected) {
        return "connect failed";
    }
#if defined(__linux__)
    // The connection comes non-blocking; the baseline is a plain blocking send.
    const int fd = static_cast<int>(s);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    for (size_t sent = 0; sent < data.size(); sent += kPlainChunk) {
        if (!platform::TcpSendAll(s, data.data() + sent, std::min(kPlainChunk, data.size() - sent))) {
            break;
        }
    }
    platform::TcpClose(s);
    return receiver.Wait() == data.size() ? nullptr : "the receiver did not get the whole job";
}

// The job's address, registered once the library is initialised; the receiver is its LPD.
PrinterAddress* JobAddress(SinkReceiver& receiver) {
    setenv("KRV_LPD_PORT", std::to_string(receiver.Port()).c_str(), 1);
    return addressRegistryAddCopy(addressMakeIp({127, 0, 0, 1}));
}

void BM_JobThroughExports(benchmark::State& state) {
    KRV_Initialize();
    SinkReceiver& receiver = Receiver();
    PrinterAddress* address = JobAddress(receiver);
    SenderCpu cpu(receiver);
    for (auto _ : state) {
        if (const char* failed = SendJob(address, receiver)) {
            state.SkipWithError(failed);
            break;
        }
    }
    ReportCpu(state, cpu.Seconds());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * JobBytes().size()));
    KRV_Terminate();
}

void BM_PlainSocketSend(benchmark::State& state) {
    SinkReceiver& receiver = Receiver();
    SenderCpu cpu(receiver);
    for (auto _ : state) {
        if (const char* failed = SendPlain(receiver)) {
            state.SkipWithError(failed);
            break;
        }
    }
    ReportCpu(state, cpu.Seconds());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * JobBytes().size()));
}

// The ratios of each pair of the last run of BM_JobBesidePlainSend: job rate / plain rate, and job
// processor time / plain processor time.
std::vector<double> gPairRates;
std::vector<double> gPairCpu;

// A job and a plain send one right after the other, in turn first, each timed from its start until the
// receiver holds every byte. The other programs and helpers that share the machine change its speed from
// one second to the next; a job and the plain send beside it meet the same conditions, so the median of
// the ratios of the pairs holds still where the ratio of two separately taken medians does not.
void BM_JobBesidePlainSend(benchmark::State& state) {
    KRV_Initialize();
    SinkReceiver& receiver = Receiver();
    PrinterAddress* address = JobAddress(receiver);
    gPairRates.clear();
    gPairCpu.clear();
    bool jobFirst = true;
    for (auto _ : state) {
        double seconds[2] = {0, 0};  // job, plain
        double cpu[2] = {0, 0};
        const char* failed = nullptr;
        for (int turn = 0; turn < 2 && !failed; ++turn) {
            const int side = (turn == 0) == jobFirst ? 0 : 1;
            SenderCpu sender(receiver);
            const auto start = std::chrono::steady_clock::now();
            failed = side == 0 ? SendJob(address, receiver) : SendPlain(receiver);
            seconds[side] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpu[side] = sender.Seconds();
        }
        if (failed) {
            state.SkipWithError(failed);
            break;
        }
        jobFirst = !jobFirst;
        gPairRates.push_back(seconds[1] / seconds[0]);
        if (cpu[1] > 0) {
            gPairCpu.push_back(cpu[0] / cpu[1]);
        }
    }
    state.counters["rate_ratio"] = MedianOf(gPairRates);
    state.counters["cpu_ratio"] = MedianOf(gPairCpu);
    KRV_Terminate();
}

// Keeps each repetition's rate and processor time for the ratios printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) {
                continue;
            }
            const bool exports = run.benchmark_name().find("JobThroughExports") != std::string::npos;
            const bool plain = run.benchmark_name().find("PlainSocketSend") != std::string::npos;
            if (exports || plain) {
                Keep(run, "bytes_per_second", exports ? gExportsRates : gPlainRates, median);
                Keep(run, "cpu_ms_per_MB", exports ? gExportsCpu : gPlainCpu, median);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static void Keep(const Run& run, const char* counter, Rates& into, bool median) {
        const auto found = run.counters.find(counter);
        if (found == run.counters.end()) {
            return;
        }
        if (median) {
            into.reportedMedian = found->second.value;
        } else {
            into.runs.push_back(found->second.value);
        }
    }
};

}  // namespace

BENCHMARK(BM_PlainSocketSend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobThroughExports)->Unit(benchmark::kMillisecond)->UseRealTime();
// Long enough for some thirty pairs, also under --short: its pairs are what the goals are read from.
BENCHMARK(BM_JobBesidePlainSend)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(1);

// Five repetitions of each benchmark by default, run in a random interleaved order so that a change in
// the machine's load during the run falls on both; arguments given on the command line come later and
// take precedence. The goals are read from the pairs where they ran, else from the medians.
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
    const double exportsCpu = Median(gExportsCpu);
    const double plainCpu = Median(gPlainCpu);
    double rateRatio = plainRate > 0 && exportsRate > 0 ? exportsRate / plainRate : 0;
    double cpuRatio = plainCpu > 0 && exportsCpu > 0 ? exportsCpu / plainCpu : 0;
    if (rateRatio > 0) {
        std::printf("job through the exports: %.0f MB/s, %.3f ms CPU per MB; plain blocking 64 KB send: %.0f MB/s, "
                    "%.3f ms CPU per MB (medians of the repetitions: rate %.3f, CPU %.2f)\n",
                    exportsRate / 1e6, exportsCpu, plainRate / 1e6, plainCpu, rateRatio, cpuRatio);
    }
    if (!gPairRates.empty()) {
        rateRatio = MedianOf(gPairRates);
        cpuRatio = MedianOf(gPairCpu);
        std::printf("job beside a plain send, %zu pairs: rate %.3f, CPU %.2f (medians of the pairs' ratios)\n",
                    gPairRates.size(), rateRatio, cpuRatio);
    }
    if (cpuRatio > 0) {
        std::printf("SUMMARY lpr cpu per MB: %.2f (<= 1.3)\n", cpuRatio);
    }
    if (rateRatio > 0) {
        std::printf("SUMMARY lpr throughput: %.3f (>= 0.95)\n", rateRatio);
    }
    benchmark::Shutdown();
    return 0;
}
