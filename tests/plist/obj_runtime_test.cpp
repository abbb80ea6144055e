// The object run time: counts, constant objects, the boolean pair, creation failures and the lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "LeakCheck.h"
#include "platform/heap.h"
#include "platform/poison.h"
#include "plist/Lock.h"
#include "plist/ObjRuntime.h"

namespace {

class ObjRuntimeTest : public LeakCheckedTest {};

TEST_F(ObjRuntimeTest, RetainAndReleaseCountReferences) {
    ObjHeader* obj = ObjCreate(ObjDefaultAllocator(), kObjTypeBare, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(ObjGetTypeId(obj), kObjTypeBare);
    EXPECT_EQ(ObjGetRetainCount(obj), 1);
    EXPECT_EQ(ObjRetain(obj), obj);
    EXPECT_EQ(ObjGetRetainCount(obj), 2);
    ObjRelease(obj);
    EXPECT_EQ(ObjGetRetainCount(obj), 1);
    ObjRelease(obj);  // frees it; the fixture checks the live count
}

// The chunk of objects that are all freed is kept and handed out again before the heap is asked, with
// its slots poisoned meanwhile (under AddressSanitizer); the stop of the run time gives it back.
TEST_F(ObjRuntimeTest, FreedChunksAreKeptPoisonedAndReused) {
    ObjRuntimeStop();
    const int64_t held = platform::HeapHeldBlocks();
    ObjHeader* obj = ObjCreate(ObjDefaultAllocator(), kObjTypeBare, 0);
    ASSERT_NE(obj, nullptr);
    ObjRelease(obj);
    EXPECT_EQ(platform::HeapHeldBlocks(), held + 1) << "the empty chunk is kept";
#if defined(KRV_POISON_ASAN)
    EXPECT_TRUE(__asan_address_is_poisoned(obj));
#endif
    const uint64_t allocations = platform::HeapAllocationCount();
    obj = ObjCreate(ObjDefaultAllocator(), kObjTypeBare, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(platform::HeapAllocationCount(), allocations) << "the kept chunk serves the new object";
    EXPECT_EQ(ObjGetRetainCount(obj), 1);
    ObjRelease(obj);
    ObjRuntimeStop();
    EXPECT_EQ(platform::HeapHeldBlocks(), held);
}

// Slots freed out of order are handed out again zero-filled, each from the place it was freed at, and
// free back to their own chunks: the chunks fall empty and are kept exactly as after the first round.
TEST_F(ObjRuntimeTest, SlotsFreedOutOfOrderAreReusedInPlace) {
    constexpr size_t kObjects = 300;
    constexpr size_t kExtra = 40;  // a 56-byte object: the 64-byte class
    ObjRuntimeStop();
    const int64_t held = platform::HeapHeldBlocks();
    std::vector<ObjHeader*> objects(kObjects);
    auto payload = [&](ObjHeader* obj) { return reinterpret_cast<uint8_t*>(obj + 1); };
    for (ObjHeader*& obj : objects) {
        obj = ObjCreate(ObjDefaultAllocator(), kObjTypeBare, kExtra);
        ASSERT_NE(obj, nullptr);
        std::fill(payload(obj), payload(obj) + kExtra, uint8_t{0xA5});
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<ObjHeader*> freed;
        for (size_t i = round; i < kObjects; i += 3 + round) {
            freed.push_back(objects[i]);
            ObjRelease(objects[i]);
        }
        for (size_t i = round; i < kObjects; i += 3 + round) {
            objects[i] = ObjCreate(ObjDefaultAllocator(), kObjTypeBare, kExtra);
            ASSERT_NE(objects[i], nullptr);
            EXPECT_NE(std::find(freed.begin(), freed.end(), objects[i]), freed.end()) << "a freed slot serves it";
            EXPECT_EQ(std::count(payload(objects[i]), payload(objects[i]) + kExtra, 0), static_cast<long>(kExtra));
            std::fill(payload(objects[i]), payload(objects[i]) + kExtra, uint8_t{0x5A});
        }
    }
    const int64_t full = platform::HeapHeldBlocks();
    for (ObjHeader* obj : objects) {
        ObjRelease(obj);
    }
    EXPECT_EQ(platform::HeapHeldBlocks(), full) << "every chunk fell empty and is kept";
    ObjRuntimeStop();
    EXPECT_EQ(platform::HeapHeldBlocks(), held);
}

TEST_F(ObjRuntimeTest, ReleaseLeavesNullConstantAndExhaustedObjectsAlone) {
    ObjRelease(nullptr);
    EXPECT_EQ(ObjRetain(nullptr), nullptr);
    EXPECT_EQ(ObjGetTypeId(nullptr), 0u);

    ObjHeader* obj = ObjCreate(0, kObjTypeBare, 0);
    ASSERT_NE(obj, nullptr);
    ObjSetRetainCount(obj, 0);
    ObjRelease(obj);  // a count already at zero is left unchanged
    EXPECT_EQ(ObjGetRetainCount(obj), 0);
    ObjSetRetainCount(obj, 1);
    ObjRelease(obj);
}

TEST_F(ObjRuntimeTest, ConstantObjectsAreNeverFreed) {
    // A new object in every run, kept reachable to the end of the process (the list is never destroyed):
    // a constant object is never freed.
    static auto* kept = new std::vector<ObjHeader*>();
    const int64_t blocks = platform::HeapLiveBlocks();
    ObjHeader* obj = ObjCreate(0, kObjTypeBare, 0);
    ASSERT_NE(obj, nullptr);
    kept->push_back(obj);
    // Its own block, or none when it was cut from a chunk that was there already (which it now keeps).
    AllowPermanentBlocks(platform::HeapLiveBlocks() - blocks);
    const int64_t liveBefore = ObjLiveCount();
    ObjSetConstant(obj);
    EXPECT_EQ(ObjLiveCount(), liveBefore - 1) << "a constant object lives as long as the process";
    for (int i = 0; i < 5; ++i) {
        ObjRelease(obj);
    }
    ObjRetain(obj);
    EXPECT_EQ(ObjGetRetainCount(obj), 1);
    EXPECT_EQ(ObjGetTypeId(obj), kObjTypeBare);
}

TEST_F(ObjRuntimeTest, UnknownTypeIdsAreRefused) {
    for (uint32_t id : {0u, 1u, 3u, 15u, 18u, 0xFFFFFFFFu}) {
        EXPECT_EQ(ObjCreate(0, id, 0), nullptr) << id;
    }
    for (uint32_t id : {2u, 6u, 7u, 10u, 11u, 12u, 14u, 16u, 17u}) {
        EXPECT_NE(ObjClassFind(id), nullptr) << id;
    }
    EXPECT_EQ(ObjCreate(0, kObjTypeBare, SIZE_MAX), nullptr) << "size overflow is refused";
}

TEST_F(ObjRuntimeTest, BooleanPairExistsInEveryStateAndIsConstant) {
    ASSERT_NE(BoolTrue(), nullptr);
    ASSERT_NE(BoolFalse(), nullptr);
    EXPECT_NE(BoolTrue(), BoolFalse());
    EXPECT_TRUE(BoolGetValue(BoolTrue()));
    EXPECT_FALSE(BoolGetValue(BoolFalse()));
    EXPECT_FALSE(BoolGetValue(nullptr));
    EXPECT_FALSE(ObjEqual(BoolTrue(), BoolFalse()));
    EXPECT_EQ(ObjGetTypeId(BoolTrue()), BoolTypeId());
    ObjHeader* trueBefore = BoolTrue();
    ObjRuntimeStart();
    ObjRuntimeStop();
    ObjRuntimeStart();
    EXPECT_EQ(BoolTrue(), trueBefore) << "the pair is made once for the life of the process";
    ObjRelease(BoolTrue());
    EXPECT_TRUE(BoolGetValue(BoolTrue()));
}

TEST_F(ObjRuntimeTest, EqualityByPointerAndTypeId) {
    EXPECT_TRUE(ObjEqual(nullptr, nullptr));
    ObjHeader* a = ObjCreate(0, kObjTypeBare, 0);
    ObjHeader* b = ObjCreate(0, kObjTypeBare, 0);
    EXPECT_TRUE(ObjEqual(a, a));
    EXPECT_FALSE(ObjEqual(a, nullptr));
    EXPECT_FALSE(ObjEqual(a, BoolTrue()));
    EXPECT_TRUE(ObjIsSameObject(a, a));
    EXPECT_FALSE(ObjIsSameObject(a, b));
    ObjRelease(a);
    ObjRelease(b);
}

TEST_F(ObjRuntimeTest, TypeIdAccessors) {
    EXPECT_EQ(ArrayTypeId(), 2u);
    EXPECT_EQ(DataTypeId(), 6u);
    EXPECT_EQ(DictTypeId(), 7u);
    EXPECT_EQ(BoolTypeId(), 11u);
    EXPECT_EQ(NumTypeId(), 12u);
    EXPECT_EQ(StrTypeId(), 16u);
    EXPECT_EQ(ObjDefaultAllocator(), 1u);
}

TEST_F(ObjRuntimeTest, InjectedAllocationFailureGivesNullAndLeavesTheLockFree) {
    {
        // Large enough for a block of its own: a small object may come from a chunk already made.
        platform::HeapFailureScope failNext(1);
        EXPECT_EQ(ObjCreate(0, kObjTypeBare, 4096), nullptr);
    }
    std::atomic<bool> created{false};
    std::thread other([&] {
        // Blocks forever if the failed creation kept ObjLock.
        ObjHeader* obj = ObjCreate(0, kObjTypeBare, 0);
        created = obj != nullptr;
        ObjRelease(obj);
    });
    other.join();
    EXPECT_TRUE(created);
}

TEST_F(ObjRuntimeTest, ConcurrentRetainAndReleaseKeepTheCount) {
    ObjHeader* obj = ObjCreate(0, kObjTypeBare, 0);
    ASSERT_NE(obj, nullptr);
    std::thread threads[4];
    for (auto& t : threads) {
        t = std::thread([obj] {
            for (int i = 0; i < 10000; ++i) {
                ObjRetain(obj);
                ObjRelease(obj);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(ObjGetRetainCount(obj), 1);
    ObjRelease(obj);
}

}  // namespace
