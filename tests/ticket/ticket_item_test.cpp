// Item entries: writing a key twice (one entry, the first creator kept), the reading of every value kind
// with client, type name and kind, missing keys, item keys equal to header and entry keys, the entry search
// (into dictionaries that are not entries, never into entries), and writes failing at each allocation
// leaving the ticket as it was.
#include <gtest/gtest.h>

#include <string>

#include "TicketFixture.h"
#include "TreeDescribe.h"
#include "plist/ArrayObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItem.h"
#include "plist/TreeNode.h"
#include "plist/ValueUtil.h"
#include "plist/XmlNode.h"

namespace {

// Writes items into tickets and reads them back to pin down how an entry is found, replaced and
// laid out. In a ticket, a key element is followed by an entry dictionary of four children:
// creator key, creator text, item array key, item array. The helpers lean on that: one counts keys
// among the ticket's direct children, the other takes the creator from child 1 of the entry. Most
// tests compare single reads; those on rejected or failing writes compare a description of the
// whole tree before and after.
class TicketItemTest : public TicketTest {
protected:
    // The "key" children of the ticket itself with the text.
    int KeyCount(ObjHeader* ticket, const char* key) {
        int count = 0;
        for (uint32_t i = 0; ObjHeader* child = TreeGetChildAt(ticket, i); ++i) {
            count += TreeElementIs(child, "key") && TreeText(key).Matches(TreeGetElementText(child)) ? 1 : 0;
        }
        return count;
    }
    // Needs an entry in the four-child layout: child 0 is the creator key and child 1 its text.
    // This is the entry's creator, not the client that each item carries.
    std::string Creator(ObjHeader* ticket, const char* key) {
        return StringBytes(TreeGetElementText(TreeGetChildAt(TicketFindItemEntry(ticket, S(key)), 1)));
    }
};

TEST_F(TicketItemTest, SettingAKeyTwiceKeepsOneEntryAndItsFirstCreator) {
    ObjHeader* ticket = NewTicket();
    ASSERT_EQ(SetText(ticket, "Quellan.TrayName", "first", "Creator.A"), kTicketOk);
    ASSERT_EQ(SetText(ticket, "Quellan.TrayName", "second", "Creator.B"), kTicketOk);
    EXPECT_EQ(KeyCount(ticket, "Quellan.TrayName"), 1);
    EXPECT_EQ(Text(ticket, "Quellan.TrayName"), "second");
    EXPECT_EQ(Creator(ticket, "Quellan.TrayName"), "Creator.A") << "the entry keeps its creator";
    ObjHeader* items = nullptr;
    // The count shows that the second write replaced the item in the array; appending would give
    // 2.
    ASSERT_EQ(TicketFindItemArray(ticket, S("Quellan.TrayName"), &items), kTicketOk);
    EXPECT_EQ(TreeGetChildCount(items), 1) << "one item holds the second value";

    ObjHeader* value = nullptr;
    ObjHeader* client = nullptr;
    ObjHeader* typeName = nullptr;
    uint32_t kind = 0;
    // Creator and client differ after a rewrite: the entry still says Creator.A, while the item
    // that was written anew says Creator.B.
    ASSERT_EQ(TicketFindItem(ticket, S("Quellan.TrayName"), &value, &client, &typeName, &kind), kTicketOk);
    EXPECT_EQ(StringBytes(client), "Creator.B") << "the item carries the second writer as client";
    EXPECT_EQ(StringBytes(typeName), "string");
    EXPECT_EQ(kind, kXmlSetterText);
}

TEST_F(TicketItemTest, EveryValueKindReadsBackWithItsTypeNameAndKind) {
    ObjHeader* ticket = NewTicket();
    // The last argument is the node kind of the text. With 0 the text reads back as kXmlText,
    // unlike the text item of the test above, which reads back as kXmlSetterText.
    ASSERT_EQ(SetText(ticket, "K.Int", "-42", kKrvAgent, "integer", 0), kTicketOk);
    ASSERT_EQ(SetText(ticket, "K.Real", "1.500000e+00", kKrvAgent, "real", 0), kTicketOk);
    ASSERT_EQ(SetText(ticket, "K.Data", "00AB", kKrvAgent, "data", 0), kTicketOk);
    ASSERT_EQ(SetFlag(ticket, "K.True", true), kTicketOk);
    ASSERT_EQ(SetFlag(ticket, "K.False", false), kTicketOk);
    // A null text is accepted as long as the type name is given; the element is then written
    // without a text node.
    ASSERT_EQ(TicketReplaceItem(ticket, S(kKrvAgent), S("K.NoText"), S("string"), nullptr, 0, 7), kTicketOk);
    struct Case {
        const char* key;
        const char* text;
        const char* typeName;
        uint32_t kind;
    };
    // For the two flags the text and the type name are the same word, since the element's own name
    // is the value. Their kind is 2, where the text elements give kXmlText.
    const Case cases[] = {
        {"K.Int", "-42", "integer", kXmlText},     {"K.Real", "1.500000e+00", "real", kXmlText},
        {"K.Data", "00AB", "data", kXmlText},       {"K.True", "true", "true", 2},
        {"K.False", "false", "false", 2},
    };
    for (const Case& c : cases) {
        ObjHeader* value = nullptr;
        ObjHeader* typeName = nullptr;
        uint32_t kind = 0;
        ASSERT_EQ(TicketFindItem(ticket, S(c.key), &value, nullptr, &typeName, &kind), kTicketOk) << c.key;
        EXPECT_EQ(StringBytes(value), c.text) << c.key;
        EXPECT_EQ(StringBytes(typeName), c.typeName) << c.key;
        EXPECT_EQ(kind, c.kind) << c.key;
    }
    // A text element without text: found, with no value, so that a getter can tell "no value".
    ObjHeader* value = BoolTrue();
    ObjHeader* typeName = nullptr;
    // The value starts as a non-null object, so the null checked below must come from the call.
    // Status and type name still tell this case from a missing key.
    EXPECT_EQ(TicketFindItem(ticket, S("K.NoText"), &value, nullptr, &typeName, nullptr), kTicketOk);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(StringBytes(typeName), "string");

    // A list read back is a new array; a text item is no list.
    ObjHeader* list = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
    ArrayAppend(list, S("a"));
    ASSERT_EQ(SetContainer(ticket, "K.List", list), kTicketOk);
    // The list is released before the read, so what follows depends only on what the ticket holds.
    ObjRelease(list);
    ASSERT_EQ(TicketFindItem(ticket, S("K.List"), &value, nullptr, &typeName, nullptr), kTicketOk);
    EXPECT_EQ(ObjGetTypeId(value), ArrayTypeId());
    EXPECT_EQ(ArrayGetCount(value), 1u);
    // The array was built by the read and belongs to the caller, so it is released here together
    // with its elements.
    ArrayReleaseDeep(value);
    ASSERT_EQ(TicketFindItem(ticket, S("K.Int"), &value, nullptr, nullptr, nullptr), kTicketOk);
    EXPECT_EQ(ObjGetTypeId(value), StrTypeId()) << "an integer item reads as text, not as a list";
}

TEST_F(TicketItemTest, MissingKeysAndBadArguments) {
    ObjHeader* ticket = NewTicket();
    ASSERT_EQ(SetText(ticket, "Quellan.Present", "x"), kTicketOk);
    // Starts non-null so that the check below can tell a cleared out value from an untouched one.
    ObjHeader* value = BoolTrue();
    EXPECT_EQ(TicketFindItem(ticket, S("Quellan.Absent"), &value, nullptr, nullptr, nullptr), kTicketKeyNotFound);
    EXPECT_EQ(value, nullptr) << "the out value is cleared first";
    EXPECT_EQ(TicketFindItem(ticket, S("Quellan.present"), &value, nullptr, nullptr, nullptr), kTicketKeyNotFound)
        << "keys compare byte for byte";
    EXPECT_EQ(TicketFindItem(ticket, S(""), &value, nullptr, nullptr, nullptr), kTicketBadParameter);
    EXPECT_EQ(TicketFindItem(ticket, nullptr, &value, nullptr, nullptr, nullptr), kTicketBadParameter);
    EXPECT_EQ(TicketFindItem(ticket, S("Quellan.Present"), nullptr, nullptr, nullptr, nullptr), kTicketBadParameter);
    EXPECT_EQ(TicketFindItem(nullptr, S("Quellan.Present"), &value, nullptr, nullptr, nullptr), kTicketBadParameter);
    ObjHeader* items = nullptr;
    EXPECT_EQ(TicketFindItemArray(ticket, S("Quellan.Absent"), &items), kTicketKeyNotFound);

    // The rejected writes below must leave no trace, not even a key without its entry, so one
    // comparison at the end covers them all.
    const std::string before = DescribeTree(ticket);
    EXPECT_EQ(TicketReplaceItem(ticket, S(kKrvAgent), nullptr, S("string"), S("v"), 0, 7), kTicketBadParameter);
    EXPECT_EQ(TicketReplaceItem(ticket, S(kKrvAgent), S("K"), nullptr, S("v"), 0, 7), kTicketBadParameter);
    // With kind 2 the text names the element, so a null type name alone is allowed; with the text
    // null too, nothing is left to name it.
    EXPECT_EQ(TicketReplaceItem(ticket, S(kKrvAgent), S("K"), nullptr, nullptr, 0, 2), kTicketBadParameter);
    EXPECT_EQ(TicketReplaceItem(nullptr, S(kKrvAgent), S("K"), S("string"), S("v"), 0, 7), kTicketBadParameter);
    EXPECT_EQ(TicketWriteItem(nullptr, S("K"), S("string"), S("v"), nullptr, 0, 7), kTicketBadParameter);
    EXPECT_EQ(DescribeTree(ticket), before);
}

TEST_F(TicketItemTest, StateFlagAndWriteItemLayout) {
    ObjHeader* items = nullptr;
    // An array without a parent is enough for TicketWriteItem. It belongs to the test, which
    // releases it at the end.
    ASSERT_TRUE(TreeAppendElement(nullptr, &items, C("array"), nullptr, 0));
    ASSERT_EQ(TicketWriteItem(items, S("K"), S("integer"), S("7"), S("Me"), 1, 0), kTicketOk);
    // Two rules in one write: a null client still leaves its key and an empty string element, so
    // the item keeps its eight children, and a state of 2 is stored as 0.
    ASSERT_EQ(TicketWriteItem(items, S("K"), S("string"), S("t"), nullptr, 2, 7), kTicketOk);
    ASSERT_EQ(TicketWriteItem(items, S("K"), nullptr, S("false"), S("Me"), 0, 2), kTicketOk);
    // The end that all three items share. The date is expected without a text, so no clock value
    // enters the comparison.
    const std::string tail =
        "key(\"com.apple.print.ticket.modDate\"#6) date() key(\"com.apple.print.ticket.stateFlag\"#6) ";
    EXPECT_EQ(DescribeTree(items),
              "array(dict(key(\"K\"#6) integer(\"7\"#6) key(\"com.apple.print.ticket.client\"#6) string(\"Me\"#6) " +
                  tail + "integer(\"1\"#6)) " +
                  "dict(key(\"K\"#6) string(\"t\"#7) key(\"com.apple.print.ticket.client\"#6) string() " + tail +
                  "integer(\"0\"#6)) " +
                  "dict(key(\"K\"#6) false() key(\"com.apple.print.ticket.client\"#6) string(\"Me\"#6) " + tail +
                  "integer(\"0\"#6)))");
    ObjRelease(items);
}

TEST_F(TicketItemTest, ItemKeysEqualToHeaderOrEntryKeysStayReadable) {
    ObjHeader* ticket = NewTicket();
    for (const char* key : {kTicketTypeKey, kTicketApiVersionKey, kTicketPrivateLockKey, kTicketCreatorKey,
                            kTicketItemArrayKey, kTicketClientKey, kTicketStateFlagKey}) {
        // Three writes tell a replaced entry from a repeated one: if the search stopped at a
        // header key and missed the entry behind it, each call would append, giving 4 keys for a
        // header key instead of 2.
        for (const char* text : {"one", "two", "three"}) {
            ASSERT_EQ(SetText(ticket, key, text, "Writer"), kTicketOk) << key;
        }
        EXPECT_EQ(KeyCount(ticket, key), key == std::string(kTicketTypeKey) ||
                                                 key == std::string(kTicketApiVersionKey) ||
                                                 key == std::string(kTicketPrivateLockKey)
                                             ? 2
                                             : 1)
            << key << ": the header key and one entry, not an entry per call";
        EXPECT_EQ(Text(ticket, key), "three") << key;
        ObjHeader* value = nullptr;
        ObjHeader* client = nullptr;
        // With the client key as item key, the item holds two keys of the same text. The value
        // must come from the first and the client from the second: "three" against "Writer".
        ASSERT_EQ(TicketFindItem(ticket, S(key), &value, &client, nullptr, nullptr), kTicketOk);
        EXPECT_EQ(StringBytes(client), "Writer") << key;
    }
    ObjHeader* type = nullptr;
    // By now an entry under the type key holds "three", so this read must stop at the header pair.
    ASSERT_EQ(TicketGetType(ticket, &type), kTicketOk);
    EXPECT_EQ(StringBytes(type), "com.apple.print.JobTicket") << "the header stays as it was";
    ObjHeader* version = nullptr;
    ASSERT_EQ(TicketGetApiVersion(ticket, &version), kTicketOk);
    EXPECT_EQ(StringBytes(version), "00.20");
}

TEST_F(TicketItemTest, EntrySearchEntersDictionariesButNeverEntries) {
    ObjHeader* ticket = NewTicket();
    ASSERT_EQ(SetText(ticket, "Outer", "o"), kTicketOk);
    // A class value that itself looks like a ticket: a dictionary holding a key and an entry.
    ObjHeader* entry = TicketFindItemEntry(ticket, S("Outer"));
    // Child 3 of an entry is its item array.
    ObjHeader* items = TreeGetChildAt(entry, 3);
    ObjHeader* hidden = nullptr;
    ASSERT_EQ(TicketWriteContainerItem(items, S("Outer"), S("dict"), S(kKrvAgent), 0, &hidden), kTicketOk);
    // TicketAddItemEntry puts the entry straight into the inner dictionary without a search from
    // the ticket, which is how it gets to a place the search does not enter.
    ASSERT_EQ(TicketAddItemEntry(hidden, S(kKrvAgent), S("InsideAnEntry"), S("string"), S("h"), 0, 7), kTicketOk);
    TicketStatus status = kTicketOk;
    Text(ticket, "InsideAnEntry", &status);
    EXPECT_EQ(status, kTicketKeyNotFound) << "entries and items are not searched";

    // A nested dictionary that is not an entry (two children here) is searched, before later siblings.
    ObjHeader* nested = nullptr;
    ASSERT_TRUE(TreeAppendElement(ticket, nullptr, C("key"), S("Nest"), 0));
    ASSERT_TRUE(TreeAppendElement(ticket, &nested, C("dict"), nullptr, 0));
    ASSERT_EQ(TicketAddItemEntry(nested, S("Nested.Creator"), S("Twice"), S("string"), S("inner"), 0, 7), kTicketOk);
    // Adding does not look for an existing key, so "Twice" now stands both in the nested
    // dictionary and, later, in the ticket itself.
    ASSERT_EQ(TicketAddItemEntry(ticket, S("Top.Creator"), S("Twice"), S("string"), S("outer"), 0, 7), kTicketOk);
    EXPECT_EQ(Text(ticket, "Twice"), "inner");
    // A replace searches first and meets the nested entry, so it rewrites the item there and
    // leaves that entry's creator alone, though the writer is "Other".
    ASSERT_EQ(SetText(ticket, "Twice", "replaced", "Other"), kTicketOk);
    EXPECT_EQ(StringBytes(TreeGetElementText(TreeGetChildAt(TicketFindItemEntry(nested, S("Twice")), 1))),
              "Nested.Creator");
    EXPECT_EQ(Text(nested, "Twice"), "replaced") << "the write goes where the search leads";
}

TEST_F(TicketItemTest, WritesFailingAtEachAllocationLeaveTheTicketAsItWas) {
    // The arguments are made before the walk, so that the failing allocations fall in the write
    // under test and not in its strings.
    ObjHeader* creator = S(kKrvAgent);
    ObjHeader* name = S("string");
    ObjHeader* text = S("new");
    ObjHeader* arrayName = S("array");
    // Writes over an existing entry, as a new entry and as a new container entry, each on a fresh ticket.
    for (const char* key : {"Quellan.Old", "Quellan.New", "Quellan.List"}) {
        ObjHeader* keyString = S(key);
        const bool container = std::string(key) == "Quellan.List";
        ObjHeader* ticket = nullptr;
        std::string before;
        ObjHeader* element = nullptr;
        TicketStatus status = kTicketOk;
        // Each attempt needs its own ticket, because a successful write changes it. The
        // description is taken anew with it, as the state a failed write must keep.
        auto fresh = [&] {
            ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &ticket), kTicketOk);
            ASSERT_EQ(SetText(ticket, "Quellan.Old", "old"), kTicketOk);
            before = DescribeTree(ticket);
        };
        fresh();
        WalkStepFailures(
            [&] {
                status = container ? TicketReplaceContainerItem(ticket, creator, keyString, arrayName, 0, &element)
                                   : TicketReplaceItem(ticket, creator, keyString, name, text, 0, 7);
            },
            [&](bool failed, uint64_t n) {
                if (failed) {
                    EXPECT_EQ(status, kTicketOutOfMemory) << key << " allocation " << n;
                    // Bears on the container write only; the text writes are not given the
                    // pointer, which stays null.
                    EXPECT_EQ(element, nullptr);
                    // For "Quellan.Old" the description includes the old item, so a write that
                    // dropped it before the new one was complete would show here.
                    EXPECT_EQ(DescribeTree(ticket), before) << key << " allocation " << n;
                } else {
                    EXPECT_EQ(status, kTicketOk);
                    // The new container has no text of its own, so it reads as an empty string
                    // with status kTicketOk.
                    EXPECT_EQ(Text(ticket, key), container ? "" : "new");
                }
                TicketDispose(ticket);
                fresh();
            });
        // The check above ends by making another ticket, so one is left over after the last
        // attempt.
        TicketDispose(ticket);
    }
}

}  // namespace
