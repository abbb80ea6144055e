// Table tests of the shared record-list walks over a small record of the test's own (find, append,
// remove, free, the handle copies and the document choice), and of the packed date's fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugin_common/PackedDate.h"
#include "plugin_common/RecordLists.h"

namespace {

struct Item {
    uint32_t handle;
    uint8_t role;
    int16_t copies;
    uint32_t handles[4];
    Item* next;
};

// A list of records over a vector that owns them; freeing through the templates only marks them.
class Items {
public:
    explicit Items(std::vector<Item> items) : items_(std::move(items)) {
        for (Item& item : items_) {
            item.next = nullptr;
            plugin::AppendRecord(&head_, &item);
        }
    }
    Item* head() const { return head_; }
    Item** link() { return &head_; }
    std::vector<uint32_t> handles() const {
        std::vector<uint32_t> seen;
        for (const Item* item = head_; item; item = item->next) {
            seen.push_back(item->handle);
        }
        return seen;
    }

private:
    std::vector<Item> items_;
    Item* head_ = nullptr;
};

TEST(RecordLists, FindAppendRemoveAndFree) {
    Items items({{1, 0, 0, {}, nullptr}, {2, 0, 0, {}, nullptr}, {3, 0, 0, {}, nullptr}});
    EXPECT_EQ(items.handles(), (std::vector<uint32_t>{1, 2, 3})) << "appended at the tail";
    const auto is = [](uint32_t h) { return [h](const Item& item) { return item.handle == h; }; };
    EXPECT_EQ(plugin::FindRecord(items.head(), is(2)), items.head()->next);
    EXPECT_EQ(plugin::FindRecord(items.head(), is(9)), nullptr);
    std::vector<uint32_t> disposed;
    const auto dispose = [&](Item* item) { disposed.push_back(item->handle); };
    EXPECT_TRUE(plugin::RemoveRecord(items.link(), is(2), dispose));
    EXPECT_FALSE(plugin::RemoveRecord(items.link(), is(9), dispose));
    EXPECT_TRUE(plugin::RemoveRecord(items.link(), is(1), dispose));
    EXPECT_EQ(items.handles(), std::vector<uint32_t>{3}) << "the head moves on";
    EXPECT_FALSE(plugin::RemoveRecord(static_cast<Item**>(nullptr), is(3), dispose));
    plugin::FreeRecords(items.head(), dispose);
    plugin::FreeRecords(static_cast<Item*>(nullptr), dispose);
    EXPECT_EQ(disposed, (std::vector<uint32_t>{2, 1, 3}));
}

TEST(RecordLists, HandleCopiesStopWhenTheArrayIsFull) {
    Items items({{1, 0, 0, {11, 12, 0, 14}, nullptr}, {0, 0, 0, {21, 22, 23, 24}, nullptr}, {3, 0, 0, {}, nullptr}});
    struct Case {
        uint32_t sizeBytes;
        int32_t handlesResult;
        std::vector<uint32_t> handles;  // the records' own, 0 skipped
        int32_t arraysResult;
        std::vector<uint32_t> arrays;   // each record's array to its first 0
    };
    const Case cases[] = {
        {4 * 6, 0, {1, 3}, 0, {11, 12, 21, 22, 23, 24}},
        {4 * 2, 0, {1, 3}, -108, {11, 12}},
        {4 * 5 + 3, 0, {1, 3}, -108, {11, 12, 21, 22, 23}},  // the last 3 bytes hold no handle
        {4 * 1, -108, {1}, -108, {11}},
        {0, -108, {}, -108, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeBytes);
        uint32_t out[8] = {};
        uint16_t count = 99;
        EXPECT_EQ(plugin::CopyRecordHandles(items.head(), out, &count, c.sizeBytes,
                                            [](const Item& item) { return item.handle; }),
                  c.handlesResult);
        EXPECT_EQ(std::vector<uint32_t>(out, out + count), c.handles);
        count = 99;
        EXPECT_EQ(plugin::CopyRecordHandleArrays(items.head(), out, &count, c.sizeBytes,
                                                 [](const Item& item) -> const auto& { return item.handles; }),
                  c.arraysResult);
        EXPECT_EQ(std::vector<uint32_t>(out, out + count), c.arrays);
    }
    uint16_t count = 0;
    EXPECT_EQ(plugin::CopyRecordHandles(items.head(), nullptr, &count, 8, [](const Item& i) { return i.handle; }), -50);
}

TEST(RecordLists, TheDocumentChoice) {
    struct Case {
        const char* what;
        std::vector<Item> items;  // handle = holding job
        int chosen;
    };
    const Case cases[] = {
        {"the copy document with most copies before the plain one", {{1, 2, 3, {}, nullptr}, {1, 2, 5, {}, nullptr}, {1, 0, 9, {}, nullptr}}, 1},
        {"the plain one first", {{1, 0, 1, {}, nullptr}, {1, 2, 5, {}, nullptr}}, 0},
        {"equal copies keep the first", {{1, 2, 4, {}, nullptr}, {1, 2, 4, {}, nullptr}}, 0},
        {"another job's documents passed over", {{2, 0, 0, {}, nullptr}, {1, 2, 1, {}, nullptr}}, 1},
        {"copy documents without copies", {{1, 2, 0, {}, nullptr}}, -1},
        {"none of the job", {{2, 2, 5, {}, nullptr}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Items items(c.items);
        std::vector<Item*> made;
        for (Item* item = items.head(); item; item = item->next) {
            made.push_back(item);
        }
        Item* chosen = plugin::ChooseJobDocument(
            items.head(), [](const Item& i) { return i.handle == 1; }, [](const Item& i) { return i.role; },
            [](const Item& i) { return static_cast<int32_t>(i.copies); });
        EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : made[c.chosen]);
    }
}

TEST(PackedDate, FieldsOfTheTwoWords) {
    struct Case {
        uint32_t date;
        uint32_t time;
        platform::LocalTime fields;  // year, month, day of week, day, hour, minute, second, ms
    };
    const Case cases[] = {
        {2006u << 20 | 12u << 16 | 5u << 11 | 2u << 8, 13u << 24 | 45u << 16 | 30500, {2006, 12, 2, 5, 13, 45, 30, 500}},
        {0xFFFFFFFF, 0xFFFFFFFF, {4095, 15, 7, 31, 255, 255, 65, 535}},
        {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const platform::LocalTime t = plugin::UnpackDate(c.date, c.time);
        EXPECT_EQ(std::vector<uint16_t>({t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds}),
                  std::vector<uint16_t>({c.fields.year, c.fields.month, c.fields.dayOfWeek, c.fields.day, c.fields.hour,
                                         c.fields.minute, c.fields.second, c.fields.milliseconds}));
        const platform::LocalTime kept = plugin::DecodePackedDate(c.date, c.time, c.date == 0 || c.date == 0xFFFFFFFF);
        EXPECT_EQ(kept.month, t.month) << "a value that is no date stays as it came";
    }
    const uint8_t seven[7] = {};
    platform::ByteReader reader(seven, sizeof seven);
    platform::LocalTime out{9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(plugin::ReadPackedDate(reader, &out, false));
    EXPECT_EQ(out.year, 9) << "untouched";
}

}  // namespace
