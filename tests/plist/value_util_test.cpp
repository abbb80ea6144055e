// Utilities over value objects: the order of data objects, deep releases of containers shaped as the
// ticket builders leave them (two references on each element), and the value copy of an array.
#include <gtest/gtest.h>

#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "platform/heap.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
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

ObjHeader* Str(const char* text) { return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()); }

ObjHeader* Int(int32_t value) { return NumCreate(ObjDefaultAllocator(), kNumSInt32, &value); }

// An array as the builders leave it: retaining, each element keeping its creation reference too.
ObjHeader* BuiltArray(std::vector<ObjHeader*> elements) {
    ObjHeader* array = ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks);
    for (ObjHeader* element : elements) {
        EXPECT_TRUE(ArrayAppend(array, element));
    }
    return array;
}

// A dictionary as the builders leave it: values keep their creation reference; keys keep theirs only
// when ownKeys is set (they are then released by DictReleaseDeep with release keys 1).
ObjHeader* BuiltDict(std::vector<std::pair<const char*, ObjHeader*>> pairs, bool ownKeys) {
    ObjHeader* dict = DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    for (const auto& [name, value] : pairs) {
        ObjHeader* key = Str(name);
        EXPECT_TRUE(DictAddValue(dict, key, value));
        if (!ownKeys) {
            ObjRelease(key);
        }
    }
    return dict;
}

// A nest of containers holding every kind: what a ticket's class item turns into.
ObjHeader* Nest(bool ownKeys) {
    ObjHeader* inner = BuiltDict({{"n", Int(1)}, {"s", Str("x")}}, ownKeys);
    ObjHeader* listInList = BuiltArray({Str("a"), BuiltDict({{"deep", Str("d")}}, false)});
    return BuiltDict({{"inner", inner},
                      {"list", BuiltArray({Int(2), BoolTrue(), listInList, BuiltDict({}, false)})},
                      {"data", DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>("z"), 1)},
                      {"flag", BoolFalse()}},
                     ownKeys);
}

TEST_F(ValueUtilTest, DeepReleasesFreeBuiltContainersWhole) {
    EXPECT_TRUE(DictReleaseDeep(Nest(false), 0));
    EXPECT_TRUE(DictReleaseDeep(Nest(true), 1));
    EXPECT_TRUE(ArrayReleaseDeep(BuiltArray({Str("a"), Int(3), Nest(false), BuiltArray({}), nullptr})));
    EXPECT_TRUE(ArrayReleaseDeep(nullptr));
    EXPECT_TRUE(DictReleaseDeep(nullptr, 1));
    ObjHeader* string = Str("not a container");
    EXPECT_TRUE(ArrayReleaseDeep(string));
    EXPECT_TRUE(DictReleaseDeep(string, 0));
    EXPECT_EQ(ObjGetRetainCount(string), 1) << "other kinds are left alone";
    ObjRelease(string);
}

// A deep release needs no memory: with every allocation failing it still releases the whole nest (the
// fixture checks that nothing is left).
TEST_F(ValueUtilTest, DeepReleaseNeedsNoMemory) {
    ObjHeader* nest = Nest(true);
    ObjHeader* array = BuiltArray({Str("a"), Nest(false), BuiltArray({Int(1)})});
    platform::HeapFailureScope failure(1, true);
    EXPECT_TRUE(DictReleaseDeep(nest, 1));
    EXPECT_TRUE(ArrayReleaseDeep(array));
}

TEST_F(ValueUtilTest, ArrayCopyValuesCopiesScalarsOnly) {
    double real = 2.5;
    int8_t small = -5;
    ObjHeader* source = BuiltArray({Int(7), Str("text"), BoolTrue(), NumCreate(ObjDefaultAllocator(), kNumDouble, &real),
                                    DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>("ab"), 2),
                                    NumCreate(ObjDefaultAllocator(), kNumSInt8, &small), BuiltArray({Int(1)}),
                                    BuiltDict({}, false), nullptr});
    ObjHeader* copy = ArrayCopyValues(source);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(ArrayGetCount(copy), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ObjGetRetainCount(ArrayGetValueAt(copy, static_cast<int32_t>(i))), 2) << i;
    }
    const struct {
        int32_t sourceIndex;
        int32_t copyIndex;
    } pairs[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}};
    for (const auto& p : pairs) {
        ObjHeader* original = ArrayGetValueAt(source, p.sourceIndex);
        ObjHeader* copied = ArrayGetValueAt(copy, p.copyIndex);
        EXPECT_NE(copied, original) << "a new object";
        EXPECT_TRUE(ObjEqual(copied, original)) << p.sourceIndex;
        EXPECT_EQ(NumGetType(copied), NumGetType(original));
    }
    EXPECT_TRUE(ArrayReleaseDeep(copy));
    EXPECT_TRUE(ArrayReleaseDeep(source));
    EXPECT_EQ(ArrayCopyValues(nullptr), nullptr);
    ObjHeader* string = Str("s");
    EXPECT_EQ(ArrayCopyValues(string), nullptr);
    ObjRelease(string);
}

TEST_F(ValueUtilTest, ArrayCopyValuesFailsWhole) {
    // Texts past the length a string keeps in its own block, so that their bytes take blocks of their own.
    const std::string text(120, 't');
    const std::string more(130, 'm');
    ObjHeader* source = BuiltArray({Int(7), Str(text.c_str()), Str(more.c_str()), DataCreate(ObjDefaultAllocator(), nullptr, 0)});
    const uint64_t allocations = WalkAllocationFailures([&] {
        ObjHeader* copy = ArrayCopyValues(source);
        const bool whole = copy && ArrayGetCount(copy) == 4;
        EXPECT_TRUE(!copy || whole) << "a copy is whole or null";
        ArrayReleaseDeep(copy);
        return whole;
    });
    EXPECT_GT(allocations, 2u);
    ArrayReleaseDeep(source);
}

}  // namespace
