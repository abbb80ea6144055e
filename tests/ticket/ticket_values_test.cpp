// Value elements and value objects: the reading of each element kind, lists and classes built from
// elements (references, repeated keys, further elements without limit), the writing of each object kind
// and number type, the empty class, pairs that write nothing, a list holding itself, and conversions
// failing at each allocation without leaving anything behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FailureWalk.h"
#include "TicketFixture.h"
#include "TreeDescribe.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketItem.h"
#include "plist/TicketTree.h"
#include "plist/TicketValues.h"
#include "plist/TreeNode.h"
#include "plist/ValueUtil.h"

namespace {

// Helpers for both directions: Leaf and Container build elements by hand for the readers, while
// Written turns a value into elements and returns them as text. No ticket is needed for either, so
// a failing check points at the conversion itself.
class TicketValuesTest : public TicketTest {
protected:
    // A detached element holding a text (none for null); released by the test.
    ObjHeader* Leaf(const char* name, const char* text) {
        ObjHeader* element = nullptr;
        EXPECT_TRUE(TreeAppendElement(nullptr, &element, C(name), text ? S(text) : nullptr, 0));
        return element;
    }
    // A detached container element with leaves given as name/text pairs (a null text: no text).
    ObjHeader* Container(const char* name, std::initializer_list<std::pair<const char*, const char*>> leaves) {
        // The container is made as a leaf without a text, so it starts with no children. Each
        // leaf's own reference is released once it is appended, which leaves the container holding
        // it: releasing the container is enough.
        ObjHeader* element = Leaf(name, nullptr);
        for (const auto& [leafName, text] : leaves) {
            ObjHeader* leaf = Leaf(leafName, text);
            EXPECT_TRUE(TreeAppendChild(element, leaf));
            ObjRelease(leaf);
        }
        return element;
    }
    // The description of what ValueWriteElement appends for a value.
    std::string Written(const ObjHeader* value, TicketStatus expected = kTicketOk) {
        ObjHeader* parent = Leaf("array", nullptr);
        // The status is checked here, so a value that writes nothing still has to report kTicketOk
        // unless the caller expects another status.
        EXPECT_EQ(ValueWriteElement(parent, value), expected);
        std::string text = DescribeTree(parent);
        ObjRelease(parent);
        // The numbers follow from the parent's name: "array(" is 6 characters and the closing
        // bracket one more. "array(true())" has 13 characters and gives the 6 of "true()"; a
        // parent left empty gives "array()", 7 characters, and so an empty text. Another parent
        // name would need other numbers.
        return text.substr(6, text.size() - 7);  // inside "array(...)"
    }
    int32_t IntOf(const ObjHeader* number) {
        // Stays 0 if the number can't be read as a 32-bit integer; the expectation then fails as
        // well, so a 0 is not mistaken for a value that was read.
        int32_t value = 0;
        EXPECT_TRUE(NumGetValue(number, kNumSInt32, &value));
        return value;
    }
};

template <class T>
ObjHeader* Num(NumberType type, T value) {
    // NumCreate gets only an address and a type, so T has to be as wide as the number type says.
    // That is why callers write int8_t{-5} or int64_t{1} and don't pass a bare literal. The caller
    // releases the number.
    return NumCreate(ObjDefaultAllocator(), type, &value);
}

TEST_F(TicketValuesTest, EachElementKindReadsAsItsObject) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t typeId;  // 0: no value
    };
    // Digits are read up to the first other character, so "12abc" gives 12. An integer or data
    // element without a text has no value, and a date, a key or an unknown name has none either,
    // whether it holds a text or not.
    const Case cases[] = {
        {"integer", "12abc", 12},  {"integer", nullptr, 0}, {"real", "2.5", 12},  {"data", "00AB", 6},
        {"string", "s", 16},       {"true", nullptr, 11},   {"false", nullptr, 11}, {"date", nullptr, 0},
        {"key", "k", 0},           {"other", "x", 0},       {"data", nullptr, 0},
    };
    for (const Case& c : cases) {
        ObjHeader* element = Leaf(c.name, c.text);
        ObjHeader* value = ValueFromElement(ObjDefaultAllocator(), element);
        EXPECT_EQ(ObjGetTypeId(value), c.typeId) << c.name;
        // The rows for integer and data come twice, once without a text and so without a value.
        // The test for value keeps the number and data calls below away from null.
        if (std::string(c.name) == "integer" && value) {
            EXPECT_EQ(NumGetType(value), kNumSInt32);
            EXPECT_EQ(IntOf(value), 12);
        } else if (std::string(c.name) == "real") {
            double real = 0;
            EXPECT_EQ(NumGetType(value), kNumDouble);
            EXPECT_TRUE(NumGetValue(value, kNumDouble, &real));
            EXPECT_EQ(real, 2.5);
        } else if (std::string(c.name) == "data" && value) {
            // Two hex digits make one byte, so "00AB" is two bytes. The assertion ends the test on
            // a wrong length, before byte 1 is read.
            ASSERT_EQ(DataGetLength(value), 2u);
            EXPECT_EQ(DataGetBytePtr(value)[1], 0xAB);
        } else if (std::string(c.name) == "string") {
            EXPECT_EQ(value, TreeGetElementText(element)) << "the text's own string, with one more reference";
            EXPECT_EQ(ObjGetRetainCount(value), 2);
        } else if (std::string(c.name) == "true" || std::string(c.name) == "false") {
            // Compared by address: the two elements give the shared boolean objects, not new ones.
            EXPECT_EQ(value, std::string(c.name) == "true" ? BoolTrue() : BoolFalse());
        }
        ObjRelease(value);
        ObjRelease(element);
    }
    EXPECT_EQ(ValueFromElement(ObjDefaultAllocator(), nullptr), nullptr);
}

