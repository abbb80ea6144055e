// bench-libs: libplist-2.0
// Tickets beside libplist: a ticket of N typed items (40% texts of 20 bytes, 30% 32-bit integers, 20%
// 16-byte data, 10% lists of 4 integers) is built, read back, copied, written to XML text and parsed,
// and libplist does the same work on a dictionary of the same items. The keys exist before the clock
// runs, on both sides. After the runs each pair is printed with its ratio (krvsrvc time / libplist
// time) and each operation's time per item at every size beside its time per item at 200 items (with
// --benchmark_repetitions, of the medians).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OwnProcess.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/ObjRuntime.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItems.h"
#include "plist/ValueUtil.h"

namespace {

// This creator is the same for every item KrvBuild sets; Creator() turns it into a string object
// once.
constexpr char kCreator[] = "Quellan.krvagent";
// Each value becomes a benchmark argument through Sizes and a row group in PrintRatios, so both
// stay in step when a size is added. All are multiples of ten, which keeps the item mix exact: 50
// items are 20 texts, 15 integers, 10 data and 5 lists.
constexpr int64_t kSizes[] = {50, 200, 1000, 5000};
// This must be one of kSizes. Otherwise PrintRatios finds no time for it and the last column
// prints 0 in every row.
constexpr int64_t kFlatFrom = 200;

enum class Kind { kText, kInteger, kData, kList };

// MakeItem fills every field whatever the kind is; the build functions on both sides read only the
// field that belongs to the kind.
struct Item {
    Kind kind;
    std::string key;
    std::string text;                  // kText: 20 bytes
    int32_t integer;                   // kInteger
    uint8_t data[16];                  // kData
    int32_t list[4];                   // kList
};

// Item i of every ticket: of ten items four are texts, three integers, two data and one a list.
Item MakeItem(int64_t i) {
    // The kinds are interleaved rather than grouped, and i % 10 picks one: items 0, 3, 6 and 8 are
    // texts, 1, 4 and 9 integers, 2 and 7 data, and 5 a list.
    static constexpr Kind kPattern[] = {Kind::kText,    Kind::kInteger, Kind::kData, Kind::kText, Kind::kInteger,
                                        Kind::kList,    Kind::kText,    Kind::kData, Kind::kText, Kind::kInteger};
    Item item{};
    item.kind = kPattern[i % 10];
    char key[64];
    // Zero padding gives every key the same length up to item 999999, so key length does not grow
    // with the ticket size and distort the time per item.
    std::snprintf(key, sizeof key, "Quellan.Bench.Item%06lld", static_cast<long long>(i));
    item.key = key;
    char text[32];
    // The prefix has 11 characters and the number 9 digits, which makes the 20 bytes of a text
    // item.
    std::snprintf(text, sizeof text, "value text %09lld", static_cast<long long>(i));
    item.text = text;
    // The first items come out negative and later ones positive: item 1 gives 7919 - 100000 =
    // -92081, item 14 gives 10866. The largest, item 4999, still fits 32 bits.
    item.integer = static_cast<int32_t>(i * 7919 - 100000);
    for (int b = 0; b < 16; ++b) {
        // The cast keeps the low eight bits, so the bytes wrap: item 12 starts at 372, stored as
        // 116.
        item.data[b] = static_cast<uint8_t>(i * 31 + b);
    }
    for (int v = 0; v < 4; ++v) {
        item.list[v] = static_cast<int32_t>(i * 4 + v);
    }
    return item;
}

// The items of a size with their key strings, made once.
struct Items {
    std::vector<Item> items;
    std::vector<ObjHeader*> keys;
};

// Builds the items of a size on the first request and returns the same object afterwards. The
// reference stays valid while other sizes are added, because std::map does not move its elements.
// The key strings are kept for later benchmarks of the same size, so callers must not release
// them.
const Items& ItemsOf(int64_t n) {
    static std::map<int64_t, Items> made;
    Items& items = made[n];
    if (items.items.empty()) {
        for (int64_t i = 0; i < n; ++i) {
            items.items.push_back(MakeItem(i));
            // The item is pushed first because its key text is read back from items.back(). One
            // push to each vector per turn keeps keys[i] the key of items[i], which KrvBuild and
            // KrvRead rely on.
            items.keys.push_back(StrCreateWithCString(ObjDefaultAllocator(), items.items.back().key.c_str(),
                                                      StrSystemEncoding()));
        }
    }
    return items;
}

// The string is made on the first call and shared by all later ones, so callers must not release
// it.
ObjHeader* Creator() {
    static ObjHeader* creator = StrCreateWithCString(ObjDefaultAllocator(), kCreator, StrSystemEncoding());
    return creator;
}

// SkipWithError marks the run as failed but does not leave the benchmark loop, so callers return
// at once. RatioReporter stores no time for a failed run.
void Fail(benchmark::State& state, const char* what) {
    state.SkipWithError(what);
}

// krvsrvc ---------------------------------------------------------------------------------------------

ObjHeader* KrvBuild(const Items& items) {
    // The caller owns the returned ticket and ends it with TicketDispose; null means that the
    // creation or one of the items failed.
    ObjHeader* ticket = nullptr;
    if (TicketCreate(ObjDefaultAllocator(), ObjConstString(kTicketJobTicketType), &ticket) != kTicketOk) {
        return nullptr;
    }
    for (size_t i = 0; i < items.items.size(); ++i) {
        const Item& item = items.items[i];
        ObjHeader* key = items.keys[i];
        TicketStatus status = kTicketOk;
        // The lengths 16 and 4 are the element counts of Item::data and Item::list and must change
        // with them.
        switch (item.kind) {
        case Kind::kText: status = TicketItemSetCString(ticket, Creator(), key, item.text.c_str(), 0); break;
        case Kind::kInteger: status = TicketItemSetSInt32(ticket, Creator(), key, item.integer, 0); break;
        case Kind::kData: status = TicketItemSetDataBytes(ticket, Creator(), key, item.data, 16, 0); break;
        case Kind::kList: status = TicketItemSetSInt32Array(ticket, Creator(), key, item.list, 4, 0); break;
        }
        // The first failing item ends the build, and the partly filled ticket is disposed here
        // because the caller only receives null.
        if (status != kTicketOk) {
            TicketDispose(ticket);
            return nullptr;
        }
    }
    return ticket;
}

// Reads each item with the getter of its kind and stops at the first status that is not kTicketOk.
// Part of every value goes into sum, which DoNotOptimize keeps alive so that the compiler cannot
// drop the work.
bool KrvRead(ObjHeader* ticket, const Items& items) {
    int64_t sum = 0;
    for (size_t i = 0; i < items.items.size(); ++i) {
        ObjHeader* key = items.keys[i];
        TicketStatus status = kTicketOk;
        switch (items.items[i].kind) {
        case Kind::kText: {
            char text[64];
            status = TicketItemGetCString(ticket, nullptr, nullptr, key, text, sizeof text);
            sum += text[0];
            break;
        }
        case Kind::kInteger: {
            int32_t value = 0;
            status = TicketItemGetSInt32(ticket, nullptr, nullptr, key, &value);
            sum += value;
            break;
        }
        case Kind::kData: {
            uint8_t bytes[16];
            // The length goes in by address and starts at the buffer's capacity, so it has to be
            // set again for each item.
            uint32_t length = sizeof bytes;
            status = TicketItemGetDataBytes(ticket, nullptr, nullptr, key, bytes, &length);
            sum += bytes[0];
            break;
        }
        case Kind::kList: {
            ObjHeader* array = nullptr;
            status = TicketItemGetArray(ticket, nullptr, nullptr, key, &array);
            sum += ArrayGetCount(array);
            // The array is released inside the read, after its count is taken, so the release is
            // part of the measured time.
            ArrayReleaseDeep(array);
            break;
        }
        }
        if (status != kTicketOk) {
            return false;
        }
    }
    benchmark::DoNotOptimize(sum);
    return true;
}

void BM_KrvBuild(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    for (auto _ : state) {
        ObjHeader* ticket = KrvBuild(items);
        if (!ticket) {
            return Fail(state, "build failed");
        }
        // Disposing is inside the timed loop, as plist_free is in BM_PlistBuild; moving one
        // without the other would skew the ratio.
        TicketDispose(ticket);
    }
}

void BM_KrvRead(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    ObjHeader* ticket = KrvBuild(items);
    KrvRead(ticket, items);  // a first read, as any later one finds the ticket
    for (auto _ : state) {
        if (!KrvRead(ticket, items)) {
            return Fail(state, "read failed");
        }
    }
    TicketDispose(ticket);
}

void BM_KrvCopy(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    ObjHeader* ticket = KrvBuild(items);
    for (auto _ : state) {
        ObjHeader* copy = nullptr;
        if (TicketCopy(ObjDefaultAllocator(), ticket, &copy) != kTicketOk) {
            return Fail(state, "copy failed");
        }
        // The copy is disposed within the timed loop, matching the plist_free of the copy in
        // BM_PlistCopy, while the source ticket lives until the loop ends.
        TicketDispose(copy);
    }
    TicketDispose(ticket);
}

void BM_KrvWrite(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    ObjHeader* ticket = KrvBuild(items);
    for (auto _ : state) {
        ObjHeader* data = nullptr;
        if (TicketToXmlData(ticket, &data) != kTicketOk) {
            return Fail(state, "write failed");
        }
        // Each pass releases its own output, so memory does not pile up over the iterations.
        // BM_PlistWrite pays the same cost in the PlistText destructor.
        ObjRelease(data);
    }
    TicketDispose(ticket);
}

void BM_KrvParse(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    ObjHeader* ticket = KrvBuild(items);
    ObjHeader* data = nullptr;
    // The XML is produced once before the loop, and the ticket can go right after it, since the
    // loop parses only the data object. That object is released after the last pass.
    TicketToXmlData(ticket, &data);
    TicketDispose(ticket);
    for (auto _ : state) {
        ObjHeader* parsed = nullptr;
        if (TicketFromXmlData(ObjDefaultAllocator(), data, &parsed, 1) != kTicketOk) {
            return Fail(state, "parse failed");
        }
        TicketDispose(parsed);
    }
    ObjRelease(data);
}

// libplist --------------------------------------------------------------------------------------------

plist_t PlistBuild(const Items& items) {
    plist_t dict = plist_new_dict();
    for (const Item& item : items.items) {
        plist_t value = nullptr;
        switch (item.kind) {
        case Kind::kText: value = plist_new_string(item.text.c_str()); break;
        // Widening to int64_t first extends the sign, so -92081 is stored as 18446744073709459535.
        // PlistRead casts back to int32_t and gets -92081 again.
        case Kind::kInteger: value = plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(item.integer))); break;
        case Kind::kData: value = plist_new_data(reinterpret_cast<const char*>(item.data), 16); break;
        case Kind::kList:
            value = plist_new_array();
            for (int32_t v : item.list) {
                // The array takes ownership of the appended node, and the dictionary below takes
                // ownership of each value, so one plist_free on the dictionary releases
                // everything.
                plist_array_append_item(value, plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(v))));
            }
            break;
        }
        plist_dict_set_item(dict, item.key.c_str(), value);
    }
    return dict;
}

