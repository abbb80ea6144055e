// The list keys' class-item frame over real tickets: which columns a request's class item names, a
// class item of another kind, the answer set into the request's dictionary and written back whole,
// and the cache lock between threads.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/ClassItemFrame.h"

namespace {

using plugin::ColumnType;

constexpr const char* kClass = "Quellan.List";
constexpr plugin::Column kColumns[] = {
    {"Count", ColumnType::kSInt32},
    {"Handles", ColumnType::kSInt32Array},
    {"Names", ColumnType::kArray},
    {"Box", ColumnType::kSInt32},
};

class ClassItemFrameTest : public LeakCheckedTest {
protected:
    static void SetUpTestSuite() {
        ObjHeader* ticket = nullptr;
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &ticket), 0);
        Fill(ticket);
        {
            plugin::ClassItemFrame frame;
            frame.Read(ticket, kClass, kColumns);
            const uint8_t text[] = {1, 'a'};
            const uint8_t* texts[] = {text};
            const platform::LocalTime times[] = {{}};
            const int32_t values[] = {1};
            frame.SetPascalTextArray(2, texts, true);
            frame.SetBytesTextArray(2, times);
            frame.SetBytesDataArray(2, times);
            frame.SetSInt32Array(1, values);
            frame.SetSInt32(0, 1);
            frame.Write(ticket);
        }
        TicketDispose(ticket);
    }
    void SetUp() override {
        LeakCheckedTest::SetUp();
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &request_), 0);
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &answer_), 0);
    }
    void TearDown() override {
        TicketDispose(request_);
        TicketDispose(answer_);
        LeakCheckedTest::TearDown();
    }
    static ObjRef Key(const char* text) {
        return ObjRef(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()));
    }
    // A class item asking for Handles and Names, with Box 7 and an entry no column names.
    static void Fill(ObjHeader* ticket) {
        ObjRef cls = Key(kClass);
        ObjRef handles = Key("Handles");
        ObjRef names = Key("Names");
        ObjRef box = Key("Box");
        ObjRef other = Key("Other");
        TicketSet2ClassUnknown(ticket, cls.obj, handles.obj, kUnknownCodeSInt32List);
        TicketSet2ClassUnknown(ticket, cls.obj, names.obj, kUnknownCodeTextList);
        TicketSet2ClassSInt32(ticket, cls.obj, box.obj, 7);
        TicketSet2ClassSInt32(ticket, cls.obj, other.obj, 99);
    }
    static std::vector<int32_t> ListOf(ObjHeader* ticket, const char* key) {
        ObjRef cls = Key(kClass);
        ObjRef name = Key(key);
        Handle values = nullptr;
        uint32_t count = 0;
        std::vector<int32_t> out;
        if (TicketGet2ClassSInt32Array(ticket, cls.obj, name.obj, &values, &count) == 0 && values) {
            const auto* words = reinterpret_cast<const int32_t*>(*values);
            out.assign(words, words + count);
        }
        HandleDispose(values);
        return out;
    }
    static int32_t NumberOf(ObjHeader* ticket, const char* key) {
        ObjRef cls = Key(kClass);
        ObjRef name = Key(key);
        int32_t value = 0;
        TicketGet2ClassSInt32(ticket, cls.obj, name.obj, &value);
        return value;
    }

    ObjHeader* request_ = nullptr;
    ObjHeader* answer_ = nullptr;
};

TEST_F(ClassItemFrameTest, TheColumnsARequestNamesAndItsOtherEntriesComeBackWhole) {
    Fill(request_);
    plugin::ClassItemFrame frame;
    ASSERT_EQ(frame.Read(request_, kClass, kColumns), 0);
    EXPECT_FALSE(frame.Has(0));
    EXPECT_TRUE(frame.Has(1));
    EXPECT_TRUE(frame.Has(2));
    EXPECT_TRUE(frame.Has(3));
    EXPECT_EQ(frame.SInt32(3), 7);
    EXPECT_EQ(frame.FirstElement(1), INT32_MIN) << "the UNKNOWN list's one element";
    const int32_t handles[] = {17, 18};
    ASSERT_EQ(frame.SetSInt32Array(1, handles), 0);
    ASSERT_EQ(frame.SetSInt32(0, 2), 0);
    ASSERT_EQ(frame.Write(answer_), 0);
    EXPECT_EQ(ListOf(answer_, "Handles"), (std::vector<int32_t>{17, 18}));
    EXPECT_EQ(NumberOf(answer_, "Count"), 2);
    EXPECT_EQ(NumberOf(answer_, "Other"), 99) << "an entry no column names";
    EXPECT_EQ(NumberOf(answer_, "Box"), 7);
}

TEST_F(ClassItemFrameTest, AbsentOrOfAnotherKind) {
    struct Row {
        const char* what;
        bool text;  // the key holds a text, not a class item
        intptr_t read;
    };
    for (const Row& row : {Row{"absent", false, 0}, Row{"a text", true, plugin::kClassOfAnotherKind}}) {
        SCOPED_TRACE(row.what);
        ObjHeader* request = nullptr;
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &request), 0);
        if (row.text) {
            ObjRef cls = Key(kClass);
            ObjRef text = Key("text");
            ASSERT_EQ(TicketSetString(request, cls.obj, text.obj), 0);
        }
        plugin::ClassItemFrame frame;
        EXPECT_EQ(frame.Read(request, kClass, kColumns), row.read);
        EXPECT_FALSE(frame.Any());
        TicketDispose(request);
    }
}

TEST_F(ClassItemFrameTest, TheCacheLockKeepsOneWriterAtATime) {
    plugin::CacheLock lock{};
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                plugin::CacheGuard hold(lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 4000);
}

}  // namespace
