// bench-libs: pugixml
// The XML DOM on a ticket text of about 1 MB (a plist dict of item entries, some 63 000 nodes): parse and
// write, each beside pugixml doing the same work on the same bytes (load_buffer; save to a memory writer,
// raw format) and beside a memcpy of the text. At the end it prints each pair's ratio from this run (of
// the medians, with --benchmark_repetitions).
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "OwnProcess.h"
#include "siblings/qmx/qmx.h"

namespace {

// One item entry of a ticket: the key, then the entry dict with its creator and the array of one item.
void AppendEntry(std::string& text, int index) {
    const std::string key = "Quellan.Bench.Item" + std::to_string(index);
    std::string value;
    switch (index % 10) {
        case 0: case 1: case 2: case 3:  // text of about 20 bytes
            value = "<string>Device text &amp; " + std::to_string(index * 7) + "</string>";
            break;
        case 4: case 5: case 6:  // 32-bit integer
            value = "<integer>" + std::to_string(index * 104729) + "</integer>";
            break;
        case 7: case 8:  // 16 bytes of data
            value = "<data>00FF10EF20DF30CF40BF50AF609F708F</data>";
            break;
        default:  // a list of four integers
            value = "<array><integer>1</integer><integer>22</integer><integer>333</integer><integer>4444</integer></array>";
            break;
    }
    text += "<key>" + key + "</key><dict><key>com.apple.print.ticket.creator</key><string>Quellan.krvagent</string>"
            "<key>com.apple.print.ticket.itemArray</key><array><dict><key>" + key + "</key>" + value +
            "<key>com.apple.print.ticket.client</key><string>Quellan.krvagent</string>"
            "<key>com.apple.print.ticket.modDate</key><date/>"
            "<key>com.apple.print.ticket.stateFlag</key><integer>0</integer></dict></array></dict>";
}

const std::string& TicketText() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\"?><plist><dict>"
                        "<key>com.apple.print.ticket.APIVersion</key><string>00.20</string>"
                        "<key>com.apple.print.ticket.privateLock</key><string>false</string>"
                        "<key>com.apple.print.ticket.type</key><string>com.apple.print.JobTicket</string>";
        for (int i = 0; t.size() < (size_t{1} << 20) - 1000; ++i) {
            AppendEntry(t, i);
        }
        return t + "</dict></plist>";
    }();
    return text;
}

size_t CountNodes(const qmx::Node* node) {
    size_t count = 1;
    const qmx::NodeList& children = node->getChildNodes();
    for (uint32_t i = 0; i < children.getLength(); ++i) {
        count += CountNodes(children.item(i));
    }
    return count;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TicketText().size()));
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& text = TicketText();
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

void BM_QmxParse(benchmark::State& state) {
    const std::string& text = TicketText();
    qmx::DOMParser parser;
    for (auto _ : state) {
        qmx::Document* document = parser.parse(text.data(), text.size());
        if (!document) {
            state.SkipWithError("the ticket text did not parse");
            break;
        }
        benchmark::DoNotOptimize(document);
        parser.free(document);
    }
    qmx::Document* document = parser.parse(text.data(), text.size());
    if (document) {
        state.counters["nodes"] = static_cast<double>(CountNodes(document) - 1);
        parser.free(document);
    }
    SetBytes(state);
}

void BM_PugiParse(benchmark::State& state) {
    const std::string& text = TicketText();
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size())) {
            state.SkipWithError("pugixml did not parse the ticket text");
            break;
        }
        benchmark::DoNotOptimize(document.first_child().internal_object());
    }
    SetBytes(state);
}

void BM_QmxWrite(benchmark::State& state) {
    const std::string& text = TicketText();
    qmx::DOMParser parser;
    qmx::Document* document = parser.parse(text.data(), text.size());
    for (auto _ : state) {
        qmx::Xstring written;
        if (!document || !parser.writeText(document, &written) || written.length() != text.size()) {
            state.SkipWithError("the ticket did not write back");
            break;
        }
        benchmark::DoNotOptimize(written.jis_str());
    }
    parser.free(document);
    SetBytes(state);
}