bool PlistRead(plist_t dict, const Items& items) {
    int64_t sum = 0;
    for (const Item& item : items.items) {
        // The node still belongs to the dictionary and must not be freed, unlike the string and
        // data buffers fetched below, which are copies that this function frees.
        plist_t value = plist_dict_get_item(dict, item.key.c_str());
        if (!value) {
            return false;
        }
        switch (item.kind) {
        case Kind::kText: {
            char* text = nullptr;
            plist_get_string_val(value, &text);
            sum += text ? text[0] : 0;
            free(text);
            break;
        }
        case Kind::kInteger: {
            uint64_t number = 0;
            plist_get_uint_val(value, &number);
            sum += static_cast<int32_t>(number);
            break;
        }
        case Kind::kData: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(value, &bytes, &length);
            sum += bytes ? bytes[0] : 0;
            free(bytes);
            break;
        }
        case Kind::kList: {
            const uint32_t count = plist_array_get_size(value);
            for (uint32_t v = 0; v < count; ++v) {
                uint64_t number = 0;
                plist_get_uint_val(plist_array_get_item(value, v), &number);
                sum += static_cast<int64_t>(number);
            }
            break;
        }
        }
    }
    benchmark::DoNotOptimize(sum);
    return true;
}

// The XML text of a dictionary, freed with the holder.
struct PlistText {
    // The member initializers run before this body, so if plist_to_xml sets nothing the destructor
    // frees a null pointer, which does nothing.
    explicit PlistText(plist_t dict) { plist_to_xml(dict, &xml, &length); }
    ~PlistText() { free(xml); }
    // A copied holder would free the same buffer a second time, so copying is disabled.
    PlistText(const PlistText&) = delete;
    PlistText& operator=(const PlistText&) = delete;
    char* xml = nullptr;
    uint32_t length = 0;
};

