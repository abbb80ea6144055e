// The system's own items under "Quellan.krvagent": tri-states both ways, the "UNKNOWN" answers of every
// type code, the list readers' handles, and answers that cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemsFixture.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/TicketItem.h"
#include "plist/TicketItems.h"
#include "plist/TreeNode.h"
#include "plist/ValueUtil.h"
#include "plist/XmlNode.h"

namespace {

// Writes answers under one shared key, then checks either the text form of the stored element or
// the value that a getter reads back. Steps within a test write the same key again, so a later
// step relies on its write replacing the item before it. The status tells the outcomes apart: 0
// for success, -50 for refused arguments, -9589 for an absent key, -9591 for an item of another
// kind. The last test passes its writers to WalkWriteFailures as a pair of callbacks, one that
// prepares a ticket and one that does the write and returns its status.
class TicketAnswersTest : public ItemsTest {
protected:
    // Has to spell the same key as the literal in Value(), since the setters take this object
    // while DescribeValue takes the characters.
    ObjRef key{NewString("Quellan.AnswerKey")};

    std::string Value() { return DescribeValue(ticket, "Quellan.AnswerKey"); }

    // The client text of the key's item and the creator of its entry.
    std::string ClientAndCreator() {
        // Only an array answer is released by this helper; a value of another type and the client
        // text are left alone.
        ObjHeader* value = nullptr;
        ObjHeader* client = nullptr;
        EXPECT_EQ(TicketFindItem(ticket, key.obj, &value, &client, nullptr, nullptr), 0);
        if (ObjGetTypeId(value) == ArrayTypeId()) {
            ArrayReleaseDeep(value);
        }
        // The creator is taken from the entry itself, not from the client text, so the two halves
        // of the result come from two separate lookups.
        ObjHeader* entry = TicketFindItemEntry(ticket, key.obj);
        return StringBytes(client) + "/" + DescribeTree(TreeGetChildAt(entry, 1));
    }
};

TEST_F(TicketAnswersTest, TriStatesAreWrittenAsTexts) {
    struct Case {
        TriState value;
        const char* written;
    };
    // 1, 0 and 0x80000001 have texts of their own, and every other row ends as "UNKNOWN". The
    // value 2 is therefore not kept: once written, it can no longer be told from 0x80000000.
    const Case cases[] = {
        {1, "string(\"true\"#7)"},           {0, "string(\"false\"#7)"},   {0x80000001u, "string(\"FAILURE\"#7)"},
        {0x80000000u, "string(\"UNKNOWN\"#7)"}, {2, "string(\"UNKNOWN\"#7)"}, {0xFFFFFFFFu, "string(\"UNKNOWN\"#7)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(TicketSetTriBool(ticket, key.obj, c.value), 0);
        EXPECT_EQ(Value(), c.written);
    }
    // The loop leaves the item of its last row in the ticket, and that item is the one inspected
    // here.
    EXPECT_EQ(ClientAndCreator(), "Quellan.krvagent/string(\"Quellan.krvagent\"#6)");
    EXPECT_NE(DescribeTicket(ticket).find("stateFlag\"#6) integer(\"0\"#6)"), std::string::npos) << "state flag 0";
}

TEST_F(TicketAnswersTest, TriStatesAreReadFromTextsAndBooleanElements) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t kind;
        TriState read;
    };
    // The texts are matched exactly, so "True" and the empty text give 0x80000001, the same value
    // as a stored "FAILURE". An integer element with the text 1 is not taken for true either. The
    // two rows of kind 2 are boolean elements.
    const Case cases[] = {
        {"string", "true", kXmlText, 1},
        {"string", "false", kXmlText, 0},
        {"string", "UNKNOWN", kXmlText, 0x80000000u},
        {"string", "FAILURE", kXmlText, 0x80000001u},
        {"string", "True", kXmlText, 0x80000001u},
        {"string", "", kXmlText, 0x80000001u},
        {"integer", "1", kXmlText, 0x80000001u},
        {"true", "true", 2, 1},
        {"false", "false", 2, 0},
    };
    // A creator other than the system's own, so the rows also show that the reader accepts items
    // written by someone else.
    ObjRef creator(NewString("Other.creator"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        ObjRef name(NewString(c.name));
        ObjRef text(NewString(c.text));
        ASSERT_EQ(TicketReplaceItem(ticket, creator.obj, key.obj, name.obj, text.obj, 0, c.kind), 0);
        // 42 is not among the expected values, so an out that was never written would show.
        TriState value = 42;
        EXPECT_EQ(TicketGetTriBool(ticket, key.obj, &value), 0);
        EXPECT_EQ(value, c.read);
    }
    ObjRef absent(NewString("Quellan.Absent"));
    TriState value = 42;
    EXPECT_EQ(TicketGetTriBool(ticket, absent.obj, &value), -9589);
    EXPECT_EQ(value, 0x80000001u) << "the preset stays";
    // The key is present this time but holds a list, which gives -9591 instead of -9589; the out
    // again ends as 0x80000001 and not 42.
    const int32_t list[] = {1};
    ASSERT_EQ(TicketSetSInt32Array(ticket, key.obj, list, 1), 0);
    value = 42;
    EXPECT_EQ(TicketGetTriBool(ticket, key.obj, &value), -9591);
    EXPECT_EQ(value, 0x80000001u);
    EXPECT_EQ(TicketGetTriBool(ticket, key.obj, nullptr), -50);
}

TEST_F(TicketAnswersTest, UnknownAnswersByTypeCode) {
    struct Case {
        UnknownTypeCode code;
        int32_t status;
        const char* written;
    };
    // Codes 1, 2, 4 and 8 each write a single value, and adding 256 wraps that value in a list of
    // one: 258 is 256 + 2 and gives one integer. Combined codes such as 3 and 259, and 256 without
    // a base code, are refused.
    const Case cases[] = {
        {1, 0, "string(\"UNKNOWN\"#7)"},
        {2, 0, "integer(\"-2147483648\"#6)"},
        {4, 0, "string(\"UNKNOWN\"#7)"},
        {8, 0, "data(\"\"#6)"},
        {257, 0, "array(string(\"UNKNOWN\"#7))"},
        {258, 0, "array(integer(\"-2147483648\"#6))"},
        {260, 0, "array(string(\"UNKNOWN\"#7))"},
        {264, 0, "array(data(\"\"#6))"},
        {0, -50, "<none>"},
        {3, -50, "<none>"},
        {16, -50, "<none>"},
        {256, -50, "<none>"},
        {259, -50, "<none>"},
        {0xFFFFFFFFu, -50, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TicketHolder fresh;
        ASSERT_EQ(TicketSetUnknown(fresh.ticket, key.obj, c.code), c.status);
        EXPECT_EQ(DescribeValue(fresh.ticket, "Quellan.AnswerKey"), c.written);
    }
    ASSERT_EQ(TicketSetUnknown(ticket, key.obj, kUnknownCodeSInt32), 0);
    // The unknown integer reads back with status 0 like an ordinary number. Only its value,
    // -2147483648 with the bits 0x80000000, tells the caller that the answer is unknown.
    int32_t value = 0;
    EXPECT_EQ(TicketGetSInt32(ticket, key.obj, &value), 0);
    EXPECT_EQ(static_cast<uint32_t>(value), 0x80000000u);
    EXPECT_EQ(TicketSetUnknown(nullptr, key.obj, 1), -50);
    EXPECT_EQ(TicketSetUnknown(ticket, nullptr, 1), -50);
}

TEST_F(TicketAnswersTest, ListReadersFillCountedHandles) {
    // Each successful read gets a holder of its own, so no filled handle is overwritten by a later
    // read.
    HandleHolder values;
    uint32_t count = 99;
    // A null pointer is accepted with a count of 0. The reader then still hands out a real handle,
    // of size 0, so callers cannot use a null handle as the sign of an empty list.
    ASSERT_EQ(TicketSetSInt32Array(ticket, key.obj, nullptr, 0), 0);
    ASSERT_EQ(TicketGetSInt32Array(ticket, key.obj, &values.handle, &count), 0);
    EXPECT_EQ(count, 0u);
    ASSERT_NE(values.handle, nullptr);
    EXPECT_EQ(HandleGetSize(values.handle), 0);

    const int32_t three[] = {5, -1, INT32_MIN};
    ASSERT_EQ(TicketSetSInt32Array(ticket, key.obj, three, 3), 0);
    HandleHolder read;
    ASSERT_EQ(TicketGetSInt32Array(ticket, key.obj, &read.handle, &count), 0);
    EXPECT_EQ(ValuesOf(read.handle, count), (std::vector<uint32_t>{5, 0xFFFFFFFFu, 0x80000000u}));
    // Three slots of four bytes each.
    EXPECT_EQ(HandleGetSize(read.handle), 12);

    // An element that is not a number gives 0x80000000 in its slot.
    ObjRef mixed(ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks));
    // The text is a plain digit and still is not converted: the list reader goes by the type of
    // the element, while TicketItemGetSInt32 parses the text of a single item.
    ObjRef text(NewString("7"));
    int32_t eight = 8;
    ObjRef number(NumCreate(ObjDefaultAllocator(), kNumSInt32, &eight));
    ArrayAppend(mixed.obj, text.obj);
    ArrayAppend(mixed.obj, number.obj);
    ASSERT_EQ(TicketSetArray(ticket, key.obj, mixed.obj), 0);
    HandleHolder mixedRead;
    ASSERT_EQ(TicketGetSInt32Array(ticket, key.obj, &mixedRead.handle, &count), 0);
    EXPECT_EQ(ValuesOf(mixedRead.handle, count), (std::vector<uint32_t>{0x80000000u, 8}));

    // The 9 does not survive the round trip: it is written as "UNKNOWN" and comes back as
    // 0x80000000.
    const TriState triStates[] = {1, 0, 0x80000000u, 0x80000001u, 9};
    ASSERT_EQ(TicketSetTriBoolArray(ticket, key.obj, triStates, 5), 0);
    EXPECT_EQ(Value(), "array(string(\"true\"#7) string(\"false\"#7) string(\"UNKNOWN\"#7) string(\"FAILURE\"#7) "
                       "string(\"UNKNOWN\"#7))");
    HandleHolder triRead;
    ASSERT_EQ(TicketGetTriBoolArray(ticket, key.obj, &triRead.handle, &count), 0);
    EXPECT_EQ(ValuesOf(triRead.handle, count),
              (std::vector<uint32_t>{1, 0, 0x80000000u, 0x80000001u, 0x80000000u}));
    ASSERT_EQ(TicketSetTriBoolArray(ticket, key.obj, triStates, -3), 0);
    EXPECT_EQ(Value(), "array()") << "a count below 1 writes an empty list";

    // Failures leave the outs alone.
    Handle untouched = reinterpret_cast<Handle>(&count);
    // Both outs start with recognisable values. The handle is merely the address of count, so it
    // may be compared but must never be used or freed as a handle.
    count = 77;
    ASSERT_EQ(TicketSetSInt32(ticket, key.obj, 1), 0);
    EXPECT_EQ(TicketGetSInt32Array(ticket, key.obj, &untouched, &count), -9591);
    ObjRef absent(NewString("Quellan.Absent"));
    EXPECT_EQ(TicketGetTriBoolArray(ticket, absent.obj, &untouched, &count), -9589);
    EXPECT_EQ(untouched, reinterpret_cast<Handle>(&count));
    EXPECT_EQ(count, 77u);
}

TEST_F(TicketAnswersTest, GettersHandOutWhatTheySay) {
    ObjRef text(NewString("device"));
    ASSERT_EQ(TicketSetString(ticket, key.obj, text.obj), 0);
    // Counted after the set, so that only objects kept alive by the getter could change the
    // number.
    const int64_t objects = ObjLiveCount();
    ObjHeader* string = nullptr;
    ASSERT_EQ(TicketGetString(ticket, key.obj, &string), 0);
    EXPECT_EQ(StringBytes(string), "device");
    EXPECT_NE(string, text.obj) << "the ticket's own string";
    EXPECT_EQ(ObjLiveCount(), objects) << "no reference is handed out";

    const uint8_t bytes[] = {1, 2};
    ObjRef data(DataCreate(ObjDefaultAllocator(), bytes, 2));
    ASSERT_EQ(TicketSetData(ticket, key.obj, data.obj), 0);
    ObjHeader* copy = nullptr;
    ASSERT_EQ(TicketGetData(ticket, key.obj, &copy), 0);
    // Unlike the string getter, the data getter hands out an object that the caller has to hold
    // and release.
    ObjRef heldCopy(copy);
    EXPECT_EQ(DataGetLength(copy), 2u);

    ASSERT_EQ(TicketSetSInt32(ticket, key.obj, -12), 0);
    int32_t value = 0;
    EXPECT_EQ(TicketGetSInt32(ticket, key.obj, &value), 0);
    EXPECT_EQ(value, -12);
    ObjHeader* array = nullptr;
    // The item is an integer now, so no array is handed out and nothing needs releasing.
    EXPECT_EQ(TicketGetArray(ticket, key.obj, &array), -9591);
}

// Every "UNKNOWN" writer that cannot make its value answers -108 and leaves the ticket as it was,
// whether the key was there before or not.
TEST_F(TicketAnswersTest, UnknownAnswersThatCannotBeMadeChangeNothing) {
    for (UnknownTypeCode code : {1u, 2u, 8u, 257u, 258u, 260u, 264u}) {
        SCOPED_TRACE(code);
        for (bool existing : {false, true}) {
            WalkWriteFailures(
                [&](ObjHeader* t) {
                    // With the old integer 5 in place, a writer that removed the item before its
                    // new value was complete would lose it.
                    if (existing) {
                        ASSERT_EQ(TicketSetSInt32(t, key.obj, 5), 0);
                    }
                },
                [&](ObjHeader* t) { return TicketSetUnknown(t, key.obj, code); });
        }
    }
    // The preparation is empty, so this walk covers the first write of the key.
    WalkWriteFailures([](ObjHeader*) {},
                      [&](ObjHeader* t) {
                          const TriState values[] = {1, 0};
                          return TicketSetTriBoolArray(t, key.obj, values, 2);
                      });
}

}  // namespace
