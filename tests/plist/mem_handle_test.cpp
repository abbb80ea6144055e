// Memory handles and pointer blocks: the registry (recovery, re-keying on resize), the order of
// HandleSetSize's results, empty blocks, the two pointer-block families, overlapping moves, allocation
// failures and concurrent use.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "plist/MemHandle.h"

namespace {

class MemHandleTest : public LeakCheckedTest {};

TEST_F(MemHandleTest, NewHandlesAreRegisteredUnderTheirBlock) {
    Handle handle = HandleNew(10);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(*handle, nullptr);
    EXPECT_EQ(HandleGetSize(handle), 10);
    uint32_t size = 0;
    EXPECT_EQ(HandleGetSizeChecked(handle, &size), kMemNoError);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(HandleRecover(*handle), handle);
    EXPECT_EQ(HandleRecover(*handle + 1), nullptr) << "only the start of a block";
    EXPECT_EQ(HandleRecover(nullptr), nullptr);
    // Writes all ten bytes, so a block smaller than the size asked for would be overrun here.
    std::memset(*handle, 0xAB, 10);

    Handle clear = HandleNewClear(16);
    ASSERT_NE(clear, nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ((*clear)[i], 0);
    }
    // Taken while both handles are alive, so the two disposals must lower it by exactly two,
    // whatever other handles exist.
    const int64_t live = HandleLiveCount();
    HandleDispose(handle);
    HandleDispose(clear);
    EXPECT_EQ(HandleLiveCount(), live - 2);
    HandleDispose(nullptr);
}

TEST_F(MemHandleTest, SizeZeroGivesAValidDistinctRecoverableHandle) {
    Handle a = HandleNew(0);
    Handle b = HandleNewClear(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(*a, nullptr) << "an empty block, not no block";
    // The registry finds a handle by the address of its block. Two empty blocks at one address
    // would share a key, and one of the handles could not be recovered.
    EXPECT_NE(*a, *b);
    EXPECT_EQ(HandleRecover(*a), a);
    EXPECT_EQ(HandleRecover(*b), b);
    EXPECT_EQ(HandleGetSize(a), 0);
    // Starts at 99 so that the zero checked below must have been written by the call.
    uint32_t size = 99;
    EXPECT_EQ(HandleGetSizeChecked(b, &size), kMemNoError);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(HandleSetSize(a, 8), kMemNoError) << "an empty block grows like any other";
    EXPECT_EQ(HandleGetSize(a), 8);
    HandleDispose(a);
    HandleDispose(b);
}

TEST_F(MemHandleTest, SetSizeResultsComeInTheirOrder) {
    EXPECT_EQ(HandleSetSize(nullptr, 0), kMemBadParameter) << "null first";
    EXPECT_EQ(HandleSetSize(nullptr, 10), kMemBadParameter);

    Handle handle = HandleNew(4);
    // Kept so the block can be put back after the master pointer is cleared below; without that,
    // the final dispose could not free it.
    uint8_t* block = *handle;
    // Size 0 is a request to do nothing, not to shrink: the block stays where it is and keeps its
    // 4 bytes.
    EXPECT_EQ(HandleSetSize(handle, 0), kMemNoError) << "size 0: nothing changes";
    EXPECT_EQ(*handle, block);
    EXPECT_EQ(HandleGetSize(handle), 4);

    *handle = nullptr;  // a handle without block
    EXPECT_EQ(HandleSetSize(handle, 0), kMemNoError) << "size 0 comes before the block test";
    EXPECT_EQ(HandleSetSize(handle, 8), kMemNilHandle);
    // The plain size call gives 0 here, the same as for an empty block. Only the checked call
    // tells a missing block (kMemNilHandle) from an empty one (kMemNoError with size 0).
    EXPECT_EQ(HandleGetSize(handle), 0);
    uint32_t size = 0;
    EXPECT_EQ(HandleGetSizeChecked(handle, &size), kMemNilHandle);
    *handle = block;

    std::memcpy(*handle, "abcd", 4);
    {
        // The next heap allocation fails while this scope lasts, so growing from 4 to 1048576
        // bytes finds no memory. The scope ends before the checks that the old block is still in
        // place.
        platform::HeapFailureScope failNext(1);
        EXPECT_EQ(HandleSetSize(handle, 1 << 20), kMemFull);
    }
    EXPECT_EQ(*handle, block) << "the old block stays";
    EXPECT_EQ(HandleGetSize(handle), 4);
    EXPECT_EQ(HandleRecover(block), handle);

    EXPECT_EQ(HandleGetSizeChecked(handle, nullptr), kMemBadParameter);
    EXPECT_EQ(HandleGetSizeChecked(nullptr, &size), kMemBadParameter);
    // This call has one return value for both sizes and errors, so a null handle comes back as an
    // error code where a size would be.
    EXPECT_EQ(HandleGetSize(nullptr), kMemBadParameter);
    HandleDispose(handle);
}

TEST_F(MemHandleTest, ResizingReKeysTheRegistry) {
    Handle handle = HandleNew(16);
    std::memcpy(*handle, "0123456789abcdef", 16);
    Handle neighbour = HandleNew(16);  // makes growing in place less likely
    uint8_t* old = *handle;
    ASSERT_EQ(HandleSetSize(handle, 1 << 20), kMemNoError);
    EXPECT_EQ(HandleGetSize(handle), 1 << 20);
    EXPECT_EQ(std::memcmp(*handle, "0123456789abcdef", 16), 0) << "contents kept";
    EXPECT_EQ(HandleRecover(*handle), handle);
    // A resize may leave the block at the same address, and then the old address is still the
    // right key. Only a block that moved can show that its former key was dropped.
    if (*handle != old) {
        EXPECT_EQ(HandleRecover(old), nullptr) << "the old address is no longer registered";
    }
    // Shrinking keeps the front of the block: of the sixteen characters, the first eight remain.
    ASSERT_EQ(HandleSetSize(handle, 8), kMemNoError);
    EXPECT_EQ(HandleGetSize(handle), 8);
    EXPECT_EQ(std::memcmp(*handle, "01234567", 8), 0);
    EXPECT_EQ(HandleRecover(*handle), handle);
    EXPECT_EQ(HandleRecover(*neighbour), neighbour);
    HandleDispose(handle);
    HandleDispose(neighbour);
}

TEST_F(MemHandleTest, DisposingAHandleWhoseBlockWasTakenLeavesNoStaleEntry) {
    Handle handle = HandleNew(4);
    uint8_t* block = *handle;
    *handle = nullptr;      // the caller takes the block out
    // With a null master pointer the handle no longer knows its block, so the block stays with the
    // caller, who frees it below.
    HandleDispose(handle);  // frees the master pointer only
    // Asked while the block is still allocated, so no newer handle can have been given the same
    // address.
    EXPECT_EQ(HandleRecover(block), nullptr) << "no entry names the freed handle";
    platform::HeapFree(block);

    Handle moved = HandleNew(4);
    uint8_t* original = *moved;
    // Comes from the platform heap because HandleDispose will free it as the handle's own block.
    uint8_t* replacement = static_cast<uint8_t*>(platform::HeapAllocZeroed(4));
    *moved = replacement;  // the caller swaps the block
    // Swapping the block is a plain store that the registry cannot notice. Recovery therefore has
    // to compare the address asked for with what the master pointer holds now.
    EXPECT_EQ(HandleRecover(original), nullptr) << "the master pointer no longer holds it";
    HandleDispose(moved);  // frees the replacement and the master pointer
    // After the dispose, an entry left under the original address would name a freed handle, even
    // though that handle pointed at the replacement when it was freed.
    EXPECT_EQ(HandleRecover(original), nullptr);
    platform::HeapFree(original);
}

TEST_F(MemHandleTest, LockAndStateCallsChangeNothing) {
    Handle handle = HandleNew(1);
    EXPECT_EQ(HandleLock(handle), kMemNoError);
    EXPECT_EQ(HandleUnlock(handle), kMemNoError);
    EXPECT_EQ(HandleLock(nullptr), kMemBadParameter);
    EXPECT_EQ(HandleUnlock(nullptr), kMemBadParameter);
    EXPECT_EQ(HandleGetState(handle), 0);
    // The call accepts 0x80 and reports success, but the state still reads as 0 afterwards.
    EXPECT_EQ(HandleSetState(handle, 0x80), kMemNoError);
    EXPECT_EQ(HandleGetState(handle), 0);
    HandleDispose(handle);
}

TEST_F(MemHandleTest, PointerBlocksKnowTheirSize) {
    uint8_t* first = MemNewPtr(24);
    uint8_t* clear = MemNewPtrClear(8);
    uint8_t* second = MemAlloc(0);
    uint8_t* secondClear = MemAllocClear(5);
    ASSERT_TRUE(first && clear && second && secondClear);
    EXPECT_NE(second, nullptr) << "size 0 is a valid block";
    uint32_t size = 99;
    EXPECT_EQ(MemGetPtrSize(first, &size), kMemNoError);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(MemGetBlockSize(second, &size), kMemNoError);
    EXPECT_EQ(size, 0u);
    // A null pointer counts as a block of size 0 and is no error, unlike a null handle in
    // HandleGetSizeChecked. Only a null result pointer is refused.
    EXPECT_EQ(MemGetPtrSize(nullptr, &size), kMemNoError);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(MemGetPtrSize(first, nullptr), kMemBadParameter);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(clear[i], 0);
    }
    // This allocator gives null for size 0, where MemAlloc(0) gives a real block that has to be
    // freed.
    EXPECT_EQ(MemAllocClearNonZero(0), nullptr);
    uint8_t* nonZero = MemAllocClearNonZero(3);
    ASSERT_NE(nonZero, nullptr);
    MemFree(nonZero);
    MemDisposePtr(first);
    MemDisposePtr(clear);
    MemFree(second);
    MemFree(secondClear);
    MemDisposePtr(nullptr);
    MemFree(nullptr);
}

TEST_F(MemHandleTest, ReplacingABlockFreesTheOldOne) {
    EXPECT_EQ(MemReplacePtr(nullptr, 4), kMemBadParameter);
    EXPECT_EQ(MemReplaceBlock(nullptr, 4), kMemBadParameter);
    EXPECT_EQ(MemResizePtrRaw(nullptr, 4), nullptr);

    uint8_t* block = MemAlloc(4);
    EXPECT_EQ(MemReplacePtr(&block, 32), kMemNoError);
    uint32_t size = 0;
    MemGetBlockSize(block, &size);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(MemReplacePtr(&block, 0), kMemNoError) << "an empty block";
    EXPECT_NE(block, nullptr);
    {
        // Unlike HandleSetSize, which keeps the old block when memory runs out, a failed
        // replacement leaves the caller with null. The old address must not be read or freed after
        // it.
        platform::HeapFailureScope failNext(1);
        EXPECT_EQ(MemReplacePtr(&block, 8), kMemFull);
    }
    EXPECT_EQ(block, nullptr) << "the old block is gone either way";
    // The two replacing calls differ at size 0: MemReplacePtr makes an empty block and succeeds,
    // while this one stores null and gives kMemFull.
    EXPECT_EQ(MemReplaceBlock(&block, 0), kMemFull) << "size 0 stores null";
    EXPECT_EQ(block, nullptr);
    // The pointer is null here, which is a valid start: there is just no old block to free.
    EXPECT_EQ(MemReplaceBlock(&block, 2), kMemNoError);
    EXPECT_NE(MemResizePtrRaw(&block, 6), nullptr);
    MemGetPtrSize(block, &size);
    EXPECT_EQ(size, 6u);
    // Size 0 frees the block and stores null, so nothing is left to free at the end of the test.
    EXPECT_EQ(MemResizePtrRaw(&block, 0), nullptr);
    EXPECT_EQ(block, nullptr);
}

TEST_F(MemHandleTest, BlockMoveHandlesOverlapInBothDirections) {
    char text[] = "0123456789";
    // The source comes first, then the destination. Bytes 0 to 5 land on 2 to 7; a plain copy from
    // the front would read bytes it had already overwritten and give 0101010189.
    MemBlockMove(text, text + 2, 6);  // forward over itself
    EXPECT_STREQ(text, "0101234589");
    // Ten bytes restore the digits and leave the terminator of the array in place.
    std::memcpy(text, "0123456789", 10);
    // Bytes 2 to 7 land on 0 to 5, and the last four characters, 6789, stay as they were.
    MemBlockMove(text + 2, text, 6);  // backward over itself
    EXPECT_STREQ(text, "2345676789");
    // A zero count, a negative count and a null on either side must all leave the text as it is,
    // which the next comparison shows for the four calls together.
    MemBlockMove(text, text + 1, 0);
    MemBlockMove(text, text + 1, -5);
    MemBlockMove(nullptr, text, 3);
    MemBlockMove(text, nullptr, 3);
    EXPECT_STREQ(text, "2345676789");
    MemBlockZero(text + 8, 2);
    EXPECT_STREQ(text, "23456767");
    MemBlockZero(nullptr, 4);
}

TEST_F(MemHandleTest, AllocationFailuresLeaveNoHandleBehind) {
    // The handle is disposed whether or not it was made, since null is accepted. When a later
    // allocation fails, HandleNew itself must give back the earlier ones, as the caller only sees
    // null.
    EXPECT_EQ(WalkAllocationFailures([] {
                  Handle handle = HandleNew(64);
                  HandleDispose(handle);
                  return handle != nullptr;
              }),
              3u)
        << "the master pointer, the block and the registry entry";
    // Follows an empty block through growth. The conditions stop at the first failure, so
    // HandleSetSize is not reached with a null handle, and the dispose runs on every path.
    WalkAllocationFailures([] {
        Handle handle = HandleNewClear(0);
        const bool grown = handle && HandleSetSize(handle, 4096) == kMemNoError && HandleRecover(*handle) == handle;
        HandleDispose(handle);
        return grown;
    });
    // A pointer block needs a single allocation, having neither a master pointer nor a registry
    // entry.
    EXPECT_EQ(WalkAllocationFailures([] {
                  uint8_t* block = MemAlloc(10);
                  MemFree(block);
                  return block != nullptr;
              }),
              1u);
}

TEST_F(MemHandleTest, ThreadsShareTheRegistry) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                // Sizes run from 0 to 49, so the resize to 100 below is a growth each time and can
                // move the block while other threads use the registry.
                Handle handle = HandleNew(static_cast<uint32_t>(i % 50));
                // A failed ASSERT returns from this lambda only: its thread stops early and the
                // others carry on.
                ASSERT_NE(handle, nullptr);
                ASSERT_EQ(HandleSetSize(handle, 100), kMemNoError);
                ASSERT_EQ(HandleRecover(*handle), handle);
                HandleDispose(handle);
            }
        });
    }
    for (std::thread& thread : threads) {
        // A thread that is still joinable when the vector is destroyed would end the process.
        thread.join();
    }
}

}  // namespace