void BM_PlistBuild(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    for (auto _ : state) {
        plist_free(PlistBuild(items));
    }
}

void BM_PlistRead(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    plist_t dict = PlistBuild(items);
    for (auto _ : state) {
        if (!PlistRead(dict, items)) {
            return Fail(state, "read failed");
        }
    }
    plist_free(dict);
}

// The copy the ticket does: the dictionary written to XML text and parsed back.
void BM_PlistCopy(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    plist_t dict = PlistBuild(items);
    for (auto _ : state) {
        // Declared inside the loop, the text is written and freed on every pass, so both costs
        // count towards the copy.
        const PlistText text(dict);
        plist_t copy = nullptr;
        plist_from_xml(text.xml, text.length, &copy);
        if (!copy) {
            return Fail(state, "copy failed");
        }
        plist_free(copy);
    }
    plist_free(dict);
}

void BM_PlistWrite(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    plist_t dict = PlistBuild(items);
    for (auto _ : state) {
        const PlistText text(dict);
        benchmark::DoNotOptimize(text.xml);
    }
    plist_free(dict);
}

void BM_PlistParse(benchmark::State& state) {
    const Items& items = ItemsOf(state.range(0));
    plist_t dict = PlistBuild(items);
    const PlistText text(dict);
    // The text has its own buffer, so the dictionary can be freed before timing starts; the holder
    // keeps the buffer until the function returns.
    plist_free(dict);
    for (auto _ : state) {
        plist_t parsed = nullptr;
        plist_from_xml(text.xml, text.length, &parsed);
        // The pointer is reset to null on each pass, so a parse that yields nothing is seen here.
        if (!parsed) {
            return Fail(state, "parse failed");
        }
        plist_free(parsed);
    }
}