TEST_F(TicketValuesTest, ListsSkipWhatHoldsNoValueAndHoldTwoReferences) {
    ObjHeader* element = Container("array", {{"integer", "1"}, {"date", nullptr}, {"string", "s"}, {"key", "k"}});
    ObjHeader* nested = Container("array", {{"integer", "2"}});
    ObjHeader* cls = Container("dict", {{"key", "inner"}, {"string", "v"}});
    // This string serves as a probe for references. It starts with the tree's one, has 2 once the
    // list is read and 4 once the class is also read by itself; the two deep releases together
    // must take back three, so that the tree's one is left at the end.
    ObjHeader* innerKey = TreeGetElementText(TreeGetChildAt(cls, 0));
    for (ObjHeader* child : {nested, cls}) {
        ASSERT_TRUE(TreeAppendChild(element, child));
        // The list element now holds the child, so cls stays valid as a plain pointer and is read
        // again below.
        ObjRelease(child);
    }
    ObjHeader* array = ArrayFromElement(element);
    // Six children give four entries: the integer at 0, the string at 1, the nested list at 2 and
    // the class at 3. What is skipped leaves no gap, so the indexes below count values and not
    // children.
    ASSERT_EQ(ArrayGetCount(array), 4u) << "the date and the key hold no value";
    EXPECT_EQ(ObjGetRetainCount(innerKey), 2) << "below a list a key is held by the tree and its class alone";
    ObjHeader* top = DictFromElement(cls);
    EXPECT_EQ(ObjGetRetainCount(innerKey), 4) << "a class's own key: its reference and the one handed over";
    DictReleaseDeep(top, 1);
    EXPECT_EQ(IntOf(ArrayGetValueAt(array, 0)), 1);
    EXPECT_EQ(ObjGetRetainCount(ArrayGetValueAt(array, 0)), 2) << "the array's and the one handed over";
    EXPECT_EQ(StringBytes(ArrayGetValueAt(array, 1)), "s");
    ObjHeader* inner = ArrayGetValueAt(array, 2);
    ASSERT_EQ(ArrayGetCount(inner), 1u);
    EXPECT_EQ(ObjGetRetainCount(inner), 2);
    EXPECT_EQ(ObjGetRetainCount(ArrayGetValueAt(inner, 0)), 2);
    EXPECT_EQ(StringBytes(DictGetValue(ArrayGetValueAt(array, 3), S("inner"))), "v");
    // A plain release would take back only the references the arrays hold and leave the
    // handed-over ones behind, in the nested list too.
    ArrayReleaseDeep(array);
    EXPECT_EQ(ObjGetRetainCount(innerKey), 1);
    ObjRelease(element);
}

