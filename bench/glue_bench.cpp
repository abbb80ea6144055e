// Converting a device answer of 200 attributes into Glue as the answer writers do it: measure, one block,
// write. Reported per attribute beside a plain copy of the same output bytes. The program fails when the
// conversion allocates anything but the answer block (counted on the heap and by operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "devsim/value.h"
#include "platform/heap.h"

namespace {

std::atomic<uint64_t> gNewCalls{0};

}  // namespace

// Replaced operators, so the count sees every allocation of the program; they pair malloc with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace devsim;

constexpr int kAttributes = 200;

// A mix of the shapes answers carry: texts, numbers, flagged code lists, records and entry lists.
Value Answer() {
    std::vector<std::pair<uint16_t, Value>> attributes;
    for (int i = 0; attributes.size() < kAttributes; ++i) {
        attributes.emplace_back(1056, V::text(0, "SimPrinter-" + std::to_string(i)));
        attributes.emplace_back(115, V::u8(static_cast<uint64_t>(i & 0xFF)));
        attributes.emplace_back(20, V::u32(static_cast<uint64_t>(i) * 1000));
        attributes.emplace_back(63, V::flagged({{2018, 1}, {2027, 1}, {2007, 1}}));
        attributes.emplace_back(219, V::rec({V::u8(2), V::u32(0), V::u8(2), V::u32(0), V::u32(1), V::list8({})}));
        attributes.emplace_back(
            1050, V::list16({V::rec({V::u8(4), V::text(3, "FW"), V::times({V::u16(1), V::u16(2), V::u16(3)})})}));
        attributes.emplace_back(9, V::time(2024, 3, 5, 2, 7, 8, 9, 45));
        attributes.emplace_back(2010, V::list8({V::rec({V::u8(1), V::u8(2), V::u16(3)})}));
    }
    attributes.resize(kAttributes);
    return V::attrs(std::move(attributes));
}

struct Fixture {
    Value answer = Answer();
    ClientTree tree{answer};
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Seconds per attribute of the answer.
benchmark::Counter PerAttribute() {
    return benchmark::Counter(kAttributes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Measure, one block, write; the block is freed. Returns the bytes written, 0 on failure.
size_t Convert(const XDMR_VALUE* list) {
    GlueSink measure = GlueSink::Measure();
    if (GlueWriteAttributeList(measure, list) != kXdmrSuccess) {
        return 0;
    }
    auto* block = static_cast<uint8_t*>(XDMR_ALLOC(measure.offset()));
    if (!block) {
        return 0;
    }
    GlueSink sink = GlueSink::Into(block, measure.offset());
    const XdmrStatus status = GlueWriteAttributeList(sink, list);
    benchmark::DoNotOptimize(block);
    xdmrFree(block);
    return status == kXdmrSuccess ? sink.offset() : 0;
}

void BM_ConvertAnswer(benchmark::State& state) {
    const XDMR_VALUE* list = Shared().tree.root();
    const uint64_t news = gNewCalls.load();
    const uint64_t heap = platform::HeapAllocationCount();
    uint64_t runs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Convert(list));
        ++runs;
    }
    if (gNewCalls.load() != news || platform::HeapAllocationCount() - heap != runs) {
        state.SkipWithError("the conversion allocated more than its answer block");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAttributes);
    state.counters["per_attribute"] = PerAttribute();
}
BENCHMARK(BM_ConvertAnswer);

// The baseline: copying the converted bytes once.
void BM_MemcpyOutput(benchmark::State& state) {
    const XDMR_VALUE* list = Shared().tree.root();
    GlueSink measure = GlueSink::Measure();
    GlueWriteAttributeList(measure, list);
    std::vector<uint8_t> source(measure.offset());
    GlueSink sink = GlueSink::Into(source.data(), source.size());
    GlueWriteAttributeList(sink, list);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAttributes);
    state.counters["per_attribute"] = PerAttribute();
}
BENCHMARK(BM_MemcpyOutput);

// One conversion outside the timing: it must succeed and allocate only the answer block.
bool ConversionAllocatesOnlyItsBlock() {
    const XDMR_VALUE* list = Shared().tree.root();
    const uint64_t news = gNewCalls.load();
    const uint64_t heap = platform::HeapAllocationCount();
    const size_t written = Convert(list);
    const uint64_t newCalls = gNewCalls.load() - news;
    const uint64_t heapCalls = platform::HeapAllocationCount() - heap;
    if (written == 0 || newCalls != 0 || heapCalls != 1) {
        std::fprintf(stderr, "glue conversion: %zu bytes, %llu operator new calls, %llu heap blocks (want 0 and 1)\n",
                     written, static_cast<unsigned long long>(newCalls), static_cast<unsigned long long>(heapCalls));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!ConversionAllocatesOnlyItsBlock()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ConversionAllocatesOnlyItsBlock() ? 0 : 1;
}
