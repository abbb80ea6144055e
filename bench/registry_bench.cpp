// The registries at scale: a create-dispose pair of a search-key list, and the last KRV_Terminate, each
// with many ANSI and wide lists open beside the same work with none open (the baseline of the ratio).
#include <benchmark/benchmark.h>

#include <vector>

#include "krvsrvc/krvsrvc.h"

namespace {

// Opens n search-key lists of each form, each with one key.
std::vector<KRV_SEARCHKEYLIST> OpenLists(int n) {
    std::vector<KRV_SEARCHKEYLIST> lists;
    lists.reserve(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        KRV_SEARCHKEYLIST ansi = nullptr;
        KRV_SEARCHKEYLIST wide = nullptr;
        KRV_SearchKeyListCreate(&ansi);
        KRV_SearchKeyListCreateW(&wide);
        KRV_SearchKeyListAppend(ansi, "Laser");
        const KRV_WCHAR key[] = {'L', 'a', 's', 'e', 'r', 0};
        KRV_SearchKeyListAppendW(wide, key);
        lists.push_back(ansi);
        lists.push_back(wide);
    }
    return lists;
}

// One create and one dispose of an ANSI list while range(0) lists of each form stay open.
void BM_CreateDisposePair(benchmark::State& state) {
    KRV_Initialize();
    const std::vector<KRV_SEARCHKEYLIST> open = OpenLists(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KRV_SEARCHKEYLIST list = nullptr;
        KRV_SearchKeyListCreate(&list);
        benchmark::DoNotOptimize(list);
        KRV_SearchKeyListDispose(list);
    }
    KRV_Terminate();
}
BENCHMARK(BM_CreateDisposePair)->Arg(0)->Arg(10000)->Arg(20000);

// The last KRV_Terminate with range(0) lists of each form still open; the lists are made untimed.
void BM_LastTerminate(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        KRV_Initialize();
        OpenLists(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        KRV_Terminate();
    }
}
BENCHMARK(BM_LastTerminate)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Making the lists themselves, for the cost per create with many open.
void BM_CreateMany(benchmark::State& state) {
    for (auto _ : state) {
        KRV_Initialize();
        benchmark::DoNotOptimize(OpenLists(static_cast<int>(state.range(0))));
        state.PauseTiming();
        KRV_Terminate();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_CreateMany)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
