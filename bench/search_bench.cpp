// The printer searches at scale: "SystemInstalled" and "Local" over 1 000 and 10 000 installed printers,
// each on a network port of its own whose address is a registry value of the port's monitor (the spooler
// emulation file). The probes of "Local" are answered at once, so its time is that of reading and
// resolving the ports. At the end each search's time at 10 000 printers is printed beside its time at
// 1 000 (goal: 20x at most, and under 1 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "KRVSRVC/PrinterSearch.h"
#include "krvsrvc/krvsrvc.h"

namespace {

// Writes an emulation file of n printers with their ports and registry values and makes it the
// machine's; the file is removed when the next one is written and at the end.
class Printers {
public:
    ~Printers() { Remove(); }

    void Install(int n) {
        Remove();
        std::string text;
        text.reserve(static_cast<size_t>(n) * 200);
        for (int i = 0; i < n; ++i) {
            const std::string port = "IP_" + std::to_string(i);
            text += "[Printer P" + std::to_string(i) + "]\nPort=" + port + "\nDriver=Morvek LaserDrive\n";
            text += "[Port " + port + "]\nDescription=Standard TCP/IP Port\n";
            text += "[Registry System\\CurrentControlSet\\Control\\print\\monitors\\Standard TCP/IP Port\\Ports\\" +
                    port + "]\nIPAddress=10." + std::to_string(i >> 16 & 0xFF) + "." + std::to_string(i >> 8 & 0xFF) +
                    "." + std::to_string(i & 0xFF) + "\n";
        }
        char path[] = "/tmp/krv_search_bench_XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) {
            return;
        }
        const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        path_ = path;
        if (written) {
            setenv("KRV_SPOOLER_FILE", path, 1);
        }
    }

private:
    void Remove() {
        if (!path_.empty()) {
            unsetenv("KRV_SPOOLER_FILE");
            std::remove(path_.c_str());
            path_.clear();
        }
    }
    std::string path_;
};

Printers gPrinters;

// Probes that answer at once with nothing found.
intptr_t NoDiscover(const DiscoveryRequest*, FoundPrinterList* out, uint8_t) {
    *out = FoundPrinterList{};
    return 0;
}
intptr_t NothingFound(const PrinterAddressSet*, FoundPrinterList* out, uint8_t) {
    *out = FoundPrinterList{};
    return 0;
}
intptr_t FreeNothing(FoundPrinterList* list) { return 0; }
uintptr_t NoExclusive(const char*, uint16_t) { return 0; }
void NoRight(uintptr_t) {}
const SearchServices kQuietProbes = {NoDiscover, NothingFound, FreeNothing, NoExclusive, NoRight, NoRight, NoRight};

// One search of type over range(0) printers with the key "Drive"; it must list every printer (listsAll)
// or none.
void Search(benchmark::State& state, const char* type, bool listsAll) {
    const int n = static_cast<int>(state.range(0));
    gPrinters.Install(n);
    KRV_Initialize();
    printerSearchSetServicesForTest(&kQuietProbes);
    KRV_SEARCHKEYLIST keys = nullptr;
    KRV_SearchKeyListCreate(&keys);
    KRV_SearchKeyListAppend(keys, "Drive");
    for (auto _ : state) {
        KRV_PRINTERLIST list = nullptr;
        const KRV_STATUS result = KRV_PrinterListCreate(type, nullptr, keys, &list);
        const uint32_t count = KRV_PrinterListGetCount(list);
        KRV_PrinterListDispose(list);
        if (result != 0 || count != (listsAll ? static_cast<uint32_t>(n) : 0u)) {
            state.SkipWithError("the search did not list what was installed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    KRV_SearchKeyListDispose(keys);
    printerSearchSetServicesForTest(nullptr);
    KRV_Terminate();
}

void BM_SystemInstalled(benchmark::State& state) { Search(state, "SystemInstalled", true); }
void BM_Local(benchmark::State& state) { Search(state, "Local", false); }

BENCHMARK(BM_SystemInstalled)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Local)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The console report, with the time per iteration of each run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                seconds_[run.run_name.str()] = run.GetAdjustedRealTime() / 1e3;  // the unit is ms
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds_[run.run_name.str()] = run.GetAdjustedRealTime() / 1e3;
            }
        }
    }

    void PrintRatio(const char* search) const {
        const auto small = seconds_.find(std::string(search) + "/1000");
        const auto large = seconds_.find(std::string(search) + "/10000");
        if (small != seconds_.end() && large != seconds_.end() && small->second > 0) {
            std::printf("%-20s 10000 printers %.1f ms, 1000 printers %.1f ms: %.1fx (goal: 20x at most, under 1 s)\n",
                        search, large->second * 1e3, small->second * 1e3, large->second / small->second);
        }
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_SystemInstalled");
    reporter.PrintRatio("BM_Local");
    benchmark::Shutdown();
    return 0;
}
