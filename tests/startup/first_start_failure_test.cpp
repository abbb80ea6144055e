// The library's first start under memory failure: each allocation of the KRV_Initialize that starts the
// library fails in turn, once in the standard library's operator new and once in the library's heap. A
// start whose allocation failed answers -1 and leaves the library stopped; the next start succeeds, and
// once it is stopped again nothing is left behind. Only the debug log's switch, read first, may lose an
// allocation without failing the start: the log then stays off, as it is without a settings file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FailingNew.h"
#include "ProcessResources.h"
#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "devsim/network.h"
#include "krvsrvc/krvsrvc.h"
#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"

namespace {

// What a start may leave behind; compared between runs.
struct Held {
    int64_t objects;
    int64_t handles;
    int64_t heapBlocks;
    int64_t newBlocks;
    size_t descriptors;
    bool operator==(const Held&) const = default;
};

void PrintTo(const Held& held, std::ostream* out) {
    *out << "{objects " << held.objects << ", handles " << held.handles << ", heap blocks " << held.heapBlocks
         << ", new blocks " << held.newBlocks << ", descriptors " << held.descriptors << "}";
}

Held HeldNow() {
    // The simulated network logs every client call; the log is the test's, not the library's.
    devsim::Network::instance().log().clear();
    return {ObjLiveCount(), HandleLiveCount(), platform::HeapLiveBlocks(), failing_new::NewLiveBlocks(),
            ProcessDescriptorCount()};
}

// One way to make the n-th allocation from now fail, and the count of allocations it sees.
struct HeapSeam {
    using Scope = platform::HeapFailureScope;
    static uint64_t Calls() { return platform::HeapAllocationCount(); }
};
struct NewSeam {
    using Scope = failing_new::NewFailureScope;
    static uint64_t Calls() { return failing_new::NewCallCount(); }
};

// The allocations of reading the debug log's switch, which the start does first.
template <class Seam>
uint64_t LogSwitchAllocations() {
    const uint64_t start = Seam::Calls();
    xdmrLogSwitch();
    return Seam::Calls() - start;
}

// Stops the library and drops the protocol session object, as a failed start does, so that the next start
// makes the object again as the first start of a process does.
void StopAndDropSessionObject() {
    KRV_Terminate();
    xdmrWrapForget();
    XdmrWrapClass::DestroyInstance();
}

// Makes the n-th allocation of a starting KRV_Initialize fail, for every n until a start makes fewer
// allocations; returns how many the start made. The first run of a process also builds what the library
// keeps for the life of the process, so the leak check compares each later run with the one before it.
template <class Seam>
uint64_t WalkFirstStart() {
    constexpr uint64_t kLimit = 100000;
    const uint64_t logSwitch = LogSwitchAllocations<Seam>();
    StopAndDropSessionObject();
    bool baseline = false;
    for (uint64_t n = 1; n < kLimit; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of the start fails");
        const Held before = HeldNow();
        intptr_t result = 0;
        uint64_t made = 0;
        {
            typename Seam::Scope failNth(n);
            const uint64_t start = Seam::Calls();
            result = KRV_Initialize();
            made = Seam::Calls() - start;
        }
        if (made < n) {
            EXPECT_EQ(result, KRV_OK) << "the start without a failure";
            StopAndDropSessionObject();
            EXPECT_EQ(HeldNow(), before);
            return made;
        }
        if (n > logSwitch || result != KRV_OK) {
            EXPECT_EQ(result, KRV_ERR_NOT_INITIALIZED);
        }
        if (result == KRV_OK) {
            EXPECT_FALSE(xdmrLogIsOn());
        } else {
            EXPECT_EQ(KRV_IOMListGetCount(), 0xFFFFFFFFu) << "the library stays stopped";
            EXPECT_EQ(KRV_Initialize(), KRV_OK) << "a start after the failed one";
            EXPECT_EQ(KRV_IOMListGetCount(), 0u);
        }
        StopAndDropSessionObject();
        if (baseline) {
            EXPECT_EQ(HeldNow(), before);
        }
        baseline = true;
    }
    ADD_FAILURE() << "the start never ran out of allocations to fail";
    return 0;
}

// Every allocation, on both targets: a whole walk takes a few seconds, under wine too.
TEST(FirstStartFailureTest, EveryFailedAllocationAnswersMinusOneAndTheNextStartSucceeds) {
    EXPECT_GT(WalkFirstStart<NewSeam>(), 0u);
    EXPECT_GE(WalkFirstStart<HeapSeam>(), 3u) << "the session object, its lock and the callback thread's start";
    XdmrWrapClass::GetInstance();
}

}  // namespace