// The argument becomes part of the run name, as in BM_KrvBuild/50, and Time looks up exactly that
// form. Options that add a suffix to the name, such as Iterations or UseRealTime, would leave the
// ratio table without times.
void Sizes(benchmark::internal::Benchmark* bench) {
    for (int64_t n : kSizes) {
        bench->Arg(n);
    }
    bench->Unit(benchmark::kMicrosecond);
}

// The function names matter: PrintRatios joins BM_Krv or BM_Plist with an entry of kOperations, so
// a renamed or new benchmark needs the matching entry there.
BENCHMARK(BM_KrvBuild)->Apply(Sizes);
BENCHMARK(BM_PlistBuild)->Apply(Sizes);
BENCHMARK(BM_KrvRead)->Apply(Sizes);
BENCHMARK(BM_PlistRead)->Apply(Sizes);
BENCHMARK(BM_KrvCopy)->Apply(Sizes);
BENCHMARK(BM_PlistCopy)->Apply(Sizes);
BENCHMARK(BM_KrvWrite)->Apply(Sizes);
BENCHMARK(BM_PlistWrite)->Apply(Sizes);
BENCHMARK(BM_KrvParse)->Apply(Sizes);
BENCHMARK(BM_PlistParse)->Apply(Sizes);

// Keeps every run's time per iteration (nanoseconds) by name, beside the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the median stands for the run; without, the one run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // run_name leaves out the aggregate suffix, so a median is stored under the same key
            // as the repetitions it sums up.
            const std::string name = run.run_name.str();
            if (!run.error_occurred && (median || (run.run_type == Run::RT_Iteration && !medians_.count(name)))) {
                // The adjusted time is per iteration in the run's own unit. For 12.5 microseconds
                // this gives 12.5 * 1e9 / 1e6 = 12500 nanoseconds.
                times_[name] = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
                if (median) {
                    // Once a name has its median, later single runs of that name no longer
                    // overwrite the stored time.
                    medians_.insert(name);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Call this after the runs have finished, since it works only from the times that ReportRuns
    // stored.
    void PrintRatios() const {
        static constexpr const char* kOperations[] = {"Build", "Read", "Copy", "Write", "Parse"};
        std::printf("\n%-6s %6s %12s %12s %8s %14s\n", "work", "items", "krvsrvc us", "libplist us", "ratio",
                    "per item / 200");
        for (int64_t n : kSizes) {
            double krvSum = 0;
            double plistSum = 0;
            bool complete = true;
            for (const char* op : kOperations) {
                const double krv = Time("BM_Krv", op, n);
                const double plist = Time("BM_Plist", op, n);
                const double krvAt200 = Time("BM_Krv", op, kFlatFrom);
                // A time of 0 means that the run was filtered out or failed. The operation then
                // gets no row, and the size gets no sum row, because a partial sum would not
                // compare with the others.
                if (krv <= 0 || plist <= 0) {
                    complete = false;
                    continue;
                }
                // Only Build, Read and Copy enter the sum; Write and Parse still get rows of their
                // own.
                if (std::string(op) != "Write" && std::string(op) != "Parse") {
                    krvSum += krv;
                    plistSum += plist;
                }
                // A value of 1.00 means that the time grows in step with the item count. With
                // 200000 ns at 200 items and 1100000 ns at 1000, it is 1100 / 1000 = 1.10.
                const double flat = krvAt200 > 0 ? (krv / n) / (krvAt200 / kFlatFrom) : 0;
                std::printf("%-6s %6lld %12.1f %12.1f %8.2f %14.2f\n", op, static_cast<long long>(n), krv / 1000,
                            plist / 1000, krv / plist, flat);
            }
            if (complete) {
                std::printf("%-6s %6lld %12.1f %12.1f %8.2f   (build + read + copy)\n", "sum",
                            static_cast<long long>(n), krvSum / 1000, plistSum / 1000, krvSum / plistSum);
            }
        }
    }

    // Each time for the process that started this one, as "OWN <name> <ns>" lines.
    void PrintOwn() const {
        for (const auto& [name, ns] : times_) {
            std::printf("OWN %s %.1f\n", name.c_str(), ns);
        }
    }

    double Time(const char* side, const char* op, int64_t n) const {
        // find is used because operator[] would insert an empty entry and cannot be called on a
        // const map.
        const auto found = times_.find(std::string(side) + op + "/" + std::to_string(n));
        return found == times_.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

// The heap bytes in use that building a ticket of n items adds, on each side (kept object chunks given
// back first, so that the build takes new ones as it would in a fresh process).
double KrvBytes(int64_t n) {
    const Items& items = ItemsOf(n);
    ObjRuntimeStop();
    const size_t before = mallinfo2().uordblks;
    ObjHeader* ticket = KrvBuild(items);
    const size_t after = mallinfo2().uordblks;
    TicketDispose(ticket);
    ObjRuntimeStop();
    return ticket && after > before ? static_cast<double>(after - before) : 0;
}

double PlistBytes(int64_t n) {
    const Items& items = ItemsOf(n);
    const size_t before = mallinfo2().uordblks;
    plist_t dict = PlistBuild(items);
    const size_t after = mallinfo2().uordblks;
    plist_free(dict);
    return after > before ? static_cast<double>(after - before) : 0;
}

double Ratio(double a, double b) { return a > 0 && b > 0 ? a / b : 0; }

constexpr char kOwnProcess[] = "--own-process";

}  // namespace

// Without arguments of its own: every size in this process, then the 200-item comparison in a process of
// its own that handles nothing else, then the goal lines. With --own-process: only the runs its filter
// names, each time printed for the process that started it.
int main(int argc, char** argv) {
    const int callerArgc = argc;
    std::vector<char*> callerArgv(argv, argv + argc);
    bool own = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == kOwnProcess) {
            own = true;
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (own) {
        reporter.PrintOwn();
        benchmark::Shutdown();
        return 0;
    }
    reporter.PrintRatios();

    // Each side in a process of its own: run one after the other in one process, the second would start
    // from the heap the first left (its time moved by up to 20% with what the first had freed).
    std::printf("\n200 items, each side in a process of its own:\n");
    std::fflush(stdout);
    // The medians of five runs each unless the caller chose its own repetitions: a single run of a
    // 200-item build moves by up to 15% from one process to the next.
    bool repeated = false;
    for (int i = 1; i < callerArgc; ++i) {
        repeated = repeated || std::string(callerArgv[i]).rfind("--benchmark_repetitions", 0) == 0;
    }
    const std::string repetitions = repeated ? "" : " --benchmark_repetitions=5 --benchmark_report_aggregates_only=true";
    std::map<std::string, double> alone;
    for (const char* side : {"Krv", "Plist"}) {
        const std::map<std::string, double> times = bench::RunInOwnProcess(
            callerArgc, callerArgv.data(),
            std::string(kOwnProcess) + repetitions + " --benchmark_filter='^BM_" + side + "(Build|Read|Copy)/200$'");
        alone.insert(times.begin(), times.end());
    }
    auto aloneTime = [&](const char* name) {
        const auto found = alone.find(name);
        return found == alone.end() ? 0.0 : found->second;
    };
    const double krvSum = aloneTime("BM_KrvBuild/200") + aloneTime("BM_KrvRead/200") + aloneTime("BM_KrvCopy/200");
    const double plistSum =
        aloneTime("BM_PlistBuild/200") + aloneTime("BM_PlistRead/200") + aloneTime("BM_PlistCopy/200");
    const double copyPerItem = Ratio(reporter.Time("BM_Krv", "Copy", 5000) / 5000,
                                     reporter.Time("BM_Krv", "Copy", 200) / 200);
    std::printf("\n");
    bench::PrintSummary("ticket copy 200 own process", Ratio(aloneTime("BM_KrvCopy/200"), aloneTime("BM_PlistCopy/200")),
                        "<= 2.0");
    bench::PrintSummary("ticket build+read+copy 200 own process", Ratio(krvSum, plistSum), "<= 1.5");
    bench::PrintSummary("ticket copy per item 5000/200", copyPerItem, "<= 1.5");
    bench::PrintSummary("ticket bytes per item 5000", Ratio(KrvBytes(5000), PlistBytes(5000)), "<= 5");
    benchmark::Shutdown();
    return 0;
}
