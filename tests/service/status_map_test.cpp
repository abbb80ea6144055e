// krvMapStatus as a table of internal codes and the API codes they become.
#include <gtest/gtest.h>

#include <cstdint>

#include "KRVSRVC/Status.h"

namespace {

struct MapCase {
    int64_t in;
    int64_t out;
};

const MapCase kCases[] = {
    // Communication failures in every width they arrive in.
    {0x8001, 16115}, {0xFFFF8001, 16115}, {-32767, 16115},
    {0x8003, 16115}, {0xFFFF8003, 16115}, {-32765, 16115},
    {20, 16115},
    {0x8004, -9781}, {0xFFFF8004, -9781}, {-32764, -9781},
    {0x800C, -9781}, {0xFFFF800C, -9781}, {-32756, -9781},
    {-50, 10553},
    // Unchanged.
    {0, 0}, {21, 21}, {-49, -49}, {-9589, -9589}, {-108, -108}, {15834, 15834}, {10552, 10552},
    {0xFFCE, 0xFFCE}, {0xFFFFFFCE, 0xFFFFFFCE},
    // The edges of the widened range.
    {0xFFFF7FFF, 0xFFFF7FFF}, {0xFFFF9000, 0xFFFF9000},
    {0xFFFF8000, 0x8000}, {0xFFFF8FFF, 0x8FFF}, {0xFFFF8002, 32770},
};

TEST(StatusMapTest, MapsInternalCodesToApiCodes) {
    for (const MapCase& c : kCases) {
        EXPECT_EQ(krvMapStatus(static_cast<intptr_t>(c.in)), static_cast<intptr_t>(c.out)) << "input " << c.in;
    }
}

}  // namespace