TEST_F(TicketValuesTest, ClassesKeepTheFirstPairOfAKey) {
    // Traced pair by pair: a with 1 is kept, the second a is refused, b has a date and so no
    // value, the key without a text can't name its string, c with "x" is kept, and the last key
    // has nothing after it. Two pairs remain.
    ObjHeader* element = Container("dict", {{"key", "a"},
                                            {"integer", "1"},
                                            {"key", "a"},
                                            {"integer", "2"},
                                            {"key", "b"},
                                            {"date", nullptr},
                                            {"key", nullptr},
                                            {"string", "no key"},
                                            {"key", "c"},
                                            {"string", "x"},
                                            {"key", "dangling"}});
    ObjHeader* dict = DictFromElement(element);
    ASSERT_EQ(DictGetCount(dict), 2);
    EXPECT_EQ(IntOf(DictGetValue(dict, S("a"))), 1) << "the first pair of a key wins";
    EXPECT_EQ(StringBytes(DictGetValue(dict, S("c"))), "x");
    EXPECT_FALSE(DictContainsKey(dict, S("b")));
    // The refused pairs' values and keys are released again: the fixture's leak check shows it.
    DictReleaseDeep(dict, 1);
    ObjRelease(element);
}

TEST_F(TicketValuesTest, ContainersReadFromATicketTakeFurtherElementsWithoutLimit) {
    ObjHeader* ticket = NewTicket();
    ObjHeader* one = DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    ObjHeader* column = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
    ArrayAppend(column, S("row"));
    DictAddValue(one, S("Column0"), column);
    ASSERT_EQ(SetContainer(ticket, "Quellan.JobList", one), kTicketOk);
    ObjRelease(column);
    ObjRelease(one);

    ObjHeader* read = nullptr;
    ASSERT_EQ(TicketFindItem(ticket, S("Quellan.JobList"), &read, nullptr, nullptr, nullptr), kTicketOk);
    ASSERT_EQ(DictGetCount(read), 1);
    ObjHeader* readColumn = DictGetValue(read, S("Column0"));
    // Starts at 1 because Column0 came with the ticket. Twenty rounds bring both the class and its
    // list from 1 to 21 entries.
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "Column" + std::to_string(i);
        ObjHeader* value = Num(kNumSInt32, i);
        EXPECT_TRUE(DictAddValue(read, S(name), value)) << i;
        ObjRelease(value);
        EXPECT_TRUE(ArrayAppend(readColumn, S(name))) << i;
    }
    EXPECT_EQ(DictGetCount(read), 21);
    EXPECT_EQ(ArrayGetCount(readColumn), 21u);
    // Taken back into the ticket whole.
    ASSERT_EQ(SetContainer(ticket, "Quellan.JobList", read), kTicketOk);
    ObjHeader* again = nullptr;
    ASSERT_EQ(TicketFindItem(ticket, S("Quellan.JobList"), &again, nullptr, nullptr, nullptr), kTicketOk);
    EXPECT_EQ(DictGetCount(again), 21);
    EXPECT_EQ(ArrayGetCount(DictGetValue(again, S("Column0"))), 21u);
    // Everything in this class was read from the ticket and carries both references, so the deep
    // release fits without the clearing that read needs below.
    DictReleaseDeep(again, 1);
    // The elements added here carry one reference only, so they go back with a plain release per pair.
    for (int i = 1; i <= 20; ++i) {
        DictRemoveValue(read, S("Column" + std::to_string(i)));
    }
    // Removing index 1 moves the later entries down, so the same index is used until only the
    // first, read from the ticket, is left. This must come before the deep release, which expects
    // two references on what it finds.
    while (ArrayGetCount(readColumn) > 1) {
        ArrayRemoveAndRelease(readColumn, 1);
    }
    DictReleaseDeep(read, 1);
}

TEST_F(TicketValuesTest, NumbersAreWrittenByTheirType) {
    struct Case {
        ObjHeader* number;
        const char* written;
    };
    // Integers of up to 32 bits are written as integer elements, and a char as its number, 65 and
    // not a letter. The 64-bit types become real elements with six decimals: 1 << 40 is
    // 1099511627776 and is written as 1.099512e+12, so its lower digits are lost. Types 15 and 0
    // write nothing and still succeed.
    const Case cases[] = {
        {Num(kNumSInt8, int8_t{-5}), "integer(\"-5\"#6)"},
        {Num(kNumSInt16, int16_t{300}), "integer(\"300\"#6)"},
        {Num(kNumSInt32, int32_t{-2147483647 - 1}), "integer(\"-2147483648\"#6)"},
        {Num(kNumChar, int8_t{65}), "integer(\"65\"#6)"},
        {Num(kNumIndex, int32_t{7}), "integer(\"7\"#6)"},
        {Num(kNumLong, int32_t{8}), "integer(\"8\"#6)"},
        {Num(kNumSInt64, int64_t{1} << 40), "real(\"1.099512e+12\"#6)"},
        {Num(kNumLongLong, (int64_t{1} << 62) + 1), "real(\"4.611686e+18\"#6)"},
        {Num(kNumFloat32, 0.5f), "real(\"5.000000e-01\"#6)"},
        {Num(kNumDouble, -2.25), "real(\"-2.250000e+00\"#6)"},
        {Num(15, int32_t{1}), ""},
        {Num(0, int32_t{1}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.number), c.written) << NumGetType(c.number);
        ObjRelease(c.number);
    }
}

