// The table of constant strings: one shared, never-freed string per text, found by content, across
// threads, and whole or not at all when memory runs out.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/DictObject.h"
#include "plist/StringObject.h"

namespace {

class ConstStringTest : public LeakCheckedTest {
protected:
    // ObjConstString, declaring the blocks a new text leaves for the life of the process.
    ObjHeader* Const(const char* text) {
        const int64_t before = platform::HeapLiveBlocks();
        ObjHeader* string = ObjConstString(text);
        AllowPermanentBlocks(platform::HeapLiveBlocks() - before);
        return string;
    }
};

TEST_F(ConstStringTest, SameTextGivesTheSameConstantObject) {
    ObjHeader* first = Const("ConstStringTest.same");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Const("ConstStringTest.same"), first);
    EXPECT_NE(Const("ConstStringTest.other"), first);
    EXPECT_EQ(Const(nullptr), nullptr);
    EXPECT_EQ(ObjGetTypeId(first), StrTypeId());

    const int32_t count = ObjGetRetainCount(first);
    for (int i = 0; i < 5; ++i) {
        ObjRelease(first);
    }
    ObjRetain(first);
    EXPECT_EQ(ObjGetRetainCount(first), count) << "retain and release do nothing to it";
    EXPECT_EQ(StrGetLength(first), 20u);
}

TEST_F(ConstStringTest, ConstantKeysAreFoundByFreshStrings) {
    ObjHeader* key = Const("Quellan.ConstKey");
    ObjRef dict(DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks));
    ObjRef value(StrCreateWithCString(0, "value", 0));
    DictSetValue(dict.obj, key, value.obj);
    ObjRef fresh(StrCreateWithCString(0, "Quellan.ConstKey", 0));
    EXPECT_EQ(DictGetValue(dict.obj, fresh.obj), value.obj);
    EXPECT_TRUE(ObjEqual(fresh.obj, key));
}

TEST_F(ConstStringTest, ThreadsShareOneObjectPerText) {
    constexpr int kThreads = 4;
    std::vector<ObjHeader*> seen(kThreads * 50);
    const int64_t before = platform::HeapLiveBlocks();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 50; ++i) {
                seen[t * 50 + i] = ObjConstString(("ConstStringTest.thread" + std::to_string(i)).c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    AllowPermanentBlocks(platform::HeapLiveBlocks() - before);
    for (int t = 1; t < kThreads; ++t) {
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(seen[t * 50 + i], seen[i]);
        }
    }
}

TEST_F(ConstStringTest, AllocationFailureGivesNullAndLeavesNothing) {
    Const("ConstStringTest.warm");  // the table exists from here on
    // A text of its own in every run: a text made by an earlier run would be found without allocating.
    static int run = 0;
    const std::string text = "ConstStringTest.failing" + std::to_string(++run);
    for (uint64_t n = 1;; ++n) {
        const int64_t blocks = platform::HeapLiveBlocks();
        const int64_t objects = ObjLiveCount();
        ObjHeader* string = nullptr;
        {
            platform::HeapFailureScope failNth(n);
            string = ObjConstString(text.c_str());
        }
        if (string) {
            AllowPermanentBlocks(platform::HeapLiveBlocks() - blocks);
            EXPECT_GE(n, 2u) << "a failure of the string's bytes came first";
            EXPECT_EQ(Const(text.c_str()), string);
            break;
        }
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "failure at allocation " << n;
        EXPECT_EQ(ObjLiveCount(), objects);
    }
}

}  // namespace
