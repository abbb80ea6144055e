// Tray and bin tables: the class items they become, key by key, rows past the capacity, rows and tables
// that cannot be made whole, and tables freed without being written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailureWalk.h"
#include "ItemsFixture.h"
#include "plist/TrayBinTables.h"

namespace {

// Builds tables row by row, writes them to the ticket and compares the resulting class item with a
// text assembled here. A table is created, filled and then either written or disposed of; the
// write consumes it even when it fails, so dispose is only for tables that were not handed to the
// write. Rows turn into parallel lists, one per column, in which index r belongs to row r, so the
// lists and the count have to agree. The last test makes allocations fail along that path and
// checks that the lists stay aligned.
class TrayBinTablesTest : public ItemsTest {
protected:

    std::string Trays() { return DescribeValue(ticket, "Quellan.InputTrayList"); }
    std::string Bins() { return DescribeValue(ticket, "Quellan.OutputBinList"); }
};

// Pascal strings: the first byte is the length, 5, and there is no terminator.
const uint8_t kUpper[] = {5, 'U', 'p', 'p', 'e', 'r'};
const uint8_t kPlain[] = {5, 'P', 'l', 'a', 'i', 'n'};

// Gives each integer column its own distance from base, so that a swapped column shows in the
// result: with base 100 the tray number is 101 and the last integer column 114. The offsets have
// to match kColumns in TrayClass. The 99 appears in no expected item. A null table is passed
// straight on, which RefusedArguments relies on.
int32_t AddTray(TrayTable* table, const uint8_t* name, uint32_t base, uint8_t autoCassette, uint32_t isMediumEx,
                const uint8_t* medium) {
    return TrayTableAddRow(table, 99, name, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7,
                           base + 8, autoCassette, base + 9, base + 10, base + 11, base + 12, isMediumEx, base + 13,
                           base + 14, medium);
}

// Pieces of an expected class item, as DescribeTree writes them.
std::string Key(const std::string& key) { return "key(\"" + key + "\"#6)"; }
std::string Integer(int64_t value) { return "integer(\"" + std::to_string(value) + "\"#6)"; }
std::string Text(const std::string& text) { return "string(\"" + text + "\"#7)"; }
// Elements are separated by one space with none before the first, and an empty vector gives
// "array()".
std::string List(const std::vector<std::string>& elements) {
    std::string list = "array(";
    for (size_t i = 0; i < elements.size(); ++i) {
        list += (i ? " " : "") + elements[i];
    }
    return list + ")";
}
std::vector<std::string> Texts(const std::vector<std::string>& texts) {
    std::vector<std::string> elements;
    for (const std::string& text : texts) {
        elements.push_back(Text(text));
    }
    return elements;
}

// The class item of a tray table whose row r was added by AddTray with bases[r], the tri-state texts of
// its two tri-state columns and its names.
std::string TrayClass(const std::vector<uint32_t>& bases, const std::vector<std::string>& autoCassette,
                      const std::vector<std::string>& isMediumEx, const std::vector<std::string>& trayNames,
                      const std::vector<std::string>& mediumNames) {
    struct Column {
        const char* key;
        uint32_t offset;  // the value is base + offset; 0 for the tri-state columns
    };
    // The whole item is compared as one text, so the order of these rows matters as much as their
    // content. The count and the tray names come before them and the medium names after them.
    static const Column kColumns[] = {
        {"Quellan.TrayNumber", 1},      {"Quellan.TrayType", 2},        {"Quellan.TrayOrientation", 3},
        {"Quellan.TrayAlias", 4},       {"Quellan.TrayMaxCountCapacity", 5}, {"Quellan.MediumType", 6},
        {"Quellan.MediumColor", 7},     {"Quellan.MediumOrientation", 8}, {"Quellan.AutoCassette", 0},
        {"Quellan.MediumSizeID", 9},    {"Quellan.MediumSizeWidth", 10}, {"Quellan.MediumSizeHeight", 11},
        {"Quellan.MediumLinger", 12},   {"Quellan.IsMediumEx", 0},      {"Quellan.MediumCodeType", 13},
        {"Quellan.MediumTypeEx", 14},
    };
    // The expected count is the size of bases, so bases needs one entry for each stored row. The
    // other vectors are not checked against it and must be given the same length by the caller.
    std::string text = "dict(" + Key("Quellan.TrayCount") + " " + Integer(static_cast<int64_t>(bases.size())) + " " +
                       Key("Quellan.TrayName") + " " + List(Texts(trayNames));
    for (const Column& column : kColumns) {
        std::vector<std::string> elements;
        for (uint32_t base : bases) {
            elements.push_back(Integer(base + column.offset));
        }
        // Real offsets start at 1, which leaves 0 free to mark a tri-state column. For such a
        // column the integers built above are thrown away and the caller's texts take their place.
        if (column.offset == 0) {
            elements = Texts(std::string(column.key) == "Quellan.AutoCassette" ? autoCassette : isMediumEx);
        }
        text += ' ';
        text += Key(column.key);
        text += ' ';
        text += List(elements);
    }
    return text + " " + Key("Quellan.MediumName") + " " + List(Texts(mediumNames)) + ")";
}

TEST_F(TrayBinTablesTest, EmptyTrayTableWritesCountZeroAndEmptyLists) {
    TrayTable* table = nullptr;
    // Capacity 0 is a valid size and still yields a table.
    ASSERT_EQ(TrayTableCreate(&table, 0), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(AddTray(table, kUpper, 0, 1, 1, kPlain), 0) << "a table of capacity 0 takes no row";
    EXPECT_EQ(table->count, 0u);
    ASSERT_EQ(TrayTableWriteToTicket(table, ticket), 0);
    // The class item keeps all its keys when there are no rows; only the lists are empty.
    EXPECT_EQ(Trays(), TrayClass({}, {}, {}, {}, {}));
}

TEST_F(TrayBinTablesTest, TrayRowsBecomeColumns) {
    TrayTable* table = nullptr;
    ASSERT_EQ(TrayTableCreate(&table, 3), 0);
    EXPECT_EQ(AddTray(table, kUpper, 100, 1, 0x80000001u, kPlain), 0);
    // Null names become empty texts instead of being left out, which keeps the name lists as long
    // as the others. The 7 is no tri-state value and is written as "UNKNOWN".
    EXPECT_EQ(AddTray(table, nullptr, 200, 7, 0, nullptr), 0);
    EXPECT_EQ(table->count, 2u);
    ASSERT_EQ(TrayTableWriteToTicket(table, ticket), 0);
    // Each list holds row 0 first: the tray numbers are 101 and 201, for example.
    EXPECT_EQ(Trays(), TrayClass({100, 200}, {"true", "UNKNOWN"}, {"FAILURE", "false"}, {"Upper", ""}, {"Plain", ""}));
    // The creator is the first entry of the class item, directly behind the opening of its
    // dictionary.
    EXPECT_NE(DescribeTicket(ticket).find(Key("Quellan.InputTrayList") + " dict(" + Key("com.apple.print.ticket.creator") +
                                          " string(\"Quellan.krvagent\"#6)"),
              std::string::npos);
}

TEST_F(TrayBinTablesTest, RowsPastTheCapacityAreDropped) {
    TrayTable* table = nullptr;
    ASSERT_EQ(TrayTableCreate(&table, 2), 0);
    EXPECT_EQ(AddTray(table, kUpper, 0, 0, 0, kPlain), 0);
    EXPECT_EQ(AddTray(table, kUpper, 10, 0, 0, kPlain), 0);
    // The third row also answers 0 although it is not stored, so a caller learns of the drop only
    // from count, which stays at 2.
    EXPECT_EQ(AddTray(table, kUpper, 20, 0, 0, kPlain), 0);
    EXPECT_EQ(table->count, 2u);
    ASSERT_EQ(TrayTableWriteToTicket(table, ticket), 0);
    EXPECT_EQ(Trays(), TrayClass({0, 10}, {"false", "false"}, {"false", "false"}, {"Upper", "Upper"}, {"Plain", "Plain"}));

    BinTable* bins = nullptr;
    ASSERT_EQ(BinTableCreate(&bins, 1, kBinStatic), 0);
    EXPECT_EQ(BinTableAddRow(bins, 0, kUpper, 1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(BinTableAddRow(bins, 0, kUpper, 1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(bins->count, 1u);
    // This table is never handed to a write, so the test has to free it itself.
    BinTableDispose(bins);
}

TEST_F(TrayBinTablesTest, BinTablesAndTheirCharacteristic) {
    struct Case {
        uint32_t characteristic;
        const char* text;
    };
    // Only 1 and 2 have names; other numbers are stored without complaint and written as
    // "UNKNOWN".
    const Case cases[] = {{1, "static"}, {2, "dynamic"}, {5, "UNKNOWN"}, {0, "UNKNOWN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characteristic);
        BinTable* table = nullptr;
        ASSERT_EQ(BinTableCreate(&table, 4, c.characteristic), 0);
        EXPECT_EQ(BinTableAddRow(table, 0, kUpper, 1, 11, 12, 13, 14, 15), 0);
        // 0xFFFFFFFF comes out as -1 in the capacity column, because the columns are written as
        // signed 32-bit numbers. The enable value 0x80000000 becomes "UNKNOWN".
        EXPECT_EQ(BinTableAddRow(table, 0, nullptr, 0x80000000u, 21, 22, 23, 0xFFFFFFFFu, 25), 0);
        // The table has room for 4 rows but holds 2, and the lists follow the count and not the
        // capacity. All cases use the same ticket, so each write replaces the item of the case
        // before it.
        ASSERT_EQ(BinTableWriteToTicket(table, ticket), 0);
        EXPECT_EQ(Bins(), "dict(" + Key("Quellan.BinCount") + " " + Integer(2) + " " +
                              Key("Quellan.BinName_Characteristic") + " " + Text(c.text) + " " + Key("Quellan.BinName") +
                              " " + List(Texts({"Upper", ""})) + " " + Key("Quellan.BinNameEnable") + " " +
                              List(Texts({"true", "UNKNOWN"})) + " " + Key("Quellan.BinNumber") + " " +
                              List({Integer(11), Integer(21)}) + " " + Key("Quellan.BinType") + " " +
                              List({Integer(12), Integer(22)}) + " " + Key("Quellan.BinAlias") + " " +
                              List({Integer(13), Integer(23)}) + " " + Key("Quellan.MaxCountCapacity") + " " +
                              List({Integer(14), Integer(-1)}) + " " + Key("Quellan.BinLinger") + " " +
                              List({Integer(15), Integer(25)}) + ")");
    }
}

TEST_F(TrayBinTablesTest, RefusedArguments) {
    EXPECT_EQ(TrayTableCreate(nullptr, 1), -50);
    EXPECT_EQ(BinTableCreate(nullptr, 1, 1), -50);
    EXPECT_EQ(AddTray(nullptr, kUpper, 0, 0, 0, kPlain), -50);
    EXPECT_EQ(BinTableAddRow(nullptr, 0, kUpper, 1, 2, 3, 4, 5, 6), -50);
    EXPECT_EQ(TrayTableWriteToTicket(nullptr, ticket), -50);
    EXPECT_EQ(BinTableWriteToTicket(nullptr, ticket), -50);
    // Disposing of null has to be harmless: the failure walks below call dispose after a creation
    // that may have left null.
    TrayTableDispose(nullptr);
    BinTableDispose(nullptr);

    // A null ticket still consumes the table.
    TrayTable* table = nullptr;
    ASSERT_EQ(TrayTableCreate(&table, 1), 0);
    EXPECT_EQ(AddTray(table, kUpper, 0, 0, 0, kPlain), 0);
    // From here on the pointer in table is stale and must not be written or disposed of again;
    // below, only the address of the variable is used.
    EXPECT_EQ(TrayTableWriteToTicket(table, nullptr), -50);

    // Capacity rows of four bytes must fit a handle's 32-bit size.
    TrayTable* huge = reinterpret_cast<TrayTable*>(&table);
    // 0x40000000 rows of 4 bytes are 0x100000000 bytes, which is 0 in 32 bits, so an unchecked
    // product would ask for an empty column. The out starts as non-null, so the null afterwards
    // shows that a failed creation clears it.
    EXPECT_EQ(TrayTableCreate(&huge, 0x40000000u), -108);
    EXPECT_EQ(huge, nullptr);
    BinTable* hugeBins = nullptr;
    EXPECT_EQ(BinTableCreate(&hugeBins, 0xFFFFFFFFu, 1), -108);
    EXPECT_EQ(hugeBins, nullptr);
}

TEST_F(TrayBinTablesTest, TablesThatAreNeverWrittenAreFreed) {
    TrayTable* trays = nullptr;
    ASSERT_EQ(TrayTableCreate(&trays, 4), 0);
    EXPECT_EQ(AddTray(trays, kUpper, 0, 1, 1, kPlain), 0);
    EXPECT_EQ(AddTray(trays, kUpper, 0, 1, 1, nullptr), 0);
    // Frees a table that is only partly filled: two of four rows are used and one of them has no
    // medium name.
    TrayTableDispose(trays);
    BinTable* bins = nullptr;
    ASSERT_EQ(BinTableCreate(&bins, 2, 2), 0);
    EXPECT_EQ(BinTableAddRow(bins, 0, kUpper, 1, 2, 3, 4, 5, 6), 0);
    BinTableDispose(bins);
    // Rows reach the ticket only through the write call, so filling and freeing a table leaves no
    // item behind.
    EXPECT_EQ(Trays(), "<none>");
}

// A creation that fails half-way leaves nothing; a row that fails half-way is not counted, so the names
// and columns stay aligned; a write that fails frees the table and leaves the ticket as it was.
TEST_F(TrayBinTablesTest, FailuresLeaveNothingHalfMade) {
    WalkAllocationFailures([] {
        // Starts as an address that is not null, so a failed creation that left the out alone
        // would be noticed. The null is also what makes the dispose call below valid after a
        // failure.
        TrayTable* table = reinterpret_cast<TrayTable*>(1);
        const int32_t status = TrayTableCreate(&table, 3);
        EXPECT_TRUE(status == 0 || (status == -108 && table == nullptr));
        TrayTableDispose(table);
        return status == 0;
    });
    WalkAllocationFailures([] {
        BinTable* table = nullptr;
        const int32_t status = BinTableCreate(&table, 3, 1);
        BinTableDispose(table);
        return status == 0;
    });

    // Each round lets allocation n of the second row fail, and n grows until the row gets by with
    // fewer allocations than that.
    for (uint64_t n = 1;; ++n) {
        TrayTable* table = nullptr;
        ASSERT_EQ(TrayTableCreate(&table, 3), 0);
        ASSERT_EQ(AddTray(table, kUpper, 0, 1, 1, kPlain), 0);
        // Read before the row is added, so the difference counts only what AddTray allocates. If a
        // row took three allocations, the rounds 1 to 3 would hit one of them, and round 4 would
        // see 3 < 4 and be the last.
        const uint64_t start = platform::HeapAllocationCount();
        int32_t status = 0;
        {
            // The scope ends right after the row, so the third row and the write below run with a
            // working heap.
            platform::HeapFailureScope failNth(n);
            status = AddTray(table, kPlain, 10, 0, 0, kUpper);
        }
        const bool complete = platform::HeapAllocationCount() - start < n;
        EXPECT_EQ(table->count, status == 0 ? 2u : 1u);
        EXPECT_TRUE(status == 0 || status == -108);
        // Added after the possible failure to expose leftovers: had the failed row left a name
        // behind, "Plain" would stand between the two "Upper" texts and the name list would be
        // longer than the number lists.
        EXPECT_EQ(AddTray(table, kUpper, 20, 0, 0, kPlain), 0);
        ASSERT_EQ(TrayTableWriteToTicket(table, ticket), 0);
        const std::string expected =
            status == 0 ? TrayClass({0, 10, 20}, {"true", "false", "false"}, {"true", "false", "false"},
                                    {"Upper", "Plain", "Upper"}, {"Plain", "Upper", "Plain"})
                        : TrayClass({0, 20}, {"true", "false"}, {"true", "false"}, {"Upper", "Upper"}, {"Plain", "Plain"});
        EXPECT_EQ(Trays(), expected) << "allocation " << n;
        if (complete) {
            // No allocation was made to fail in this round, so the row has to have succeeded.
            EXPECT_EQ(status, 0);
            break;
        }
    }

    for (bool existing : {false, true}) {
        WalkWriteFailures(
            [&](ObjHeader* t) {
                if (existing) {
                    // The old item comes from an empty table with the characteristic 2, so it
                    // differs from the new one both in its text and in its row count.
                    BinTable* old = nullptr;
                    ASSERT_EQ(BinTableCreate(&old, 1, 2), 0);
                    ASSERT_EQ(BinTableWriteToTicket(old, t), 0);
                }
            },
            [&](ObjHeader* t) {
                BinTable* table = nullptr;
                int32_t status = BinTableCreate(&table, 2, 1);
                if (status == 0) {
                    status = BinTableAddRow(table, 0, kUpper, 1, 2, 3, 4, 5, 6);
                    // A row that fails leaves the table with the caller, who has to free it. After
                    // the write below that would be wrong, since the write has already consumed
                    // the table whatever it answers.
                    if (status != 0) {
                        BinTableDispose(table);
                        return status;
                    }
                    status = BinTableWriteToTicket(table, t);
                }
                return status;
            });
    }
}

}  // namespace