TEST_F(TicketValuesTest, ObjectsAreWrittenByTheirKind) {
    const uint8_t bytes[] = {0x00, 0xAB, 0x5F};
    ObjHeader* data = DataCreate(0, bytes, 3);
    ObjHeader* empty = DataCreate(0, nullptr, 0);
    // The tree holds the text unescaped, with & and < as they are; the backslash forms come from
    // the description. A string's text shows kind 7, while keys, numbers and data show 6.
    EXPECT_EQ(Written(S("\x82\xA0 & <text>")), "string(\"\\x82\\xA0 & <text>\"#7)");
    EXPECT_EQ(Written(BoolTrue()), "true()");
    EXPECT_EQ(Written(BoolFalse()), "false()");
    EXPECT_EQ(Written(data), "data(\"00AB5F\"#6)");
    EXPECT_EQ(Written(empty), "data(\"\"#6)");
    EXPECT_EQ(Written(nullptr), "");
    ObjHeader* tree = Leaf("key", "k");
    EXPECT_EQ(Written(tree), "") << "a tree node is no value";
    EXPECT_EQ(ValueWriteElement(nullptr, data), kTicketBadParameter);

    ObjHeader* array = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
    ObjHeader* inner = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
    ObjHeader* dict = DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    ObjHeader* two = Num(kNumSInt32, 2);
    ArrayAppend(inner, two);
    ArrayAppend(array, S("a"));
    // A null entry writes no element, and the entries after it are still written.
    ArrayAppend(array, nullptr);
    ArrayAppend(array, inner);
    ArrayAppend(array, dict);
    // The array already holds this dictionary, and it holds the object, not a copy, so pairs added
    // now are written too. Of the three pairs only this one can be written, which makes the
    // expected text independent of the pairs' order.
    DictAddValue(dict, S("k"), data);
    DictAddValue(dict, S("skipped: no element for a tree node"), tree);
    ObjHeader* numberKey = Num(kNumSInt32, 1);
    DictAddValue(dict, numberKey, S("skipped: the key is no string"));
    EXPECT_EQ(Written(array),
              "array(string(\"a\"#7) array(integer(\"2\"#6)) dict(key(\"k\"#6) data(\"00AB5F\"#6)))")
        << "a pair that writes no value writes no key either, so the pairs stay aligned";
    ObjRelease(numberKey);
    for (ObjHeader* obj : {two, inner, dict, array, data, empty, tree}) {
        ObjRelease(obj);
    }
}

TEST_F(TicketValuesTest, EmptyClassWritesAnEmptyDictAndSucceeds) {
    ObjHeader* ticket = NewTicket();
    ObjHeader* empty = DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    EXPECT_EQ(SetContainer(ticket, "Quellan.Empty", empty), kTicketOk);
    ObjHeader* items = nullptr;
    ASSERT_EQ(TicketFindItemArray(ticket, S("Quellan.Empty"), &items), kTicketOk);
    // The second child of the item is its value element.
    EXPECT_EQ(DescribeTree(TreeGetChildAt(TreeGetChildAt(items, 0), 1)), "dict()") << "the empty element stays";
    ObjHeader* read = nullptr;
    ASSERT_EQ(TicketFindItem(ticket, S("Quellan.Empty"), &read, nullptr, nullptr, nullptr), kTicketOk);
    EXPECT_EQ(ObjGetTypeId(read), DictTypeId());
    EXPECT_EQ(DictGetCount(read), 0);
    DictReleaseDeep(read, 1);
    ObjHeader* element = Leaf("dict", nullptr);
    // Writes the pairs into the given element and makes no dict element of its own, unlike
    // ValueWriteElement. With no pairs the element stays empty, so the count of 0 below covers
    // this call as well as the refused ones.
    EXPECT_EQ(DictWriteElements(element, empty), kTicketOk);
    EXPECT_EQ(DictWriteElements(nullptr, empty), kTicketBadParameter);
    EXPECT_EQ(DictWriteElements(element, S("no dict")), kTicketBadParameter);
    EXPECT_EQ(ArrayWriteElements(element, empty), kTicketBadParameter);
    EXPECT_EQ(TreeGetChildCount(element), 0);
    ObjRelease(element);
    ObjRelease(empty);
}