// The size, then the text into a buffer of that size: the two-step form the bridge uses.
void BM_QmxWriteTwoStep(benchmark::State& state) {
    const std::string& text = TicketText();
    qmx::DOMParser parser;
    qmx::Document* document = parser.parse(text.data(), text.size());
    for (auto _ : state) {
        size_t size = 0;
        if (!document || !parser.write(document, nullptr, &size)) {
            state.SkipWithError("the ticket did not write back");
            break;
        }
        std::vector<char> buffer(size);
        if (!parser.write(document, buffer.data(), &size)) {
            state.SkipWithError("the ticket did not write back");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    parser.free(document);
    SetBytes(state);
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_PugiSave(benchmark::State& state) {
    const std::string& text = TicketText();
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) {
        state.SkipWithError("pugixml did not parse the ticket text");
        return;
    }
    for (auto _ : state) {
        // A fresh text each time, as the DOM's write makes one; given its whole size up front, so that
        // pugixml pays for no growth.
        StringWriter writer;
        writer.text.reserve(text.size());
        document.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.text.data());
    }
    SetBytes(state);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QmxParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PugiParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QmxWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QmxWriteTwoStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMicrosecond);

// The console report, with the time per iteration of each benchmark kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median of each benchmark replaces its single runs.
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
    }

    // Each time, in nanoseconds, for the process that started this one, as "OWN <name> <ns>" lines.
    void PrintOwn() const {
        for (const auto& [name, time] : times_) {
            std::printf("OWN %s %.1f\n", name.c_str(), time * 1000);  // kept in microseconds
        }
    }

    void PrintRatio(const char* work, const char* ours, const char* peer) const {
        const auto a = times_.find(ours);
        const auto b = times_.find(peer);
        if (a != times_.end() && b != times_.end() && b->second > 0) {
            std::printf("%-28s %-20s / %-14s = %.2fx\n", work, ours, peer, a->second / b->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

// A parse of the document repeated a fixed number of times in a process that does nothing else, for each
// side: what a process that parses one document after another pays, page faults included.
constexpr int kRepeatedParses = 50;
constexpr char kOwnProcess[] = "--own-process";

}  // namespace

// Without arguments of its own: every benchmark, then the repeated parse of each side in a process of its
// own, then the goal line. With --own-process=qmx or =pugi: only that side's repeated parse.
int main(int argc, char** argv) {
    const int callerArgc = argc;
    std::vector<char*> callerArgv(argv, argv + argc);
    std::string own;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(std::string(kOwnProcess) + "=", 0) == 0) {
            own = arg.substr(sizeof kOwnProcess);
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    if (!own.empty()) {
        TicketText();  // made before the clock runs
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark("BM_ParseRepeated", own == "qmx" ? BM_QmxParse : BM_PugiParse)
            ->Iterations(kRepeatedParses)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintOwn();
        benchmark::Shutdown();
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ticket text: %zu bytes\n", TicketText().size());
    reporter.PrintRatio("parse (goal: 2x at most)", "BM_QmxParse", "BM_PugiParse");
    reporter.PrintRatio("write (goal: 1.5x at most)", "BM_QmxWrite", "BM_PugiSave");
    reporter.PrintRatio("two-step write", "BM_QmxWriteTwoStep", "BM_PugiSave");
    reporter.PrintRatio("parse against memcpy", "BM_QmxParse", "BM_Memcpy");
    reporter.PrintRatio("write against memcpy", "BM_QmxWrite", "BM_Memcpy");

    double repeated[2] = {};
    for (int side = 0; side < 2; ++side) {
        std::printf("\n%d parses, %s, in a process of its own:\n", kRepeatedParses, side == 0 ? "qmx" : "pugixml");
        std::fflush(stdout);
        const auto times = bench::RunInOwnProcess(
            callerArgc, callerArgv.data(),
            std::string(kOwnProcess) + (side == 0 ? "=qmx" : "=pugi") + " --benchmark_filter=BM_ParseRepeated");
        const auto found = times.find("BM_ParseRepeated/iterations:50");
        repeated[side] = found == times.end() ? 0 : found->second;
    }
    std::printf("\n");
    bench::PrintSummary("dom parse repeated", repeated[0] > 0 && repeated[1] > 0 ? repeated[0] / repeated[1] : 0,
                        "<= 1.5");
    benchmark::Shutdown();
    return 0;
}
