// Utilities over value objects: the order of data objects.
#include <gtest/gtest.h>

#include <vector>

#include "LeakCheck.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/ValueUtil.h"

namespace {

class ValueUtilTest : public LeakCheckedTest {};

TEST_F(ValueUtilTest, DataOrderIsLengthThenUnsignedBytes) {
    const struct {
        std::vector<uint8_t> a;
        std::vector<uint8_t> b;
        int32_t expected;
    } cases[] = {
        {{1, 2}, {1, 2}, 0},     {{1, 2, 3}, {9, 9}, 1},  {{9}, {1, 1}, -1},
        {{0x80}, {0x7F}, 1},     {{0x7F}, {0x80}, -1},    {{}, {}, 0},
        {{}, {0}, -1},           // an empty object (no byte pointer) is still the shorter one
    };
    for (const auto& c : cases) {
        ObjHeader* a = DataCreate(ObjDefaultAllocator(), c.a.data(), static_cast<uint32_t>(c.a.size()));
        ObjHeader* b = DataCreate(ObjDefaultAllocator(), c.b.data(), static_cast<uint32_t>(c.b.size()));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(DataCompare(a, b), c.expected) << c.a.size() << " " << c.b.size();
        ObjRelease(a);
        ObjRelease(b);
    }
    ObjHeader* data = DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>("ab"), 2);
    ObjHeader* string = StrCreateWithCString(ObjDefaultAllocator(), "a", 0x500);
    EXPECT_EQ(DataCompare(data, string), 0) << "not a data object";
    EXPECT_EQ(DataCompare(nullptr, data), 0);
    ObjRelease(data);
    ObjRelease(string);
}

}  // namespace