TEST_F(TicketValuesTest, AListHoldingItselfIsRefused) {
    ObjHeader* array = ArrayCreateMutable(0, 0, nullptr);  // plain pointers: no reference cycle
    // The string comes before the array itself, so an element may already be written when the loop
    // is met. The counts of 0 below show that it is taken back.
    ArrayAppend(array, S("x"));
    ArrayAppend(array, array);
    ObjHeader* parent = Leaf("array", nullptr);
    EXPECT_EQ(ValueWriteElement(parent, array), kTicketBadParameter);
    EXPECT_EQ(TreeGetChildCount(parent), 0) << "nothing is left of the refused value";
    // Here the entries would go straight into the caller's element, so there is no new array
    // element whose removal would undo them all at once.
    EXPECT_EQ(ArrayWriteElements(parent, array), kTicketBadParameter);
    EXPECT_EQ(TreeGetChildCount(parent), 0);
    ObjRelease(parent);
    ObjRelease(array);
}

TEST_F(TicketValuesTest, ConversionsFailingAtEachAllocationLeaveNothing) {
    ObjHeader* dict = DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    ObjHeader* array = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
    const uint8_t bytes[] = {1, 2};
    ObjHeader* data = DataCreate(0, bytes, 2);
    ObjHeader* number = Num(kNumDouble, 0.25);
    ArrayAppend(array, data);
    ArrayAppend(array, number);
    ArrayAppend(array, BoolTrue());
    ObjHeader* listKey = S("list");
    DictAddValue(dict, listKey, array);
    DictAddValue(dict, S("text"), S("t"));
    ObjHeader* parent = Leaf("array", nullptr);
    // The expected text also fixes the order in which the dictionary gives its pairs, list before
    // text.
    const std::string expected =
        "dict(key(\"list\"#6) array(data(\"0102\"#6) real(\"2.500000e-01\"#6) true()) key(\"text\"#6) "
        "string(\"t\"#7))";
    WalkAllocationFailures([&] {
        const TicketStatus status = ValueWriteElement(parent, dict);
        EXPECT_TRUE(status == kTicketOk || status == kTicketOutOfMemory) << status;
        // Either the whole value is appended as one child or none is; a partly written dict would
        // show as a count of 1 with a failed status.
        EXPECT_EQ(TreeGetChildCount(parent), status == kTicketOk ? 1 : 0);
        if (status == kTicketOk) {
            EXPECT_EQ(DescribeTree(TreeGetChildAt(parent, 0)), expected);
        }
        // The runs share one parent. Without this, a child left from one run would be counted in
        // the next.
        TreeRemoveAllChildren(parent);
        return status == kTicketOk;
    });
    // The walk leaves the parent empty, so the element to read is written once more. The parent
    // owns it, and it must outlive the second walk.
    ASSERT_EQ(ValueWriteElement(parent, dict), kTicketOk);
    ObjHeader* element = TreeGetChildAt(parent, 0);
    ObjHeader* read = nullptr;
    WalkStepFailures([&] { read = DictFromElement(element); },
                     [&](bool failed, uint64_t n) {
                         EXPECT_EQ(read == nullptr, failed) << "a class is read whole or not at all: " << n;
                         if (read) {
                             EXPECT_EQ(DictGetCount(read), 2);
                             EXPECT_EQ(ArrayGetCount(DictGetValue(read, listKey)), 3u);
                         }
                         // Runs after failed readings too, with read null then. Each successful
                         // run makes a new class, which has to go before the next run overwrites
                         // the pointer.
                         DictReleaseDeep(read, 1);
                     });
    ObjRelease(parent);
    for (ObjHeader* obj : {dict, array, data, number}) {
        ObjRelease(obj);
    }
}

}  // namespace
