// Allocation failures walked through the composite operations: every failing allocation gives a failure
// status with no block left, and the heap, object and handle counts stay where they were.
#include <gtest/gtest.h>

#include <vector>

#include "CompositeFixture.h"
#include "FailureWalk.h"

namespace {

using namespace composite;

// Walks three composite operations over an IP binding through allocation failures. Each test hands
// WalkAllocationFailures a lambda that makes one call, checks the answer, frees its block and
// returns whether the call gave its complete result. The handle and id arrays live outside the
// lambda, so repeated runs ask the same question. What counts as complete differs: Get2 goes by
// status, while the two lists also compare the count of objects or values.
TEST_F(CompositeTest, AllocationFailuresThroughHandleAttributes) {
    Session ip = bindIp();
    std::vector<uint32_t> handles = Many();
    const std::vector<uint16_t> ids = {kAttrSerial, kAttrName, kAttrLocation};
    const uint64_t made = WalkAllocationFailures([&] {
        XdmrWrapListHandleAttributesRequest request{static_cast<uint16_t>(handles.size()), handles.data(), 3, ids.data()};
        XdmrWrapObjectsAnswer answer{};
        const XdmrStatus status = xdmrWrapListHandleAttributes(ip.get(), kControl, &request, &answer);
        // Success alone does not prove a complete answer, because the handle list skips a middle
        // batch that fails and still ends with success; all ten objects must be there.
        const bool whole = status == kXdmrSuccess && answer.objectCount == kObjects;
        if (status != kXdmrSuccess && status != kXdmrMore) {
            EXPECT_EQ(answer.block, nullptr) << status;
        }
        xdmrWrapFree(answer.block);
        return whole;
    });
    // Three ids over IP split the ten handles into batches of 3, 3, 3 and 1, hence the four.
    EXPECT_GT(made, 4u) << "a growth per batch at least";
}

TEST_F(CompositeTest, AllocationFailuresThroughGet2) {
    Session ip = bindIp();
    const std::vector<uint32_t> objects = {kFirst, kFirst + 1};
    const std::vector<uint16_t> ids = {kAttrName, kAttrCount};
    WalkAllocationFailures([&] {
        XdmrWrapGet2Request request{};
        request.maxSize = 492;
        request.objectCount = 2;
        request.objects = objects.data();
        request.attributeCount = 2;
        request.ids = ids.data();
        XdmrWrapCountedAnswer answer{};
        const XdmrStatus status = xdmrWrapGet2(ip.get(), kControl, &request, &answer);
        if (status != kXdmrSuccess) {
            EXPECT_EQ(answer.block, nullptr);
            EXPECT_EQ(answer.count, 0);
        }
        xdmrWrapFree(answer.block);
        return status == kXdmrSuccess;
    });
}

TEST_F(CompositeTest, AllocationFailuresThroughObjectAttributes) {
    Session ip = bindIp();
    const std::vector<uint16_t> ids = {kAttrName, kAttrLocation};
    WalkAllocationFailures([&] {
        XdmrWrapListObjectAttributesRequest request{};
        request.cls = kClassLong;
        request.state = 1;
        request.attributesPerObject = 2;
        request.ids = ids.data();
        XdmrWrapListObjectAttributesAnswer answer{};
        const XdmrStatus status = xdmrWrapListObjectAttributes(ip.get(), kControl, &request, &answer);
        // The count is of values, not objects: two ids on twelve objects give 24.
        const bool whole = status == kXdmrSuccess && answer.count == 2 * kLongObjects;
        if (status != kXdmrSuccess) {
            EXPECT_EQ(answer.block, nullptr);
        }
        xdmrWrapFree(answer.block);
        // Checked on the failing runs too, since a step that fails after the listing was opened
        // must still close it.
        EXPECT_EQ(dev().openListings(), 0u) << "no listing is left open";
        return whole;
    });
}

}  // namespace
